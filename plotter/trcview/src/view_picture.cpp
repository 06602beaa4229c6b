/*
 * Turns the current view into a picture and writes it as an SVG and a PNG file. view_picture()
 * copies title, axis ranges and curves out of PlotState; picture_dialog() asks for a name and
 * writes both files from one such copy.
 */
#include "plotter/view_picture.h"

#include <string>

#include "plotter/pen_plot.h"

namespace plotter {

report::Picture view_picture(const PlotState& state) {
  report::Picture p;
  const std::string& title = state.title;
  const std::size_t first = title.find_first_not_of(' ');
  // Outer blanks go, inner ones stay: in "  AB " first is 2 and the last non-blank is 3, so 3 - 2
  // + 1 = 2 characters are taken.
  if (first != std::string::npos) p.title = title.substr(first, title.find_last_not_of(' ') - first + 1);
  p.time = report::Range{state.scale.time.lower, state.scale.time.upper};
  p.voltage = report::Range{state.scale.value.lower, state.scale.value.upper};
  const PointStore& store = state.store;
  // Curves and points count from 1, and points outside the ranges are copied too.
  for (int k = 1; k <= store.curves(); ++k) {
    report::Curve c{state.setup.names.name(k), report::Axis::kVoltage, {}, {}};
    c.t.reserve(static_cast<std::size_t>(store.points()));
    c.y.reserve(static_cast<std::size_t>(store.points()));
    for (int j = 1; j <= store.points(); ++j) {
      const std::size_t i = store.index(k, j);
      c.t.push_back(store.time(i));
      c.y.push_back(store.value(i));
    }
    p.curves.push_back(std::move(c));
  }
  return p;
}

DialogEnd picture_dialog(PlotScreen& screen, const PlotState& state) {
  // With the flag off, the toggle_key_bar() that follows in key_loop() shows the bar again.
  screen.mark_key_bar_hidden();
  screen.clear_prompt_rows();
  screen.put(screen.rows() - 1, 1, kPictureWriting);
  std::string name;
  switch (pen::ask_file_name(screen, name, kPictureLabel)) {
    case pen::RoadEnd::kDone:
      break;
    case pen::RoadEnd::kExit:
      return DialogEnd::kExit;
    default:
      return DialogEnd::kAbandoned;
  }
  screen.put(screen.rows(), 1, "Writing ...           ");
  // As the command file's name: the extension alone would make a hidden
  // file that no file list shows.
  if (name.empty()) return pen::show_failure(screen, pen::kCannotOpenFile);
  const report::Picture picture = view_picture(state);
  std::string error;
  // The first failure ends the loop, so a failing .png leaves the .svg already written.
  for (const char* extension : {".svg", ".png"})
    if (!report::write_picture(picture, name + extension, error)) return pen::show_failure(screen, kCannotWritePicture);
  screen.clear_prompt_rows();
  return DialogEnd::kDone;
}

}  // namespace plotter
