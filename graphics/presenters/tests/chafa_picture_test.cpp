// The terminal picture: symbols with the text cells as characters at
// their places, the pixel protocols' escape sequences, and the sixel
// image as libsixel's decoder reads it.
#include "graphics/chafa_picture.h"

#include <gtest/gtest.h>
#include <sixel.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "demo_picture.h"
#include "graphics/graphics.h"
#include "graphics/graphics_console.h"
#include "testing/memory_console.h"

namespace graphics {
namespace {

// Just enough of a terminal to replay the picture's output: cursor
// positioning, colours ignored, UTF-8 characters.
struct MiniTerminal {
  int rows, cols;
  std::vector<char32_t> cells;
  std::vector<std::string> colours;  // the SGR parameters each cell was written with
  int row = 0, col = 0;
  std::string sgr;
  MiniTerminal(int r, int c) : rows(r), cols(c), cells(static_cast<std::size_t>(r) * c, U' '), colours(cells.size()) {}

  void feed(const std::string& s) {
    for (std::size_t i = 0; i < s.size();) {
      const unsigned char b = static_cast<unsigned char>(s[i]);
      if (b == 0x1b && i + 1 < s.size() && s[i + 1] == '[') {
        std::size_t j = i + 2;
        while (j < s.size() && !(s[j] >= 0x40 && s[j] <= 0x7e)) ++j;
        const std::string params = s.substr(i + 2, j - i - 2);
        if (j < s.size() && s[j] == 'H') {
          int r = 1, c = 1;
          std::sscanf(params.c_str(), "%d;%d", &r, &c);
          row = r - 1;
          col = c - 1;
        }
        if (j < s.size() && s[j] == 'm') sgr = params;
        i = j + 1;
        continue;
      }
      char32_t cp = b;
      int more = b >= 0xF0 ? 3 : b >= 0xE0 ? 2 : b >= 0xC0 ? 1 : 0;
      if (more) cp = b & (0x3F >> more);
      ++i;
      while (more-- > 0 && i < s.size()) cp = cp << 6 | (static_cast<unsigned char>(s[i++]) & 0x3F);
      if (row >= 0 && row < rows && col >= 0 && col < cols) {
        cells[static_cast<std::size_t>(row) * cols + col] = cp;
        colours[static_cast<std::size_t>(row) * cols + col] = sgr;
      }
      ++col;
    }
  }
  char32_t at(int r, int c) const { return cells[static_cast<std::size_t>(r) * cols + c]; }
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
  explicit Picture(GraphicsMode mode) : g(mem, mode == GraphicsMode::kHercules ? Adapter::kHercules : Adapter::kVga) {
    platform::set_console(&g);
    EXPECT_TRUE(set_graphics_mode(mode));
    surge_testing::draw_demo_picture();
  }
  ~Picture() { platform::set_console(nullptr); }
  const GraphicsFrame& frame() { return g.device().frame(); }
  platform::MemoryConsole mem;
  GraphicsConsole g;
};

char* kPlainTerminal[] = {const_cast<char*>("TERM=xterm-256color"), nullptr};

bool blank(char32_t c) { return c == U' ' || c == U'\u2800'; }

// The first column of `word` in row `r` of the terminal, or -1.
int find_word(const MiniTerminal& term, int r, const std::string& word) {
  for (int c = 0; c + static_cast<int>(word.size()) <= term.cols; ++c)
    if (term.text(r, c, static_cast<int>(word.size())) == word) return c;
  return -1;
}

TEST(SymbolPicture, TheOldMonitorsShapeWithTheTextAsWordsAtTheirPlaces) {
  struct Case {
    GraphicsMode mode;
    platform::TerminalGeometry terminal;
    int cols, rows;  // the picture's cells: 4:3, never fewer than the mode's text grid
  };
  const Case cases[] = {
      {GraphicsMode::kVga2, {30, 80, 0, 0}, 80, 30},
      {GraphicsMode::kEga16, {25, 80, 0, 0}, 80, 25},
      {GraphicsMode::kVga2, {61, 173, 0, 0}, 163, 61},
      {GraphicsMode::kCga2, {40, 100, 0, 0}, 100, 38},
      {GraphicsMode::kVga2, {60, 200, 0, 0}, 160, 60},
      {GraphicsMode::kVga2, {40, 120, 960, 960}, 120, 30},  // cells three times as high as wide
      {GraphicsMode::kVga2, {20, 60, 0, 0}, 60, 20},        // smaller than the text grid: all of it
  };
  for (const Case& c : cases) {
    const std::string what = std::to_string(c.terminal.rows) + " x " + std::to_string(c.terminal.cols);
    Picture pic(c.mode);
    ChafaPicture chafa(kPlainTerminal);
    chafa.set_frame(&pic.frame());
    MiniTerminal term(c.terminal.rows, c.terminal.cols);
    term.feed(chafa.render(c.terminal, platform::TerminalGraphics{}, true));
    EXPECT_EQ(chafa.protocol(), PictureProtocol::kSymbols);
    // The frame around the screen ends where the picture does.
    for (int x = 0; x < c.terminal.cols; ++x) EXPECT_EQ(!blank(term.at(0, x)), x < c.cols) << what << " column " << x;
    for (int y = 0; y < c.terminal.rows; ++y) EXPECT_EQ(!blank(term.at(y, 0)), y < c.rows) << what << " row " << y;
    // Each word of the text in one piece on the row over its text row,
    // its middle within a column of the middle of its cells.
    const ModeInfo& m = *pic.frame().info;
    const int row = (2 * surge_testing::kDemoTextRow + 1) * c.rows / (2 * m.text_rows);
    // A picture narrower than the grid keeps the words apart instead.
    const std::string text = surge_testing::kDemoText;
    int free_from = 0;
    for (std::size_t from = 0; from < text.size();) {
      const std::size_t to = std::min(text.find(' ', from), text.size());
      const std::string word = text.substr(from, to - from);
      const int at = find_word(term, row, word);
      ASSERT_GE(at, free_from) << what << ": " << word;
      const double want = (surge_testing::kDemoTextCol + (from + to) / 2.0) * c.cols / m.text_cols;
      if (c.cols >= m.text_cols) {
        EXPECT_NEAR(at + word.size() / 2.0, want, 1.0) << what << ": " << word;
      }
      free_from = at + static_cast<int>(word.size()) + 1;
      from = to + 1;
    }
    // The filled box is drawn with symbols.
    const int box_row = 2 * c.rows / m.text_rows, box_col = 5 * c.cols / m.text_cols;
    EXPECT_FALSE(blank(term.at(box_row, box_col))) << what;
  }
}

bool letter(char32_t c) { return c > U' ' && c < 0x80; }

// The words of `text`, blanks apart.
std::vector<std::string> words_of(const std::string& text) {
  std::vector<std::string> out;
  for (std::size_t from = text.find_first_not_of(' '); from != std::string::npos;) {
    const std::size_t to = std::min(text.find(' ', from), text.size());
    out.push_back(text.substr(from, to - from));
    from = text.find_first_not_of(' ', to);
  }
  return out;
}

// The rows of the terminal that hold each of `words` as a word of its own
// (beside blanks, symbols or the edge).
std::vector<int> rows_with_words(const MiniTerminal& term, const std::vector<std::string>& words) {
  std::vector<int> rows;
  for (int r = 0; r < term.rows; ++r) {
    bool all = true;
    for (const std::string& w : words) {
      bool found = false;
      const int n = static_cast<int>(w.size());
      for (int c = 0; c + n <= term.cols && !found; ++c)
        found = term.text(r, c, n) == w && (c == 0 || !letter(term.at(r, c - 1))) &&
                (c + n == term.cols || !letter(term.at(r, c + n)));
      all = all && found;
    }
    if (all) rows.push_back(r);
  }
  return rows;
}

TEST(SymbolPicture, APlotsLabelsOnRowsOfTheirOwnBesideItsFrame) {
  struct Case {
    GraphicsMode mode;
    int rows, cols;
  };
  // The VGA's 30 text rows on the usual terminals, narrower than the
  // grid, and the 25-row modes as they always were.
  const Case cases[] = {{GraphicsMode::kVga2, 25, 80},  {GraphicsMode::kVga2, 24, 80},  {GraphicsMode::kVga2, 25, 64},
                        {GraphicsMode::kVga2, 40, 100}, {GraphicsMode::kEga16, 25, 80}, {GraphicsMode::kCga2, 25, 80}};
  for (const Case& c : cases) {
    const std::string what =
        std::string(mode_info(c.mode).name) + " in " + std::to_string(c.rows) + " x " + std::to_string(c.cols);
    Picture pic(c.mode);
    surge_testing::draw_labelled_frame();
    const ModeInfo& m = *pic.frame().info;
    ChafaPicture chafa(kPlainTerminal);
    chafa.set_frame(&pic.frame());
    MiniTerminal term(c.rows, c.cols);
    term.feed(chafa.render(platform::TerminalGeometry{c.rows, c.cols, 0, 0}, platform::TerminalGraphics{}, true));
    // Each label whole on one row; the rows in the grid's order, apart
    // where the grid's rows are.
    int last_grid = -1, last_row = -1, upper = -1, lower = -1;
    for (const surge_testing::FrameLabel& l : surge_testing::kFrameLabels) {
      const std::vector<int> rows = rows_with_words(term, words_of(l.text));
      ASSERT_EQ(rows.size(), 1u) << what << ": " << l.text;
      const int grid = surge_testing::frame_label_row(l, m), row = rows[0];
      if (grid == last_grid)
        EXPECT_EQ(row, last_row) << what << ": " << l.text;
      else
        EXPECT_GT(row, last_row) << what << ": " << l.text;
      last_grid = grid;
      last_row = row;
      if (std::string(l.text) == "  1.000") upper = row;
      if (std::string(l.text) == "  0.000") lower = row;
    }
    if (c.rows <= m.text_rows) {
      EXPECT_EQ(last_row, c.rows - 1) << what << ": the key bar on the last row";
    }
    // The frame's top and bottom line on the rows of the upper and lower
    // value, which stand beside them.
    std::vector<int> lines;
    for (int y = 0; y < c.rows; ++y)
      if (term.at(y, c.cols * 6 / 10) > U'\u2800' && term.at(y, c.cols * 6 / 10) <= U'\u28FF') lines.push_back(y);
    EXPECT_EQ(lines, (std::vector<int>{upper, lower})) << what;
  }
}

// What a one-pixel line through the framebuffer becomes in a terminal.
struct LineShown {
  int cells = 0;                                               // non-blank cells
  int pieces = 0;                                              // groups of them that touch (across a side or a corner)
  int other = 0;                                               // cells that are no braille in the line's colour
  int top = 1 << 20, bottom = -1, left = 1 << 20, right = -1;  // their rows and columns
};

LineShown show_line(GraphicsMode mode, int rows, int cols, int x1, int y1, int x2, int y2) {
  Picture pic(mode);
  clear_graphics();
  draw_line(x1, y1, x2, y2, 3);
  ChafaPicture chafa(kPlainTerminal);
  chafa.set_frame(&pic.frame());
  MiniTerminal term(rows, cols);
  term.feed(
      chafa.render(platform::TerminalGeometry{rows, cols, 0, 0}, platform::TerminalGraphics{false, false, true}, true));
  const Rgb c = pic.frame().pixels.palette[3 & (mode_info(mode).colours - 1)];
  const std::string colour = "38;2;" + std::to_string(c.r) + ';' + std::to_string(c.g) + ';' + std::to_string(c.b);
  LineShown s;
  std::vector<int> piece(static_cast<std::size_t>(rows) * cols, 0);
  for (int y = 0; y < rows; ++y)
    for (int x = 0; x < cols; ++x) {
      const char32_t ch = term.at(y, x);
      if (blank(ch)) continue;
      ++s.cells;
      s.other += ch < U'\u2801' || ch > U'\u28FF' ||
                 term.colours[static_cast<std::size_t>(y) * cols + x].find(colour) == std::string::npos;
      s.top = std::min(s.top, y);
      s.bottom = std::max(s.bottom, y);
      s.left = std::min(s.left, x);
      s.right = std::max(s.right, x);
      if (piece[static_cast<std::size_t>(y) * cols + x]) continue;
      // A new piece: every cell that touches it.
      ++s.pieces;
      std::vector<std::pair<int, int>> todo{{y, x}};
      piece[static_cast<std::size_t>(y) * cols + x] = s.pieces;
      while (!todo.empty()) {
        const auto [py, px] = todo.back();
        todo.pop_back();
        for (int dy = -1; dy <= 1; ++dy)
          for (int dx = -1; dx <= 1; ++dx) {
            const int ny = py + dy, nx = px + dx;
            if (ny < 0 || ny >= rows || nx < 0 || nx >= cols) continue;
            int& p = piece[static_cast<std::size_t>(ny) * cols + nx];
            if (p || blank(term.at(ny, nx))) continue;
            p = s.pieces;
            todo.push_back({ny, nx});
          }
      }
    }
  return s;
}

TEST(SymbolPicture, ALineOnePixelWideStaysOneUnbrokenLineInItsColour) {
  struct Case {
    GraphicsMode mode;
    int rows, cols;
    int x1, y1, x2, y2;
  };
  const Case cases[] = {
      // Each line at four neighbouring places, so that it falls on every
      // dot row or column of a cell, into terminals small and large.
      {GraphicsMode::kVga2, 12, 40, 10, 200, 630, 200},  {GraphicsMode::kVga2, 12, 40, 10, 201, 630, 201},
      {GraphicsMode::kVga2, 12, 40, 10, 202, 630, 202},  {GraphicsMode::kVga2, 12, 40, 10, 203, 630, 203},
      {GraphicsMode::kVga2, 25, 80, 300, 10, 300, 470},  {GraphicsMode::kVga2, 25, 80, 301, 10, 301, 470},
      {GraphicsMode::kVga2, 25, 80, 302, 10, 302, 470},  {GraphicsMode::kVga2, 25, 80, 303, 10, 303, 470},
      {GraphicsMode::kVga2, 25, 80, 5, 5, 634, 474},     {GraphicsMode::kVga2, 12, 40, 630, 20, 20, 300},
      {GraphicsMode::kEga16, 25, 80, 100, 10, 108, 340}, {GraphicsMode::kEga16, 25, 80, 20, 340, 620, 330},
      {GraphicsMode::kCga2, 25, 80, 0, 99, 639, 99},     {GraphicsMode::kCga2, 60, 200, 10, 190, 630, 5},
      {GraphicsMode::kCga2, 60, 200, 320, 0, 320, 199},  {GraphicsMode::kHercules, 25, 80, 700, 10, 20, 330},
  };
  for (const Case& c : cases) {
    const LineShown s = show_line(c.mode, c.rows, c.cols, c.x1, c.y1, c.x2, c.y2);
    const std::string what = std::string(mode_info(c.mode).name) + " in " + std::to_string(c.rows) + " x " +
                             std::to_string(c.cols) + ": (" + std::to_string(c.x1) + ", " + std::to_string(c.y1) +
                             ") to (" + std::to_string(c.x2) + ", " + std::to_string(c.y2) + ")";
    EXPECT_EQ(s.pieces, 1) << what;
    EXPECT_EQ(s.other, 0) << what;
    // From end to end, and no wider than a line: the cells of the line's
    // ends in the picture (4:3 on these terminals), to a cell.
    const ModeInfo& m = mode_info(c.mode);
    const int area_cols = c.cols == 200 ? 160 : c.cols;
    auto col_of = [&](int x) { return x * area_cols / m.width; };
    auto row_of = [&](int y) { return y * c.rows / m.height; };
    EXPECT_NEAR(s.left, col_of(std::min(c.x1, c.x2)), 1) << what;
    EXPECT_NEAR(s.right, col_of(std::max(c.x1, c.x2)), 1) << what;
    EXPECT_NEAR(s.top, row_of(std::min(c.y1, c.y2)), 1) << what;
    EXPECT_NEAR(s.bottom, row_of(std::max(c.y1, c.y2)), 1) << what;
    const int spans = std::max(s.right - s.left, s.bottom - s.top) + 1;
    EXPECT_LE(s.cells, 2 * spans) << what;
  }
}

TEST(SymbolPicture, AHorizontalLineIsOneRowOfDotsAndCrossingLinesShowTheBrighterColour) {
  Picture pic(GraphicsMode::kEga16);
  clear_graphics();
  draw_line(0, 175, 639, 175, 14);  // yellow
  draw_line(320, 0, 320, 349, 1);   // blue, dimmer
  ChafaPicture chafa(kPlainTerminal);
  chafa.set_frame(&pic.frame());
  MiniTerminal term(25, 80);
  term.feed(
      chafa.render(platform::TerminalGeometry{25, 80, 0, 0}, platform::TerminalGraphics{false, false, true}, true));
  // 350 pixel rows on 100 rows of dots: row 175 is dot row 50, the third
  // of terminal row 12.
  for (int x = 0; x < 80; ++x) {
    if (x == 40) continue;
    EXPECT_EQ(term.at(12, x), U'\u2824') << x;
  }
  auto fg = [&](int y, int x) { return term.colours[static_cast<std::size_t>(y) * 80 + x]; };
  const Rgb yellow = kEgaPalette[14], blue = kEgaPalette[1];
  const auto rgb = [](Rgb c) {
    return "38;2;" + std::to_string(c.r) + ';' + std::to_string(c.g) + ';' + std::to_string(c.b);
  };
  EXPECT_NE(fg(12, 40).find(rgb(yellow)), std::string::npos) << fg(12, 40);
  EXPECT_NE(fg(5, 40).find(rgb(blue)), std::string::npos) << fg(5, 40);
  EXPECT_EQ(term.at(5, 40), U'\u2847');  // the left column of dots, whole
}

TEST(SymbolPicture, OnlyChangedCellsAreWrittenAgain) {
  Picture pic(GraphicsMode::kEga16);
  ChafaPicture chafa(kPlainTerminal);
  chafa.set_frame(&pic.frame());
  const platform::TerminalGeometry g{25, 80, 0, 0};
  const std::string first = chafa.render(g, platform::TerminalGraphics{}, true);
  EXPECT_EQ(chafa.render(g, platform::TerminalGraphics{}, false), "");  // nothing changed
  draw_text(20, 30, "XY", 14);
  const std::string second = chafa.render(g, platform::TerminalGraphics{}, false);
  EXPECT_LT(second.size(), first.size() / 10);
  MiniTerminal term(25, 80);
  term.feed(first);
  term.feed(second);
  EXPECT_EQ(term.text(20, 30, 2), "XY");
  // 16 colours unless the terminal says it has more.
  EXPECT_EQ(first.find("38;2;"), std::string::npos);
  EXPECT_NE(chafa.render(g, platform::TerminalGraphics{false, false, true}, true).find("38;2;"), std::string::npos);
}

TEST(PixelPicture, TheProtocolFollowsTheAnswersAndTheEnvironment) {
  char* kitty[] = {const_cast<char*>("TERM=xterm-kitty"), nullptr};
  char* iterm[] = {const_cast<char*>("TERM=xterm-256color"), const_cast<char*>("LC_TERMINAL=iTerm2"), nullptr};
  char* foot[] = {const_cast<char*>("TERM=foot"), nullptr};
  char* tmux_in_kitty[] = {const_cast<char*>("TERM=xterm-kitty"), const_cast<char*>("TMUX=/tmp/x,1,0"), nullptr};
  struct Case {
    const char* what;
    platform::TerminalGraphics caps;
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
    if (!c.starts) continue;
    Picture pic(GraphicsMode::kEga16);
    ChafaPicture chafa(c.env);
    chafa.set_frame(&pic.frame());
    const std::string out = chafa.render(platform::TerminalGeometry{40, 120, 1200, 800}, c.caps, true);
    const std::size_t at = out.find(c.starts);
    ASSERT_NE(at, std::string::npos) << c.what;
    EXPECT_NE(out.find("\x1b[H"), std::string::npos) << c.what;  // at the top left
    EXPECT_LT(out.find("\x1b[H"), at) << c.what;
    if (c.want == PictureProtocol::kSixels) {
      EXPECT_NE(out.find('q', at), std::string::npos);
      EXPECT_EQ(out.substr(out.size() - 2), "\x1b\\") << c.what;
    }
    if (c.want == PictureProtocol::kKitty) {
      EXPECT_EQ(chafa.remove(), "\x1b_Ga=d,d=a\x1b\\");
    }
  }
}

// The sixel image of a picture's output, as libsixel's decoder reads it.
struct SixelImage {
  int width = 0, height = 0;
  std::vector<Rgb> pixels;
  Rgb at(int x, int y) const { return pixels[static_cast<std::size_t>(y) * width + x]; }
};

SixelImage decode_sixels(const std::string& out) {
  SixelImage image;
  const std::size_t at = out.find("\x1bP");
  if (at == std::string::npos) {
    ADD_FAILURE() << "no sixels";
    return image;
  }
  std::string sixels = out.substr(at);
  unsigned char *pixels = nullptr, *palette = nullptr;
  int colours = 0;
  if (sixel_decode_raw(reinterpret_cast<unsigned char*>(sixels.data()), static_cast<int>(sixels.size()), &pixels,
                       &image.width, &image.height, &palette, &colours, nullptr) != SIXEL_OK) {
    ADD_FAILURE() << "the sixels do not decode";
    return image;
  }
  for (int i = 0; i < image.width * image.height; ++i) {
    const unsigned char* c = &palette[3 * pixels[i]];
    image.pixels.push_back(Rgb{c[0], c[1], c[2]});
  }
  std::free(pixels);
  std::free(palette);
  return image;
}

// A sixel colour is given in percent: within one of 255 steps.
bool same_colour(Rgb a, Rgb b) {
  return std::abs(a.r - b.r) <= 1 && std::abs(a.g - b.g) <= 1 && std::abs(a.b - b.b) <= 1;
}

TEST(PixelPicture, SixelsAreTheFramesPixelsInThePalettesOwnColours) {
  const platform::TerminalGraphics sixels{true, false, false};
  {
    // Every colour of the sixteen, on a picture larger than the frame:
    // 104 x 39 cells of 10 x 20 pixels, each pixel the frame's pixel under
    // it in its palette colour.
    Picture pic(GraphicsMode::kEga16);
    for (int c = 0; c < 16; ++c) draw_line(300, 100 + 10 * c, 600, 100 + 10 * c, c);
    ChafaPicture chafa(kPlainTerminal);
    chafa.set_frame(&pic.frame());
    const SixelImage image = decode_sixels(chafa.render(platform::TerminalGeometry{40, 120, 1200, 800}, sixels, true));
    ASSERT_EQ(image.width, 1040);
    ASSERT_EQ(image.height, 780);
    const Framebuffer& fb = pic.frame().pixels;
    int wrong = 0;
    for (int y = 0; y < image.height; ++y)
      for (int x = 0; x < image.width; ++x) {
        const Rgb want = fb.colour_at(x * fb.width / image.width, y * fb.height / image.height);
        if (!same_colour(image.at(x, y), want) && ++wrong < 5)
          ADD_FAILURE() << "(" << x << ", " << y << "): " << image.at(x, y).r << "," << image.at(x, y).g << ","
                        << image.at(x, y).b << " for " << want.r << "," << want.g << "," << want.b;
      }
    EXPECT_EQ(wrong, 0);
  }
  {
    // On a smaller picture (232 x 160 of 640 x 480) one-pixel lines stay
    // whole lines in their colour: the pixels of the picture are pooled,
    // a lit one wins.
    Picture pic(GraphicsMode::kVga2);
    clear_graphics();
    draw_line(10, 201, 630, 201, 1);
    draw_line(301, 10, 301, 470, 1);
    ChafaPicture chafa(kPlainTerminal);
    chafa.set_frame(&pic.frame());
    const SixelImage image = decode_sixels(chafa.render(platform::TerminalGeometry{12, 40, 0, 0}, sixels, true));
    ASSERT_EQ(image.width, 232);
    ASSERT_EQ(image.height, 160);
    const Rgb white = pic.frame().pixels.palette[1];
    const int row = 201 * 160 / 480, col = 301 * 232 / 640;
    for (int x = 10 * 232 / 640 + 1; x < 630 * 232 / 640; ++x) EXPECT_TRUE(same_colour(image.at(x, row), white)) << x;
    for (int y = 10 * 160 / 480 + 1; y < 470 * 160 / 480; ++y) EXPECT_TRUE(same_colour(image.at(col, y), white)) << y;
    int lit = 0;
    for (const Rgb& c : image.pixels) lit += same_colour(c, white);
    EXPECT_LE(lit, 232 + 160) << "one pixel wide";
  }
}

}  // namespace
}  // namespace graphics
