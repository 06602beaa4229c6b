// The real menu program in a real terminal: the banner, absent child
// programs, many repaints and the end.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

#include "e2e/session.h"

namespace {

const std::string kTitle = "      SURGE ANALYSIS OF COUPLED MULTIWIRE CONDUCTOR SYSTEMS ";
const std::string kKeyBar = " F1 HELP   F3 COMPUTE   F5 OUTPUT   F7 PLOT        F9 CONFIGURE   F10 EXIT";

bool banner_shown(const e2e::Screen& s) {
  return s.valid() && s.mode() == 3 && s.text(12, 10, 60) == kTitle && s.text(23, 1, 74) == kKeyBar &&
         s.text(0, 1, 5) == "SURGE";
}

// A field of /proc/<pid>/status or /proc/<pid>/io ("VmRSS:", "rchar:").
long proc_value(int pid, const char* file, const std::string& field) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/" + file);
  std::string line;
  while (std::getline(in, line))
    if (line.rfind(field, 0) == 0) return std::stol(line.substr(field.size()));
  return -1;
}

// True when the process sleeps, waiting for input.
bool sleeping(int pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string stat((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const auto close = stat.rfind(')');
  return close != std::string::npos && close + 2 < stat.size() && stat[close + 2] == 'S';
}

TEST(BannerProgram, BannerAbsentChildrenRepaintsAndExit) {
  // The program alone in a folder of its own, so that helpview, graph and
  // config are absent; it runs in another, empty folder.
  surge_testing::TempFolder bin("surge-menu-bin");
  surge_testing::TempFolder work("surge-menu-work");
  const std::string program = bin.file("menu");
  std::filesystem::copy_file(SURGE_BIN_DIR "/menu", program);

  e2e::Session::Options options;
  options.command = program;
  options.workdir = work.path();
  // Under AddressSanitizer freed blocks are held back for a while, which
  // would look like growth; have them reused at once (ignored otherwise).
  const char* asan = std::getenv("ASAN_OPTIONS");
  options.env.push_back(
      {"ASAN_OPTIONS", std::string(asan ? asan : "") + ":quarantine_size_mb=0:thread_local_quarantine_size_kb=0"});
  e2e::Session s(options);
  ASSERT_TRUE(s.wait_until(banner_shown)) << s.screen().dump();

  const e2e::Screen v = s.screen();
  EXPECT_TRUE(v.cursor_hidden());
  EXPECT_EQ(v.text(0, 0, 1), " ");
  EXPECT_EQ(v.text(0, 67, 13), "Version 1.0  ");
  EXPECT_EQ(v.text(1, 51, 29), "Release of 22 December 2026  ");
  EXPECT_EQ(v.text(5, 0, 11), std::string(11, ' '));
  EXPECT_NE(v.ch(5, 11), ' ');
  EXPECT_NE(v.ch(5, 68), ' ');
  EXPECT_EQ(v.ch(5, 69), ' ');
  EXPECT_EQ(v.text(11, 9, 63), "\xC9" + std::string(61, '\xCD') + "\xBB");
  EXPECT_EQ(v.text(13, 9, 63), "\xC8" + std::string(61, '\xCD') + "\xBC");
  EXPECT_EQ(v.ch(12, 9), 0xBA);
  EXPECT_EQ(v.ch(12, 71), 0xBA);
  for (int c = 9; c <= 71; ++c) ASSERT_EQ(v.attr(12, c), 0x17) << c;
  for (int c = 0; c < 80; ++c) {
    const bool function = (c >= 5 && c <= 8) || (c >= 15 && c <= 21) || (c >= 28 && c <= 33) || (c >= 40 && c <= 43) ||
                          (c >= 55 && c <= 63) || (c >= 71 && c <= 74);
    ASSERT_EQ(v.attr(23, c), function ? 0x1F : 0x07) << c;
    ASSERT_EQ(v.attr(0, c), 0x07) << c;
  }
  EXPECT_TRUE(s.wait_for_terminal_text("SURGE ANALYSIS OF COUPLED MULTIWIRE CONDUCTOR SYSTEMS")) << s.capture();

  const int pid = std::atoi(s.tmux({"display-message", "-p", "-t", "surge", "#{pane_pid}"}).c_str());
  ASSERT_GT(pid, 0);

  // Missing child programs: each key comes straight back to the banner.
  long read_before = proc_value(pid, "io", "rchar:");
  s.send_keys({"F1", "F7", "F9"});
  ASSERT_TRUE(s.wait_until([&](const e2e::Screen& sc) {
    return proc_value(pid, "io", "rchar:") >= read_before + 9 && sleeping(pid) && banner_shown(sc);
  })) << s.screen().dump()
      << proc_value(pid, "io", "rchar:") << " " << read_before << " pid " << pid << " " << sleeping(pid);
  EXPECT_FALSE(s.ended());

  // Warm up, then a thousand other keys: each repaints, memory stays flat.
  read_before = proc_value(pid, "io", "rchar:");
  s.type(std::string(50, 'a'));
  ASSERT_TRUE(s.wait_until([&](const e2e::Screen& sc) {
    return proc_value(pid, "io", "rchar:") >= read_before + 50 && sleeping(pid) && banner_shown(sc);
  }));
  const long rss_before = proc_value(pid, "status", "VmRSS:");
  ASSERT_GT(rss_before, 0);
  read_before = proc_value(pid, "io", "rchar:");
  std::string keys;
  for (int i = 0; i < 1000; ++i) keys.push_back("xyz 1.,"[i % 7]);
  s.type(keys);
  ASSERT_TRUE(s.wait_until(
      [&](const e2e::Screen& sc) {
        return proc_value(pid, "io", "rchar:") >= read_before + 1000 && sleeping(pid) && banner_shown(sc);
      },
      std::chrono::seconds(120)))
      << s.screen().dump();
  const long rss_after = proc_value(pid, "status", "VmRSS:");
  EXPECT_LE(rss_after, rss_before + 256) << "VmRSS in kB before " << rss_before << ", after " << rss_after;
  EXPECT_TRUE(banner_shown(s.screen()));

  // F10: the program ends and the terminal shows the shell's screen again.
  s.send_keys({"F10"});
  ASSERT_TRUE(s.wait_ended()) << s.screen().dump();
  EXPECT_EQ(s.exit_status(), 0);
  const e2e::Screen last = s.screen();
  for (int r = 0; r < 25; ++r) EXPECT_EQ(last.text(r), std::string(80, ' ')) << r;
  EXPECT_FALSE(last.cursor_hidden());
  const std::string shown = s.capture();
  EXPECT_EQ(shown.find("SURGE"), std::string::npos) << shown;
  EXPECT_EQ(shown.find("F10"), std::string::npos) << shown;
}

}  // namespace
