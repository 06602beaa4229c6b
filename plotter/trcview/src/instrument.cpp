#include "plotter/instrument.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "formats/si_number.h"
#include "graphics/graphics.h"
#include "platform/keys.h"
#include "screen/context.h"
#include "screen/input.h"

namespace plotter {

namespace {

namespace keys = platform::keys;

constexpr int kShiftTabScan = scan_code(keys::kShiftTab);
constexpr int kLeftScan = scan_code(keys::kLeft);
constexpr int kRightScan = scan_code(keys::kRight);
constexpr int kHomeScan = scan_code(keys::kHome);
constexpr int kEndScan = scan_code(keys::kEnd);
constexpr int kPgUpScan = scan_code(keys::kPgUp);
constexpr int kPgDnScan = scan_code(keys::kPgDn);

constexpr std::uint16_t kReferencePattern = 0xFF00;  // the first cursor while the second one moves
constexpr std::uint16_t kBoxPattern = 0xCCCC;        // the zoom box while it is drawn
constexpr int kMarkerHalf = 3;                       // the square on the selected curve at the cursor
constexpr char kSelectedMark = '\x10';               // the triangle before the selected curve in the legend
constexpr int kSampleCells = 4;                      // the line style in the legend
constexpr int kLegendGap = 2;                        // between the legend's columns
constexpr int kPollMs = 10;
constexpr int kDragPixels = 4;  // a press that moves less is a click

// The columns a cursor steps through: pixel columns of the plot area in a
// graphics mode, character columns in the character plot; column 0 is the
// lower time limit and column `count` the upper one.
struct Columns {
  double lower = 0, span = 1;
  int count = 1;
  int of(double t) const {
    const long c = std::lround((t - lower) * count / span);
    return static_cast<int>(std::clamp<long>(c, 0, count));
  }
  double time(int c) const { return lower + c * span / count; }
};

Columns columns_of(const PlotScreen& s, const PlotScale& sc) {
  Columns c;
  c.lower = sc.time.lower;
  c.span = sc.time.span;
  if (s.graphics()) {
    const PlotArea a = plot_area(s.geometry());
    c.count = a.right - a.left;
  } else {
    c.count = kCharColumns;
  }
  return c;
}

double middle(const PlotScale& sc) { return sc.time.lower + sc.time.span / 2; }

std::uint8_t reversed(std::uint8_t attr) { return static_cast<std::uint8_t>(((attr << 4) | (attr >> 4)) & 0x7F); }

// --- Drawing ------------------------------------------------------------

void draw_graphics_cursor(const PlotScreen& s, const PlotMapping& m, double t, bool active) {
  const int x = static_cast<int>(std::lround(m.x(t)));
  graphics::draw_line(x, 0, x, m.height, s.foreground(), active ? 0xFFFF : kReferencePattern);
}

void draw_marker(const PlotScreen& s, const PlotMapping& m, double t, double v) {
  const int x = static_cast<int>(std::lround(m.x(t))), y = static_cast<int>(std::lround(m.y(v)));
  draw_box(x - kMarkerHalf, y - kMarkerHalf, x + kMarkerHalf, y + kMarkerHalf, s.foreground());
}

// The character plot's cursor: the active one a bar of inverted cells
// (the curves' characters stay readable in it), the other one a line of
// "│" on the blank cells.
void draw_text_cursor(const PlotScreen& s, int col, bool active) {
  for (int row = kCharTop + 1; row <= s.rows() - 4; ++row) {
    platform::Cell cell = platform::read_cell(row - 1, col - 1);
    if (active) {
      cell.attr = reversed(cell.attr);
    } else if (cell.ch == ' ') {
      cell.ch = 0xB3;
    } else {
      continue;
    }
    platform::write_cell(row - 1, col - 1, cell);
  }
}

void draw_cursors(const PlotScreen& s, const PlotState& st) {
  const Cursors& c = st.measure.cursors;
  if (!c.shown) return;
  if (s.graphics()) {
    const PlotMapping m = plot_mapping(st.scale, plot_area(s.geometry()));
    if (c.two) draw_graphics_cursor(s, m, c.first, false);
    draw_graphics_cursor(s, m, c.active(), true);
    if (double v; value_at(st.store, st.measure.selected, c.active(), v)) draw_marker(s, m, c.active(), v);
  } else {
    const Columns cols = columns_of(s, st.scale);
    if (c.two) draw_text_cursor(s, kCharLeft + cols.of(c.first), false);
    draw_text_cursor(s, kCharLeft + cols.of(c.active()), true);
  }
}

// The legend's entries: the selected mark, the line style, a blank and
// the name; in columns of at most `per_column` entries.
// With more curves than the box has room for (plot files of many short
// curves; the plot chain has 18 at most), the last entry says how many
// more there are.
struct LegendLayout {
  int name_width = 0;
  int entry_width = 0;
  int columns = 1;
  int per_column = 1;
  int width = 0;  // of all columns with the gaps between
  int shown = 0;  // the curves listed; with fewer than all, the last entry is "+K more"
};

constexpr int kShortestName = 8;  // "v2 end 1"; longer names are cut before columns are dropped

LegendLayout lay_out_legend(const PlotState& st, int style_cells, int rows, int cols) {
  LegendLayout l;
  const int n = st.store.curves();
  rows = std::max(rows, 1);
  for (int k = 1; k <= n; ++k) l.name_width = std::max(l.name_width, static_cast<int>(curve_name(st, k).size()));
  const int fixed = 1 + style_cells + 1;
  const int fitting = std::max(1, (cols + kLegendGap) / (fixed + std::min(l.name_width, kShortestName) + kLegendGap));
  l.columns = std::clamp((n + rows - 1) / rows, 1, fitting);
  l.per_column = std::min(rows, (n + l.columns - 1) / l.columns);
  l.shown = std::min(n, l.columns * l.per_column);
  // Names are cut where the columns would not fit.
  const int room = (cols - (l.columns - 1) * kLegendGap) / l.columns - fixed;
  l.name_width = std::max(1, std::min(l.name_width, room));
  l.entry_width = fixed + l.name_width;
  l.width = l.columns * l.entry_width + (l.columns - 1) * kLegendGap;
  return l;
}

// The entry of the last slot when not every curve has one.
std::string more_entry(const PlotState& st, const LegendLayout& l) {
  std::string text = "+" + std::to_string(st.store.curves() - l.shown + 1) + " more";
  text.resize(static_cast<std::size_t>(l.entry_width), ' ');
  return text.substr(0, static_cast<std::size_t>(l.entry_width));
}

std::string padded_name(const PlotState& st, int k, int width) {
  std::string name = curve_name(st, k).substr(0, static_cast<std::size_t>(width));
  name.resize(static_cast<std::size_t>(width), ' ');
  return name;
}

// In a graphics mode: a box at the top right of the plot area, on the
// character cells that lie wholly inside it, its frame half a cell
// outside them.
void draw_graphics_legend(const PlotScreen& s, const PlotState& st) {
  const ScreenGeometry& g = s.geometry();
  const graphics::ModeInfo& mi = graphics::mode_info(g.mode);
  const PlotArea a = plot_area(g);
  const int cw = mi.cell_width, ch = mi.cell_height;
  const int first_col = (a.left + cw - 1) / cw + 1, last_col = (a.right + 1) / cw - 2;
  const int first_row = (a.top + ch - 1) / ch + 1, last_row = (a.bottom + 1) / ch - 2;
  if (last_col < first_col || last_row < first_row) return;
  const LegendLayout l = lay_out_legend(st, kSampleCells, last_row - first_row + 1, last_col - first_col + 1);
  const int right = last_col, left = std::max(first_col, right - l.width + 1), top = first_row;
  const int x0 = left * cw - cw / 2, x1 = (right + 1) * cw + cw / 2 - 1;
  const int y0 = top * ch - ch / 2, y1 = (top + l.per_column) * ch + ch / 2 - 1;
  graphics::set_viewport(x0, y0, x1, y1, true);
  graphics::clear_viewport();
  graphics::set_viewport(0, 0, g.xm, g.ym, false);
  const int frame = 1;
  draw_box(x0, y0, x1, y1, frame);
  for (int k = 1; k <= l.shown; ++k) {
    const int i = k - 1;
    const int row = top + i % l.per_column;
    const int col = left + (i / l.per_column) * (l.entry_width + kLegendGap);
    if (k == l.shown && l.shown < st.store.curves()) {
      graphics::draw_text(row, col, more_entry(st, l), s.foreground());
      break;
    }
    if (k == st.measure.selected) graphics::draw_text(row, col, std::string(1, kSelectedMark), s.foreground());
    const int y = row * ch + ch / 2;
    graphics::draw_line((col + 1) * cw + 1, y, (col + 1 + kSampleCells) * cw - 2, y, curve_colour(g, k),
                        curve_pattern(k));
    graphics::draw_text(row, col + 2 + kSampleCells, padded_name(st, k, l.name_width), curve_colour(g, k));
  }
  graphics::set_viewport(a.left, a.top, a.right, a.bottom, true);
}

// In the character plot: a box of line characters at the top right inside
// the frame, each entry the curve's character and its name.
void draw_text_legend(const PlotScreen& s, const PlotState& st) {
  const int first_row = kCharTop + 1, last_row = s.rows() - 4;  // inside the frame
  const int first_col = kCharLeft + 1, last_col = kCharLeft + kCharColumns - 1;
  const LegendLayout l = lay_out_legend(st, 1, last_row - first_row - 1, last_col - first_col - 1);
  const int width = l.width + 2;
  const int left = std::max(first_col, last_col - width + 1);
  s.put(first_row, left, "\xDA" + std::string(static_cast<std::size_t>(width - 2), '\xC4') + "\xBF");
  for (int r = 0; r < l.per_column; ++r) {
    std::string line = "\xB3";
    for (int c = 0; c < l.columns; ++c) {
      const int k = c * l.per_column + r + 1;
      if (c > 0) line += std::string(kLegendGap, ' ');
      if (k > l.shown) {
        line += std::string(static_cast<std::size_t>(l.entry_width), ' ');
        continue;
      }
      if (k == l.shown && l.shown < st.store.curves()) {
        line += more_entry(st, l);
        continue;
      }
      line.push_back(k == st.measure.selected ? kSelectedMark : ' ');
      line.push_back(static_cast<char>(curve_char(k)));
      line.push_back(' ');
      line += padded_name(st, k, l.name_width);
    }
    s.put(first_row + 1 + r, left, line + "\xB3");
  }
  s.put(first_row + 1 + l.per_column, left, "\xC0" + std::string(static_cast<std::size_t>(width - 2), '\xC4') + "\xD9");
}

// --- The keys -------------------------------------------------------------

void keep_cursors_in_window(PlotState& st) {
  Cursors& c = st.measure.cursors;
  const double lo = st.scale.time.lower, hi = st.scale.time.upper;
  c.first = std::clamp(c.first, lo, hi);
  c.second = std::clamp(c.second, lo, hi);
}

void show_cursor(PlotState& st) {
  Cursors& c = st.measure.cursors;
  if (c.shown) return;
  c.shown = true;
  c.two = false;
  c.first = middle(st.scale);
}

// A new view: the one drawn now goes into the history, the next one is
// scaled (once: every redraw of it keeps that scale) and drawn.
bool take_view(PlotScreen& s, PlotState& st, bool changed, const PlotLimits& next) {
  if (!changed) {
    platform::console().beep();
    return true;
  }
  st.measure.history.push(st.scale);
  st.working = next;
  // Loaded, the scale falls back on the file limits: it cannot fail.
  scale_view(st);
  redraw_view(s, st);
  return true;
}

bool zoom(PlotScreen& s, PlotState& st, double centre, double factor, double anchor = 0.5) {
  PlotLimits next;
  const bool changed = zoomed_view(st.store, st.setup.file_limits, st.scale, centre, factor, next, anchor);
  return take_view(s, st, changed, next);
}

bool pan(PlotScreen& s, PlotState& st, double fraction) {
  PlotLimits next;
  const bool changed = panned_view(st.store, st.setup.file_limits, st.scale, fraction, next);
  return take_view(s, st, changed, next);
}

void next_peak(PlotState& st) {
  MeasureState& ms = st.measure;
  if (ms.peaks.empty()) {
    ms.peaks = peak_order(st.store, ms.selected, AxisLimits{st.scale.time.lower, st.scale.time.upper});
    ms.next_peak = 0;
  }
  if (ms.peaks.empty()) {
    platform::console().beep();
    return;
  }
  show_cursor(st);
  const int j = ms.peaks[ms.next_peak];
  ms.next_peak = (ms.next_peak + 1) % ms.peaks.size();
  ms.cursors.active() = st.store.time(st.store.index(ms.selected, j));
}

bool cursor_key(PlotState& st, const PlotScreen& s, int scan) {
  Cursors& c = st.measure.cursors;
  if (!c.shown) return false;
  const Columns cols = columns_of(s, st.scale);
  double& t = c.active();
  switch (scan) {
    case kLeftScan:
      t = cols.time(std::max(0, cols.of(t) - 1));
      return true;
    case kRightScan:
      t = cols.time(std::min(cols.count, cols.of(t) + 1));
      return true;
    case kPgUpScan:
      t = std::max<double>(st.scale.time.lower, t - st.scale.time.step);
      return true;
    case kPgDnScan:
      t = std::min<double>(st.scale.time.upper, t + st.scale.time.step);
      return true;
    case kHomeScan:
      t = st.scale.time.lower;
      return true;
    case kEndScan:
      t = st.scale.time.upper;
      return true;
    default:
      return false;
  }
}

// --- The mouse ------------------------------------------------------------

// Where the pointer is, in the plot's terms: inside the plot area (the
// data rectangle of the character plot), and the time and value there.
struct PlotPoint {
  bool inside = false;
  double t = 0, v = 0;
  int column = 0;  // the cursor column under it
};

PlotPoint plot_point(const PlotScreen& s, const PlotState& st, int mx, int my) {
  PlotPoint p;
  const AxisScale& ta = st.scale.time;
  const AxisScale& va = st.scale.value;
  double fx, fy;  // from 0 to 1 across the data rectangle, fy from the top
  if (s.graphics()) {
    const PlotArea a = plot_area(s.geometry());
    p.inside = mx >= a.left && mx <= a.right && my >= a.top && my <= a.bottom;
    fx = static_cast<double>(mx - a.left) / (a.right - a.left);
    fy = static_cast<double>(my - a.top) / (a.bottom - a.top);
  } else {
    const int col = mx / 8 + 1, row = my / 8 + 1;
    p.inside = col >= kCharLeft && col <= kCharLeft + kCharColumns && row >= kCharTop && row <= s.rows() - 3;
    fx = static_cast<double>(col - kCharLeft) / kCharColumns;
    fy = static_cast<double>(row - kCharTop) / (s.rows() - 6);
  }
  fx = std::clamp(fx, 0.0, 1.0);
  fy = std::clamp(fy, 0.0, 1.0);
  p.t = ta.lower + fx * ta.span;
  p.v = va.upper - fy * va.span;
  const Columns cols = columns_of(s, st.scale);
  p.column = cols.of(p.t);
  return p;
}

void draw_drag_box(const PlotScreen& s, int x0, int y0, int x1, int y1) {
  if (s.graphics()) {
    const PlotArea a = plot_area(s.geometry());
    draw_box(std::min(x0, x1) - a.left, std::min(y0, y1) - a.top, std::max(x0, x1) - a.left, std::max(y0, y1) - a.top,
             s.foreground(), kBoxPattern);
    return;
  }
  const int c0 = std::min(x0, x1) / 8, c1 = std::max(x0, x1) / 8;
  const int r0 = std::min(y0, y1) / 8, r1 = std::max(y0, y1) / 8;
  for (int r = r0; r <= r1; ++r)
    for (int c = c0; c <= c1; ++c)
      if (r == r0 || r == r1 || c == c0 || c == c1) {
        platform::Cell cell = platform::read_cell(r, c);
        cell.attr = reversed(cell.attr);
        platform::write_cell(r, c, cell);
      }
}

// A press of the left button, followed until it is let go.
struct Press {
  bool held = false;
  bool dragging = false;
  int x0 = 0, y0 = 0;
  int x = 0, y = 0;
};

bool moved_enough(const PlotScreen& s, const Press& p) {
  if (s.graphics()) return std::abs(p.x - p.x0) >= kDragPixels || std::abs(p.y - p.y0) >= kDragPixels;
  return p.x / 8 != p.x0 / 8 || p.y / 8 != p.y0 / 8;
}

// The box let go: both axes, or only the time axis (the values fitted)
// for a box of no height.
void zoom_to_box(PlotScreen& s, PlotState& st, const Press& p) {
  const PlotPoint a = plot_point(s, st, p.x0, p.y0), b = plot_point(s, st, p.x, p.y);
  const bool flat = s.graphics() ? std::abs(p.y - p.y0) < kDragPixels : p.y / 8 == p.y0 / 8;
  PlotLimits next;
  bool changed;
  if (flat) {
    const AxisLimits window{static_cast<float>(std::min(a.t, b.t)), static_cast<float>(std::max(a.t, b.t))};
    changed = window.lower < window.upper;
    if (changed) next = view_of_window(st.store, window, st.setup.file_limits);
  } else {
    changed = boxed_view(a.t, b.t, a.v, b.v, next);
  }
  take_view(s, st, changed, next);
}

void place_cursor(PlotScreen& s, PlotState& st, const PlotPoint& p) {
  show_cursor(st);
  st.measure.cursors.active() = columns_of(s, st.scale).time(p.column);
  st.measure.peaks.clear();
  redraw_view(s, st);
}

void wheel(PlotScreen& s, PlotState& st, const platform::MouseState& m) {
  const PlotPoint p = plot_point(s, st, m.x, m.y);
  const double anchor = st.scale.time.span > 0 ? (p.t - st.scale.time.lower) / st.scale.time.span : 0.5;
  st.measure.peaks.clear();
  for (int i = 0; i < std::abs(m.wheel); ++i) zoom(s, st, p.t, m.wheel < 0 ? 0.5 : 2.0, anchor);
}

}  // namespace

std::string curve_name(const PlotState& st, int k) { return st.setup.names.name(k); }

std::string readout_text(const PlotState& st) {
  const Cursors& c = st.measure.cursors;
  if (!c.shown) return {};
  const int k = st.measure.selected;
  std::vector<std::string> parts;
  double v = 0;
  const bool have = value_at(st.store, k, c.active(), v);
  parts.push_back("t = " + formats::si_screen_text(c.active(), "s"));
  parts.push_back(curve_name(st, k) + " = " + (have ? formats::si_screen_text(v, "V") : std::string("---")));
  if (c.two) {
    double v1 = 0;
    const bool have1 = value_at(st.store, k, c.first, v1);
    parts.push_back("dt = " + formats::si_screen_text(c.second - c.first, "s"));
    parts.push_back("dv = " + (have && have1 ? formats::si_screen_text(v - v1, "V") : std::string("---")));
  }
  std::string line;
  for (const int gap : {3, 2, 1}) {
    line.clear();
    for (const std::string& p : parts)
      line += (line.empty() ? "" : std::string(static_cast<std::size_t>(gap), ' ')) + p;
    if (line.size() <= static_cast<std::size_t>(kReadoutWidth)) return line;
  }
  return line.substr(0, static_cast<std::size_t>(kReadoutWidth));
}

void draw_measurements(const PlotScreen& s, PlotState& st) {
  keep_cursors_in_window(st);
  draw_cursors(s, st);
  if (st.measure.legend) {
    if (s.graphics())
      draw_graphics_legend(s, st);
    else
      draw_text_legend(s, st);
  }
}

void show_readout(const PlotScreen& s, const PlotState& st) {
  if (!st.measure.cursors.shown) return;
  std::string line = readout_text(st);
  line.resize(static_cast<std::size_t>(kReadoutWidth), ' ');
  s.put(s.rows() - 1, 1, line);
}

void redraw_view(PlotScreen& s, PlotState& st) {
  // Loaded, the points come from the store: the drawing cannot fail.
  draw_view(s, st);
  draw_measurements(s, st);
  // The prompt rows as the key bar leaves them.
  s.clear_prompt_rows();
  if (s.key_bar_shown()) s.put(s.rows(), 1, kKeyBar);
  show_readout(s, st);
}

bool measuring_key(PlotScreen& s, PlotState& st, platform::Key k) {
  MeasureState& ms = st.measure;
  Cursors& c = ms.cursors;
  const char ch = key_char(k);
  const bool peak = !is_extended(k) && (ch == 'm' || ch == 'M');
  if (!peak) ms.peaks.clear();
  const int curves = std::max(1, st.store.curves());
  if (is_extended(k)) {
    const int scan = scan_code(k);
    if (scan == kShiftTabScan) {
      ms.selected = (ms.selected + curves - 2) % curves + 1;
      if (c.shown || ms.legend) redraw_view(s, st);
      return true;
    }
    if (!cursor_key(st, s, scan)) return false;
    redraw_view(s, st);
    return true;
  }
  switch (ch) {
    case 'c':
    case 'C':
      if (c.shown)
        c.shown = false;
      else
        show_cursor(st);
      break;
    case 'd':
    case 'D':
      if (!c.shown) show_cursor(st);
      c.two = !c.two;
      c.second = c.first;
      break;
    case 'm':
    case 'M':
      next_peak(st);
      break;
    case 'l':
    case 'L':
      ms.legend = !ms.legend;
      break;
    case keys::kTabChar:
      ms.selected = ms.selected % curves + 1;
      if (!c.shown && !ms.legend) return true;
      break;
    case '+':
    case '=':
      return zoom(s, st, c.shown ? c.active() : middle(st.scale), 0.5);
    case '-':
      return zoom(s, st, c.shown ? c.active() : middle(st.scale), 2.0);
    case '<':
    case ',':
      return pan(s, st, -0.5);
    case '>':
    case '.':
      return pan(s, st, 0.5);
    case keys::kBackspaceChar: {
      // The view before as it was drawn, not scaled again.
      PlotScale before;
      if (!ms.history.pop(before)) {
        platform::console().beep();
        return true;
      }
      st.scale = before;
      st.working = drawn_limits(before);
      break;
    }
    default:
      return false;
  }
  redraw_view(s, st);
  return true;
}

platform::Key next_key(PlotScreen& s, PlotState& st) {
  screen::Mouse& mouse = screen::context().mouse;
  if (!mouse.probed()) mouse.probe();
  if (!mouse.present()) return screen::read_key();
  platform::Console& con = platform::console();
  Press press;
  // The frame as drawn goes to the frame files before the keys are looked
  // at: where the input ends (keys piped in) the program ends there.
  con.wait_input(0);
  for (;;) {
    if (con.key_waiting()) {
      if (press.dragging) redraw_view(s, st);  // the box goes
      return con.read_key();
    }
    const platform::MouseState m = con.mouse_state();
    if (m.wheel != 0 && !press.held) wheel(s, st, m);
    const bool left = (m.buttons & 1) != 0;
    // A press starts where the driver saw it, however far the pointer has
    // gone since (a drag quicker than the looks).
    if (!press.held && (m.presses > 0 || left)) {
      const int x0 = m.presses > 0 ? m.press_x : m.x, y0 = m.presses > 0 ? m.press_y : m.y;
      if (plot_point(s, st, x0, y0).inside) press = Press{true, false, x0, y0, x0, y0};
    }
    if (press.held && (m.x != press.x || m.y != press.y)) {
      press.x = m.x;
      press.y = m.y;
      if (left && (press.dragging || moved_enough(s, press))) {
        press.dragging = true;
        redraw_view(s, st);
        draw_drag_box(s, press.x0, press.y0, press.x, press.y);
      }
    }
    if (press.held && !left) {
      press.held = false;
      if (press.dragging || moved_enough(s, press))
        zoom_to_box(s, st, press);
      else
        place_cursor(s, st, plot_point(s, st, press.x0, press.y0));
      press.dragging = false;
    }
    con.wait_input(kPollMs);
  }
}

}  // namespace plotter
