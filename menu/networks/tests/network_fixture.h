// A memory console that keeps a picture of the screen each time a key is
// taken, and a private temporary folder as the current directory.
#pragma once

#include <gtest/gtest.h>

#include "networks/element_editor.h"
#include "platform/keys.h"
#include "screen/context.h"
#include "screen/input.h"
#include "testing/memory_console.h"
#include "testing/snap_console.h"
#include "testing/temp_folder_test.h"

namespace networks_testing {

namespace keys = platform::keys;

class SnapConsole : public surge_testing::BasicSnapConsole<SnapConsole> {
 public:
  // Choose element kind 1..9 from the palette.
  void palette(int kind) {
    for (int i = 1; i < kind; ++i) push_key(keys::kDown);
    push_key(keys::kEnter);
  }
};

class NetworkTest : public surge_testing::TempFolderTest<SnapConsole> {
 protected:
  void SetUp() override {
    TempFolderTest::SetUp();
    screen::reset_context();
  }

  // Whether the status line (row 1, columns 24 to 55) said `text` while a
  // key was awaited.
  bool status_said(const std::string& text) const {
    std::string line(32, ' ');
    line.replace((32 - text.size()) / 2, text.size(), text);
    for (const platform::VideoState& v : con.snaps())
      if (SnapConsole::row_text(v, 1, 24, 32) == line) return true;
    return false;
  }

  // The defaults of an empty config.dat: pF, nH, ns, mA, mV, ohm, S.
  static formats::Units default_units() { return formats::Units{}; }
  // The same with amperes and volts.
  static formats::Units si_units() {
    formats::Units u;
    u[formats::Quantity::kCurrent] = formats::kNoPrefix;
    u[formats::Quantity::kVoltage] = formats::kNoPrefix;
    return u;
  }

  // Runs the whole dialogue as the compute driver calls it.
  int run_dialogue(int n, const formats::Units& u) {
    try {
      return networks::network_dialogue(n, u);
    } catch (const platform::ScriptExhausted&) {
      ADD_FAILURE() << "the dialogue wanted more keys";
      return -1;
    }
  }
};

}  // namespace networks_testing
