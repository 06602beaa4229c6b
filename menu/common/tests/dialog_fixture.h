// Test fixture for the dialogues: a memory console that keeps a picture
// of the screen each time a key is taken, and a private temporary folder
// as the current directory.
#pragma once

#include <gtest/gtest.h>

#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/console.h"
#include "platform/keys.h"
#include "platform/memory_console.h"
#include "screen/input.h"

namespace menu_testing {

namespace keys = platform::keys;

// The screen as it was when the dialogue asked for its n-th key.
class SnapConsole : public platform::MemoryConsole {
 public:
  platform::Key read_key() override {
    snaps_.push_back(video());
    return MemoryConsole::read_key();
  }
  const std::vector<platform::VideoState>& snaps() const { return snaps_; }
  // Text of a row of a picture.
  static std::string row_text(const platform::VideoState& v, int row, int col = 0, int len = platform::kCols) {
    std::string s;
    for (int c = col; c < col + len && c < platform::kCols; ++c) s.push_back(static_cast<char>(v.cells[row][c].ch));
    return s;
  }
  // The last picture in which `text` stands at (row, col), or nullptr.
  const platform::VideoState* find(int row, int col, const std::string& text) const {
    for (auto it = snaps_.rbegin(); it != snaps_.rend(); ++it)
      if (row_text(*it, row, col, static_cast<int>(text.size())) == text) return &*it;
    return nullptr;
  }
  // The first picture taken with the hardware cursor at (row, col).
  const platform::VideoState* at_cursor(int row, int col) const {
    for (const auto& v : snaps_)
      if (v.cursor_row == row && v.cursor_col == col) return &v;
    return nullptr;
  }
  // A keyboard flush (the empty-list notice) only drops the keys before
  // this mark, so the script can go on after it.
  void flush_barrier() { push_mouse(0, 0, 0, 1); }
  // Answer a NO/YES box: NO is Enter, YES is Down then Enter.
  void no() { push_key(keys::kEnter); }
  void yes() { push_keys({keys::kDown, keys::kEnter}); }
  void esc() { push_key(keys::kEsc); }
  void enter() { push_key(keys::kEnter); }
  // Type a field's new contents and end it with Enter.
  void field(const std::string& text) {
    type(text);
    push_key(keys::kEnter);
  }

 private:
  std::vector<platform::VideoState> snaps_;
};

class DialogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    old_dir_ = std::filesystem::current_path();
    std::string tmpl = (std::filesystem::temp_directory_path() / "surge-dialog-XXXXXX").string();
    ASSERT_NE(::mkdtemp(tmpl.data()), nullptr);
    dir_ = tmpl;
    std::filesystem::current_path(dir_);
    platform::set_console(&con);
    con.set_mouse_present(false);
    screen::reset_mouse_probe();
  }
  void TearDown() override {
    platform::set_console(nullptr);
    std::filesystem::current_path(old_dir_);
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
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
  // Every name in the folder, sorted.
  std::vector<std::string> folder() const {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(dir_)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }

  SnapConsole con;
  std::filesystem::path dir_;

 private:
  std::filesystem::path old_dir_;
};

}  // namespace menu_testing
