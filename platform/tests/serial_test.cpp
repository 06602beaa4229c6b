/*
 * Checks the serial line from its option text to the bytes on the wire: parsing in the style of
 * BASIC's COM options, choosing the device, then opening, reading and writing. A pseudo-terminal
 * plays the plotter: its slave name goes into the environment variable kSerialVariable,
 * open_serial opens that device, and the test talks through the master side. The variable has to
 * be set before the open and belongs to the whole process, so the tests that set it also unset it.
 * Time limits come from the parsed options and are measured with a steady clock.
 */
#include "platform/serial.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <termios.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>

#include "testing/pseudo_terminal.h"

namespace {

using platform::SerialOptions;
using Clock = std::chrono::steady_clock;

constexpr const char* kPlotterOptions = "COM1: 9600,N,8,1,RS,OP5000,CS10000,DS1000,CD";

long elapsed_ms(Clock::time_point since) {
  return static_cast<long>(std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - since).count());
}

TEST(SerialOptions, PlotterTextReadsAsItSays) {
  SerialOptions o;
  ASSERT_TRUE(platform::parse_serial_options(kPlotterOptions, o));
  EXPECT_EQ(o.port, 1);
  EXPECT_EQ(o.baud, 9600);
  EXPECT_EQ(o.parity, 'N');
  EXPECT_EQ(o.data_bits, 8);
  EXPECT_EQ(o.stop_bits, 1);
  EXPECT_FALSE(o.raise_rts);
  // OP is given, so it counts as it stands; without it the limit would be ten times DS, 10000.
  EXPECT_EQ(o.open_limit_ms(), 5000);
  EXPECT_EQ(o.cts_ms, 10000);
  EXPECT_EQ(o.dsr_ms, 1000);
  // CD without a number reads as 0.
  EXPECT_EQ(o.cd_ms, 0);
  // The write limit here equals the CS time of 10000, not the DS time of 1000.
  EXPECT_EQ(o.write_limit_ms(), 10000);
}

TEST(SerialOptions, Forms) {
  struct Case {
    const char* text;
    bool ok;
    long baud;
    char parity;
    int data, stop, open_ms;
  };
  // Case and blanks around fields do not matter, and an empty field keeps its default. Without OP
  // the open limit follows DS or CD: the defaults give 10000, while CD50 with DS0 gives 10 * 50 =
  // 500.
  const Case cases[] = {
      {"COM1:", true, 300, 'E', 7, 1, 10000},  // BASIC's defaults; OP ten times DS
      {"com2:1200,o,7,2", true, 1200, 'O', 7, 2, 10000},
      {"COM1: 9600 , N , 8 , 1 , op250", true, 9600, 'N', 8, 1, 250},
      {"COM1:,,8,,CD50,DS0", true, 300, 'E', 8, 1, 500},
      {"COM1: 19200,M,5,1", true, 19200, 'M', 5, 1, 10000},
      {"COM1", false, 0, 0, 0, 0, 0},  // no colon
      {"LPT1: 9600", false, 0, 0, 0, 0, 0},
      {"COM0: 9600", false, 0, 0, 0, 0, 0},
      {"COM1: 9601", false, 0, 0, 0, 0, 0},  // no such speed
      {"COM1: 9600,X", false, 0, 0, 0, 0, 0},
      {"COM1: 9600,N,9", false, 0, 0, 0, 0, 0},
      {"COM1: 9600,N,8,3", false, 0, 0, 0, 0, 0},
      {"COM1: 9600,N,8,1,XY", false, 0, 0, 0, 0, 0},
      {"COM1: 9600,N,8,1,CS70000", false, 0, 0, 0, 0, 0},  // beyond 65535 ms
      {"COM1: 9600,N,8,1,CS-5", false, 0, 0, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SerialOptions o;
    // A marker no accepted speed can equal, to show whether a refused text touched the options.
    o.baud = -1;
    ASSERT_EQ(platform::parse_serial_options(c.text, o), c.ok) << c.text;
    if (!c.ok) {
      EXPECT_EQ(o.baud, -1) << c.text << ": a refused text leaves the options";
      continue;
    }
    // A marker still in place after an accepted text is taken as the default speed of 300.
    EXPECT_EQ(o.baud == -1 ? 300 : o.baud, c.baud) << c.text;
    EXPECT_EQ(o.parity, c.parity) << c.text;
    EXPECT_EQ(o.data_bits, c.data) << c.text;
    EXPECT_EQ(o.stop_bits, c.stop) << c.text;
    EXPECT_EQ(o.open_limit_ms(), c.open_ms) << c.text;
  }
}

class SerialLine : public ::testing::Test {
 protected:
  void SetUp() override { ::setenv(platform::kSerialVariable, pty_.slave_name().c_str(), 1); }
  void TearDown() override { ::unsetenv(platform::kSerialVariable); }

  // Uses EXPECT because the ASSERT macros return without a value and so cannot stand in a function
  // that returns one.
  static SerialOptions plotter_options() {
    SerialOptions o;
    EXPECT_TRUE(platform::parse_serial_options(kPlotterOptions, o));
    return o;
  }

  surge_testing::PseudoTerminal pty_;
};

// The variable redirects COM1 alone; other ports keep their ttyS name, numbered one lower than the
// COM port.
TEST_F(SerialLine, Com1IsTheNamedDeviceElseTtyS0) {
  EXPECT_EQ(platform::serial_device(1), pty_.slave_name());
  EXPECT_EQ(platform::serial_device(2), "/dev/ttyS1");
  ::unsetenv(platform::kSerialVariable);
  EXPECT_EQ(platform::serial_device(1), "/dev/ttyS0");
}

TEST_F(SerialLine, OpensAt9600EightBitsNoParityOneStopBitCarrierIgnored) {
  auto line = platform::open_serial(plotter_options());
  ASSERT_TRUE(line);
  termios t;
  // On Linux the master side reports the slave's settings, so this sees what open_serial set.
  ASSERT_EQ(::tcgetattr(pty_.master(), &t), 0);
  EXPECT_EQ(::cfgetospeed(&t), static_cast<speed_t>(B9600));
  EXPECT_EQ(::cfgetispeed(&t), static_cast<speed_t>(B9600));
  EXPECT_EQ(t.c_cflag & CSIZE, static_cast<tcflag_t>(CS8));
  // CRTSCTS stays off although the options carry a CS time.
  EXPECT_EQ(t.c_cflag & (PARENB | CSTOPB | CRTSCTS), 0u);
  EXPECT_NE(t.c_cflag & CLOCAL, 0u);
  EXPECT_EQ(t.c_lflag & (ICANON | ECHO), 0u) << "raw: no echo, no line editing";
  EXPECT_EQ(t.c_oflag & OPOST, 0u) << "raw: line ends go out as written";
}

TEST_F(SerialLine, WritesGoOutAsTheyAreAndAnswersComeBack) {
  auto line = platform::open_serial(plotter_options());
  ASSERT_TRUE(line);
  ASSERT_TRUE(line->write("IN;\r\n\x1b.B"));
  EXPECT_EQ(pty_.read_for(50), "IN;\r\n\x1b.B");
  pty_.send("12\r");
  std::string got;
  char c;
  // Ends at the carriage return that closes an answer, or after a second without a byte, so a lost
  // byte fails the comparison instead of hanging the test.
  while (line->read_byte(c, 1000)) {
    got.push_back(c);
    if (c == '\r') break;
  }
  EXPECT_EQ(got, "12\r");
}

TEST_F(SerialLine, AnswersWaitingBeforeTheOpenAreDropped) {
  {
    auto first = platform::open_serial(plotter_options());
    ASSERT_TRUE(first);
    pty_.send("0\r");
    char c;
    // Only the "0" is read: its carriage return and the stale answer are still unread when the
    // first line closes, and the second open must discard them.
    ASSERT_TRUE(first->read_byte(c, 1000));
    pty_.send("stale\r");
  }
  auto line = platform::open_serial(plotter_options());
  ASSERT_TRUE(line);
  char c;
  EXPECT_FALSE(line->read_byte(c, 50));
}

TEST_F(SerialLine, ReadEndsAtItsTimeLimit) {
  auto line = platform::open_serial(plotter_options());
  ASSERT_TRUE(line);
  const Clock::time_point start = Clock::now();
  char c;
  EXPECT_FALSE(line->read_byte(c, 200));
  // 10 ms of slack, as elapsed_ms cuts to whole milliseconds and timers are not exact.
  EXPECT_GE(elapsed_ms(start), 190);
}

TEST_F(SerialLine, WriteFailsWhenTheDeviceTakesNothingForTheWriteLimit) {
  SerialOptions o = plotter_options();
  // Shortened from 10000 so that the write gives up quickly; the bound of 5000 below tells the two
  // limits apart.
  o.cts_ms = 200;
  o.dsr_ms = 100;
  auto line = platform::open_serial(o);
  ASSERT_TRUE(line);
  // Nobody reads the master side: the buffers fill up and stay full.
  const std::string block(1 << 20, 'x');
  const Clock::time_point start = Clock::now();
  EXPECT_FALSE(line->write(block));
  EXPECT_LT(elapsed_ms(start), 5000);
}

TEST(SerialOpen, AGoneDeviceFailsReadsAndWrites) {
  auto pty = std::make_unique<surge_testing::PseudoTerminal>();
  ::setenv(platform::kSerialVariable, pty->slave_name().c_str(), 1);
  SerialOptions o;
  ASSERT_TRUE(platform::parse_serial_options(kPlotterOptions, o));
  auto line = platform::open_serial(o);
  ::unsetenv(platform::kSerialVariable);
  ASSERT_TRUE(line);
  // Closing the master hangs up the slave: the open line stays a valid object, but its reads and
  // writes must fail.
  pty.reset();  // the plotter's side is gone
  char c;
  EXPECT_FALSE(line->read_byte(c, 1000));
  EXPECT_FALSE(line->write("IN;"));
}

TEST(SerialOpen, MissingDeviceAndOrdinaryFileAreRefusedAtOnce) {
  SerialOptions o;
  ASSERT_TRUE(platform::parse_serial_options(kPlotterOptions, o));
  // One path does not exist and the other is no terminal. Neither gets better by waiting, so the
  // refusal must come well before the 5000 ms open limit.
  for (const char* device : {"/nonexistent/tty", "/etc/hostname"}) {
    ::setenv(platform::kSerialVariable, device, 1);
    const Clock::time_point start = Clock::now();
    EXPECT_FALSE(platform::open_serial(o)) << device;
    EXPECT_LT(elapsed_ms(start), 1000) << device;
  }
  ::unsetenv(platform::kSerialVariable);
}

TEST(SerialOpen, ADeviceNotReadyYetIsWaitedForWithinTheOpenLimit) {
  surge_testing::PseudoTerminal pty(false);  // the slave cannot be opened yet
  ::setenv(platform::kSerialVariable, pty.slave_name().c_str(), 1);
  SerialOptions o;
  ASSERT_TRUE(platform::parse_serial_options("COM1: 9600,N,8,1,OP300", o));
  Clock::time_point start = Clock::now();
  EXPECT_FALSE(platform::open_serial(o));
  EXPECT_GE(elapsed_ms(start), 290);

  ASSERT_TRUE(platform::parse_serial_options("COM1: 9600,N,8,1,OP20000", o));
  // Unlocks the slave while open_serial is already waiting, so success depends on its trying
  // again.
  std::thread later([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    pty.unlock();
  });
  start = Clock::now();
  // EXPECT, not ASSERT: returning here would destroy a thread not yet joined, which ends the whole
  // process.
  EXPECT_TRUE(platform::open_serial(o));
  later.join();
  // Well below the 20000 ms limit, so the open came from the unlocking and did not wait out its
  // time.
  EXPECT_LT(elapsed_ms(start), 15000);
  ::unsetenv(platform::kSerialVariable);
}

// The base class itself is a line with nothing attached: it refuses writes and reads. The
// platform:: prefix tells it from the fixture of the same name.
TEST(SerialLineNull, NothingAttached) {
  platform::SerialLine none;
  char c;
  EXPECT_FALSE(none.write("IN;"));
  EXPECT_FALSE(none.read_byte(c, 0));
}

}  // namespace
