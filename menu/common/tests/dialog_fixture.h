// Test fixture for the dialogues: a memory console that keeps a picture
// of the screen each time a key is taken, and a private temporary folder
// as the current directory.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/keys.h"
#include "screen/context.h"
#include "screen/input.h"
#include "testing/snap_console.h"
#include "testing/temp_folder_test.h"

namespace menu_testing {

namespace keys = platform::keys;

using SnapConsole = surge_testing::SnapConsole;

class DialogTest : public surge_testing::TempFolderTest<SnapConsole> {
 protected:
  void SetUp() override {
    TempFolderTest::SetUp();
    screen::reset_context();
  }

  // Every name in the folder, sorted.
  std::vector<std::string> folder() const {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(dir_)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }
};

}  // namespace menu_testing
