// trcgen and trcpick as programs on inputs of a size no solver writes: a
// file of 1 GB, a line of 10 MB.  Each ends with exit code 0, reads no
// more than it needs, and leaves consistent plot files or nothing to plot.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "formats/file_names.h"
#include "lresout_text.h"
#include "plot_check.h"
#include "testing/run_program.h"
#include "testing/temp_folder_test.h"

namespace {

using plotdata_test::check_plot_files;
using plotdata_test::file_text;
using surge_testing::run_headless;

class BigInput : public surge_testing::TempFolderTest<> {
 protected:
  // `head`, then a hole (zero bytes that take no disk space) up to 1 GB,
  // then `tail`.
  static void write_gigabyte(const std::string& name, const std::string& head, const std::string& tail = "") {
    const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::write(fd, head.data(), head.size()), static_cast<ssize_t>(head.size()));
    const off_t size = off_t{1} << 30;
    ASSERT_EQ(::pwrite(fd, tail.data(), tail.size(), size - static_cast<off_t>(tail.size())),
              static_cast<ssize_t>(tail.size()));
    ASSERT_EQ(::ftruncate(fd, size), 0);
    ::close(fd);
  }
};

TEST_F(BigInput, TrcgenOnAGigabyteAndOnLongLines) {
  const std::string three = plotdata_test::lresout_file(2, 1e-9, 10, 1, 3);
  const std::string ten_mb(10 << 20, '7');
  const struct {
    const char* what;
    std::string head, tail;  // tail: "" for no gigabyte
    bool plotted;
  } cases[] = {
      {"three blocks, then a gigabyte of zeros", three, "\r\n", true},
      {"a gigabyte of zeros, then a header", "", three, false},
      {"a line of 10 MB before the header", ten_mb + "\r\n" + three, "", false},
      {"a line of 10 MB after the blocks", three + ten_mb + "\r\n" + three, "", true},
      {"binary junk", std::string("\x00\x01\x02\xff\r\n\x1b[31m", 11) + three.substr(0, 200), "", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    write_file(formats::kPlotHeaderFile, "old");
    if (c.tail.empty())
      write_file(formats::kResultFile, c.head);
    else
      write_gigabyte(formats::kResultFile, c.head, c.tail);
    // Enter answers the abandon box; no key is needed otherwise.
    EXPECT_EQ(run_headless("trcgen", "\r"), 0);
    EXPECT_EQ(check_plot_files(true), "");
    const std::string header = file_text(formats::kPlotHeaderFile);
    if (c.plotted)
      EXPECT_EQ(header.substr(0, 6), " 4  3 ") << header;
    else
      EXPECT_EQ(header, " 0  0 \r\n");
  }
}

TEST_F(BigInput, TrcpickOnAGigabyte) {
  std::string points;
  for (int i = 0; i < 6; ++i) points += " 0  1 \r\n 1E-09  2 \r\n";
  const struct {
    const char* what;
    std::string head;
    bool selected;  // false: the reading was abandoned
  } cases[] = {
      {"the points, then a gigabyte of zeros", " 6  2 \r\n" + points + "\r\n", true},
      {"too few points, then a gigabyte of zeros", " 6  3 \r\n" + points, false},
      {"counts, then a gigabyte of zeros", " 18  32767 \r\n", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    write_file(formats::kPlotHeaderFile, "old");
    write_gigabyte(formats::kPlotFile, c.head, " ");
    // Select end 1 of conductor 1 and plot; Enter also answers a box.
    EXPECT_EQ(run_headless("trcpick", "\rp\r"), 0);
    EXPECT_EQ(file_text(formats::kPlotHeaderFile), c.selected ? " 1  2 \r\n 0  1E-09 \r\n 0  2 \r\n" : "old");
  }
}

// A run whose keyboard input ends while its abandon box waits (a closed
// terminal, a launcher that gives no input) still leaves the
// nothing-to-plot file: it is written before the box waits.
TEST_F(BigInput, InputThatEndsAtTheAbandonBoxLeavesNothingToPlot) {
  write_file(formats::kPlotHeaderFile, " 4  3 \r\n 0  2E-09 \r\n 0  1 \r\n");  // an earlier result's
  EXPECT_EQ(run_headless("trcgen", ""), 0);  // no lresout.dat, and no Enter ever comes
  EXPECT_EQ(file_text(formats::kPlotHeaderFile), " 0  0 \r\n");
}

}  // namespace
