// A test fixture that runs each test in a private temporary folder as the
// current directory, with a memory console of type `Console` installed
// and no mouse.  A fixture whose code uses the screen routines resets
// their context (screen::reset_context) in its own SetUp.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "platform/console.h"
#include "testing/snap_console.h"
#include "testing/temp_folder.h"

namespace surge_testing {

template <class Console = SnapConsole>
class TempFolderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    work_ = std::make_unique<TempWorkFolder>();
    dir_ = work_->path();
    platform::set_console(&con);
    con.set_mouse_present(false);
  }
  void TearDown() override {
    platform::set_console(nullptr);
    work_.reset();
  }

  // Files of the current directory, bytes as they are.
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
  std::unique_ptr<TempWorkFolder> work_;
};

}  // namespace surge_testing
