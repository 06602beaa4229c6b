/*
 * Checks the code page 437 glyph table and the renderer that turns a VideoState into terminal
 * escape sequences. A renderer remembers what it last sent, so the string expected from a render()
 * call depends on the calls before it on the same object. Adding, removing or reordering calls
 * within a test therefore changes the later expectations. Cells count from 0 in the state and from
 * 1 in the escape sequences.
 */
#include "platform/terminal_renderer.h"

#include <gtest/gtest.h>

#include "platform/cp437.h"
#include "platform/video_memory.h"

namespace {

using platform::TerminalRenderer;
using platform::VideoState;

TEST(Cp437, FrameAndSignGlyphs) {
  struct Case {
    int byte;
    char32_t glyph;
  };
  const Case cases[] = {{0x00, U' '}, {0x01, U'☺'}, {0x1F, U'▼'}, {0x41, U'A'}, {0x7F, U'⌂'}, {0xC9, U'╔'},
                        {0xBB, U'╗'}, {0xC8, U'╚'}, {0xBC, U'╝'}, {0xCD, U'═'}, {0xBA, U'║'}, {0xE6, U'µ'},
                        {0xEA, U'Ω'}, {0xB0, U'░'}, {0xDB, U'█'}, {0xFE, U'■'}, {0x80, U'Ç'}, {0xFB, U'√'}};
  for (const Case& c : cases) EXPECT_EQ(platform::cp437::kToUnicode[c.byte], c.glyph) << c.byte;
  // Every printable character comes back from its glyph.
  for (int b = 0x20; b < 0xFF; ++b) {
    // 0x7F is checked only from byte to glyph, in the table above, and is left out of the way
    // back.
    if (b == 0x7F) continue;
    EXPECT_EQ(platform::cp437::from_unicode(platform::cp437::kToUnicode[b]), b) << b;
  }
}

TEST(TerminalRenderer, AttributesToColours) {
  struct Case {
    int attr;
    int mode;
    const char* sgr;
  };
  // The low digit gives the foreground and the high digit the background, with bit 7 as blink in
  // mode 3. Blue is bit 0 here but 4 in the terminal's numbering, and red is bit 2 but 1, so 0x4E
  // becomes background 41 and bright foreground 93.
  const Case cases[] = {
      {0x07, 3, "\x1b[0;37;40m"},                                // light grey on black
      {0x17, 3, "\x1b[0;37;44m"},                                // white on blue
      {0x1F, 3, "\x1b[0;97;44m"},                                // bright white on blue
      {0x70, 3, "\x1b[0;30;47m"},                                // black on light grey
      {0x97, 3, "\x1b[0;5;37;44m"},                              // blinking
      {0x9F, 3, "\x1b[0;5;97;44m"}, {0x4E, 3, "\x1b[0;93;41m"},  // yellow on red
      {0x21, 3, "\x1b[0;34;42m"},                                // blue on green
      {0x07, 7, "\x1b[0;37;40m"},   {0x70, 7, "\x1b[0;30;47m"},  // reverse
      {0x01, 7, "\x1b[0;4;37;40m"},                              // underline
      {0x0F, 7, "\x1b[0;97;40m"},                                // intense
      {0x00, 7, "\x1b[0;30;40m"},                                // invisible
  };
  for (const Case& c : cases)
    EXPECT_EQ(TerminalRenderer::sgr(static_cast<std::uint8_t>(c.attr), c.mode), c.sgr) << c.attr;
}

TEST(TerminalRenderer, WritesOnlyWhatChanged) {
  VideoState v;
  platform::reset_video_state(v);
  TerminalRenderer r;
  const std::string first = r.render(v, 25, 80);
  EXPECT_EQ(first.rfind("\x1b[0m\x1b[2J", 0), 0u) << "the first frame clears";
  EXPECT_NE(first.find("\x1b[4 q\x1b[?25h"), std::string::npos) << "underline cursor for 6..7";
  EXPECT_NE(first.find(std::string(80, ' ')), std::string::npos);
  EXPECT_EQ(r.render(v, 25, 80), "") << "nothing changed, nothing written";

  v.cells[3][10] = {0xC9, 0x17};
  v.cells[3][11] = {0xCD, 0x17};
  v.cursor_start = 0x20;  // hidden
  // Cell (3, 10) is addressed as 4;11. The second cell follows directly in the same attribute, so
  // it needs neither a move nor a colour.
  EXPECT_EQ(r.render(v, 25, 80), "\x1b[4;11H\x1b[0;37;44m╔═\x1b[?25l");

  v.cursor_start = 6;
  v.cursor_end = 7;
  v.cursor_row = 24;
  v.cursor_col = 79;
  EXPECT_EQ(r.render(v, 25, 80), "\x1b[25;80H\x1b[?25h");  // the underline shape was set before
  v.cursor_start = 0;                                      // block
  EXPECT_EQ(r.render(v, 25, 80), "\x1b[2 q");

  // The last column leaves the terminal cursor unknown: the next cell moves.
  v.cursor_start = 0x20;
  v.cells[0][79] = {'a', 0x07};
  v.cells[1][0] = {'b', 0x07};
  // The colour is sent once, because the last one written was 0x17; b shares it with a and needs
  // only the move.
  EXPECT_EQ(r.render(v, 25, 80), "\x1b[1;80H\x1b[0;37;40ma\x1b[2;1Hb\x1b[?25l");
}

TEST(TerminalRenderer, SmallTerminalGetsTheMessageThenTheScreen) {
  VideoState v;
  platform::reset_video_state(v);
  v.cells[0][0] = {'X', 0x07};
  TerminalRenderer r;
  const std::string small = r.render(v, 24, 100);
  EXPECT_NE(small.find(TerminalRenderer::kTooSmallMessage), std::string::npos);
  EXPECT_EQ(small.find('X'), std::string::npos);
  EXPECT_EQ(r.render(v, 24, 100), "") << "shown once per size";
  // Twenty columns hold just the first 20 characters of the message.
  EXPECT_NE(r.render(v, 30, 20).find("Please enlarge the t"), std::string::npos);
  const std::string big = r.render(v, 25, 80);
  // Once the size suffices, the whole screen is cleared and drawn again, although no cell changed.
  EXPECT_EQ(big.rfind("\x1b[0m\x1b[2J", 0), 0u);
  EXPECT_NE(big.find('X'), std::string::npos);
}

TEST(TerminalRenderer, TextPointerInvertsTheCellUnderIt) {
  VideoState v;
  platform::reset_video_state(v);
  // A hidden cursor keeps cursor sequences out of the strings expected below.
  v.cursor_start = 0x20;
  TerminalRenderer r;
  r.render(v, 25, 80);
  platform::TextPointer p;
  p.visible = true;
  p.row = 2;
  p.col = 5;
  EXPECT_EQ(r.render(v, 25, 80, p), "\x1b[3;6H\x1b[0;30;47m ");  // 0x07 ^ 0x77 = 0x70
  p.col = 6;
  // The cell left behind returns to 0x07 before its neighbour is inverted, and one move serves
  // both.
  EXPECT_EQ(r.render(v, 25, 80, p), "\x1b[3;6H\x1b[0;37;40m \x1b[0;30;47m ");
}

}  // namespace
