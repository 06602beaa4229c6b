// The two roads of F7 (pen_plotter.h): the serial port with the plotter's
// handshake, and the command file with its name field.  Both are sinks of
// the HP-GL stream (hpgl_stream.h) that talk to the user on the prompt
// rows of the plot screen while the stream runs.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "platform/files.h"
#include "platform/serial.h"
#include "plotter/axis_scale.h"
#include "plotter/hpgl_stream.h"
#include "plotter/plot_model.h"
#include "plotter/plot_screen.h"

namespace plotter::pen {

// The port of the plotter, as BASIC's OPEN COM takes it: 9600 baud, no
// parity, 8 data bits, 1 stop bit, RTS not raised, the open given up after
// 5 s, a write after 10 s without Clear To Send or 1 s without Data Set
// Ready, Carrier Detect ignored.
inline constexpr std::string_view kPortOptions = "COM1: 9600,N,8,1,RS,OP5000,CS10000,DS1000,CD";
platform::SerialOptions port_options();
// How long the plotter may take over an answer: as long as a write waits
// for it to be ready.
int answer_limit_ms();

// The plotter is sent a command only when its buffer has this much room.
inline constexpr long kMinFreeBuffer = 128;

inline constexpr std::string_view kExtension = ".plt";
inline constexpr int kNameLength = 8;

// How a road ended.
enum class RoadEnd {
  kDone,       // the stream is complete
  kAborted,    // the user said y at the abort prompt
  kFailed,     // the port or the file failed
  kExit,       // the user ended the program at an exit prompt
  kAbandoned,  // Escape then anything but y at an exit prompt
};

// One number of the plotter's answer: blanks and line ends before it
// skipped, an optional sign, digits, ended by a carriage return, a line
// feed or a comma.  False when nothing came within `ms`, or something else
// than a number.
bool read_answer(platform::SerialLine& line, long& value, int ms);

// The serial road's sink.  Its handshake polls the keyboard (Escape: the
// abort-plotting prompt), asks "OE" for the plotter's error (0 and 3 go
// on) and ESC ".B" for the free buffer until there are kMinFreeBuffer
// bytes; the keyboard is polled while it waits, so that a plotter that
// stays full can be given up.
class PortSink : public hpgl::Sink {
 public:
  PortSink(PlotScreen& screen, platform::SerialLine& line, int answer_ms)
      : screen_(screen), line_(line), answer_ms_(answer_ms) {}
  bool handshake() override;
  bool send(std::string_view text) override;
  // kDone while nothing went wrong.
  RoadEnd end() const { return end_; }
  // After an abort: the pen lifted, the window reset, the pen parked and
  // put away.  kAborted when that was done or the user gave it up at the
  // abort prompt again, kFailed when the plotter failed meanwhile.
  RoadEnd park();

 private:
  bool ask_abort();
  bool poll_key();

  PlotScreen& screen_;
  platform::SerialLine& line_;
  int answer_ms_;
  platform::Key last_key_ = 0;
  RoadEnd end_ = RoadEnd::kDone;
};

// The file road's name field on row R after `label`: kDone with `name`
// the typed name (1 to 8 of "$", "_", digits and letters; empty when
// Enter came first), or kExit or kAbandoned from the exit prompt.
RoadEnd ask_file_name(PlotScreen& screen, std::string& name, std::string_view label = "File name:");

// A failure on row R; after any key (Escape: the exit prompt) the prompt
// rows are cleared.
DialogEnd show_failure(PlotScreen& screen, std::string_view message);
inline constexpr std::string_view kCannotOpenFile = "Cannot open file.  Press any key to continue!";

// The file road's sink: the stream into a new file that replaces the one
// of its name only when commit() succeeds.  Its handshake polls the
// keyboard (Escape: the abort-writing prompt).
class FileSink : public hpgl::Sink {
 public:
  FileSink(PlotScreen& screen, const std::string& name) : screen_(screen), file_(name) {}
  bool opened() const { return file_.ok(); }
  bool handshake() override;
  bool send(std::string_view text) override;
  // The rest written and the file put in place; false on a write error.
  bool commit();
  RoadEnd end() const { return end_; }

 private:
  bool flush();

  PlotScreen& screen_;
  platform::FileReplacement file_;
  std::string buffer_;
  RoadEnd end_ = RoadEnd::kDone;
};

// F7 as plot_on_pen_plotter runs it, with the time the plotter has for
// each answer.
DialogEnd plot(PlotScreen& screen, const PlotScale& scale, const PointStore& points, const std::string& title,
               const PlotterSettings& settings, int answer_ms);

}  // namespace plotter::pen
