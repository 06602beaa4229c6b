// The serial port of the virtual PC.  A port is opened from the option
// text of BASIC's OPEN COM, which says everything about it:
//
//   "COM1: 9600,N,8,1,RS,OP5000,CS10000,DS1000,CD"
//
// port, speed, parity (N, E, O, S, M), data bits (5 to 8), stop bits (1 or
// 2), then options: RS (Request To Send not raised), OPn (the open waits at
// most n ms for the port and its lines), CSn, DSn and CDn (a write waits at
// most n ms for Clear To Send, Data Set Ready and Carrier Detect; 0 or no
// number: the line is ignored).
//
//   platform::SerialOptions o;
//   if (!platform::parse_serial_options(text, o)) ...
//   std::unique_ptr<platform::SerialLine> line = platform::open_serial(o);
//   if (!line) ...                          // not opened within OP
//   line->write("OE");
//   char c;
//   line->read_byte(c, 2000);               // false: nothing within 2 s
//
// COM1 is /dev/ttyS0 unless SURGE_SERIAL names another device (a USB
// adapter, a pseudo-terminal); COMn is /dev/ttyS<n-1>.  Lines that the
// device has not got (a pseudo-terminal's) count as always up.
#pragma once

#include <memory>
#include <string>
#include <string_view>

namespace platform {

inline constexpr const char* kSerialVariable = "SURGE_SERIAL";

struct SerialOptions {
  int port = 1;       // COMn
  long baud = 300;    // the defaults are BASIC's
  char parity = 'E';  // N none, E even, O odd, S space, M mark
  int data_bits = 7;
  int stop_bits = 1;
  bool raise_rts = true;  // false with RS
  int open_ms = -1;       // OP; -1: ten times the larger of CD and DS
  int cts_ms = 1000;      // CS
  int dsr_ms = 1000;      // DS
  int cd_ms = 0;          // CD

  // How long the open waits for the port and its lines.
  int open_limit_ms() const;
  // How long a write waits for the device to take a byte: the CTS or DSR
  // time, whichever is longer, and a second when both lines are ignored.
  int write_limit_ms() const;
};

// Reads `text` into `out` (items left out keep their defaults); false, with
// `out` as it was, for a text that does not follow the form above.
bool parse_serial_options(std::string_view text, SerialOptions& out);

// The device of port `port`.
std::string serial_device(int port);

// An open line.  The base class is the line with nothing attached: every
// write fails and nothing is ever read.
class SerialLine {
 public:
  virtual ~SerialLine() = default;
  // All of `bytes`; false when a line was not up, or the device took no
  // byte, within the write limits, or the device failed.
  virtual bool write(std::string_view bytes);
  // The next byte received, waiting at most `ms`; false when none came.
  virtual bool read_byte(char& c, int ms);
};

// Opens the device of `options.port` as the options say: termios speed,
// parity, data and stop bits, raw, DTR raised, RTS raised or not, carrier
// detect ignored when CD is 0; input waiting from before is dropped.  Null
// when the device does not exist, is no terminal, cannot be set so, or is
// busy or its lines are down for longer than the open limit.
std::unique_ptr<SerialLine> open_serial(const SerialOptions& options);

}  // namespace platform
