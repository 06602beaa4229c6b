/*
 * Runs the dialog around one pen plot and brings its commands to the serial port or to a file.
 * plot() chooses the road, to_port() or to_file() sets up the matching sink, and
 * hpgl::write_plot() sends the same scale, points and title through either. The sink's end state
 * then decides between a failure message and cleared prompt rows. Esc at the questions asked here
 * goes through screen.abandon().
 */
#include "plotter/pen_plotter.h"

#include "plotter/pen_plot.h"
#include "screen/input.h"

namespace plotter {

namespace pen {

namespace {

constexpr int kPromptCols = 65;  // of row R-1

constexpr std::string_view kCannotOpenPort = "Cannot open plotter port.  Press any key to continue!";
constexpr std::string_view kCommunicationError = "Error in communications with plotter.  Press any key to continue!";
constexpr std::string_view kWriteError = "Error writing data to file.  Press any key to continue!";

bool is_yes(platform::Key k) { return key_char(k) == 'y' || key_char(k) == 'Y'; }

DialogEnd dialog_end(RoadEnd e) {
  if (e == RoadEnd::kExit) return DialogEnd::kExit;
  if (e == RoadEnd::kAbandoned) return DialogEnd::kAbandoned;
  return DialogEnd::kDone;
}

DialogEnd to_port(PlotScreen& screen, const PlotScale& scale, const PointStore& points, const std::string& title,
                  int answer_ms) {
  screen.prompt("Prepare plotter and press Enter when ready!");
  // Keys other than Enter and Esc are ignored, so the port is not opened before the user has
  // confirmed that the plotter is ready.
  for (;;) {
    const char c = key_char(screen::read_key());
    if (c == kEscChar) return screen.abandon();
    if (c == kEnterChar) break;
  }
  screen.prompt("");
  screen.prompt("Waiting to open plotter port ...");
  std::unique_ptr<platform::SerialLine> line = platform::open_serial(port_options());
  if (!line) return show_failure(screen, kCannotOpenPort);

  PortSink sink(screen, *line, answer_ms);
  // The first exchange shows that the plotter answers before any drawing command goes out. If it
  // fails or is aborted, write_plot() is skipped and the end state below tells which it was.
  if (sink.handshake()) {
    screen.put(screen.rows() - 1, 1, std::string(kPromptCols, ' '));
    screen.prompt("Plotting ...");
    hpgl::write_plot(sink, scale, points, title);
  }
  RoadEnd end = sink.end();
  // Only an abort is followed by parking; after a failure the line is not used again. park() may
  // itself return kFailed, and then the error message is shown as well.
  if (end == RoadEnd::kAborted) end = sink.park();
  // The sink works on this line and must not be used from here on, which is why its end state was
  // copied first. The port is also free while the message waits for a key.
  line.reset();  // the port closed
  if (end == RoadEnd::kFailed) return show_failure(screen, kCommunicationError);
  screen.clear_prompt_rows();
  screen.mark_key_bar_hidden();
  return DialogEnd::kDone;
}

DialogEnd to_file(PlotScreen& screen, const PlotScale& scale, const PointStore& points, const std::string& title) {
  screen.put(screen.rows() - 1, 1, "Writing plotter commands");
  std::string name;
  if (const RoadEnd e = ask_file_name(screen, name); e != RoadEnd::kDone) return dialog_end(e);
  screen.put(screen.rows(), 1, "Writing ...           ");
  // A name that is the extension alone is refused, as DOS refused it
  // (here it would be a hidden file that no file list shows).
  if (name.empty()) return show_failure(screen, kCannotOpenFile);
  FileSink sink(screen, name + std::string(kExtension));
  if (!sink.opened()) return show_failure(screen, kCannotOpenFile);
  // Written whole under a temporary name and put in place at the end: an
  // abort or a failure leaves the file of that name as it was.
  if (hpgl::write_plot(sink, scale, points, title)) sink.commit();
  // An abort gets no message: commit() refuses once the end state is kAborted, and the dialog just
  // closes.
  if (sink.end() == RoadEnd::kFailed) return show_failure(screen, kWriteError);
  screen.clear_prompt_rows();
  return DialogEnd::kDone;
}

}  // namespace

// Returns kDone after any key but Esc, so a caller that gets kDone knows that the dialog is over,
// not that a plot was made.
DialogEnd show_failure(PlotScreen& screen, std::string_view message) {
  screen.prompt(message);
  if (key_char(screen::read_key()) == kEscChar) return screen.abandon();
  screen.clear_prompt_rows();
  return DialogEnd::kDone;
}

DialogEnd plot(PlotScreen& screen, const PlotScale& scale, const PointStore& points, const std::string& title,
               const PlotterSettings& settings, int answer_ms) {
  screen.mark_key_bar_hidden();
  screen.clear_prompt_rows();
  screen.put(screen.rows() - 1, 1, "Plotting");
  // Without an attached plotter there is no question and the file is the only road. With one, only
  // y chooses the file; Enter, like other keys but Esc, goes to the port.
  bool file = true;
  if (settings.plotter_attached()) {
    screen.put(screen.rows(), 1, std::string("Send plotter commands to file (y/N)? ") + kBlock);
    const platform::Key k = screen::read_key();
    if (key_char(k) == kEscChar) return screen.abandon();
    file = is_yes(k);
  }
  return file ? to_file(screen, scale, points, title) : to_port(screen, scale, points, title, answer_ms);
}

}  // namespace pen

DialogEnd plot_on_pen_plotter(PlotScreen& screen, const PlotScale& scale, const PointStore& points,
                              const std::string& title, const PlotterSettings& settings) {
  return pen::plot(screen, scale, points, title, settings, pen::answer_limit_ms());
}

}  // namespace plotter
