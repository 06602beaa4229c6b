// A memory console that keeps a picture of the screen each time a key is
// taken, and a private temporary folder as the current directory.
#pragma once

#include <gtest/gtest.h>

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "networks/element_editor.h"
#include "platform/keys.h"
#include "platform/memory_console.h"
#include "screen/input.h"

namespace networks_testing {

namespace keys = platform::keys;

class SnapConsole : public platform::MemoryConsole {
 public:
  platform::Key read_key() override {
    snaps_.push_back(video());
    if (on_key) on_key(*this);
    return MemoryConsole::read_key();
  }
  const std::vector<platform::VideoState>& snaps() const { return snaps_; }
  static std::string text_of(const platform::VideoState& v, int row, int col, int len) {
    std::string s;
    for (int c = col; c < col + len && c < platform::kCols; ++c) s.push_back(static_cast<char>(v.cells[row][c].ch));
    return s;
  }
  // The pictures in which `text` stands at (row, col).
  std::vector<const platform::VideoState*> find_all(int row, int col, const std::string& text) const {
    std::vector<const platform::VideoState*> out;
    for (const auto& s : snaps_)
      if (text_of(s, row, col, static_cast<int>(text.size())) == text) out.push_back(&s);
    return out;
  }

  void no() { push_key(keys::kEnter); }
  void yes() { push_keys({keys::kDown, keys::kEnter}); }
  void esc() { push_key(keys::kEsc); }
  void enter() { push_key(keys::kEnter); }
  // Retype a field and end it with Enter.
  void field(const std::string& text) {
    type(text);
    push_key(keys::kEnter);
  }
  // Choose element kind 1..9 from the palette.
  void palette(int kind) {
    for (int i = 1; i < kind; ++i) push_key(keys::kDown);
    push_key(keys::kEnter);
  }

  std::function<void(SnapConsole&)> on_key;

 private:
  std::vector<platform::VideoState> snaps_;
};

class NetworkTest : public ::testing::Test {
 protected:
  void SetUp() override {
    old_dir_ = std::filesystem::current_path();
    std::string tmpl = (std::filesystem::temp_directory_path() / "surge-networks-XXXXXX").string();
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

  // The defaults of an empty config.dat, and kilo-ohm and millisiemens.
  static networks::NetworkUnits default_units() {
    networks::NetworkUnits u;
    u.capacitance = {'p', 1e-12};
    u.inductance = {'n', 1e-9};
    u.time = {'n', 1e-9};
    u.current = {'m', 1e-3};
    u.voltage = {'m', 1e-3};
    u.resistance = {' ', 1.0};
    u.conductance = {' ', 1.0};
    return u;
  }
  static networks::NetworkUnits si_units() {
    networks::NetworkUnits u = default_units();
    u.current = {' ', 1.0};
    u.voltage = {' ', 1.0};
    return u;
  }

  // Runs the whole dialogue as the compute driver calls it.
  int run_dialogue(int n, const networks::NetworkUnits& u) {
    try {
      return networks::network_dialogue(n, u);
    } catch (const platform::ScriptExhausted&) {
      ADD_FAILURE() << "the dialogue wanted more keys";
      return -1;
    }
  }

  SnapConsole con;
  std::filesystem::path dir_;

 private:
  std::filesystem::path old_dir_;
};

}  // namespace networks_testing
