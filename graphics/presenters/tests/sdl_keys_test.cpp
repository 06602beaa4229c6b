// Keys of the window as the terminal's BIOS key codes.
#include <SDL.h>
#include <gtest/gtest.h>

#include "graphics/sdl_window.h"
#include "platform/key_decoder.h"
#include "platform/keys.h"

namespace graphics {
namespace {

// Each window key gives what the terminal's sequence for it gives.
TEST(WindowKeys, TheSameBiosCodesAsTheTerminals) {
  struct Case {
    int sym, mod;
    const char* terminal;
  };
  const Case cases[] = {
      {SDLK_F1, 0, "\x1bOP"},       {SDLK_F3, 0, "\x1b[13~"},
      {SDLK_F10, 0, "\x1b[21~"},    {SDLK_F12, 0, "\x1b[24~"},
      {SDLK_UP, 0, "\x1b[A"},       {SDLK_LEFT, 0, "\x1b[D"},
      {SDLK_HOME, 0, "\x1b[H"},     {SDLK_PAGEDOWN, 0, "\x1b[6~"},
      {SDLK_DELETE, 0, "\x1b[3~"},  {SDLK_RETURN, 0, "\r"},
      {SDLK_KP_ENTER, 0, "\r"},     {SDLK_BACKSPACE, 0, "\x7f"},
      {SDLK_TAB, 0, "\t"},          {SDLK_TAB, KMOD_LSHIFT, "\x1b[Z"},
      {SDLK_ESCAPE, 0, "\x1b"},     {SDLK_a, KMOD_LCTRL, "\x01"},
      {SDLK_z, KMOD_RCTRL, "\x1a"},
  };
  for (const Case& c : cases) {
    platform::KeyDecoder d;
    const auto events = d.feed_all(c.terminal, 0);
    ASSERT_EQ(events.size(), 1u) << SDL_GetKeyName(c.sym);
    EXPECT_EQ(bios_key_for_sdl(c.sym, c.mod), events[0].key) << SDL_GetKeyName(c.sym);
  }
  EXPECT_EQ(bios_key_for_sdl(SDLK_a, 0), 0) << "letters come as text";
}

TEST(WindowKeys, TypedTextAsTheTerminalsCharacters) {
  const char* text = "aZ 5?\xc2\xb5\xce\xa9\xe2\x96\x88\xe2\x82\xac";  // a Z blank 5 ? micro Omega full-block euro
  std::deque<platform::Key> got;
  bios_keys_for_text(text, got);
  platform::KeyDecoder d;
  std::deque<platform::Key> want;
  for (const auto& e : d.feed_all(text, 0)) want.push_back(e.key);
  EXPECT_EQ(got, want);
  ASSERT_EQ(got.size(), 8u);  // the euro sign has no character of code page 437
  EXPECT_EQ(got[0], 0x1E61);
  EXPECT_EQ(got[5], 0x00E6);
}

}  // namespace
}  // namespace graphics
