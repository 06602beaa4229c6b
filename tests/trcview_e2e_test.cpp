// trcview in a real terminal on the plot files that trcgen made from the
// solver's result for the worked example (two conductors, four curves):
// the character plot read from the video memory, and the graphics in the
// terminal with its PNG frames; F1 twice, F3 with typed limits, F5 with a
// title, Escape and n, Escape and Y, and the shell's terminal as it was.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "e2e/session.h"
#include "example_plot.h"
#include "picture.h"
#include "plotter/axis_scale.h"
#include "plotter/plot_drawing.h"
#include "plotter/plot_screen.h"
#include "testing/run_program.h"
#include "testing/temp_folder.h"

namespace plotter {
namespace {

// The worked example solved and turned into plot files.
class PlotFilesOfTheWorkedExample : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(example_plot::make_plot_files(work, "coupled.ev2", "fast.tim", "pulse.nw2"));
    // The points of curve 1 and the scale of the first drawing, as the
    // plot model reads and scales them.
    ASSERT_NO_FATAL_FAILURE(example_plot::load_plot(work, setup, store, scale));
    ASSERT_EQ(setup.header.curves, 4);
  }

  // trcview under a shell that reports its exit status and whether the
  // terminal settings are as before, then stays for the test to read it.
  e2e::Session::Options trcview(const std::vector<std::pair<std::string, std::string>>& env) const {
    return e2e::under_reporting_shell({surge_testing::built_program("trcview")}, work.path(), env);
  }

  // F1 twice, F3 with the upper time limit typed, F5 with a title, Escape
  // and n, Escape and Y; `shown(row, col, text)` tells what the user sees
  // (rows and columns from 0).
  void drive(e2e::Session& s, const std::function<bool(int, int, const std::string&)>& shown) {
    const std::string bar(kKeyBar);
    const auto wait_for = [&](int row, int col, const std::string& text) {
      return s.wait_until([&](const e2e::Screen&) { return shown(row, col, text); });
    };
    ASSERT_TRUE(wait_for(24, 0, bar)) << s.capture();
    s.send_keys({"F1"});
    ASSERT_TRUE(wait_for(24, 0, std::string(80, ' '))) << s.capture();
    s.send_keys({"F1"});
    ASSERT_TRUE(wait_for(24, 0, bar)) << s.capture();
    s.send_keys({"F3"});
    ASSERT_TRUE(wait_for(24, 0, "Automatic or manual scale (A/m)?")) << s.capture();
    s.type("m");
    ASSERT_TRUE(wait_for(23, 0, "\xB3      xmin     \xB3")) << s.capture();
    s.send_keys({"Enter"});
    s.type("2e-8");
    s.send_keys({"Enter", "Enter", "Enter"});
    ASSERT_TRUE(wait_for(22, 73, "  20.00")) << s.capture();
    ASSERT_TRUE(wait_for(24, 0, bar)) << s.capture();
    s.send_keys({"F5"});
    ASSERT_TRUE(wait_for(23, 0, "Enter title")) << s.capture();
    s.type("Reflections at the far end");
    s.send_keys({"Enter"});
    ASSERT_TRUE(wait_for(0, 2, "Reflections at the far end")) << s.capture();
    ASSERT_TRUE(wait_for(24, 0, bar)) << s.capture();
    s.send_keys({"Escape"});
    ASSERT_TRUE(wait_for(24, 0, "Exit (y/N)? \xDB")) << s.capture();
    s.type("n");
    ASSERT_TRUE(wait_for(24, 0, bar)) << s.capture();
    EXPECT_TRUE(shown(0, 2, "Reflections at the far end"));
    EXPECT_TRUE(shown(22, 73, "  20.00"));
    s.send_keys({"Escape"});
    ASSERT_TRUE(wait_for(24, 0, "Exit (y/N)? \xDB")) << s.capture();
    s.type("Y");
    ASSERT_TRUE(s.wait_for_terminal_text(e2e::ended_report(0))) << s.capture();
    EXPECT_EQ(s.tmux({"display-message", "-p", "-t", "surge", "#{alternate_on}"}), "0\n");
    EXPECT_EQ(s.capture().find("F1:Help"), std::string::npos) << s.capture();
  }

  surge_testing::TempFolder work;
  PlotSetup setup;
  PointStore store;
  PlotScale scale;
};

TEST_F(PlotFilesOfTheWorkedExample, CharacterPlotInTheTerminal) {
  e2e::Session s(trcview({{"SURGE_ADAPTER", "none"}}));
  const std::string bar(kKeyBar);
  ASSERT_TRUE(s.wait_until([&](const e2e::Screen& sc) { return sc.text(24) == bar; })) << s.screen().dump();
  const e2e::Screen first = s.screen();
  // Labels from the scale: 0 to 50 ns.
  EXPECT_EQ(first.text(22, 73, 7), format_axis_value(scale.time, scale.time.upper));
  EXPECT_EQ(first.text(22, 73, 7), "  50.00");
  EXPECT_EQ(first.text(22, 3, 7), "   0.00");
  EXPECT_EQ(first.text(23, 74, 6), "t [ns]");
  EXPECT_EQ(first.text(2, 0, 7), format_axis_value(scale.value, scale.value.upper));
  EXPECT_EQ(first.text(21, 0, 7), format_axis_value(scale.value, scale.value.lower));
  EXPECT_EQ(first.text(1, 0, 6), scale.value_label);
  // The frame, and the last curve ("-") at every one of its points.
  EXPECT_EQ(first.ch(2, 8), 0xDA) << first.dump();
  int frame = 0;
  for (int r = 3; r < 21; ++r) frame += first.ch(r, 79) == 0xB3;
  EXPECT_GT(frame, 9) << first.dump();
  const AxisScale& ta = scale.time;
  const AxisScale& va = scale.value;
  int wrong = 0;
  for (int j = 1; j <= store.points(); ++j) {
    const std::size_t i = store.index(4, j);
    const int col = static_cast<int>(std::floor((store.time(i) - ta.lower) * 71 / ta.span + 9 + 0.5));
    const int row = static_cast<int>(std::floor((va.upper - store.value(i)) * 19 / va.span + 3 + 0.5));
    wrong += first.ch(row - 1, col - 1) != '-';
  }
  EXPECT_EQ(wrong, 0) << first.dump();
  for (int r = 0; r < 25; ++r) EXPECT_EQ(first.text(r).find("/div"), std::string::npos) << r;

  drive(s, [&](int row, int col, const std::string& text) {
    return s.screen().text(row, col, static_cast<int>(text.size())) == text;
  });
  if (HasFatalFailure()) return;
  // The text screen was cleared on the way out.
  EXPECT_EQ(s.screen().text(24), std::string(80, ' '));
}

// Row `row` of the terminal's text as code points, padded with blanks to
// 80 columns (the capture leaves out blanks at the end of a line).
std::u32string terminal_row(const std::string& capture, int row) {
  std::u32string out = e2e::capture_row(capture, row);
  out.resize(std::max<std::size_t>(out.size(), 80), U' ');
  return out;
}

// The few characters of the page the test looks for, as the terminal shows them.
char32_t unicode_of(char c) {
  switch (static_cast<unsigned char>(c)) {
    case 0xB3:
      return U'\u2502';
    case 0xDB:
      return U'\u2588';
    default:
      return static_cast<unsigned char>(c);
  }
}

// Whether the terminal's text `capture` shows `text` at (row, col).
bool shows(const std::string& capture, int row, int col, const std::string& text) {
  const std::u32string line = terminal_row(capture, row);
  for (std::size_t k = 0; k < text.size(); ++k)
    if (line[static_cast<std::size_t>(col) + k] != unicode_of(text[k])) return false;
  return true;
}

// The labels of the first drawing of the VGA's 30-row plot: row and
// column of the grid (from 0) and text, blanks at the ends left out.
struct GridLabel {
  int row, col;
  std::string text;
};
std::vector<GridLabel> vga_labels(const PlotScale& scale) {
  const int r = kGeometries[1].rows - 1;  // the last row
  std::vector<GridLabel> out;
  const auto add = [&](int row, int col, const std::string& text) {
    const std::size_t from = text.find_first_not_of(' ');
    out.push_back(
        GridLabel{row, col + static_cast<int>(from), text.substr(from, text.find_last_not_of(' ') + 1 - from)});
  };
  add(1, 0, scale.value_label);
  add(2, 0, format_axis_value(scale.value, scale.value.upper));
  add(r - 8, 0, format_axis_value(scale.value, scale.value.step));
  add(r - 7, 0, "   /div");
  add(r - 3, 0, format_axis_value(scale.value, scale.value.lower));
  add(r - 2, 3, format_axis_value(scale.time, scale.time.lower));
  add(r - 2, 14, format_axis_value(scale.time, scale.time.step) + "/div");
  add(r - 2, 73, format_axis_value(scale.time, scale.time.upper));
  add(r - 1, 80 - static_cast<int>(scale.time_label.size()), scale.time_label);
  add(r, 0, std::string(kKeyBar));
  return out;
}

// The terminal rows on which `text` stands from column `col`.
std::vector<int> rows_showing(const std::string& capture, int rows, int col, const std::string& text) {
  std::vector<int> out;
  for (int y = 0; y < rows; ++y)
    if (shows(capture, y, col, text)) out.push_back(y);
  return out;
}

TEST_F(PlotFilesOfTheWorkedExample, VgaLabelsOnRowsOfTheirOwnInTerminalsOfFewerRows) {
  // The VGA's text grid has 30 rows; the usual terminal 25, and 24 where
  // the package's text screens ask for more.  Every label stays whole at
  // its column, on a row of its own, in the grid's order, the key bar on
  // the last row.
  const std::vector<GridLabel> labels = vga_labels(scale);
  for (const int rows : {25, 24}) {
    e2e::Session::Options o = trcview({{"SURGE_ADAPTER", "vga"}, {"SURGE_DISPLAY", "terminal"}});
    o.rows = rows;
    e2e::Session s(o);
    const std::string bar(kKeyBar);
    ASSERT_TRUE(s.wait_until([&](const e2e::Screen&) { return rows_showing(s.capture(), rows, 0, bar).size() == 1; }))
        << s.capture();
    const std::string shown = s.capture();
    int last_grid = -1, last_row = -1;
    for (const GridLabel& l : labels) {
      const std::vector<int> at = rows_showing(shown, rows, l.col, l.text);
      ASSERT_EQ(at.size(), 1u) << rows << " rows: \"" << l.text << "\" at column " << l.col << "\n" << shown;
      if (l.row == last_grid)
        EXPECT_EQ(at[0], last_row) << rows << " rows: " << l.text << "\n" << shown;
      else
        EXPECT_GT(at[0], last_row) << rows << " rows: " << l.text << "\n" << shown;
      last_grid = l.row;
      last_row = at[0];
    }
    EXPECT_EQ(last_row, rows - 1) << shown;
    s.send_keys({"F10"});
    ASSERT_TRUE(s.wait_for_terminal_text(e2e::ended_report(0))) << s.capture();
  }
}

TEST_F(PlotFilesOfTheWorkedExample, VgaDialogsInA25RowTerminal) {
  e2e::Session s(trcview({{"SURGE_ADAPTER", "vga"}, {"SURGE_DISPLAY", "terminal"}}));
  // The grid's last three rows on the terminal's, the title on the first.
  const auto shown = [&](int row, int col, const std::string& text) { return shows(s.capture(), row, col, text); };
  const auto wait_for = [&](int row, int col, const std::string& text) {
    return s.wait_until([&](const e2e::Screen&) { return shown(row, col, text); });
  };
  // F7 to a command file: its two rows of prompts.
  ASSERT_TRUE(wait_for(24, 0, std::string(kKeyBar))) << s.capture();
  s.send_keys({"F7"});
  ASSERT_TRUE(wait_for(24, 0, "File name: \xDB")) << s.capture();
  EXPECT_TRUE(shown(23, 0, "Writing plotter commands")) << s.capture();
  s.type("wave");
  s.send_keys({"Enter"});
  ASSERT_TRUE(wait_for(24, 0, std::string(kKeyBar))) << s.capture();
  EXPECT_TRUE(work.exists("wave.plt"));
  // The scale form, the title line, the exit prompt.
  drive(s, shown);
}

using surge_testing::Picture;

TEST_F(PlotFilesOfTheWorkedExample, GraphicsInTheTerminalAndAsPng) {
  e2e::Session s(
      trcview({{"SURGE_ADAPTER", "ega"}, {"SURGE_DISPLAY", "terminal"}, {"SURGE_PNG_DIR", work.file("png")}}));
  // On a terminal of the mode's 25 rows each text cell is a character cell.
  drive(s, [&](int row, int col, const std::string& text) { return shows(s.capture(), row, col, text); });
  if (HasFatalFailure()) return;

  // The first frame: the plot as first drawn.
  Picture pic;
  ASSERT_TRUE(surge_testing::read_png(work.read("png/trcview-0001.png"), pic));
  ASSERT_EQ(pic.width, 640u);
  ASSERT_EQ(pic.height, 350u);
  const graphics::Rgb black{0, 0, 0}, blue = graphics::kEgaPalette[1], green = graphics::kEgaPalette[2],
                                      cyan = graphics::kEgaPalette[3];
  const PlotArea a = plot_area(kGeometries[2]);
  for (int x = a.left - 1; x <= a.right + 1; ++x) {
    EXPECT_EQ(pic.at(x, a.top - 1), blue) << x;
    EXPECT_EQ(pic.at(x, a.bottom + 1), blue) << x;
  }
  for (int y = a.top - 1; y <= a.bottom + 1; ++y) EXPECT_EQ(pic.at(a.left - 1, y), blue) << y;
  // A vertical grid line in pattern 3030 from the bottom up (where no
  // curve or other grid line crosses it).
  const PlotMapping m = plot_mapping(scale, a);
  const int gx = a.left + static_cast<int>(std::lround(m.x(scale.time.lower + scale.time.step)));
  int matches = 0, checked = 0;
  for (int k = 0; k <= a.bottom - a.top; ++k) {
    const graphics::Rgb c = pic.at(gx, a.bottom - k);
    if (c == green || c == cyan) continue;
    ++checked;
    matches += c == ((0x3030 >> (15 - k % 16)) & 1 ? blue : black);
  }
  EXPECT_GT(checked, 200);
  EXPECT_GE(matches, checked - 10);
  // Curve 1, solid green, passes through each of its points, unless a
  // later curve (cyan) was drawn over it.
  int off = 0, green_points = 0;
  for (int j = 1; j <= store.points(); ++j) {
    const std::size_t i = store.index(1, j);
    const int x = a.left + static_cast<int>(std::lround(m.x(store.time(i))));
    const int y = a.top + static_cast<int>(std::lround(m.y(store.value(i))));
    const graphics::Rgb c = pic.at(x, y);
    off += !(c == green || c == cyan);
    green_points += c == green;
  }
  EXPECT_EQ(off, 0);
  EXPECT_GT(green_points, store.points() / 2);
}

}  // namespace
}  // namespace plotter
