// The real menu program in a real terminal, started in a fresh work
// folder, with the waits and answers its end-to-end tests share.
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

class MenuE2E : public ::testing::Test {
 protected:
  void start() {
    s_ = std::make_unique<e2e::Session>(surge_testing::built_program("menu"), work_.path());
    ASSERT_TRUE(s_->wait_for_text("SURGE ANALYSIS")) << s_->capture();
  }
  e2e::Session& s() { return *s_; }
  // Waits until `text` stands at (row, col).
  ::testing::AssertionResult at(int row, int col, const std::string& text, std::chrono::milliseconds t = 60s) {
    if (s().wait_until([&](const e2e::Screen& sc) { return sc.text(row, col, static_cast<int>(text.size())) == text; },
                       t))
      return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "no \"" << text << "\" at " << row << "," << col << "\n"
                                         << s().screen().dump();
  }
  // Sent as raw bytes, so that a leading '-' is text and not an option.
  void field(const std::string& text) {
    s().send_bytes(text);
    s().send_keys({"Enter"});
  }
  void yes() { s().send_keys({"Down", "Enter"}); }
  void no() { s().send_keys({"Enter"}); }
  void back_to_banner() {
    ASSERT_TRUE(s().wait_for_text("SURGE ANALYSIS OF COUPLED MULTIWIRE CONDUCTOR SYSTEMS")) << s().screen().dump();
    s().send_keys({"F10"});
    ASSERT_TRUE(s().wait_ended(60s)) << s().screen().dump();
  }

  surge_testing::TempFolder work_;
  std::unique_ptr<e2e::Session> s_;
};

}  // namespace menu_e2e
