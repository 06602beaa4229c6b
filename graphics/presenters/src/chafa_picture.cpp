#include "graphics/chafa_picture.h"

#include <chafa.h>
#include <sixel.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include "graphics/graphics.h"
#include "graphics/picture_text.h"
#include "platform/cp437.h"

namespace graphics {

namespace {

bool has_variable(char** env, const char* name) {
  const std::size_t n = std::strlen(name);
  for (char** e = env; e && *e; ++e)
    if (std::strncmp(*e, name, n) == 0 && (*e)[n] == '=') return true;
  return false;
}

// One terminal cell of the symbol picture.
struct TermCell {
  char32_t ch = ' ';
  Rgb fg, bg;
  friend bool operator==(const TermCell&, const TermCell&) = default;
};

// Colour numbers of the display adapter in the terminal's order.
constexpr int kAnsi[8] = {0, 4, 2, 6, 1, 5, 3, 7};

int nearest_ega(Rgb c) {
  int best = 0;
  long best_d = -1;
  for (int i = 0; i < 16; ++i) {
    const Rgb& p = kEgaPalette[static_cast<std::size_t>(i)];
    const long d = (c.r - p.r) * (c.r - p.r) + (c.g - p.g) * (c.g - p.g) + (c.b - p.b) * (c.b - p.b);
    if (best_d < 0 || d < best_d) {
      best_d = d;
      best = i;
    }
  }
  return best;
}

void append_colours(std::string& out, Rgb fg, Rgb bg, bool truecolor) {
  if (truecolor) {
    out += "\x1b[0;38;2;" + std::to_string(fg.r) + ';' + std::to_string(fg.g) + ';' + std::to_string(fg.b) + ";48;2;" +
           std::to_string(bg.r) + ';' + std::to_string(bg.g) + ';' + std::to_string(bg.b) + 'm';
    return;
  }
  const int f = nearest_ega(fg), b = nearest_ega(bg);
  out += "\x1b[0;";
  out += std::to_string((f & 8 ? 90 : 30) + kAnsi[f & 7]);
  out += ';';
  out += std::to_string((b & 8 ? 100 : 40) + kAnsi[b & 7]);
  out += 'm';
}

void move_to(std::string& out, int row, int col) {
  out += "\x1b[" + std::to_string(row + 1) + ';' + std::to_string(col + 1) + 'H';
}

}  // namespace

PictureProtocol choose_protocol(const platform::TerminalGraphics& caps, char** environment) {
  if (caps.sixel) return PictureProtocol::kSixels;
  if (caps.kitty) return PictureProtocol::kKitty;
  // A multiplexer passes none of them on by itself, whatever its
  // environment inherited from the terminal outside.
  if (has_variable(environment, "TMUX") || has_variable(environment, "STY")) return PictureProtocol::kSymbols;
  ChafaTermInfo* info = chafa_term_db_detect(chafa_term_db_get_default(), environment);
  PictureProtocol p = PictureProtocol::kSymbols;
  if (chafa_term_info_have_seq(info, CHAFA_TERM_SEQ_BEGIN_SIXELS))
    p = PictureProtocol::kSixels;
  else if (chafa_term_info_have_seq(info, CHAFA_TERM_SEQ_BEGIN_KITTY_IMMEDIATE_IMAGE_V1))
    p = PictureProtocol::kKitty;
  else if (chafa_term_info_have_seq(info, CHAFA_TERM_SEQ_BEGIN_ITERM2_IMAGE))
    p = PictureProtocol::kIterm2;
  chafa_term_info_unref(info);
  return p;
}

namespace {

// The symbol picture is drawn in braille, 2 x 4 dots to a cell.  Of the
// symbol sets a terminal has, braille alone keeps a line one pixel wide
// a thin line at every size of the terminal: sextants and blocks draw it
// as a bar a third or half of a cell thick and the dotted grid as solid
// lines, and sextants are missing from many fonts.  Dot (i, j) of a
// cell, column i and row j, is bit kDotBit[j][i] of the character's
// offset from U+2800.
constexpr int kDotsAcross = 2;
constexpr int kDotsDown = 4;
constexpr std::uint8_t kDotBit[kDotsDown][kDotsAcross] = {{0x01, 0x08}, {0x02, 0x10}, {0x04, 0x20}, {0x40, 0x80}};
constexpr char32_t kBrailleBlank = U'\u2800';

// The terminal cells that the symbol picture covers, from the top left:
// the old monitor's 4:3 picture as large as the terminal allows on its
// cells (twice as high as wide unless it says its size in pixels), yet
// never fewer columns and rows than the mode's text grid where the
// terminal has them, so that each text cell keeps a cell of its own.
struct SymbolArea {
  int cols, rows;
};

SymbolArea symbol_area(const platform::TerminalGeometry& g, const ModeInfo& m) {
  double cell_w = 1, cell_h = 2;
  if (g.pixel_width > 0 && g.pixel_height > 0) {
    cell_w = std::max(1.0, static_cast<double>(g.pixel_width) / g.cols);
    cell_h = std::max(1.0, static_cast<double>(g.pixel_height) / g.rows);
  }
  const int cols = std::clamp(static_cast<int>(std::lround(g.rows * cell_h * 4 / 3 / cell_w)), 1, g.cols);
  const int rows = std::clamp(static_cast<int>(std::lround(cols * cell_w * 3 / 4 / cell_h)), 1, g.rows);
  return SymbolArea{std::max(cols, std::min(g.cols, m.text_cols)), std::max(rows, std::min(g.rows, m.text_rows))};
}

// How bright a colour looks (Rec. 709 weights).
int brightness(Rgb c) { return 2126 * c.r + 7152 * c.g + 722 * c.b; }

// Where each of `n` equal parts of `pixels` begins, and the end.
std::vector<int> part_starts(int pixels, int n) {
  std::vector<int> s(static_cast<std::size_t>(n) + 1);
  for (int k = 0; k <= n; ++k)
    s[static_cast<std::size_t>(k)] = static_cast<int>(static_cast<long long>(k) * pixels / n);
  return s;
}

}  // namespace

struct ChafaPicture::State {
  char** environment = nullptr;
  const GraphicsFrame* frame = nullptr;
  PictureProtocol protocol = PictureProtocol::kSymbols;
  // What the terminal shows: the frame version and geometry it was made
  // from, and the symbol cells.
  bool drawn = false;
  std::uint64_t version = 0;
  platform::TerminalGeometry geometry;
  std::vector<TermCell> cells;
  bool kitty_image = false;
  // Where the last picture lay: its cells, and for the symbols the first
  // pixel row of each row of dots (and the frame's height after them).
  int picture_cols = 0, picture_rows = 0;
  std::vector<int> dot_row_starts;
  std::vector<std::uint8_t> rgba;
  std::vector<std::uint8_t> dots;  // the palette index of each dot (each sixel pixel), 0 where it is not set

  void make_rgba();
  void pool_dots(int across, const std::vector<int>& ys, bool text_too);
  void dot_cells(std::vector<TermCell>& next, const SymbolArea& area, int cols) const;
  void place_text(std::vector<TermCell>& next, const SymbolArea& area, const std::vector<int>& text_rows,
                  int cols) const;
  std::string symbols(const platform::TerminalGeometry& g, bool truecolor, bool full);
  std::string sixels(int width, int height);
  std::string pixels(const platform::TerminalGeometry& g, bool full);
};

void ChafaPicture::State::make_rgba() {
  const Framebuffer& fb = frame->pixels;
  rgba.resize(static_cast<std::size_t>(fb.width) * fb.height * 4);
  for (int y = 0; y < fb.height; ++y)
    for (int x = 0; x < fb.width; ++x) {
      const Rgb c = fb.colour_at(x, y);
      std::uint8_t* p = &rgba[(static_cast<std::size_t>(y) * fb.width + x) * 4];
      p[0] = c.r;
      p[1] = c.g;
      p[2] = c.b;
      p[3] = 255;
    }
}

// The frame reduced to rows of `across` braille dots, dot row j over the
// pixel rows from ys[j] to ys[j + 1] (at least one), each of its dots over
// an equal part of the width (at least one pixel); a dot takes the brightest
// colour of the lit pixels in it, or 0 when none is lit.  A pixel is lit
// when its colour is not the background's (colour 0) and, unless
// `text_too`, it lies outside the text cells, whose characters the symbol
// picture writes as characters.  So a line one pixel wide sets every dot
// it passes through and stays a line (averaged down, as chafa would, it
// fades to a fraction of its colour and drops out), and where a curve
// crosses the dimmer grid, the curve's colour wins.  The sixel image is
// made the same way, a dot to each of its pixels: on a picture larger
// than the frame each pixel is the frame's pixel under it.
void ChafaPicture::State::pool_dots(int across, const std::vector<int>& ys, bool text_too) {
  const Framebuffer& fb = frame->pixels;
  const ModeInfo& m = *frame->info;
  int rank[16];  // -1: the background's colour
  for (int i = 0; i < 16; ++i) {
    const Rgb c = fb.palette[static_cast<std::size_t>(i)];
    rank[i] = c == fb.palette[0] ? -1 : brightness(c);
  }
  std::vector<int> text_col(static_cast<std::size_t>(fb.width));
  for (int x = 0; x < fb.width; ++x)
    text_col[static_cast<std::size_t>(x)] = std::min(x / m.cell_width, m.text_cols - 1);
  const int down = static_cast<int>(ys.size()) - 1;
  const std::vector<int> xs = part_starts(fb.width, across);
  dots.assign(static_cast<std::size_t>(across) * down, 0);
  for (int j = 0; j < down; ++j) {
    const int y0 = std::min(ys[static_cast<std::size_t>(j)], fb.height - 1);
    const int y1 = std::max(y0 + 1, ys[static_cast<std::size_t>(j) + 1]);
    std::uint8_t* out = &dots[static_cast<std::size_t>(j) * across];
    for (int y = y0; y < y1; ++y) {
      const std::uint8_t* row = &fb.pixels[static_cast<std::size_t>(y) * fb.width];
      const TextMark* marks = &frame->mark(std::min(y / m.cell_height, m.text_rows - 1), 0);
      for (int i = 0; i < across; ++i) {
        const int x0 = std::min(xs[static_cast<std::size_t>(i)], fb.width - 1);
        const int x1 = std::max(x0 + 1, xs[static_cast<std::size_t>(i) + 1]);
        int best = out[i];
        for (int x = x0; x < x1; ++x) {
          const int c = row[x] & 15;
          if (rank[c] > (best ? rank[best] : -1) && (text_too || !marks[text_col[static_cast<std::size_t>(x)]].used))
            best = c;
        }
        out[i] = static_cast<std::uint8_t>(best);
      }
    }
  }
}

// The braille cells of the picture from its dots: each cell the dots
// that are set, in the brightest of their colours (a terminal cell has
// one), on the background.
void ChafaPicture::State::dot_cells(std::vector<TermCell>& next, const SymbolArea& area, int cols) const {
  const Framebuffer& fb = frame->pixels;
  const std::size_t across = static_cast<std::size_t>(area.cols) * kDotsAcross;
  for (int cy = 0; cy < area.rows; ++cy)
    for (int cx = 0; cx < area.cols; ++cx) {
      unsigned bits = 0;
      int best = 0;
      for (int j = 0; j < kDotsDown; ++j)
        for (int i = 0; i < kDotsAcross; ++i) {
          const int c = dots[static_cast<std::size_t>(cy * kDotsDown + j) * across +
                             static_cast<std::size_t>(cx * kDotsAcross + i)];
          if (!c) continue;
          bits |= kDotBit[j][i];
          if (!best || brightness(fb.palette[static_cast<std::size_t>(c)]) >
                           brightness(fb.palette[static_cast<std::size_t>(best)]))
            best = c;
        }
      if (bits) next[static_cast<std::size_t>(cy) * cols + cx].ch = kBrailleBlank + bits;
      if (best) next[static_cast<std::size_t>(cy) * cols + cx].fg = fb.palette[static_cast<std::size_t>(best)];
    }
}

// The text cells of the mode as characters in the picture's cells, each
// text row on its terminal row of `text_rows` (picture_text.h).  Each word
// (the non-blank characters side by side in a row of the mode) is written
// whole, its letters side by side, where place_words puts it; a blank
// text cell is a blank at the cell over its middle unless a letter stands
// there.  What reaches past the picture is cut.
void ChafaPicture::State::place_text(std::vector<TermCell>& next, const SymbolArea& area,
                                     const std::vector<int>& text_rows, int cols) const {
  const ModeInfo& m = *frame->info;
  const Rgb bg = frame->pixels.palette[0];
  std::vector<bool> letter(next.size(), false);
  std::vector<GridWord> words;
  for (int r = 0; r < m.text_rows; ++r) {
    const int y = text_rows[static_cast<std::size_t>(r)];
    if (y < 0) continue;
    words.clear();
    for (int c = 0; c < m.text_cols;) {
      const TextMark& mark = frame->mark(r, c);
      if (!mark.used || mark.ch == ' ') {
        ++c;
        continue;
      }
      int end = c;
      while (end < m.text_cols && frame->mark(r, end).used && frame->mark(r, end).ch != ' ') ++end;
      words.push_back(GridWord{c, end - c});
      c = end;
    }
    const std::vector<int> xs = place_words(words, m.text_cols, area.cols);
    for (std::size_t w = 0; w < words.size(); ++w)
      for (int k = 0; k < words[w].length && xs[w] + k < area.cols; ++k) {
        const TextMark& t = frame->mark(r, words[w].col + k);
        const std::size_t i = static_cast<std::size_t>(y) * cols + xs[w] + k;
        next[i] = TermCell{platform::cp437::kToUnicode[t.ch], frame->pixels.palette[t.colour & 15], bg};
        letter[i] = true;
      }
  }
  for (int r = 0; r < m.text_rows; ++r) {
    const int y = text_rows[static_cast<std::size_t>(r)];
    if (y < 0) continue;
    for (int c = 0; c < m.text_cols; ++c) {
      const TextMark& mark = frame->mark(r, c);
      if (!mark.used || mark.ch != ' ') continue;
      const int x = static_cast<int>((2LL * c + 1) * area.cols / (2LL * m.text_cols));
      const std::size_t i = static_cast<std::size_t>(y) * cols + x;
      if (!letter[i]) next[i] = TermCell{U' ', frame->pixels.palette[mark.colour & 15], bg};
    }
  }
}

std::string ChafaPicture::State::symbols(const platform::TerminalGeometry& g, bool truecolor, bool full) {
  const int rows = g.rows, cols = g.cols;
  const Rgb bg = frame->pixels.palette[0];
  const SymbolArea area = symbol_area(g, *frame->info);
  const PictureRows layout = lay_out_rows(*frame, area.rows, kDotsDown);
  picture_cols = area.cols;
  picture_rows = area.rows;
  dot_row_starts = layout.pixel_starts;
  pool_dots(area.cols * kDotsAcross, layout.pixel_starts, false);
  std::vector<TermCell> next(static_cast<std::size_t>(rows) * cols, TermCell{U' ', bg, bg});
  dot_cells(next, area, cols);
  place_text(next, area, layout.terminal_row, cols);

  std::string out;
  const bool all = full || cells.size() != next.size();
  if (all) out += "\x1b[0m\x1b[?25l";
  int cur_row = -1, cur_col = -1;
  bool have_colours = false;
  Rgb cur_fg, cur_bg;
  for (int y = 0; y < rows; ++y)
    for (int x = 0; x < cols; ++x) {
      const std::size_t i = static_cast<std::size_t>(y) * cols + x;
      if (!all && cells[i] == next[i]) continue;
      if (cur_row != y || cur_col != x) move_to(out, y, x);
      if (!have_colours || !(cur_fg == next[i].fg) || !(cur_bg == next[i].bg)) {
        append_colours(out, next[i].fg, next[i].bg, truecolor);
        cur_fg = next[i].fg;
        cur_bg = next[i].bg;
        have_colours = true;
      }
      platform::cp437::append_utf8(out, next[i].ch);
      cur_row = y;
      cur_col = x + 1 < cols ? x + 1 : -1;  // past the last column: unknown
    }
  if (!out.empty()) out += "\x1b[0m";
  cells = std::move(next);
  return out;
}

namespace {

int append_sixels(char* data, int size, void* out) {
  static_cast<std::string*>(out)->append(data, static_cast<std::size_t>(size));
  return 0;
}

// With the arguments below, libsixel fails only for want of memory.
void check(SIXELSTATUS status) {
  if (SIXEL_FAILED(status)) throw std::bad_alloc();
}

struct SixelDeleter {
  void operator()(sixel_output_t* o) const { sixel_output_unref(o); }
  void operator()(sixel_dither_t* d) const { sixel_dither_unref(d); }
};

}  // namespace

// The sixel image of `width` x `height` pixels: the frame pooled onto them
// as the braille dots are (text included), each pixel an index of the
// frame's palette, encoded by libsixel with that palette as it is.  The
// adapter has at most 16 colours, so nothing is quantised: the terminal
// gets the palette's colours, to the 1 % steps of the sixel colour
// definitions.  (chafa, which cannot be given a palette, built one of
// its own for every frame, the slowest part of its sixels, from the
// picture scaled with blending: an eighth of the pixels came out in
// other colours.)
std::string ChafaPicture::State::sixels(int width, int height) {
  const Framebuffer& fb = frame->pixels;
  pool_dots(width, part_starts(fb.height, height), true);
  constexpr int kColours = static_cast<int>(std::tuple_size_v<decltype(fb.palette)>);
  std::uint8_t palette[kColours * 3];
  for (int i = 0; i < kColours; ++i) {
    const Rgb c = fb.palette[static_cast<std::size_t>(i)];
    palette[3 * i] = c.r;
    palette[3 * i + 1] = c.g;
    palette[3 * i + 2] = c.b;
  }
  std::string out;
  sixel_output_t* o = nullptr;
  check(sixel_output_new(&o, append_sixels, &out, nullptr));
  const std::unique_ptr<sixel_output_t, SixelDeleter> output(o);
  sixel_dither_t* d = nullptr;
  check(sixel_dither_new(&d, kColours, nullptr));
  const std::unique_ptr<sixel_dither_t, SixelDeleter> dither(d);
  sixel_dither_set_palette(d, palette);
  sixel_dither_set_pixelformat(d, SIXEL_PIXELFORMAT_PAL8);
  check(sixel_encode(dots.data(), width, height, 8, d, o));
  return out;
}

std::string ChafaPicture::State::pixels(const platform::TerminalGeometry& g, bool full) {
  cells.clear();
  // The terminal's cells in pixels; 8 x 16 when it does not say.
  const int cell_w = g.pixel_width > 0 ? std::max(1, g.pixel_width / g.cols) : 8;
  const int cell_h = g.pixel_height > 0 ? std::max(1, g.pixel_height / g.rows) : 16;
  // The largest 4:3 picture on all rows but the last (an image that
  // reached the bottom row would scroll the terminal).
  const long avail_w = static_cast<long>(g.cols) * cell_w, avail_h = static_cast<long>(g.rows - 1) * cell_h;
  long pw = std::min(avail_w, avail_h * 4 / 3);
  long ph = pw * 3 / 4;
  const int cols = static_cast<int>(std::max(1L, std::min<long>(g.cols, pw / cell_w)));
  const int rows = static_cast<int>(std::max(1L, std::min<long>(g.rows - 1, ph / cell_h)));
  picture_cols = cols;
  picture_rows = rows;
  dot_row_starts.clear();
  std::string out;
  if (full) out += "\x1b[0m\x1b[2J";
  out += "\x1b[?25l";
  if (kitty_image) out += "\x1b_Ga=d,d=a\x1b\\";
  out += "\x1b[H";
  kitty_image = protocol == PictureProtocol::kKitty;
  if (protocol == PictureProtocol::kSixels) return out + sixels(cols * cell_w, rows * cell_h);
  ChafaCanvasConfig* config = chafa_canvas_config_new();
  chafa_canvas_config_set_geometry(config, cols, rows);
  chafa_canvas_config_set_cell_geometry(config, cell_w, cell_h);
  chafa_canvas_config_set_pixel_mode(
      config, protocol == PictureProtocol::kKitty ? CHAFA_PIXEL_MODE_KITTY : CHAFA_PIXEL_MODE_ITERM2);
  chafa_canvas_config_set_canvas_mode(config, CHAFA_CANVAS_MODE_TRUECOLOR);
  chafa_canvas_config_set_dither_mode(config, CHAFA_DITHER_MODE_NONE);
  chafa_canvas_config_set_preprocessing_enabled(config, FALSE);
  ChafaCanvas* c = chafa_canvas_new(config);
  chafa_canvas_config_unref(config);
  make_rgba();
  const Framebuffer& fb = frame->pixels;
  chafa_canvas_draw_all_pixels(c, CHAFA_PIXEL_RGBA8_UNASSOCIATED, rgba.data(), fb.width, fb.height, fb.width * 4);
  ChafaTermInfo* info = chafa_term_db_get_fallback_info(chafa_term_db_get_default());
  GString* printed = chafa_canvas_print(c, info);
  out.append(printed->str, printed->len);
  g_string_free(printed, TRUE);
  chafa_term_info_unref(info);
  chafa_canvas_unref(c);
  return out;
}

ChafaPicture::ChafaPicture(char** environment) : s_(std::make_unique<State>()) {
  s_->environment = environment ? environment : ::environ;
}

ChafaPicture::~ChafaPicture() = default;

void ChafaPicture::set_frame(const GraphicsFrame* frame) {
  s_->frame = frame;
  s_->drawn = false;
}

std::string ChafaPicture::render(const platform::TerminalGeometry& g, const platform::TerminalGraphics& caps,
                                 bool full) {
  State& s = *s_;
  if (!s.frame || !s.frame->info || g.rows < 2 || g.cols < 1) return {};
  if (s.drawn && !full && s.version == s.frame->version && s.geometry == g) return {};
  const PictureProtocol p = choose_protocol(caps, s.environment);
  if (p != s.protocol) full = true;
  s.protocol = p;
  const bool whole = full || !s.drawn || !(s.geometry == g);
  s.drawn = true;
  s.version = s.frame->version;
  s.geometry = g;
  if (p == PictureProtocol::kSymbols) return s.symbols(g, caps.truecolor, whole);
  return s.pixels(g, whole);
}

std::string ChafaPicture::remove() {
  std::string out;
  if (s_->kitty_image) out = "\x1b_Ga=d,d=a\x1b\\";
  s_->kitty_image = false;
  s_->drawn = false;
  s_->cells.clear();
  return out;
}

PictureProtocol ChafaPicture::protocol() const { return s_->protocol; }

bool ChafaPicture::pixel_at(int row, int col, int& x, int& y) const {
  const State& s = *s_;
  if (!s.drawn || !s.frame || !s.frame->info || s.picture_cols < 1 || s.picture_rows < 1) return false;
  const Framebuffer& fb = s.frame->pixels;
  col = std::clamp(col, 0, s.picture_cols - 1);
  row = std::clamp(row, 0, s.picture_rows - 1);
  // The middle of the cell: across, the picture's columns are equal parts
  // of the width; down, the symbols follow the rows of dots as the text
  // bent them, the images are equal parts of the height.
  x = static_cast<int>((2LL * col + 1) * fb.width / (2LL * s.picture_cols));
  const std::size_t first = static_cast<std::size_t>(row) * kDotsDown;
  if (first + kDotsDown < s.dot_row_starts.size())
    y = (s.dot_row_starts[first] + s.dot_row_starts[first + kDotsDown]) / 2;
  else
    y = static_cast<int>((2LL * row + 1) * fb.height / (2LL * s.picture_rows));
  x = std::clamp(x, 0, fb.width - 1);
  y = std::clamp(y, 0, fb.height - 1);
  return true;
}

}  // namespace graphics
