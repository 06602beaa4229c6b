// trcpick: one line per conductor with a selectable point at each end;
// the marked line ends become the curves of LPLOT.DAT and SPLOT.DAT.
#include <cmath>
#include <new>
#include <string>
#include <vector>

#include "formats/file_names.h"
#include "formats/limits.h"
#include "formats/plot_files.h"
#include "formats/plot_set.h"
#include "platform/console.h"
#include "platform/keys.h"
#include "plotdata/programs.h"
#include "plotdata/status_screen.h"
#include "screen/context.h"
#include "screen/input.h"
#include "screen/window.h"

namespace plotdata {

namespace {

// One digit and one screen row for each of at most nine conductors.
using formats::kMaxConductors;

// Screen places, rows and columns from 0 (conductor j is on row 6 + j - 1
// counted from 1; its end 1 cursor, mark, digit and point in columns 12 to
// 15 counted from 1, end 2 in columns 69 down to 66).
constexpr int kFirstLineRow = 5;
constexpr int kCursorCol[2] = {11, 68};
constexpr int kMarkCol[2] = {12, 67};
constexpr int kLabelCol[2] = {13, 66};
constexpr int kEndCells[2][2] = {{11, 14}, {65, 68}};  // where a click picks an end

constexpr char kCursorChar[2] = {'\x10', '\x11'};  // right- and left-pointing triangles
constexpr char kMarkChar = '\xDB';                 // full block
constexpr char kRuleChar = '\xC4';                 // horizontal line

// PLOT.DAT as read: t(1..P) of the last curve and V(e, j, k).
struct Curves {
  int n = 0;       // conductors
  int points = 0;  // P
  std::vector<float> t;
  std::vector<float> v;  // ((e - 1) n + (j - 1)) P + (k - 1)
  std::size_t index(int e, int j, int k) const {
    return static_cast<std::size_t>((e - 1) * n + (j - 1)) * static_cast<std::size_t>(points) +
           static_cast<std::size_t>(k - 1);
  }
};

enum class Read { kOk, kCannotOpen, kInError };

Read read_plot_file(Curves& c, WorkingIndicator& working) {
  formats::PlotFileReader in(formats::kPlotFile);
  if (!in.is_open()) return Read::kCannotOpen;
  int count = 0;
  if (!in.read_int16(count) || !in.read_int16(c.points)) return Read::kInError;
  c.n = static_cast<int>(std::nearbyint(count / 2.0));  // halves to even
  // No screen row for more than nine conductors, nothing to choose from
  // without one, and no curve without a point.
  if (c.n < 1 || c.n > kMaxConductors || c.points < 1) return Read::kInError;
  try {
    c.t.assign(static_cast<std::size_t>(c.points), 0.0f);
    c.v.assign(static_cast<std::size_t>(2 * c.n) * c.points, 0.0f);
  } catch (const std::bad_alloc&) {
    return Read::kInError;
  }
  std::size_t i = 0;
  for (int curve = 0; curve < 2 * c.n; ++curve) {
    for (int k = 0; k < c.points; ++k, ++i) {
      // Each curve's times overwrite the previous curve's.
      if (!in.read_point(c.t[k], c.v[i])) return Read::kInError;
      if ((i & 1023) == 0) working.poll();
    }
  }
  return Read::kOk;
}

// The selection screen and its state.
class Selection {
 public:
  explicit Selection(int n) : n_(n) {}

  void draw() const {
    const std::string line = std::string(14, ' ') + 'o' + std::string(50, kRuleChar) + 'o';
    for (int j = 1; j <= n_; ++j) {
      const int row = kFirstLineRow + j - 1;
      screen::put_text(row, 0, line);
      const std::string digit(1, static_cast<char>('0' + j));
      screen::put_text(row, kLabelCol[0], digit);
      screen::put_text(row, kLabelCol[1], digit);
    }
    // The last two rows are written without a line end: nothing scrolls.
    screen::put_text(22, 0, std::string(80, kRuleChar));
    screen::put_text(23, 0,
                     "\x18\x19\x1A\x1B"
                     "  move cursor           Enter  makes selection     Delete  cancels selection");
    screen::put_text(24, 0, "P or p  start plotting      Escape  aborts");
    show_cursor();
  }

  void show_cursor() const { screen::put_text(row(jc_), kCursorCol[ec_ - 1], std::string(1, kCursorChar[ec_ - 1])); }
  void blank_cursor() const { screen::put_text(row(jc_), kCursorCol[ec_ - 1], " "); }

  void move(int dj, bool switch_end) {
    blank_cursor();
    if (dj < 0) jc_ = jc_ == 1 ? n_ : jc_ - 1;
    if (dj > 0) jc_ = jc_ == n_ ? 1 : jc_ + 1;
    if (switch_end) ec_ = 3 - ec_;
    show_cursor();
  }

  void select() {
    if (flag(ec_, jc_)) return screen::beep();
    flag(ec_, jc_) = 1;
    ++count_;
    screen::put_text(row(jc_), kMarkCol[ec_ - 1], std::string(1, kMarkChar));
  }

  void cancel() {
    if (!flag(ec_, jc_)) return screen::beep();
    flag(ec_, jc_) = 0;
    --count_;
    screen::put_text(row(jc_), kMarkCol[ec_ - 1], " ");
  }

  // A left click on the cells of a line end puts the cursor there and
  // selects that end, or cancels it when it was selected.
  void click(int row, int col) {
    const int j = row - kFirstLineRow + 1;
    if (j < 1 || j > n_) return;
    for (int e = 1; e <= 2; ++e) {
      if (col < kEndCells[e - 1][0] || col > kEndCells[e - 1][1]) continue;
      blank_cursor();
      jc_ = j;
      ec_ = e;
      show_cursor();
      if (flag(e, j))
        cancel();
      else
        select();
    }
  }

  bool selected(int e, int j) const { return flags_[e - 1][j - 1] != 0; }
  int count() const { return count_; }

 private:
  static int row(int j) { return kFirstLineRow + j - 1; }
  short& flag(int e, int j) { return flags_[e - 1][j - 1]; }
  short flag(int e, int j) const { return flags_[e - 1][j - 1]; }

  int n_;
  int jc_ = 1, ec_ = 1;
  int count_ = 0;
  short flags_[2][kMaxConductors] = {};
};

// What the selection loop ended with.
enum class Choice { kPlot, kAbort };

// Reads the next key, or a left click when a mouse is present (with the
// clicked cell).
struct Input {
  platform::Key key = 0;
  bool click = false;
  int row = 0, col = 0;
};

Input next_input(bool mouse, int& buttons_before) {
  platform::Console& con = platform::console();
  if (!mouse) return Input{con.read_key()};
  for (;;) {
    if (con.key_waiting()) return Input{con.read_key()};
    const platform::MouseState m = con.mouse_state();
    const bool pressed = (m.buttons & 1) && !(buttons_before & 1);
    buttons_before = m.buttons;
    if (pressed) return Input{0, true, m.y / 8, m.x / 8};
    con.wait_input(20);
  }
}

Choice select_curves(Selection& sel) {
  screen::Mouse& mouse = screen::context().mouse;
  if (!mouse.probed()) mouse.probe();
  mouse.show();
  int buttons = 0;
  for (;;) {
    const Input in = next_input(mouse.present(), buttons);
    mouse.hide();  // the screen changes under the pointer
    if (in.click) {
      sel.click(in.row, in.col);
      mouse.show();
      continue;
    }
    namespace keys = platform::keys;
    const int ch = static_cast<unsigned char>(platform::key_char(in.key));
    const int scan = platform::scan_code(in.key);
    const bool extended = platform::is_extended(in.key);
    if (extended && scan == platform::scan_code(keys::kUp))
      sel.move(-1, false);
    else if (extended && scan == platform::scan_code(keys::kDown))
      sel.move(1, false);
    else if (extended && (scan == platform::scan_code(keys::kLeft) || scan == platform::scan_code(keys::kRight)))
      sel.move(0, true);
    else if (extended && scan == platform::scan_code(keys::kDel))
      sel.cancel();
    else if (!extended && ch == keys::kEnterChar)
      sel.select();
    else if (!extended && ch == keys::kBackspaceChar)
      sel.cancel();
    else if (!extended && (ch == 'P' || ch == 'p'))
      return Choice::kPlot;
    else if (!extended && ch == keys::kEscChar)
      return Choice::kAbort;
    else
      screen::beep();
    mouse.show();
  }
}

bool write_selection(const Curves& c, const Selection& sel, WorkingIndicator& working) {
  const formats::CurveLines lines(c.t.data(), c.t.size());
  std::string text;
  formats::ValueRange range;
  std::vector<formats::CurveId> chosen;
  for (int e = 1; e <= 2; ++e) {
    for (int j = 1; j <= c.n; ++j) {
      if (!sel.selected(e, j)) continue;
      if (!lines.append(text, &c.v[c.index(e, j, 1)], range)) return false;
      chosen.push_back(formats::plot_curve((e - 1) * c.n + j, c.n));
      working.poll();
    }
  }
  formats::PlotSet set;
  set.header.curves = sel.count();
  set.header.points = c.points;
  set.header.tmin = c.t.front();
  set.header.tmax = c.t.back();
  set.header.vmin = range.vmin;
  set.header.vmax = range.vmax;
  set.points = &text;
  set.names = formats::CurveNames(c.n, std::move(chosen));
  return formats::write_plot_set(set, [&] { working.poll(); });
}

}  // namespace

void run_trcpick() {
  open_status_screen(std::string(25, ' ') + "** PLOTTING SELECTED CURVES **",
                     std::string(30, ' ') + "** CURVE SELECTION **");
  WorkingIndicator working;
  working.start();

  Curves curves;
  const Read read = read_plot_file(curves, working);
  working.stop();
  if (read != Read::kOk) {
    abandon_box(read == Read::kCannotOpen ? kPlotCannotBeOpened : kPlotInError);
    return close_status_screen();
  }

  Selection sel(curves.n);
  sel.draw();
  if (select_curves(sel) == Choice::kAbort) {
    // An abort that cannot leave the nothing-to-plot file would let the
    // plotter draw the curves of the file before: it is said.
    if (!formats::write_nothing_to_plot(formats::kPlotHeaderFile)) abandon_box(kOutputCannotBeOpened);
    return close_status_screen();
  }
  sel.blank_cursor();
  working.start();
  const bool written = write_selection(curves, sel, working);
  working.stop();
  if (!written) abandon_box(kOutputCannotBeOpened);
  close_status_screen();
}

}  // namespace plotdata
