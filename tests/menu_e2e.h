// The real menu program in a real terminal, started in a fresh work
// folder, with the waits and answers its end-to-end tests share, and the
// walk through F3 on saved files.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>

#include "e2e/session.h"
#include "testing/run_program.h"
#include "testing/temp_folder.h"

namespace menu_e2e {

using namespace std::chrono_literals;

// Waits until `text` stands at (row, col) of the session's screen.
inline ::testing::AssertionResult at(e2e::Session& s, int row, int col, const std::string& text,
                                     std::chrono::milliseconds t = 60s) {
  if (s.wait_until([&](const e2e::Screen& sc) { return sc.text(row, col, static_cast<int>(text.size())) == text; }, t))
    return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "no \"" << text << "\" at " << row << "," << col << "\n" << s.screen().dump();
}

// The answers of a YES/NO question (NO highlighted first) and of a field,
// sent as raw bytes so that a leading '-' is text and not an option.
inline void yes(e2e::Session& s) { s.send_keys({"Down", "Enter"}); }
inline void no(e2e::Session& s) { s.send_keys({"Enter"}); }
inline void field(e2e::Session& s, const std::string& text) {
  s.send_bytes(text);
  s.send_keys({"Enter"});
}

// Moves the bar of a file list (its first entry at row 9, column 34) to
// `name` and takes it.
inline void pick(e2e::Session& s, const std::string& name) {
  std::string entry = name;
  entry.resize(12, ' ');
  int row = -1;
  ASSERT_TRUE(s.wait_until([&](const e2e::Screen& sc) {
    for (int r = 9; r < 25; ++r)
      if (sc.text(r, 34, 12) == entry) row = r;
    return row >= 0;
  })) << "no "
      << name << " in the list\n"
      << s.screen().dump();
  for (int r = 9; r < row; ++r) s.send_keys({"Down"});
  s.send_keys({"Enter"});
}

// F3 on saved files, from the banner, one step after the other (each in
// ASSERT_NO_FATAL_FAILURE): the line of `n` conductors from the modal
// report `report` ("List?" NO), which leaves the time form asking
// "Import?"; the time parameters of `time_file`; the networks of
// `network_file`, after which the solver runs.  `asked`, when given, gets
// the screen of the step's "Is it OK?".
inline void import_line(e2e::Session& s, int n, const std::string& report) {
  s.send_keys({"F3"});
  ASSERT_TRUE(at(s, 7, 24, "Number of conductors (MAX 9):"));
  field(s, std::to_string(n));
  ASSERT_TRUE(at(s, 10, 36, "Import?"));
  yes(s);
  ASSERT_NO_FATAL_FAILURE(pick(s, report));
  ASSERT_TRUE(at(s, 10, 37, "List?"));
  no(s);
  ASSERT_TRUE(at(s, 0, 25, "** DEFINING TIME PARAMETERS **"));
  ASSERT_TRUE(at(s, 8, 36, "Import?"));
}
inline void import_time(e2e::Session& s, const std::string& time_file, e2e::Screen* asked = nullptr) {
  ASSERT_TRUE(at(s, 8, 36, "Import?"));
  yes(s);
  ASSERT_NO_FATAL_FAILURE(pick(s, time_file));
  ASSERT_TRUE(at(s, 4, 36, "Is it OK?"));
  if (asked) *asked = s.screen();
  yes(s);
  ASSERT_TRUE(at(s, 0, 24, "** DEFINING TERMINAL NETWORKS **"));
}
inline void import_networks(e2e::Session& s, const std::string& network_file, e2e::Screen* asked = nullptr) {
  ASSERT_TRUE(at(s, 10, 36, "Import?"));
  yes(s);
  ASSERT_NO_FATAL_FAILURE(pick(s, network_file));
  ASSERT_TRUE(at(s, 4, 36, "Is it OK?"));
  if (asked) *asked = s.screen();
  yes(s);
}

class MenuE2E : public ::testing::Test {
 protected:
  void start() {
    s_ = std::make_unique<e2e::Session>(surge_testing::built_program("menu"), work_.path());
    ASSERT_TRUE(s_->wait_for_text("SURGE ANALYSIS")) << s_->capture();
  }
  e2e::Session& s() { return *s_; }
  ::testing::AssertionResult at(int row, int col, const std::string& text, std::chrono::milliseconds t = 60s) {
    return menu_e2e::at(s(), row, col, text, t);
  }
  void field(const std::string& text) { menu_e2e::field(s(), text); }
  void yes() { menu_e2e::yes(s()); }
  void no() { menu_e2e::no(s()); }
  void back_to_banner() {
    ASSERT_TRUE(s().wait_for_text("SURGE ANALYSIS OF COUPLED MULTIWIRE CONDUCTOR SYSTEMS")) << s().screen().dump();
    s().send_keys({"F10"});
    ASSERT_TRUE(s().wait_ended(60s)) << s().screen().dump();
  }

  surge_testing::TempFolder work_;
  std::unique_ptr<e2e::Session> s_;
};

}  // namespace menu_e2e
