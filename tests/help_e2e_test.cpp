// F1 from the real banner shows the help in the real help viewer, which
// gives the banner back as it was.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>

#include "e2e/session.h"
#include "testing/run_program.h"
#include "textio/text_lines.h"

namespace {

// Runs one menu session over a private copy of the help file: banner, viewer, next page, banner
// again, exit. Each key waits for the screen the one before it brings.
TEST(ViewerEndToEnd, HelpFromTheBannerAndBack) {
  const std::string menu = surge_testing::built_program("menu");
  surge_testing::TempFolder work;
  std::string help;
  {
    // Binary mode keeps the carriage returns on every platform; the first line is cut at one
    // below.
    std::FILE* in = std::fopen(SURGE_SOURCE_DIR "/data/help.dat", "rb");
    ASSERT_NE(in, nullptr);
    char buf[4096];
    std::size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, in)) > 0) help.append(buf, n);
    std::fclose(in);
  }
  work.write("help.dat", help);
  const std::string first_line = help.substr(0, help.find('\r'));

  e2e::Session s(menu, work.path());
  ASSERT_TRUE(s.wait_for_text("SURGE ANALYSIS OF COUPLED MULTIWIRE CONDUCTOR SYSTEMS")) << s.screen().dump();
  // Kept before F1 as the reference for the cell-by-cell comparison after Escape.
  const e2e::Screen banner = s.screen();
  s.send_keys({"F1"});
  ASSERT_TRUE(s.wait_until([&](const e2e::Screen& sc) {
    // 0xC9 is the double-line top left corner in code page 437; the text starts inside it, its
    // padding blanks trimmed.
    return sc.text(0, 36, 8) == "help.dat" && sc.ch(0, 0) == 0xC9 && textio::trim_end(sc.text(1, 1, 78)) == first_line;
  })) << s.screen().dump();
  s.send_keys({"NPage"});
  ASSERT_TRUE(s.wait_until([&](const e2e::Screen& sc) { return textio::trim_end(sc.text(1, 1, 78)) != first_line; }));
  s.send_keys({"Escape"});
  ASSERT_TRUE(s.wait_until([&](const e2e::Screen& sc) {
    // Compares all 2000 cells, character and attribute, so a wrong colour fails too.
    return std::equal(
        &sc.state().cells[0][0], &sc.state().cells[0][0] + 25 * 80, &banner.state().cells[0][0],
        [](const platform::Cell& a, const platform::Cell& b) { return a.ch == b.ch && a.attr == b.attr; });
  })) << s.screen().dump();
  s.send_keys({"F10"});
  EXPECT_TRUE(s.wait_ended()) << s.screen().dump();
}

}  // namespace
