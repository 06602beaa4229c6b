// The terminal picture: symbols with the text cells as characters at
// their places, and the pixel protocols' escape sequences.
#include "platform/chafa_picture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/graphics.h"
#include "testing/demo_picture.h"
#include "testing/memory_console.h"
#include "platform/graphics_console.h"

namespace platform {
namespace {

// Just enough of a terminal to replay the picture's output: cursor
// positioning, colours ignored, UTF-8 characters.
struct MiniTerminal {
  int rows, cols;
  std::vector<char32_t> cells;
  std::vector<std::string> colours;  // the SGR parameters each cell was written with
  int row = 0, col = 0;
  std::string sgr;
  MiniTerminal(int r, int c)
      : rows(r), cols(c), cells(static_cast<std::size_t>(r) * c, U' '), colours(cells.size()) {}

  // Position and colours carry over from call to call, so a partial update can be replayed on top
  // of the full picture before it.
  void feed(const std::string& s) {
    for (std::size_t i = 0; i < s.size();) {
      const unsigned char b = static_cast<unsigned char>(s[i]);
      if (b == 0x1b && i + 1 < s.size() && s[i + 1] == '[') {
        // A sequence ends at the first byte from 0x40 to 0x7E: ESC[12;5H gives the parameters
        // "12;5" and the final byte H.
        std::size_t j = i + 2;
        while (j < s.size() && !(s[j] >= 0x40 && s[j] <= 0x7e)) ++j;
        const std::string params = s.substr(i + 2, j - i - 2);
        if (j < s.size() && s[j] == 'H') {
          // Missing parameters count as 1, so a bare ESC[H goes to the top left, cell (0, 0) here.
          int r = 1, c = 1;
          std::sscanf(params.c_str(), "%d;%d", &r, &c);
          row = r - 1;
          col = c - 1;
        }
        // Keeps the last sequence's parameters alone, without adding up earlier ones. Two cells
        // can be compared by it, but it is not a cell's full set of colours.
        if (j < s.size() && s[j] == 'm') sgr = params;
        i = j + 1;
        continue;
      }
      char32_t cp = b;
      // A block such as U+2588 comes as the three bytes E2 96 88 and has to fill one cell, or the
      // rest of the row would shift.
      int more = b >= 0xF0 ? 3 : b >= 0xE0 ? 2 : b >= 0xC0 ? 1 : 0;
      if (more) cp = b & (0x3F >> more);
      ++i;
      while (more-- > 0 && i < s.size()) cp = cp << 6 | (static_cast<unsigned char>(s[i++]) & 0x3F);
      // Characters outside the grid are dropped while the column still moves on; there is no
      // wrapping.
      if (row >= 0 && row < rows && col >= 0 && col < cols) {
        cells[static_cast<std::size_t>(row) * cols + col] = cp;
        colours[static_cast<std::size_t>(row) * cols + col] = sgr;
      }
      ++col;
    }
  }
  // Symbols become '?', so they cannot pass for ASCII text. The caller keeps c + n within the row.
  std::string text(int r, int c, int n) const {
    std::string out;
    for (int k = 0; k < n; ++k) {
      const char32_t cp = cells[static_cast<std::size_t>(r) * cols + c + k];
      out.push_back(cp < 0x80 ? static_cast<char>(cp) : '?');
    }
    return out;
  }
};

// The demo picture in a mode, kept by a graphics console over memory.
struct Picture {
  // The drawing functions take no console, so g has to be set as the current one before the mode
  // is set and the picture drawn. That setting is shared, so keep one Picture alive at a time.
  explicit Picture(GraphicsMode mode) : g(mem, Adapter::kVga) {
    set_console(&g);
    EXPECT_TRUE(set_graphics_mode(mode));
    surge_testing::draw_demo_picture();
  }
  ~Picture() { set_console(nullptr); }
  const GraphicsFrame& frame() { return g.device().frame(); }
  // Stands before g, which is built over it: members are made in this order and destroyed in
  // reverse.
  MemoryConsole mem;
  GraphicsConsole g;
};

// A fixed environment keeps the choice of protocol independent of the terminal the tests run in.
char* kPlainTerminal[] = {const_cast<char*>("TERM=xterm-256color"), nullptr};

TEST(SymbolPicture, TextCellsStandAtTheirPlacesOverTheWholeTerminal) {
  struct Case {
    GraphicsMode mode;
    int rows, cols;
  };
  // 25 x 80 gives each of the 80 text columns one terminal column, while 173 columns are no
  // multiple of 80, so there the places depend on rounding.
  for (const Case& c : {Case{GraphicsMode::kVga2, 30, 80}, Case{GraphicsMode::kEga16, 25, 80},
                        Case{GraphicsMode::kVga2, 61, 173}, Case{GraphicsMode::kCga2, 40, 100}}) {
    Picture pic(c.mode);
    ChafaPicture chafa(kPlainTerminal);
    chafa.set_frame(&pic.frame());
    MiniTerminal term(c.rows, c.cols);
    term.feed(chafa.render(TerminalGeometry{c.rows, c.cols, 0, 0}, TerminalGraphics{}, true));
    EXPECT_EQ(chafa.protocol(), PictureProtocol::kSymbols);
    const int mode_rows = pic.frame().info->text_rows;
    // Row and column of the terminal over the middle of a text cell.
    auto at_row = [&](int r) { return (2 * r + 1) * c.rows / (2 * mode_rows); };
    // The middle of text column col lies at (2 * col + 1) / 160 of the width. For column 5 of 80
    // on 173 columns that is 11 * 173 / 160, cut to 11.
    auto at_col = [&](int col) { return (2 * col + 1) * c.cols / 160; };
    std::string got;
    for (int k = 0; k < 14; ++k) got += term.text(at_row(surge_testing::kDemoTextRow), at_col(surge_testing::kDemoTextCol + k), 1);
    EXPECT_EQ(got, surge_testing::kDemoText) << c.rows << " x " << c.cols;
    // The frame's top line and the filled box are drawn with symbols.
    int drawn = 0;
    // The first c.cols cells are the terminal's top row. Three quarters leaves room for gaps: of
    // 80 cells, more than 60 have to be drawn.
    for (int x = 0; x < c.cols; ++x) drawn += term.cells[static_cast<std::size_t>(x)] != U' ';
    EXPECT_GT(drawn, c.cols * 3 / 4) << "top frame line";
    const std::size_t box = static_cast<std::size_t>(at_row(2)) * c.cols + at_col(5);
    const std::size_t empty = static_cast<std::size_t>(at_row(2)) * c.cols + at_col(60);
    // A filled area may be drawn as a space on a coloured background, so a difference in either
    // character or colour will do.
    EXPECT_TRUE(term.cells[box] != term.cells[empty] || term.colours[box] != term.colours[empty])
        << "filled box: " << term.colours[box];
  }
}

TEST(SymbolPicture, OnlyChangedCellsAreWrittenAgain) {
  Picture pic(GraphicsMode::kEga16);
  ChafaPicture chafa(kPlainTerminal);
  chafa.set_frame(&pic.frame());
  const TerminalGeometry g{25, 80, 0, 0};
  const std::string first = chafa.render(g, TerminalGraphics{}, true);
  // The renderer remembers what it last wrote, so the order of these calls matters: the full
  // picture comes first, then the differences from it.
  EXPECT_EQ(chafa.render(g, TerminalGraphics{}, false), "");  // nothing changed
  draw_text(20, 30, "XY", 14);
  const std::string second = chafa.render(g, TerminalGraphics{}, false);
  EXPECT_LT(second.size(), first.size() / 10);
  MiniTerminal term(25, 80);
  // The second output holds just the changes and makes sense only on top of the first.
  term.feed(first);
  term.feed(second);
  EXPECT_EQ(term.text(20, 30, 2), "XY");
  // 16 colours unless the terminal says it has more.
  EXPECT_EQ(first.find("38;2;"), std::string::npos);
  // A full render again, because an unchanged picture would give no output in which to look for
  // 24-bit colours.
  EXPECT_NE(chafa.render(g, TerminalGraphics{false, false, true}, true).find("38;2;"), std::string::npos);
}

TEST(PixelPicture, TheProtocolFollowsTheAnswersAndTheEnvironment) {
  char* kitty[] = {const_cast<char*>("TERM=xterm-kitty"), nullptr};
  char* iterm[] = {const_cast<char*>("TERM=xterm-256color"), const_cast<char*>("LC_TERMINAL=iTerm2"), nullptr};
  char* foot[] = {const_cast<char*>("TERM=foot"), nullptr};
  // TERM still names kitty inside tmux, but TMUX has to win: the expected result is symbols.
  char* tmux_in_kitty[] = {const_cast<char*>("TERM=xterm-kitty"), const_cast<char*>("TMUX=/tmp/x,1,0"), nullptr};
  struct Case {
    const char* what;
    TerminalGraphics caps;
    char** env;
    PictureProtocol want;
    const char* starts;  // the image's first escape sequence
  };
  const Case cases[] = {
      {"answered sixels", {true, false, false}, kPlainTerminal, PictureProtocol::kSixels, "\x1bP"},
      {"answered kitty", {false, true, false}, kPlainTerminal, PictureProtocol::kKitty, "\x1b_G"},
      {"kitty by name", {}, kitty, PictureProtocol::kKitty, "\x1b_G"},
      {"foot by name", {}, foot, PictureProtocol::kSixels, "\x1bP"},
      {"iTerm2 by name", {}, iterm, PictureProtocol::kIterm2, "\x1b]1337;File="},
      {"nothing", {}, kPlainTerminal, PictureProtocol::kSymbols, nullptr},
      {"kitty outside tmux", {}, tmux_in_kitty, PictureProtocol::kSymbols, nullptr},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(choose_protocol(c.caps, c.env), c.want) << c.what;
    // Symbols have no image sequence to look for, so for them the choice alone is checked.
    if (!c.starts) continue;
    Picture pic(GraphicsMode::kEga16);
    ChafaPicture chafa(c.env);
    chafa.set_frame(&pic.frame());
    // 1200 x 800 pixels over 120 x 40 cells make a cell 10 x 20 pixels, a size that the symbol
    // tests leave at zero.
    const std::string out = chafa.render(TerminalGeometry{40, 120, 1200, 800}, c.caps, true);
    const std::size_t at = out.find(c.starts);
    ASSERT_NE(at, std::string::npos) << c.what;
    EXPECT_NE(out.find("\x1b[H"), std::string::npos) << c.what;  // at the top left
    EXPECT_LT(out.find("\x1b[H"), at) << c.what;
    if (c.want == PictureProtocol::kSixels) {
      EXPECT_NE(out.find('q', at), std::string::npos);
      // The terminator has to be the very last thing written, with nothing after the image.
      EXPECT_EQ(out.substr(out.size() - 2), "\x1b\\") << c.what;
    }
    if (c.want == PictureProtocol::kKitty) {
      // Kitty keeps images apart from the text cells, so they need a delete command of their own.
      EXPECT_EQ(chafa.remove(), "\x1b_Ga=d,d=a\x1b\\");
    }
  }
}

}  // namespace
}  // namespace platform
