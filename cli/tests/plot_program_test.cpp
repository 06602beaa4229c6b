// surge plot on the solver's real results: the pictures as their readers
// take them, and the input it must refuse.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "surge_run.h"

namespace {

using cli_test::names_in;
using cli_test::solve_example;
using cli_test::surge;
using surge_testing::TempFolder;

// Runs an outside program in dir and returns only its output. The exit status is dropped, so
// callers have to judge by the text or by the files left behind.
std::string run_reader(const std::vector<std::string>& argv, const std::string& dir) {
  surge_testing::RunOptions o;
  o.dir = dir;
  o.with_errors = true;
  return surge_testing::run(argv, o).output;
}

// The width and height in a PNG's header ("W x H"), empty for a file
// that is no PNG.
std::string png_size(const std::string& png) {
  // 24 bytes are the least that hold both numbers: 8 of signature, 4 of chunk length, 4 of "IHDR",
  // 4 of width and 4 of height. The size test comes first and keeps the reads below inside the
  // string.
  if (png.size() < 24 || png.compare(0, 8, "\x89PNG\r\n\x1a\n") != 0 || png.compare(12, 4, "IHDR") != 0) return "";
  auto big_endian = [&](std::size_t at) {
    unsigned v = 0;
    // The most significant byte comes first: 00 00 03 E8 gives 3 x 256 + 232 = 1000. Without the
    // cast a signed char would turn E8 into -24 and spoil the bits above it.
    for (std::size_t k = at; k < at + 4; ++k) v = v << 8 | static_cast<unsigned char>(png[k]);
    return v;
  };
  return std::to_string(big_endian(16)) + " x " + std::to_string(big_endian(20));
}

// Draws the same curves in the three formats, then reads each picture in its own way: the SVG as
// text, the PDF through pdftotext and the PNG by its header.
TEST(SurgePlot, NamesTheCurvesAsTextInEveryFormat) {
  TempFolder work;
  solve_example(work, "ribbon", "3");
  // Voltages and a current together, so that both axes must be labelled. The "&" in the title has
  // to be escaped in the SVG and come out plain in the PDF.
  const std::vector<std::string> chosen = {"--curves", "v2_end1,v2_end2,i1_end1", "--title", "Wire 2 & its driver"};
  for (const char* name : {"wire2.svg", "wire2.pdf", "wire2.png"}) {
    // The two times are written differently on purpose: "1n" and "30ns" must both be accepted.
    std::vector<std::string> args = {"plot", "-o", name, "--size", "1000x600", "--from", "1n", "--to", "30ns"};
    args.insert(args.end(), chosen.begin(), chosen.end());
    const cli_test::SurgeRun r = surge(work.path(), args);
    EXPECT_EQ(r.status, 0) << name << ": " << r.err;
    EXPECT_EQ(r.err, "") << name;
    EXPECT_EQ(r.out, "") << name;
  }
  const std::string svg = work.read("wire2.svg");
  // The closing tag in each pattern shows that the label is real text and ends there, not an
  // outline or part of a longer label.
  for (const char* text :
       {">v2 end 1</text>", ">v2 end 2</text>", ">i1 end 1</text>", ">Wire 2 &amp; its driver</text>",
        ">Time (ns)</text>", ">Voltage (mV)</text>", ">Current (mA)</text>"})
    EXPECT_NE(svg.find(text), std::string::npos) << text;
  EXPECT_NE(svg.find("width=\"1000\" height=\"600\""), std::string::npos);

  // The "-" makes pdftotext write to standard output, where run_reader() picks the text up.
  const std::string text = run_reader({"pdftotext", "wire2.pdf", "-"}, work.path());
  for (const char* s : {"v2 end 1", "v2 end 2", "i1 end 1", "Wire 2 & its driver", "Time (ns)"})
    EXPECT_NE(text.find(s), std::string::npos) << s << "\n" << text;

  // The PNG of the size asked for, and the SVG drawn by rsvg-convert to
  // the same size.
  EXPECT_EQ(png_size(work.read("wire2.png")), "1000 x 600");
  // The converter prints nothing when it succeeds, so any output here is a complaint about the
  // SVG.
  EXPECT_EQ(run_reader({"rsvg-convert", "wire2.svg", "-o", "from-svg.png"}, work.path()), "");
  EXPECT_EQ(png_size(work.read("from-svg.png")), "1000 x 600");

  // By default every voltage, named in the legend.
  ASSERT_EQ(surge(work.path(), {"plot", "lresout.dat", "-o", "all.svg"}).status, 0);
  const std::string all = work.read("all.svg");
  for (const char* name : {"v1 end 1", "v2 end 1", "v3 end 1", "v1 end 2", "v2 end 2", "v3 end 2"})
    EXPECT_NE(all.find(std::string(">") + name + "</text>"), std::string::npos) << name;
  // One absent current label stands for the rule that currents are drawn only when --curves asks
  // for them.
  EXPECT_EQ(all.find(">i1 end 1</text>"), std::string::npos);
}

// Every call in the table must fail with its own status and message, print nothing on stdout and
// leave the folder as it was.
TEST(SurgePlot, RefusesWhatItCannotUseAndLeavesNothingUnderTheOutputName) {
  TempFolder work;
  solve_example(work, "ribbon", "3");
  work.write("old.svg", "what was there\n");
  work.write("notes.txt", "a text that is no result\r\n");
  std::filesystem::create_directory(work.file("folder.svg"));
  // Needed for the last case: RUN.svg ends in an accepted extension, so the call gets past the
  // check of the picture's name and is refused because it would replace its own input.
  work.write("run.svg", work.read("lresout.dat"));  // a result under a picture's name
  const std::string whole = work.read("lresout.dat");
  // The inner search finds the first heading and the outer one starts just past it. The text
  // before second is thus the header and one complete printed time.
  const std::size_t second = whole.find("LINE VOLTAGES (V)", whole.find("LINE VOLTAGES (V)") + 1);
  work.write("one.out", whole.substr(0, second));  // its first printed time alone
  struct Case {
    std::vector<std::string> args;
    int status;
    std::string err;
  };
  // Status 2 marks options that are wrong by themselves, such as 2x as a time or a range that runs
  // backwards. Status 1 marks what shows only against the result or the disk: v4_end1 is well
  // formed, but this result has 3 conductors, and 50n lies past its end at 40 ns.
  const Case cases[] = {
      {{"plot", "missing.out", "-o", "old.svg"}, 1, "surge plot: there is no file missing.out\n"},
      {{"plot", "notes.txt", "-o", "old.svg"},
       1,
       "surge plot: notes.txt is not a result: it lacks the solver's header"},
      {{"plot", "-o", "old.svg", "--curves", "v2_end1,v4_end1"},
       1,
       "surge plot: there is no curve 'v4_end1' in a result of 3 conductors: its curves are v1_end1 .. v3_end2 and "
       "i1_end1 .. i3_end2\n"},
      {{"plot", "-o", "old.svg", "--curves", "volts"}, 1, "surge plot: there is no curve 'volts'"},
      {{"plot", "-o", "old.svg", "--from", "50n"},
       1,
       "surge plot: the result's printed times run from 0 s to 40 ns: there is nothing to draw between --from and "
       "--to\n"},
      {{"plot", "one.out", "-o", "old.svg"},
       1,
       "surge plot: the result holds a single printed time (t = 0 s): a picture needs two or more\n"},
      {{"plot", "-o", "old.svg", "--from", "2x"}, 2, "surge plot: --from 2x: not a time"},
      {{"plot", "-o", "old.svg", "--from", "20n", "--to", "10n"}, 2, "surge plot: --from 20n is not before --to 10n\n"},
      {{"plot", "-o", "old.svg", "--size", "100x100"}, 2, "surge plot: --size 100x100: give the width and height"},
      {{"plot", "-o", "old.svg", "--size", "big"}, 2, "surge plot: --size big:"},
      {{"plot", "-o", "old.jpg"}, 2, "surge plot: the picture's name must end in .svg, .pdf or .png: old.jpg\n"},
      {{"plot"}, 2, "surge plot: --output is required\n"},
      {{"plot", "-o", "no/such/folder.svg"},
       1,
       "surge plot: cannot write no/such/folder.svg (No such file or directory)\n"},
      {{"plot", "-o", "folder.svg"}, 1, "surge plot: cannot write folder.svg"},
      {{"plot", "run.svg", "-o", "RUN.svg"},
       1,
       "surge plot: -o RUN.svg would replace the result run.svg itself: name another file\n"},
  };
  // Listed after the setup, so that the loop can compare against it and notice any new file, such
  // as old.jpg, RUN.svg or a temporary one.
  const std::vector<std::string> before = names_in(work.path());
  for (const Case& c : cases) {
    std::string line;
    // Joins the whole command line for the failure message, since many cases share their first
    // arguments and one word would not tell them apart.
    for (const std::string& a : c.args) line += a + " ";
    SCOPED_TRACE(line);
    const cli_test::SurgeRun r = surge(work.path(), c.args);
    EXPECT_EQ(r.status, c.status);
    // Searches anywhere in stderr, so the expected text may also be just a part of the message:
    // "--size big:" leaves the explanation after it open.
    EXPECT_NE(r.err.find(c.err), std::string::npos) << r.err;  // (after a warning of the result's)
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(work.read("old.svg"), "what was there\n");
    // run.svg began as a copy of lresout.dat, so equality shows that the refused replacement did
    // not alter it.
    EXPECT_EQ(work.read("run.svg"), work.read("lresout.dat"));
    EXPECT_EQ(names_in(work.path()), before);
  }
}

}  // namespace
