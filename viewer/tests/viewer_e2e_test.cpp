// The viewers as real programs in a real terminal, read back through the
// shared video memory.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "e2e/session.h"
#include "textio/text_lines.h"

namespace {

// A 10,000-line result-like file; its final line end adds an empty line.
struct BigFile {
  std::vector<std::string> lines;  // as shown, index 0 = line 1
  std::string content;
  BigFile() {
    char buf[96];
    for (int i = 1; i <= 10000; ++i) {
      std::snprintf(buf, sizeof buf, "record %05d  %13.6e  %13.6e", i, i * 1e-9, -0.5 * i);
      lines.push_back(buf);
      content += buf;
      content += "\r\n";
    }
    lines.push_back("");
  }
};

// The page whose first line is line `top` (1-based).
bool page_is(const e2e::Screen& sc, const BigFile& f, int top) {
  for (int r = 1; r <= 23; ++r) {
    const std::size_t i = static_cast<std::size_t>(top + r - 2);
    const std::string want = i < f.lines.size() ? f.lines[i] : "";
    if (textio::trim_end(sc.text(r, 1, 78)) != want) return false;
  }
  return sc.ch(0, 0) == 0xC9 && sc.ch(24, 79) == 0xBC && sc.text(0, 34, 11) == "lresout.dat";
}

TEST(ViewerEndToEnd, OutviewPagesThroughTenThousandLines) {
  const BigFile f;
  surge_testing::TempFolder work;
  work.write("lresout.dat", f.content);
  e2e::Session s(SURGE_BIN_DIR "/outview", work.path(), {"lresout.dat"});
  ASSERT_TRUE(s.wait_until([&](const e2e::Screen& sc) { return page_is(sc, f, 1); })) << s.screen().dump();

  const int count = static_cast<int>(f.lines.size());
  const int last_top = count - 22;
  std::vector<int> tops = {1};
  while (tops.back() != last_top) tops.push_back(std::min(tops.back() + 23, last_top));

  for (std::size_t k = 1; k < tops.size(); ++k) {
    s.send_keys({"NPage"});
    ASSERT_TRUE(s.wait_until([&](const e2e::Screen& sc) { return page_is(sc, f, tops[k]); }))
        << "page " << k << " from line " << tops[k] << "\n"
        << s.screen().dump();
  }
  s.send_keys({"NPage"});  // at the end: nothing changes
  s.send_keys({"Up"});
  ASSERT_TRUE(s.wait_until([&](const e2e::Screen& sc) { return page_is(sc, f, last_top - 1); }));
  s.send_keys({"End"});
  ASSERT_TRUE(s.wait_until([&](const e2e::Screen& sc) { return page_is(sc, f, last_top); }));

  int top = last_top;
  while (top != 1) {
    top = std::max(1, top - 23);
    s.send_keys({"PPage"});
    ASSERT_TRUE(s.wait_until([&](const e2e::Screen& sc) { return page_is(sc, f, top); }))
        << "back to line " << top << "\n"
        << s.screen().dump();
  }

  s.send_keys({"Escape"});
  ASSERT_TRUE(s.wait_ended());
  const e2e::Screen end = s.screen();
  for (int r = 0; r < 25; ++r) EXPECT_EQ(textio::trim_end(end.text(r)), "") << r;
}

TEST(ViewerEndToEnd, OutviewMouseCorners) {
  BigFile f;
  surge_testing::TempFolder work;
  work.write("lresout.dat", f.content);
  e2e::Session s(SURGE_BIN_DIR "/outview", work.path(), {"lresout.dat"});
  ASSERT_TRUE(s.wait_until([&](const e2e::Screen& sc) { return page_is(sc, f, 1); }));
  s.click(24, 79);  // bottom right corner: next page
  ASSERT_TRUE(s.wait_until([&](const e2e::Screen& sc) { return page_is(sc, f, 24); })) << s.screen().dump();
  s.click(24, 0);  // bottom left corner: last page
  ASSERT_TRUE(s.wait_until([&](const e2e::Screen& sc) { return page_is(sc, f, 10001 - 22); }));
  s.click(0, 0);  // top left corner: first page
  ASSERT_TRUE(s.wait_until([&](const e2e::Screen& sc) { return page_is(sc, f, 1); }));
  s.send_keys({"Escape"});
  ASSERT_TRUE(s.wait_ended()) << s.screen().dump();
}

// outview on a result of 7.5 MB with the address space of the process
// limited (ulimit -v, in kilobytes): whatever runs out, it never aborts,
// and the shell finds its terminal as it was.  At 16000 the file is
// clipped and still paged; lower limits end it at once with its message,
// or (lowest) keep the loader from starting it at all.
TEST(ViewerEndToEnd, OutviewUnderAMemoryLimitClipsOrEndsWithItsMessage) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the address sanitizer needs more address space than any limit leaves";
#endif
  surge_testing::TempFolder work;
  std::string content;
  std::vector<std::string> lines;
  char buf[96];
  while (content.size() < 7500000) {
    std::snprintf(buf, sizeof buf, "record %06zu  %13.6e  %13.6e  %13.6e", lines.size() + 1, lines.size() * 1e-9,
                  -0.5 * static_cast<double>(lines.size()), 1.0 / static_cast<double>(lines.size() + 1));
    lines.push_back(buf);
    content += buf;
    content += "\r\n";
  }
  work.write("big.dat", content);
  // The shell runs outview under the limit, then compares the terminal
  // settings with those it had and reports; it stays (until the session
  // ends) so that its report is not lost with the pane.
  const std::string script =
      "before=$(stty -g); (ulimit -v \"$1\"; exec \"$2\" big.dat); status=$?; "
      "[ \"$(stty -g)\" = \"$before\" ] && t=restored || t=changed; echo \"status $status terminal $t\"; "
      "exec sleep 600";
  for (const char* limit : {"16000", "7000", "6000"}) {
    SCOPED_TRACE(limit);
    e2e::Session s("/bin/sh", work.path(), {"-c", script, "sh", limit, SURGE_BIN_DIR "/outview"});
    // Either the viewer comes up or outview ends at once.
    const auto viewer = [](const e2e::Screen& sc) { return sc.ch(0, 0) == 0xC9 && sc.text(0, 36, 7) == "big.dat"; };
    bool shown = false;
    ASSERT_TRUE(s.wait_until([&](const e2e::Screen& sc) {
      shown = viewer(sc);
      return shown || s.capture().find("status ") != std::string::npos;
    })) << s.capture();
    if (std::string(limit) == "16000") {
      ASSERT_TRUE(shown) << s.capture();
      ASSERT_TRUE(s.wait_until([](const e2e::Screen& sc) { return sc.text(24, 3, 12) == "FILE CLIPPED"; }))
          << s.screen().dump();
      s.send_keys({"End"});  // the last line that could be loaded comes to the bottom row
      ASSERT_TRUE(s.wait_until([&](const e2e::Screen& sc) {
        const std::string bottom(textio::trim_end(sc.text(23, 1, 78)));
        return bottom.rfind("record ", 0) == 0 && bottom != lines.back() && sc.text(24, 3, 12) == "FILE CLIPPED";
      })) << s.screen().dump();
    }
    if (shown) s.send_keys({"Escape"});
    ASSERT_TRUE(s.wait_for_terminal_text("status ")) << s.capture();
    const std::string end = s.capture();
    EXPECT_NE(end.find("terminal restored"), std::string::npos) << end;
    if (std::string(limit) == "16000") {
      EXPECT_NE(end.find("status 0 "), std::string::npos) << end;
    } else {
      // The viewer shown and left with Escape (0); not enough memory to
      // load a line (3, with the message: the frame is drawn before the
      // loading, so the test may have seen it); or none to load the
      // program (127, the loader's message).  Never a signal.
      const bool viewed = shown && end.find("status 0 ") != std::string::npos;
      const bool message = end.find("status 3 ") != std::string::npos &&
                           end.find("outview: not enough memory to show big.dat") != std::string::npos;
      EXPECT_TRUE(viewed || message || end.find("status 127 ") != std::string::npos) << end;
    }
  }
}

}  // namespace

// helpview takes the package's help text from the share folder of its
// package and from nowhere else: a copy of the program outside the build
// tree finds none until its own share folder holds one.
TEST(ViewerEndToEnd, HelpviewFindsTheHelpOnlyInItsPackage) {
  surge_testing::TempFolder package;
  const std::string programs = package.file("lib/surge");
  std::filesystem::create_directories(programs);
  std::filesystem::create_directories(package.file("share/surge"));
  std::filesystem::copy_file(SURGE_BIN_DIR "/helpview", programs + "/helpview");
  surge_testing::TempFolder work;
  {
    e2e::Session s(programs + "/helpview", work.path(), {"help.dat"});
    ASSERT_TRUE(s.wait_for_text("ERROR: NO help.dat  FILE")) << s.screen().dump();
    s.send_keys({"Enter"});
    ASSERT_TRUE(s.wait_ended());
  }
  package.write("share/surge/help.dat", "packaged help\r\n");
  e2e::Session s(programs + "/helpview", work.path(), {"help.dat"});
  ASSERT_TRUE(s.wait_until([](const e2e::Screen& sc) {
    return sc.text(0, 36, 8) == "help.dat" && sc.text(1, 1, 13) == "packaged help";
  })) << s.screen().dump();
  s.send_keys({"Escape"});
  ASSERT_TRUE(s.wait_ended());
}
