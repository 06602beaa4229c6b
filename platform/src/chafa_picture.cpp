/*
 * Turns a graphics frame into the bytes that show it on a terminal, as an image in one of three
 * protocols or as coloured symbol characters. render() returns nothing while frame version and
 * geometry stand still; otherwise it picks a protocol and passes on to State::symbols() or
 * State::pixels(). Both draw the frame through canvas(), which fills its RGBA buffer with
 * make_rgba(). State remembers what the last output put on the screen, so symbol pictures can be
 * updated cell by cell. The returned text has to reach the terminal in order, because each update
 * builds on the one before.
 */
#include "platform/chafa_picture.h"

#include <chafa.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/cp437.h"
#include "platform/graphics.h"

namespace platform {

namespace {

bool has_variable(char** env, const char* name) {
  const std::size_t n = std::strlen(name);
  // A null env counts as empty. The '=' test after the prefix keeps TMUX_PANE=1 from passing for
  // TMUX.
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

// Takes the smallest squared RGB distance over the 16 palette entries; on a tie the lower number
// stays. The -1 in best_d means that nothing has been measured yet.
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

// The leading 0 resets all attributes, so both colours must follow in the same sequence. Without
// truecolor they are reduced to the 16 standard terminal colours.
void append_colours(std::string& out, Rgb fg, Rgb bg, bool truecolor) {
  if (truecolor) {
    out += "\x1b[0;38;2;" + std::to_string(fg.r) + ';' + std::to_string(fg.g) + ';' + std::to_string(fg.b) +
           ";48;2;" + std::to_string(bg.r) + ';' + std::to_string(bg.g) + ';' + std::to_string(bg.b) + 'm';
    return;
  }
  const int f = nearest_ega(fg), b = nearest_ega(bg);
  out += "\x1b[0;";
  // Bit 3 selects the bright range and kAnsi swaps the red and blue bits: colour 12 gives 90 +
  // kAnsi[4] = 91, colour 1 gives 30 + kAnsi[1] = 34.
  out += std::to_string((f & 8 ? 90 : 30) + kAnsi[f & 7]);
  out += ';';
  out += std::to_string((b & 8 ? 100 : 40) + kAnsi[b & 7]);
  out += 'm';
}

// Rows and columns count from 0 here but from 1 in the escape sequence.
void move_to(std::string& out, int row, int col) {
  out += "\x1b[" + std::to_string(row + 1) + ';' + std::to_string(col + 1) + 'H';
}

Rgb unpack(guint32 packed) {
  return Rgb{static_cast<std::uint8_t>(packed >> 16), static_cast<std::uint8_t>(packed >> 8),
             static_cast<std::uint8_t>(packed)};
}

}  // namespace

// What the terminal itself reported in caps wins, even inside a multiplexer. The environment is
// consulted last, trying sixels before kitty before iTerm2, with symbols as the answer when none
// is known.
PictureProtocol choose_protocol(const TerminalGraphics& caps, char** environment) {
  if (caps.sixel) return PictureProtocol::kSixels;
  if (caps.kitty) return PictureProtocol::kKitty;
  // A multiplexer passes none of them on by itself, whatever its
  // environment inherited from the terminal outside.
  if (has_variable(environment, "TMUX") || has_variable(environment, "STY")) return PictureProtocol::kSymbols;
  ChafaTermInfo* info = chafa_term_db_detect(chafa_term_db_get_default(), environment);
  PictureProtocol p = PictureProtocol::kSymbols;
  if (chafa_term_info_have_seq(info, CHAFA_TERM_SEQ_BEGIN_SIXELS)) p = PictureProtocol::kSixels;
  else if (chafa_term_info_have_seq(info, CHAFA_TERM_SEQ_BEGIN_KITTY_IMMEDIATE_IMAGE_V1)) p = PictureProtocol::kKitty;
  else if (chafa_term_info_have_seq(info, CHAFA_TERM_SEQ_BEGIN_ITERM2_IMAGE)) p = PictureProtocol::kIterm2;
  chafa_term_info_unref(info);
  return p;
}

// The pointers are borrowed: the environment and the frame must outlive their use here.
struct ChafaPicture::State {
  char** environment = nullptr;
  const GraphicsFrame* frame = nullptr;
  PictureProtocol protocol = PictureProtocol::kSymbols;
  // What the terminal shows: the frame version and geometry it was made
  // from, and the symbol cells.
  bool drawn = false;
  std::uint64_t version = 0;
  TerminalGeometry geometry;
  std::vector<TermCell> cells;
  // Set while a kitty image may be on the screen; the next pixels() or remove() then deletes it.
  bool kitty_image = false;
  std::vector<std::uint8_t> rgba;

  void make_rgba(bool blank_text);
  ChafaCanvas* canvas(ChafaPixelMode mode, int cols, int rows, int cell_w, int cell_h, bool blank_text);
  std::string symbols(const TerminalGeometry& g, bool truecolor, bool full);
  std::string pixels(const TerminalGeometry& g, bool full);
};

// Rebuilds rgba as opaque pixels, four bytes each, row by row. With blank_text the marked text
// cells are painted in palette entry 0, so that symbols() does not show a letter both as a shape
// and as a character.
void ChafaPicture::State::make_rgba(bool blank_text) {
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
  if (!blank_text) return;
  // The cells that hold text become background: their characters are
  // written as characters over the symbols.
  const ModeInfo& m = *frame->info;
  const Rgb bg = fb.palette[0];
  for (int r = 0; r < m.text_rows; ++r)
    for (int c = 0; c < m.text_cols; ++c) {
      if (!frame->mark(r, c).used) continue;
      for (int y = r * m.cell_height; y < std::min(fb.height, (r + 1) * m.cell_height); ++y)
        for (int x = c * m.cell_width; x < std::min(fb.width, (c + 1) * m.cell_width); ++x) {
          std::uint8_t* p = &rgba[(static_cast<std::size_t>(y) * fb.width + x) * 4];
          p[0] = bg.r;
          p[1] = bg.g;
          p[2] = bg.b;
        }
    }
}

// The caller owns the returned canvas and must unref it. Colours stay truecolor here in every
// mode; the reduction to 16 happens later, in append_colours().
ChafaCanvas* ChafaPicture::State::canvas(ChafaPixelMode mode, int cols, int rows, int cell_w, int cell_h,
                                         bool blank_text) {
  ChafaCanvasConfig* config = chafa_canvas_config_new();
  chafa_canvas_config_set_geometry(config, cols, rows);
  chafa_canvas_config_set_cell_geometry(config, cell_w, cell_h);
  chafa_canvas_config_set_pixel_mode(config, mode);
  chafa_canvas_config_set_canvas_mode(config, CHAFA_CANVAS_MODE_TRUECOLOR);
  chafa_canvas_config_set_dither_mode(config, CHAFA_DITHER_MODE_NONE);
  chafa_canvas_config_set_preprocessing_enabled(config, FALSE);
  chafa_canvas_config_set_color_extractor(config, CHAFA_COLOR_EXTRACTOR_MEDIAN);
  ChafaSymbolMap* map = nullptr;
  if (mode == CHAFA_PIXEL_MODE_SYMBOLS) {
    map = chafa_symbol_map_new();
    chafa_symbol_map_add_by_tags(map, static_cast<ChafaSymbolTags>(CHAFA_SYMBOL_TAG_SPACE | CHAFA_SYMBOL_TAG_BLOCK |
                                                                   CHAFA_SYMBOL_TAG_BRAILLE | CHAFA_SYMBOL_TAG_SEXTANT));
    chafa_canvas_config_set_symbol_map(config, map);
    chafa_canvas_config_set_work_factor(config, 0.5f);
  }
  ChafaCanvas* c = chafa_canvas_new(config);
  if (map) chafa_symbol_map_unref(map);
  chafa_canvas_config_unref(config);
  make_rgba(blank_text);
  const Framebuffer& fb = frame->pixels;
  chafa_canvas_draw_all_pixels(c, CHAFA_PIXEL_RGBA8_UNASSOCIATED, rgba.data(), fb.width, fb.height, fb.width * 4);
  return c;
}

// Builds the complete new grid first, picture then text, and afterwards writes the cells that
// differ from the previous grid. The result is empty when no cell changed.
std::string ChafaPicture::State::symbols(const TerminalGeometry& g, bool truecolor, bool full) {
  const int rows = g.rows, cols = g.cols;
  std::vector<TermCell> next(static_cast<std::size_t>(rows) * cols);
  ChafaCanvas* c = canvas(CHAFA_PIXEL_MODE_SYMBOLS, cols, rows, 8, 16, true);
  for (int y = 0; y < rows; ++y)
    for (int x = 0; x < cols; ++x) {
      TermCell& t = next[static_cast<std::size_t>(y) * cols + x];
      const gunichar ch = chafa_canvas_get_char_at(c, x, y);
      t.ch = ch ? static_cast<char32_t>(ch) : U' ';
      gint fg = 0, bg = 0;
      chafa_canvas_get_colors_at(c, x, y, &fg, &bg);
      // A negative colour means transparent and becomes the default Rgb.
      t.fg = fg < 0 ? Rgb{} : unpack(static_cast<guint32>(fg));
      t.bg = bg < 0 ? Rgb{} : unpack(static_cast<guint32>(bg));
    }
  chafa_canvas_unref(c);
  // Each text cell of the mode at the terminal cell over its middle; a
  // character wins over a blank where two cells meet in one.
  const ModeInfo& m = *frame->info;
  const Rgb bg = frame->pixels.palette[0];
  std::vector<bool> taken(next.size(), false);
  for (int r = 0; r < m.text_rows; ++r)
    for (int col = 0; col < m.text_cols; ++col) {
      const TextMark& mark = frame->mark(r, col);
      if (!mark.used) continue;
      // Scales the middle of the text cell, so the result stays below rows. With 25 text rows on
      // 24 terminal rows, row 12 gives 25 * 24 / 50 = 12 and row 13 gives 27 * 24 / 50 = 12 as
      // well: the two meet.
      const int y = static_cast<int>((2LL * r + 1) * rows / (2LL * m.text_rows));
      const int x = static_cast<int>((2LL * col + 1) * cols / (2LL * m.text_cols));
      const std::size_t i = static_cast<std::size_t>(y) * cols + x;
      // A blank may claim a free cell, but not one already taken. Between two characters the later
      // one stays.
      if (taken[i] && mark.ch == ' ') continue;
      taken[i] = true;
      const char32_t u = cp437::kToUnicode[mark.ch];
      next[i] = TermCell{u, frame->pixels.palette[mark.colour & 15], bg};
    }

  std::string out;
  // Equal counts do not prove equal shape: 80 x 24 and 96 x 20 both have 1920 cells. render()
  // therefore passes full whenever the geometry changed.
  const bool all = full || cells.size() != next.size();
  if (all) out += "\x1b[0m\x1b[?25l";
  int cur_row = -1, cur_col = -1;
  bool have_colours = false;
  Rgb cur_fg, cur_bg;
  for (int y = 0; y < rows; ++y)
    for (int x = 0; x < cols; ++x) {
      const std::size_t i = static_cast<std::size_t>(y) * cols + x;
      if (!all && cells[i] == next[i]) continue;
      // Writing a character moves the cursor one column on, so a run of changed cells needs a
      // single move.
      if (cur_row != y || cur_col != x) move_to(out, y, x);
      if (!have_colours || !(cur_fg == next[i].fg) || !(cur_bg == next[i].bg)) {
        append_colours(out, next[i].fg, next[i].bg, truecolor);
        cur_fg = next[i].fg;
        cur_bg = next[i].bg;
        have_colours = true;
      }
      cp437::append_utf8(out, next[i].ch);
      cur_row = y;
      cur_col = x + 1 < cols ? x + 1 : -1;  // past the last column: unknown
    }
  if (!out.empty()) out += "\x1b[0m";
  cells = std::move(next);
  return out;
}

std::string ChafaPicture::State::pixels(const TerminalGeometry& g, bool full) {
  // The image covers the symbols, so the old cells no longer describe the screen.
  cells.clear();
  // The terminal's cells in pixels; 8 x 16 when it does not say.
  const int cell_w = g.pixel_width > 0 ? std::max(1, g.pixel_width / g.cols) : 8;
  const int cell_h = g.pixel_height > 0 ? std::max(1, g.pixel_height / g.rows) : 16;
  // The largest 4:3 picture on all rows but the last (an image that
  // reached the bottom row would scroll the terminal).
  const long avail_w = static_cast<long>(g.cols) * cell_w, avail_h = static_cast<long>(g.rows - 1) * cell_h;
  // For 80 x 24 cells of 8 x 16, 640 x 368 pixels are available: pw = min(640, 490) = 490 and ph =
  // 367, which gives 61 columns and 22 rows. The lower bound of 1 below keeps a tiny terminal from
  // asking for an empty canvas.
  long pw = std::min(avail_w, avail_h * 4 / 3);
  long ph = pw * 3 / 4;
  const int cols = static_cast<int>(std::max(1L, std::min<long>(g.cols, pw / cell_w)));
  const int rows = static_cast<int>(std::max(1L, std::min<long>(g.rows - 1, ph / cell_h)));
  const ChafaPixelMode mode = protocol == PictureProtocol::kSixels  ? CHAFA_PIXEL_MODE_SIXELS
                              : protocol == PictureProtocol::kKitty ? CHAFA_PIXEL_MODE_KITTY
                                                                    : CHAFA_PIXEL_MODE_ITERM2;
  ChafaCanvas* c = canvas(mode, cols, rows, cell_w, cell_h, false);
  ChafaTermInfo* info = chafa_term_db_get_fallback_info(chafa_term_db_get_default());
  GString* printed = chafa_canvas_print(c, info);
  std::string out;
  // An update without full draws over the old image and skips the clearing.
  if (full) out += "\x1b[0m\x1b[2J";
  out += "\x1b[?25l";
  if (kitty_image) out += "\x1b_Ga=d,d=a\x1b\\";
  out += "\x1b[H";
  out.append(printed->str, printed->len);
  g_string_free(printed, TRUE);
  chafa_term_info_unref(info);
  chafa_canvas_unref(c);
  kitty_image = protocol == PictureProtocol::kKitty;
  return out;
}

// A null environment stands for that of the process. The array is not copied, and each drawing
// render() reads it again.
ChafaPicture::ChafaPicture(char** environment) : s_(std::make_unique<State>()) {
  s_->environment = environment ? environment : ::environ;
}

// Defined here because unique_ptr needs the complete State to destroy it.
ChafaPicture::~ChafaPicture() = default;

// Clearing drawn forces a whole repaint even if the new frame carries the same version number as
// the old one.
void ChafaPicture::set_frame(const GraphicsFrame* frame) {
  s_->frame = frame;
  s_->drawn = false;
}

// Records the frame as drawn before the caller has written anything. If the text is lost, ask for
// full next time.
std::string ChafaPicture::render(const TerminalGeometry& g, const TerminalGraphics& caps, bool full) {
  State& s = *s_;
  // pixels() leaves the last row free and divides by the column count, so it needs two rows and
  // one column.
  if (!s.frame || !s.frame->info || g.rows < 2 || g.cols < 1) return {};
  if (s.drawn && !full && s.version == s.frame->version && s.geometry == g) return {};
  const PictureProtocol p = choose_protocol(caps, s.environment);
  // Another protocol leaves nothing on the screen that an update could build on.
  if (p != s.protocol) full = true;
  s.protocol = p;
  const bool whole = full || !s.drawn || !(s.geometry == g);
  s.drawn = true;
  s.version = s.frame->version;
  s.geometry = g;
  if (p == PictureProtocol::kSymbols) return s.symbols(g, caps.truecolor, whole);
  return s.pixels(g, whole);
}

// Returns the deletion of a kitty image, or an empty string for the other protocols, and forgets
// the screen so that the next render() paints everything.
std::string ChafaPicture::remove() {
  std::string out;
  if (s_->kitty_image) out = "\x1b_Ga=d,d=a\x1b\\";
  s_->kitty_image = false;
  s_->drawn = false;
  s_->cells.clear();
  return out;
}

PictureProtocol ChafaPicture::protocol() const { return s_->protocol; }

}  // namespace platform
