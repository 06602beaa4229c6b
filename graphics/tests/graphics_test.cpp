// The display adapter through the program's interface: which modes each
// adapter sets, palettes, text at cells, the text screen given back, and
// the graphics console's keys and frames.
#include "graphics/graphics.h"

#include <gtest/gtest.h>

#include <cstring>
#include <deque>
#include <vector>

#include "graphics/graphics_console.h"
#include "platform/keys.h"
#include "testing/memory_console.h"

namespace graphics {
namespace {

// A memory console with an adapter, installed for the test's length.
struct Rig {
  // Installs g rather than mem, so calls through platform:: pass through the graphics console
  // first, while a test can still look at mem directly to see the text screen beneath.
  explicit Rig(Adapter a = Adapter::kVga, GraphicsOutputs out = {}) : g(mem, a, out) { platform::set_console(&g); }
  // Runs before g and mem are destroyed, so the platform layer never holds a pointer to a dead
  // console between tests.
  ~Rig() { platform::set_console(nullptr); }
  // Declared before g because members are built in this order: g's constructor takes mem, which
  // must exist by then and must outlive g.
  platform::MemoryConsole mem;
  GraphicsConsole g;
  const GraphicsFrame& frame() { return g.device().frame(); }
};

TEST(Adapters, EachAcceptsItsModesAndRefusesTheRest) {
  using M = GraphicsMode;
  struct Case {
    const char* name;
    // These flags stand in the same order as want and modes in the loop below; a new mode needs
    // its place in all three.
    bool hercules, vga, ega, cga, vga16;
  };
  const Case cases[] = {{"vga", false, true, true, true, false},     {"ega", false, false, true, true, false},
                        {"cga", false, false, false, true, false},   {"hercules", true, false, false, false, false},
                        {"none", false, false, false, false, false}, {"VGA", false, true, true, true, false},
                        {"vga16", false, true, true, true, true}};
  for (const Case& c : cases) {
    Adapter a;
    ASSERT_TRUE(parse_adapter(c.name, a)) << c.name;
    // A fresh console for each adapter name, so no mode or saved screen carries over from the case
    // before.
    Rig rig(a);
    const bool want[5] = {c.hercules, c.vga, c.ega, c.cga, c.vga16};
    const M modes[5] = {M::kHercules, M::kVga2, M::kEga16, M::kCga2, M::kVga16};
    for (int i = 0; i < 5; ++i) {
      EXPECT_EQ(set_graphics_mode(modes[i]), want[i]) << c.name << " " << mode_info(modes[i]).name;
      EXPECT_EQ(in_graphics_mode(), want[i]);
      // Runs after refused switches as well, so leaving graphics must be harmless when no graphics
      // mode was entered. After an accepted one it gives the next mode a text screen to start
      // from.
      return_to_text_mode();
    }
  }
  Adapter a;
  EXPECT_FALSE(parse_adapter("svga", a));
}

TEST(Adapters, ARefusedSwitchLeavesTheTextScreenAlone) {
  Rig rig(Adapter::kVga);
  platform::set_video_mode(3);
  platform::write_cell(3, 4, platform::Cell{'x', 0x1E});
  platform::set_cursor(5, 6);
  // A copy, not a reference: the comparison below needs the state as it was before the refused
  // switch.
  const platform::VideoState before = rig.mem.video();
  EXPECT_FALSE(set_graphics_mode(GraphicsMode::kHercules));
  EXPECT_EQ(std::memcmp(&before, &rig.mem.video(), sizeof before), 0);
}

TEST(Adapters, AConsoleWithoutGraphicsRefusesEveryMode) {
  platform::MemoryConsole mem;
  platform::set_console(&mem);
  EXPECT_FALSE(set_graphics_mode(GraphicsMode::kVga2));
  draw_line(0, 0, 10, 10, 1);  // does nothing, does not crash
  return_to_text_mode();
  // No Rig here, so the console is taken out by hand before mem goes out of scope. The checks
  // above are EXPECTs, which let the test run on to this line even when they fail.
  platform::set_console(nullptr);
}

TEST(Modes, SizesTextGridsAndPalettes) {
  struct Case {
    GraphicsMode mode;
    Adapter adapter;
    int w, h, rows, cell_w, cell_h, colours;
  };
  const Case cases[] = {{GraphicsMode::kHercules, Adapter::kHercules, 720, 348, 25, 9, 14, 2},
                        {GraphicsMode::kVga2, Adapter::kVga, 640, 480, 30, 8, 16, 2},
                        {GraphicsMode::kEga16, Adapter::kVga, 640, 350, 25, 8, 14, 16},
                        {GraphicsMode::kCga2, Adapter::kVga, 640, 200, 25, 8, 8, 2},
                        {GraphicsMode::kVga16, Adapter::kVga16, 640, 480, 30, 8, 16, 16}};
  for (const Case& c : cases) {
    Rig rig(c.adapter);
    ASSERT_TRUE(set_graphics_mode(c.mode));
    const GraphicsFrame& f = rig.frame();
    EXPECT_EQ(f.pixels.width, c.w);
    EXPECT_EQ(f.pixels.height, c.h);
    EXPECT_EQ(f.info->text_rows, c.rows);
    EXPECT_EQ(f.info->text_cols, 80);
    EXPECT_EQ(f.info->cell_width, c.cell_w);
    EXPECT_EQ(f.info->cell_height, c.cell_h);
    EXPECT_EQ(f.info->colours, c.colours);
    EXPECT_EQ(f.pixels.palette[0], (Rgb{0, 0, 0}));
    if (c.colours == 2) {
      EXPECT_EQ(f.pixels.palette[1], (Rgb{255, 255, 255}));
    }
    // The last cell of the grid takes text; the next row and column do not.
    draw_text(c.rows - 1, 79, "\xDB\xDB", 1);
    // Both strings run over the edge: the second block above would land in column 80 and this one
    // in the row below the grid. Neither may leave a pixel, which the count below proves.
    draw_text(c.rows, 0, "\xDB", 1);
    EXPECT_EQ(get_pixel(79 * c.cell_w, (c.rows - 1) * c.cell_h), 1);
    EXPECT_TRUE(f.mark(c.rows - 1, 79).used);
    int set = 0;
    for (auto p : f.pixels.pixels) set += p != 0;
    // The grid can be taller than the screen. Hercules has 25 rows of 14 lines, 350 in all, on 348
    // lines: the last row starts at 24 * 14 = 336 and keeps min(14, 12) = 12 lines, so its block
    // counts 9 * 12 = 108 pixels. In the other modes the last row is whole.
    const int last_row_height = std::min(c.cell_h, c.h - (c.rows - 1) * c.cell_h);
    EXPECT_EQ(set, c.cell_w * last_row_height) << mode_info(c.mode).name;  // only the one block
  }
}

TEST(Palette, EgaDefaultsAndTheVgaDigitalToAnalogueConverter) {
  Rig rig;
  ASSERT_TRUE(set_graphics_mode(GraphicsMode::kEga16));
  const auto& pal = rig.frame().pixels.palette;
  EXPECT_EQ(pal[1], (Rgb{0, 0, 170}));    // blue
  EXPECT_EQ(pal[2], (Rgb{0, 170, 0}));    // green
  EXPECT_EQ(pal[3], (Rgb{0, 170, 170}));  // cyan
  EXPECT_EQ(pal[6], (Rgb{170, 85, 0}));   // brown
  EXPECT_EQ(pal[15], (Rgb{255, 255, 255}));
  ASSERT_TRUE(set_graphics_mode(GraphicsMode::kVga2));
  set_palette(1, rgb_from_dac(63, 63, 63));
  EXPECT_EQ(rig.frame().pixels.palette[1], (Rgb{255, 255, 255}));
  // The converter's levels run from 0 to 63 and must fill 0 to 255. Level 32 becomes 130, where a
  // plain shift by two bits would give 128, and would leave 63 at 252 instead of full white.
  set_palette(1, rgb_from_dac(63, 32, 0));
  EXPECT_EQ(rig.frame().pixels.palette[1], (Rgb{255, 130, 0}));
  // Two-colour modes keep one bit of a colour.
  draw_line(0, 0, 0, 0, 3);
  // It is the low bit that stays: 3 is binary 11 and gives 1, while 2 is binary 10 and gives 0. A
  // line whose ends coincide still sets its one pixel.
  draw_line(1, 0, 1, 0, 2);
  EXPECT_EQ(get_pixel(0, 0), 1);
  EXPECT_EQ(get_pixel(1, 0), 0);
}

TEST(Text, GlyphsAtCellsAreOpaqueAndMarked) {
  Rig rig;
  ASSERT_TRUE(set_graphics_mode(GraphicsMode::kEga16));
  set_viewport(64, 35, 638, 300);
  // Counted from the viewport's corner (64, 35), these ends are (0, 0) and (639, 349), the
  // opposite corners of the screen.
  draw_line(-64, -35, 575, 314, 3);  // across the whole screen, under the text
  // The hex escape stops at 's', which is no hex digit, so the string has six characters and fills
  // columns 10 to 15. Byte E6 falls in column 13, and column 16 stays unmarked.
  draw_text(2, 10, "t [\xE6s]", 14);
  const GraphicsFrame& f = rig.frame();
  EXPECT_EQ(f.mark(2, 10).ch, 't');
  EXPECT_EQ(f.mark(2, 13).ch, 0xE6);
  EXPECT_EQ(f.mark(2, 13).colour, 14);
  EXPECT_FALSE(f.mark(2, 16).used);
  // Text cells are absolute: not moved by the viewport.
  const std::uint8_t* mu = font_8x14().glyph(0xE6);
  for (int r = 0; r < 14; ++r)
    for (int c = 0; c < 8; ++c)
      EXPECT_EQ(f.pixels.at(13 * 8 + c, 2 * 14 + r), (mu[r] >> (7 - c)) & 1 ? 14 : 0) << r << "," << c;
  clear_graphics();
  EXPECT_FALSE(f.mark(2, 10).used);
}

TEST(Text, ClearingTheViewportForgetsTheTextInIt) {
  Rig rig;
  ASSERT_TRUE(set_graphics_mode(GraphicsMode::kVga2));
  draw_text(5, 10, "AB", 1);
  draw_text(20, 10, "CD", 1);
  set_viewport(0, 0, 639, 200);
  clear_viewport();
  EXPECT_FALSE(rig.frame().mark(5, 10).used);
  EXPECT_TRUE(rig.frame().mark(20, 10).used);
  EXPECT_EQ(get_pixel(80, 80), 0);
}

TEST(TextScreen, LeavingGraphicsGivesItBackCellForCell) {
  Rig rig;
  platform::set_video_mode(7);
  // Characters and attributes both change from cell to cell and from row to row, so text given
  // back shifted by a row or a column would not compare equal.
  for (int r = 0; r < platform::kRows; ++r)
    for (int c = 0; c < platform::kCols; ++c)
      platform::write_cell(r, c,
                           platform::Cell{static_cast<std::uint8_t>(r * 7 + c), static_cast<std::uint8_t>(r + c)});
  platform::set_cursor(12, 34);
  platform::set_cursor_shape(0x20, 7);
  const platform::VideoState before = rig.mem.video();
  ASSERT_TRUE(set_graphics_mode(GraphicsMode::kVga2));
  EXPECT_EQ(platform::video_mode(), 0x11);
  draw_text(0, 0, "over the text", 1);
  platform::write_cell(0, 0, platform::Cell{'!', 0x4F});  // even a stray write meanwhile
  ASSERT_TRUE(set_graphics_mode(GraphicsMode::kEga16));   // a second switch keeps the first text
  // One return undoes two switches. Had the second switch saved the screen again, the '!' written
  // above would come back in place of the first character.
  return_to_text_mode();
  EXPECT_FALSE(in_graphics_mode());
  EXPECT_EQ(std::memcmp(&before, &rig.mem.video(), sizeof before), 0);
  EXPECT_EQ(platform::video_mode(), 7);
}

TEST(TextScreen, ATextModeSetThroughTheBiosEndsTheGraphicsMode) {
  Rig rig;
  ASSERT_TRUE(set_graphics_mode(GraphicsMode::kCga2));
  platform::set_video_mode(3);
  // The mode is checked after present(), so the test leaves open whether the graphics mode ends in
  // the call above or here.
  rig.g.present();
  EXPECT_FALSE(in_graphics_mode());
  EXPECT_EQ(platform::video_mode(), 3);
}

// --- Keys and frames through the graphics console -----------------------------

struct FakeWindow : FramePresenter {
  bool can_open = true;
  int opens = 0, closes = 0, shows = 0;
  std::deque<platform::Key> typed;
  bool close_requested = false;
  // The comma counts the attempt first and then returns can_open, so failed openings are counted
  // too.
  bool open(const GraphicsFrame&) override { return ++opens, can_open; }
  void show(const GraphicsFrame&) override { ++shows; }
  void close() override { ++closes; }
  // Typed keys go in ahead of the close key, and both are handed over once: the queue and the
  // request are reset, so a second call adds nothing.
  void take_keys(std::deque<platform::Key>& into, platform::Key close_key) override {
    for (platform::Key k : typed) into.push_back(k);
    typed.clear();
    if (close_requested) into.push_back(close_key);
    close_requested = false;
  }
  void wait(int) override {}
};

struct FakeSink : FrameSink {
  std::vector<Framebuffer> frames;
  // Keeps a copy of the picture, so later drawing cannot alter a frame already recorded.
  void write(const GraphicsFrame& f) override { frames.push_back(f.pixels); }
};

TEST(GraphicsConsole, WindowKeysComeFirstAndTheCloseButtonGivesTheCloseKey) {
  // Declared before the rig, which is given its address, so the window outlives the console using
  // it.
  FakeWindow w;
  Rig rig(Adapter::kVga, GraphicsOutputs{&w, nullptr, nullptr});
  ASSERT_TRUE(set_graphics_mode(GraphicsMode::kVga2));
  set_close_key(platform::keys::kF10);
  w.typed = {platform::keys::kF3};
  rig.mem.push_key(platform::keys::kEnter);
  EXPECT_EQ(platform::console().read_key(), platform::keys::kF3);
  EXPECT_EQ(rig.g.shown(), GraphicsConsole::Shown::kWindow);
  EXPECT_EQ(platform::console().read_key(), platform::keys::kEnter);  // the terminal's keys too
  w.close_requested = true;
  EXPECT_TRUE(platform::console().key_waiting());
  EXPECT_EQ(platform::console().read_key(), platform::keys::kF10);
  return_to_text_mode();
  // The close is counted after this call, which lets the console see that graphics mode has ended.
  rig.g.present();
  EXPECT_EQ(w.opens, 1);
  EXPECT_EQ(w.closes, 1);
  EXPECT_GT(w.shows, 0);
}

TEST(GraphicsConsole, AWindowThatCannotOpenLeavesTheFramesOnly) {
  FakeWindow w;
  w.can_open = false;
  FakeSink sink;
  Rig rig(Adapter::kVga, GraphicsOutputs{&w, nullptr, &sink});
  ASSERT_TRUE(set_graphics_mode(GraphicsMode::kCga2));
  rig.mem.push_keys({platform::keys::kEsc});
  EXPECT_EQ(platform::console().read_key(), platform::keys::kEsc);
  EXPECT_EQ(rig.g.shown(), GraphicsConsole::Shown::kNothing);
  EXPECT_EQ(sink.frames.size(), 1u);
}

TEST(GraphicsConsole, AFrameGoesToTheSinkWhenTheProgramWaitsOnAChangedPicture) {
  FakeSink sink;
  Rig rig(Adapter::kVga, GraphicsOutputs{nullptr, nullptr, &sink});
  // One key for each of the five read_key() calls below, so no read finds the queue empty.
  rig.mem.push_keys({'a', 'b', 'c', 'd', 'e'});
  platform::console().read_key();  // text mode: no frame
  ASSERT_TRUE(set_graphics_mode(GraphicsMode::kEga16));
  draw_line(0, 0, 9, 0, 2);
  platform::console().read_key();
  platform::console().read_key();  // unchanged: no second file
  draw_text(0, 0, "A", 4);
  EXPECT_TRUE(platform::console().key_waiting());  // polling is not waiting
  EXPECT_EQ(sink.frames.size(), 1u);
  platform::console().read_key();
  return_to_text_mode();
  platform::console().read_key();
  ASSERT_EQ(sink.frames.size(), 2u);
  EXPECT_EQ(sink.frames[0].at(9, 0), 2);
  // The first frame predates the letter, so this pixel is still background.
  EXPECT_EQ(sink.frames[0].at(1, 2), 0);
  EXPECT_EQ(sink.frames[1].palette[4], (Rgb{170, 0, 0}));
}

}  // namespace
}  // namespace graphics
