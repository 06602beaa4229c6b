// The viewers as real programs in a real terminal, read back through the
// shared video memory.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "e2e/session.h"

namespace {

std::string trimmed(std::string s) {
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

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
    if (trimmed(sc.text(r, 1, 78)) != want) return false;
  }
  return sc.ch(0, 0) == 0xC9 && sc.ch(24, 79) == 0xBC && sc.text(0, 34, 11) == "lresout.dat";
}

TEST(ViewerEndToEnd, OutviewPagesThroughTenThousandLines) {
  const BigFile f;
  e2e::TempDir work;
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
        << "page " << k << " from line " << tops[k] << "\n" << s.screen().dump();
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
        << "back to line " << top << "\n" << s.screen().dump();
  }

  s.send_keys({"Escape"});
  ASSERT_TRUE(s.wait_ended());
  const e2e::Screen end = s.screen();
  for (int r = 0; r < 25; ++r) EXPECT_EQ(trimmed(end.text(r)), "") << r;
}

TEST(ViewerEndToEnd, OutviewMouseCorners) {
  BigFile f;
  e2e::TempDir work;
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

TEST(ViewerEndToEnd, HelpFromTheBannerAndBack) {
  if (!std::filesystem::exists(SURGE_BIN_DIR "/menu")) GTEST_SKIP() << "menu is not built";
  e2e::TempDir work;
  std::string help;
  {
    std::FILE* in = std::fopen(SURGE_SOURCE_DIR "/data/help.dat", "rb");
    ASSERT_NE(in, nullptr);
    char buf[4096];
    std::size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, in)) > 0) help.append(buf, n);
    std::fclose(in);
  }
  work.write("help.dat", help);
  const std::string first_line = help.substr(0, help.find('\r'));

  e2e::Session s(SURGE_BIN_DIR "/menu", work.path());
  ASSERT_TRUE(s.wait_for_text("SURGE ANALYSIS OF COUPLED MULTIWIRE CONDUCTOR SYSTEMS")) << s.screen().dump();
  const e2e::Screen banner = s.screen();
  s.send_keys({"F1"});
  ASSERT_TRUE(s.wait_until([&](const e2e::Screen& sc) {
    return sc.text(0, 36, 8) == "help.dat" && sc.ch(0, 0) == 0xC9 && trimmed(sc.text(1, 1, 78)) == first_line;
  })) << s.screen().dump();
  s.send_keys({"NPage"});
  ASSERT_TRUE(s.wait_until([&](const e2e::Screen& sc) { return trimmed(sc.text(1, 1, 78)) != first_line; }));
  s.send_keys({"Escape"});
  ASSERT_TRUE(s.wait_until([&](const e2e::Screen& sc) {
    return std::equal(&sc.state().cells[0][0], &sc.state().cells[0][0] + 25 * 80, &banner.state().cells[0][0],
                      [](const platform::Cell& a, const platform::Cell& b) { return a.ch == b.ch && a.attr == b.attr; });
  })) << s.screen().dump();
  s.send_keys({"F10"});
  EXPECT_TRUE(s.wait_ended()) << s.screen().dump();
}

}  // namespace

// helpview takes the package's help text from the share folder of its
// package and from nowhere else: a copy of the program outside the build
// tree finds none until its own share folder holds one.
TEST(ViewerEndToEnd, HelpviewFindsTheHelpOnlyInItsPackage) {
  e2e::TempDir package;
  const std::string programs = package.file("lib/surge");
  std::filesystem::create_directories(programs);
  std::filesystem::create_directories(package.file("share/surge"));
  std::filesystem::copy_file(SURGE_BIN_DIR "/helpview", programs + "/helpview");
  e2e::TempDir work;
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
