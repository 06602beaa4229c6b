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
};

}  // namespace networks_testing
