#include "platform/timer.h"

#include <gtest/gtest.h>

#include "platform/keys.h"
#include "testing/memory_console.h"

namespace {

TEST(OneSecondTimer, FiresOncePerSecondAndNeverCatchesUpInBursts) {
  platform::MemoryConsole con;
  platform::set_console(&con);
  con.push_key(platform::keys::kEnter);  // keeps the scripted console from running dry
  platform::OneSecondTimer timer;
  con.wait_input(999);
  EXPECT_FALSE(timer.fired());
  con.wait_input(1);
  EXPECT_TRUE(timer.fired());
  EXPECT_FALSE(timer.fired());
  con.wait_input(3500);  // busy for three and a half seconds
  EXPECT_TRUE(timer.fired());
  EXPECT_FALSE(timer.fired());
  con.wait_input(1000);
  EXPECT_TRUE(timer.fired());
  platform::set_console(nullptr);
}

}  // namespace
