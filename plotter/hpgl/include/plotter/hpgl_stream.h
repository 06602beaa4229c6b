// The plot as HP-GL for a pen plotter: the same scale, grid, axis values,
// labels, title and curves as on the screen, on a sheet of 10000 x 7200
// plotter units from the corner (250, 279).  The working scale's centre is
// the user-unit origin and each axis span is 2000 user units, so the axes
// box runs from -1000 to 1000 on both axes.
//
// The stream goes into a Sink: a file, the serial port, or memory in the
// tests.  Before most commands the sink is asked for its handshake (the
// serial port asks the plotter for room in its buffer), and any refusal of
// the sink ends the stream there:
//
//   plotter::hpgl::MemorySink sink;
//   plotter::hpgl::write_plot(sink, scale, store, title);
//   sink.text  // "IN;SP1;IP 250  279  10250  7479 ;\r\nSC-1200 , ..."
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "plotter/axis_scale.h"
#include "plotter/plot_model.h"

namespace plotter::hpgl {

// The end of every command line, and the end of every label.
inline constexpr std::string_view kEndOfLine = "\r\n";
inline constexpr char kLabelTerminator = 3;

// Point coordinates beyond this many user units are taken as the limit.
// Each curve is sent as far as it lies in the frame: the pen goes up
// where a curve leaves the frame and down where it comes back, so that
// every reader of the stream draws what a plotter draws inside its
// clipping window (which is set as well).
inline constexpr double kCoordinateLimit = 32000;

// The window of user units that the sheet shows, the margins of the axes
// box included: -1200, 1000, -1116, 1192.
struct ScalingWindow {
  int sx1, sx2, sy1, sy2;
};
ScalingWindow scaling_window();

// A plain number: a blank in front unless it is negative, one blank after
// (" 250 ", "-1200 ").
std::string number(long n);

// How a coordinate command ends.
enum class Pen { kNone, kDown, kUp };
// "PA ######.###, ######.###; " with "PD; " or "PU; " after it, and the
// end of line: each coordinate right-aligned in 10 characters with three
// decimals.
std::string coordinates(double x, double y, Pen pen = Pen::kNone);

// One character of an axis label: "LB", the character and the terminator
// for codes 32 to 127; the user-defined characters of codes 229, 230 (the
// micro sign), 233, 234, 237, 239, 248, 251 and 253; "LB", a blank and the
// terminator for any other code.
std::string label_character(std::uint8_t code);

// The last command of every stream, the end of an aborted one too: the pen
// to the sheet's corner, put away, the plotter reset.
std::string park_command();

// Where the commands go.
class Sink {
 public:
  virtual ~Sink() = default;
  // Run before each command marked for it; false ends the stream.
  virtual bool handshake() = 0;
  // Part of a command; false ends the stream.
  virtual bool send(std::string_view text) = 0;
};

// The whole stream of the plot drawn with `scale` from the loaded `points`,
// with `title` (76 characters) above it.  False when the sink ended it.
bool write_plot(Sink& sink, const PlotScale& scale, const PointStore& points, std::string_view title);

// The stream kept in memory: every handshake is counted, and written into
// the text as `handshake_mark` where that is not empty.
class MemorySink : public Sink {
 public:
  bool handshake() override {
    ++handshakes;
    text += handshake_mark;
    return true;
  }
  bool send(std::string_view part) override {
    text += part;
    return true;
  }
  std::string text;
  std::string handshake_mark;
  int handshakes = 0;
};

}  // namespace plotter::hpgl
