// A test fixture that runs each test in a private temporary folder as the
// current directory, with a memory console of type `Console` installed
// and no mouse.  A fixture whose code uses the screen routines resets
// their context (screen::reset_context) in its own SetUp.
#pragma once

#include <gtest/gtest.h>

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <system_error>

#include "platform/console.h"
#include "testing/snap_console.h"

namespace surge_testing {

template <class Console = SnapConsole>
class TempFolderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    old_dir_ = std::filesystem::current_path();
    std::string tmpl = (std::filesystem::temp_directory_path() / "surge-test-XXXXXX").string();
    ASSERT_NE(::mkdtemp(tmpl.data()), nullptr);
    dir_ = tmpl;
    std::filesystem::current_path(dir_);
    platform::set_console(&con);
    con.set_mouse_present(false);
  }
  void TearDown() override {
    platform::set_console(nullptr);
    std::filesystem::current_path(old_dir_);
    std::error_code ec;
    if (!dir_.empty()) std::filesystem::remove_all(dir_, ec);
  }

  static void write_file(const std::string& name, const std::string& data) {
    std::ofstream(name, std::ios::binary) << data;
  }
  static std::string read_file(const std::string& name) {
    std::ifstream in(name, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
  }
  static bool exists(const std::string& name) { return std::filesystem::exists(name); }

  Console con;
  std::filesystem::path dir_;

 private:
  std::filesystem::path old_dir_;
};

}  // namespace surge_testing
