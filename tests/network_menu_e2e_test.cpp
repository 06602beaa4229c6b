// The network dialogue through the real menu in a real terminal, with the
// solver it starts: keys through tmux, every cell read from the video
// memory, the files byte for byte.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "e2e/session.h"
#include "menu_e2e.h"
#include "testing/run_program.h"

namespace {

using namespace std::chrono_literals;

// Nine pairs of the two shade characters make 18 cells, the width palette_at reads; a string of
// another length would never compare equal.
const std::string kPattern = "\xB2\xB1\xB2\xB1\xB2\xB1\xB2\xB1\xB2\xB1\xB2\xB1\xB2\xB1\xB2\xB1\xB2\xB1";

// The real menu: F3 with a saved modal report and a saved time file, then
// both networks defined through the screens, and the solver run on them.
class MenuNetworkTest : public ::testing::Test {
 protected:
  ::testing::AssertionResult at(int row, int col, const std::string& text) {
    return menu_e2e::at(*session_, row, col, text);
  }
  std::string dump() { return session_->screen().dump(); }
  void keys(std::initializer_list<std::string> k) { session_->send_keys(k); }
  void field(const std::string& text) { menu_e2e::field(*session_, text); }
  void no() { menu_e2e::no(*session_); }
  void yes() { menu_e2e::yes(*session_); }
  // The kind counts from 1 and the highlight has to start on the first entry, so choose(3) sends
  // two Downs and then Enter. The same number heads the node's block in network.tmp.
  void choose(int kind) {
    for (int i = 1; i < kind; ++i) keys({"Down"});
    keys({"Enter"});
  }
  // Waits for a single screen that has the heading, the pattern at the node's own place and the
  // expected attribute together, so that no key goes to a half-drawn palette. Node 1 is on row 5
  // and node 2 on row 7; network #1 starts at column 1 and network #2 at column 61.
  bool palette_at(int row, int col) {
    return session_->wait_until([&](const e2e::Screen& sc) {
      return sc.text(3, 35, 11) == "\xB2\xB1\xB2\xB1\xB2 node:" && sc.text(row, col, 18) == kPattern &&
             sc.attr(4, 30) == 0x71;
    });
  }
  // Puts a CR before each LF, as the files compared below have them. The text must hold bare LFs:
  // a CR already there would be doubled.
  static std::string dos(const std::string& text) {
    std::string out;
    for (char c : text) {
      if (c == '\n') out += '\r';
      out += c;
    }
    return out;
  }

  // Declared before session_ and so destroyed after it: the folder outlives the session that works
  // in it.
  surge_testing::TempFolder work_;
  std::unique_ptr<e2e::Session> session_;
};

TEST_F(MenuNetworkTest, BothNetworksDefinedThroughTheMenu) {
  const std::string menu = surge_testing::built_program("menu");
  // The raw literal is interrupted around \xEA because escapes are not read inside a raw string;
  // the adjacent pieces join into one literal before dos() gets them.
  work_.write("pair.ev2", dos(R"(

 CHARACTERISTICS OF TRANSMISSION LINE


 NUMBER OF SIGNAL CONDUCTORS  2


 MATRIX [L] (H/m)

  2.5000E-07  5.0000E-08
  5.0000E-08  2.5000E-07


 MATRIX [C] (F/m)

  1.0000E-10 -2.0000E-11
 -2.0000E-11  1.0000E-10


 LINE LENGTH  1.5000E+00 m



 TRANSMISSION LINE CHARACTERISTIC PARAMETERS


 MODAL VOLTAGE MATRIX (V)

  7.0711E-01  7.0711E-01
  7.0711E-01 -7.0711E-01


 MODAL CURRENT MATRIX (A)

  7.0711E-01  7.0711E-01
  7.0711E-01 -7.0711E-01


 MODAL VELOCITIES (m/s)

  2.0412E+08  2.0412E+08


 CHARACTERISTIC IMPEDANCE MATRIX ()"
                              "\xEA"
                              R"()

  5.1031E+01  1.0206E+01
  1.0206E+01  5.1031E+01


 MODAL PROPAGATION TIMES (s)

  7.3485E-09  7.3485E-09
)"));
  work_.write("fast.tim", "1.00000000e-010\r\n    200\r\n     10\r\n");
  // Started only when both files are in the folder, since the import screens are given their bare
  // names.
  session_ = std::make_unique<e2e::Session>(menu, work_.path());
  ASSERT_TRUE(session_->wait_for_text("SURGE ANALYSIS")) << dump();

  // Line and time from the saved files.
  ASSERT_NO_FATAL_FAILURE(menu_e2e::import_line(*session_, 2, "pair.ev2"));
  // A fatal failure inside a helper only leaves the helper; the wrapper ends the test as well, so
  // that later keys do not go to the wrong screen.
  ASSERT_NO_FATAL_FAILURE(menu_e2e::import_time(*session_, "fast.tim"));

  // The network screen.
  ASSERT_TRUE(at(10, 36, "Import?")) << dump();
  {
    // One copy of the screen serves the whole group, so that its checks all describe the same
    // moment.
    const e2e::Screen sc = session_->screen();
    EXPECT_EQ(sc.text(1, 24, 32), std::string(32, ' '));
    EXPECT_EQ(sc.text(2, 9, 10), "NETWORK #1");
    EXPECT_EQ(sc.text(2, 61, 10), "NETWORK #2");
    // The two conductors are on rows 5 and 7, 40 cells from column 20: an "o" at each end and 38
    // line characters between.
    for (int row : {5, 7}) EXPECT_EQ(sc.text(row, 20, 40), "o" + std::string(38, '\xC4') + "o") << row;
    EXPECT_EQ(sc.text(9, 20, 40), std::string(40, ' '));
    // An import has to leave an exact copy of the saved file under the working name.
    EXPECT_EQ(work_.read("modan.tmp"), work_.read("pair.ev2"));
    EXPECT_EQ(work_.read("time.tmp"), work_.read("fast.tim"));
  }
  no();

  // Node 1 of network #1: a generator typed and saved as ramp.emf.
  ASSERT_TRUE(palette_at(5, 1)) << dump();
  choose(3);
  ASSERT_TRUE(at(2, 32, "R: 50.00000  \xEA")) << dump();
  keys({"Enter"});
  ASSERT_TRUE(at(8, 46, "Import?")) << dump();
  {
    const e2e::Screen sc = session_->screen();
    EXPECT_EQ(sc.text(0, 36, 9), "GENERATOR");
    EXPECT_EQ(sc.text(1, 31, 19), "Network #1, Node #1");
    EXPECT_EQ(sc.text(3, 29, 21), "# of points (MAX 18):");
    EXPECT_EQ(sc.text(4, 33, 16), "Time     Voltage");
    EXPECT_EQ(sc.text(5, 33, 15), "(ns)       (mV)");
  }
  no();
  keys({"Enter", "Enter", "Enter"});  // 2 points, the first at (0, 0)
  // Typed in the units of the headings, ns and mV, while the files hold seconds and volts: 1 and
  // 1000 are expected there as about 1e-9 and 1.
  field("1");
  field("1000");
  ASSERT_TRUE(at(12, 45, "Is it OK?")) << dump();
  EXPECT_EQ(session_->screen().text(3, 50, 2), "2 ");
  EXPECT_EQ(session_->screen().text(6, 31, 19), "0.000000   0.000000");
  EXPECT_EQ(session_->screen().text(7, 31, 19), "1.000000   1000.000");
  yes();
  ASSERT_TRUE(at(16, 47, "Save?")) << dump();
  yes();
  ASSERT_TRUE(at(17, 32, "Enter file name:")) << dump();
  // Typed without an extension; the file is looked for below as ramp.emf.
  field("ramp");

  // Node 2: a nonlinear resistor typed, not saved.
  ASSERT_TRUE(palette_at(7, 1)) << dump();
  EXPECT_EQ(session_->screen().text(5, 1, 18), "         GENERATOR");
  EXPECT_EQ(session_->screen().text(6, 1, 24), "R=50.00000  \xEA, 2  points");
  choose(8);
  ASSERT_TRUE(at(8, 46, "Import?")) << dump();
  {
    const e2e::Screen sc = session_->screen();
    EXPECT_EQ(sc.text(0, 31, 18), "NONLINEAR RESISTOR");
    EXPECT_EQ(sc.text(1, 31, 19), "Network #1, Node #2");
    EXPECT_EQ(sc.text(2, 29, 21), "# of points (MAX 18):");
    EXPECT_EQ(sc.text(3, 31, 19), "Voltage     Current");
    EXPECT_EQ(sc.text(4, 31, 19), "  (mV)       (mA)  ");
  }
  no();
  keys({"Enter"});  // 2 points
  field("-1000");
  field("-10");
  field("1000");
  field("10");
  ASSERT_TRUE(at(12, 45, "Is it OK?")) << dump();
  // Each value fills 8 cells, so a minus sign costs one decimal: 1000.000 but -1000.00.
  EXPECT_EQ(session_->screen().text(5, 30, 19), "-1000.00   -10.0000");
  EXPECT_EQ(session_->screen().text(6, 30, 19), "1000.000   10.00000");
  yes();
  ASSERT_TRUE(at(16, 47, "Save?")) << dump();
  no();

  // Network #2: a 75 ohm resistor and node 2 joined to node 1.
  ASSERT_TRUE(palette_at(5, 61)) << dump();
  choose(2);
  ASSERT_TRUE(at(12, 34, "R: 50.00000")) << dump();
  EXPECT_EQ(session_->screen().text(7, 35, 11), "Network #2,");
  EXPECT_EQ(session_->screen().text(8, 37, 7), "Node #1");
  EXPECT_EQ(session_->screen().text(10, 33, 15), "Resistance ( \xEA)");
  field("75");
  ASSERT_TRUE(palette_at(7, 61)) << dump();
  choose(9);
  ASSERT_TRUE(at(10, 35, "connected to")) << dump();
  field("1");

  ASSERT_TRUE(at(4, 36, "Is it OK?")) << dump();
  {
    const e2e::Screen sc = session_->screen();
    EXPECT_EQ(sc.text(0, 24, 32), "** DEFINING TERMINAL NETWORKS **");
    EXPECT_EQ(sc.text(1, 24, 32), std::string(32, ' '));
    // The summaries beside the conductors, the question box over them.
    const std::string line12(12, '\xC4');
    // The 80 cells are 21 for the left summary with its "o", 12 of line, 14 of box, 12 of line and
    // 21 for the right summary. The middle 38 are the conductor's line with the box laid over its
    // centre.
    EXPECT_EQ(sc.text(5, 0, 80), " " + std::string(9, ' ') + "GENERATOR o" + line12 + "\xBA     NO     \xBA" + line12 +
                                     "o RESISTOR (R)       ");
    EXPECT_EQ(sc.text(6, 0, 80),
              " R=50.00000  \xEA, 2  points        \xBA     YES    \xBA              R=75.00000  \xEA      ");
    EXPECT_EQ(sc.text(7, 0, 80), " NONLINEAR RESISTOR o" + line12 + "\xC8" + std::string(12, '\xCD') + "\xBC" + line12 +
                                     "o INTERCONNECTION    ");
    EXPECT_EQ(sc.text(8, 0, 80), "           2 points      " + std::string(30, ' ') + "      to node 1          ");
  }
  yes();
  ASSERT_TRUE(at(12, 38, "Save?")) << dump();
  yes();
  ASSERT_TRUE(at(17, 32, "Enter file name:")) << dump();
  field("ends");

  // The solver runs on the problem; then the banner again.
  ASSERT_TRUE(session_->wait_for_text("SURGE ANALYSIS OF COUPLED MULTIWIRE CONDUCTOR SYSTEMS", 60s)) << dump();
  keys({"F10"});
  // The files are read only after the menu has ended, when it can no longer change them.
  ASSERT_TRUE(session_->wait_ended(60s)) << dump();

  // Four blocks, network #1 nodes 1 and 2, then network #2 nodes 1 and 2, each opened by its kind
  // and closed by an empty line. The odd digits come from single precision: the float nearest to
  // 1e-9 prints as 9.99999972e-010, and 10 mA as 9.99999978e-003.
  const std::string expected =
      "3\r\n 2\r\n5.00000000e+001\r\n0.00000000e+000 0.00000000e+000\r\n9.99999972e-010 1.00000000e+000\r\n\r\n"
      "8\r\n 2\r\n-1.00000000e+000 -9.99999978e-003\r\n1.00000000e+000 9.99999978e-003\r\n\r\n"
      "2\r\n7.50000000e+001\r\n\r\n"
      "9\r\n1\r\n\r\n";
  EXPECT_EQ(work_.read("network.tmp"), expected);
  EXPECT_EQ(work_.read("ends.nw2"), expected);
  // The generator's points alone: the first block above without its kind, its resistance and the
  // closing empty line.
  const std::string emf = " 2\r\n0.00000000e+000 0.00000000e+000\r\n9.99999972e-010 1.00000000e+000\r\n";
  EXPECT_EQ(work_.read("emf.tmp"), emf);
  EXPECT_EQ(work_.read("ramp.emf"), emf);
  // The resistor's Save question was answered No, so this name must not appear, while the saved
  // generator leaves emf.tmp.
  EXPECT_FALSE(work_.exists("nlr.tmp"));
  EXPECT_TRUE(work_.exists("lresout.dat"));
}

}  // namespace
