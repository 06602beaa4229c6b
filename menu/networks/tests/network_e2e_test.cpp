// The network dialogue in a real terminal: keys through tmux, every cell
// read from the video memory, the files byte for byte.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "e2e/session.h"

namespace {

using namespace std::chrono_literals;

const std::string kPattern = "\xB2\xB1\xB2\xB1\xB2\xB1\xB2\xB1\xB2\xB1\xB2\xB1\xB2\xB1\xB2\xB1\xB2\xB1";

class NetworkScreenTest : public ::testing::Test {
 protected:
  void start(int n) {
    session_ = std::make_unique<e2e::Session>(NETWORK_SCREEN_DRIVER, work_.path(), std::vector<std::string>{std::to_string(n)});
    ASSERT_TRUE(wait([](const e2e::Screen& sc) { return sc.text(10, 36, 7) == "Import?"; })) << dump();
  }
  bool wait(const std::function<bool(const e2e::Screen&)>& pred) { return session_->wait_until(pred, 60s); }
  std::string dump() { return session_->screen().dump(); }
  void downs(int count) {
    for (int i = 0; i < count; ++i) session_->send_keys({"Down"});
  }
  // Answers of the NO/YES boxes.
  void no() { session_->send_keys({"Enter"}); }
  void yes() { session_->send_keys({"Down", "Enter"}); }
  // Waits for the palette pointing at the name field at (row, col).
  bool palette_at(int row, int col) {
    return wait([&](const e2e::Screen& sc) {
      return sc.text(3, 35, 11) == "\xB2\xB1\xB2\xB1\xB2 node:" && sc.text(row, col, 18) == kPattern &&
             sc.attr(4, 30) == 0x71;
    });
  }
  void choose(int kind) {
    downs(kind - 1);
    session_->send_keys({"Enter"});
  }
  // The driver ends with 11 when the dialogue returned 1.
  void expect_done() {
    ASSERT_TRUE(session_->wait_ended(60s)) << dump();
    EXPECT_EQ(session_->exit_status(), 11);
  }

  e2e::TempDir work_;
  std::unique_ptr<e2e::Session> session_;
};

TEST_F(NetworkScreenTest, BothNetworksWithKiloOhmAndMillisiemens) {
  work_.write("config.dat", "1\n1\n2\n2\n2\n2\n2\n2\n2\n2\n");
  start(2);
  auto& s = *session_;
  no();  // Import?
  ASSERT_TRUE(palette_at(5, 1)) << dump();
  choose(2);  // RESISTOR (R)
  ASSERT_TRUE(wait([](const e2e::Screen& sc) {
    return sc.text(10, 33, 15) == "Resistance (k\xEA)" && sc.text(12, 34, 11) == "R: 0.050000";
  })) << dump();
  s.type("0.1");
  s.send_keys({"Enter"});
  ASSERT_TRUE(palette_at(7, 1)) << dump();
  choose(6);  // RESISTOR (G)
  ASSERT_TRUE(wait([](const e2e::Screen& sc) {
    return sc.text(10, 32, 16) == "Conductance (mS)" && sc.text(12, 37, 8) == "20.00000";
  })) << dump();
  s.send_keys({"Enter"});
  ASSERT_TRUE(palette_at(5, 61)) << dump();
  choose(9);  // INTERCONNECTION to node 2
  ASSERT_TRUE(wait([](const e2e::Screen& sc) { return sc.text(10, 35, 12) == "connected to"; })) << dump();
  s.type("2");
  s.send_keys({"Enter"});
  ASSERT_TRUE(palette_at(7, 61)) << dump();
  // Node 2 of network #2 is the target of node 1: the kind is refused and
  // the palette comes back with its first item.
  downs(8);
  ASSERT_TRUE(wait([](const e2e::Screen& sc) { return sc.attr(12, 30) == 0x71; })) << dump();
  s.send_keys({"Enter"});
  ASSERT_TRUE(wait([](const e2e::Screen& sc) { return sc.attr(4, 30) == 0x71 && sc.attr(12, 30) == 0x17; }))
      << dump();
  EXPECT_NE(s.screen().text(10, 35, 12), "connected to");
  choose(1);  // SHORT CIRCUIT
  ASSERT_TRUE(wait([](const e2e::Screen& sc) { return sc.text(4, 36, 9) == "Is it OK?"; })) << dump();

  const e2e::Screen sc = s.screen();
  EXPECT_EQ(sc.text(0, 24, 32), "** DEFINING TERMINAL NETWORKS **");
  EXPECT_EQ(sc.text(5, 0, 20), "       RESISTOR (R) ");
  EXPECT_EQ(sc.text(6, 0, 26), "      R=0.100000 k\xEA       ");
  EXPECT_EQ(sc.text(7, 0, 20), "       RESISTOR (G) ");
  EXPECT_EQ(sc.text(8, 1, 24), "     G=20.00000 mS      ");
  EXPECT_EQ(sc.text(5, 59, 21), "o INTERCONNECTION    ");
  EXPECT_EQ(sc.text(6, 55, 24), "      to node 2         ");
  EXPECT_EQ(sc.text(7, 61, 18), "SHORT CIRCUIT     ");
  EXPECT_EQ(sc.text(8, 55, 24), std::string(24, ' '));
  EXPECT_EQ(sc.text(7, 20, 1), "o");
  EXPECT_EQ(sc.ch(7, 21), 0xC4);

  // The modification pass: the markers go from node to node.
  no();
  ASSERT_TRUE(wait([](const e2e::Screen& v) {
    return v.ch(5, 0) == 0x10 && v.text(1, 24, 32) == "    ** MODIFYING ELEMENTS **    " && v.text(4, 37, 7) == "Modify?";
  })) << dump();
  const int markers[][2] = {{7, 0}, {5, 79}, {7, 79}};
  const std::uint8_t marks[] = {0x10, 0x11, 0x11};
  for (int m = 0; m < 3; ++m) {
    no();
    const int row = markers[m][0], col = markers[m][1];
    const std::uint8_t mark = marks[m];
    ASSERT_TRUE(wait([&](const e2e::Screen& v) {
      return v.ch(row, col) == mark && v.ch(5, 0) == ' ' && v.text(4, 37, 7) == "Modify?";
    })) << dump();
  }
  no();
  ASSERT_TRUE(wait([](const e2e::Screen& v) { return v.text(4, 36, 9) == "Is it OK?" && v.ch(7, 79) == ' '; }))
      << dump();
  yes();
  ASSERT_TRUE(wait([](const e2e::Screen& v) { return v.text(12, 38, 5) == "Save?"; })) << dump();
  EXPECT_EQ(s.screen().text(1, 24, 32), std::string(32, ' '));
  yes();
  ASSERT_TRUE(wait([](const e2e::Screen& v) { return v.text(17, 32, 16) == "Enter file name:"; })) << dump();
  s.type("pair");
  s.send_keys({"Enter"});
  expect_done();
  const std::string expected = "2\r\n1.00000000e+002\r\n\r\n6\r\n1.99999996e-002\r\n\r\n9\r\n2\r\n\r\n1\r\n\r\n";
  EXPECT_EQ(work_.read("network.tmp"), expected);
  EXPECT_EQ(work_.read("pair.nw2"), expected);
}

TEST_F(NetworkScreenTest, ImportAcceptedUnchangedIsAByteCopy) {
  const std::string file = "3 2 50\n0 0 1e-9 1\n 9 1\n";  // any spacing, LF only
  work_.write("pulse.nw1", file);
  work_.write("pulse.nw2", "5\n5\n5\n5\n");
  start(1);
  yes();
  ASSERT_TRUE(wait([](const e2e::Screen& sc) {
    return sc.text(9, 34, 12) == "pulse.nw1   " && sc.text(1, 24, 32) == "     ** IMPORTING NETWORK **    ";
  })) << dump();
  EXPECT_EQ(session_->screen().text(10, 33, 14), "\xC8" + std::string(12, '\xCD') + "\xBC");  // one file listed
  session_->send_keys({"Enter"});
  ASSERT_TRUE(wait([](const e2e::Screen& sc) { return sc.text(4, 36, 9) == "Is it OK?"; })) << dump();
  const e2e::Screen sc = session_->screen();
  EXPECT_EQ(sc.text(5, 1, 18), "         GENERATOR");
  EXPECT_EQ(sc.text(6, 1, 24), "R=50.00000  \xEA, 2  points");
  EXPECT_EQ(sc.text(5, 61, 18), "INTERCONNECTION   ");
  EXPECT_EQ(sc.text(6, 55, 24), "      to node 1         ");
  yes();
  expect_done();
  EXPECT_EQ(work_.read("network.tmp"), file);
}

TEST_F(NetworkScreenTest, ModifiedImportIsRewrittenAndBothSavesOffered) {
  work_.write("saved.nw1", "2 50\n5\n");
  start(1);
  auto& s = *session_;
  yes();
  ASSERT_TRUE(wait([](const e2e::Screen& sc) { return sc.text(9, 34, 9) == "saved.nw1"; })) << dump();
  s.send_keys({"Enter"});
  ASSERT_TRUE(wait([](const e2e::Screen& sc) { return sc.text(4, 36, 9) == "Is it OK?"; })) << dump();
  no();
  ASSERT_TRUE(wait([](const e2e::Screen& sc) { return sc.ch(5, 0) == 0x10; })) << dump();
  yes();  // Modify? node 1 of network #1
  ASSERT_TRUE(palette_at(5, 1)) << dump();
  choose(3);  // GENERATOR
  ASSERT_TRUE(wait([](const e2e::Screen& sc) { return sc.text(0, 36, 9) == "GENERATOR"; })) << dump();
  s.send_keys({"Enter"});  // R = 50
  ASSERT_TRUE(wait([](const e2e::Screen& sc) { return sc.text(8, 46, 7) == "Import?"; })) << dump();
  EXPECT_EQ(s.screen().text(5, 33, 15), "(ns)       (mV)");
  no();
  s.send_keys({"Enter", "Enter", "Enter"});  // 2 points, (0, 0)
  s.type("1");
  s.send_keys({"Enter"});
  s.type("5");
  s.send_keys({"Enter"});
  ASSERT_TRUE(wait([](const e2e::Screen& sc) { return sc.text(12, 45, 9) == "Is it OK?"; })) << dump();
  EXPECT_EQ(s.screen().text(7, 31, 19), "1.000000   5.000000");
  yes();
  ASSERT_TRUE(wait([](const e2e::Screen& sc) { return sc.text(16, 47, 5) == "Save?"; })) << dump();
  yes();
  ASSERT_TRUE(wait([](const e2e::Screen& sc) { return sc.text(17, 32, 16) == "Enter file name:"; })) << dump();
  s.type("pulse");
  s.send_keys({"Enter"});
  ASSERT_TRUE(wait([](const e2e::Screen& sc) { return sc.ch(5, 79) == 0x11; })) << dump();
  EXPECT_EQ(s.screen().text(6, 1, 24), "R=50.00000  \xEA, 2  points");
  no();
  ASSERT_TRUE(wait([](const e2e::Screen& sc) { return sc.text(4, 36, 9) == "Is it OK?" && sc.ch(5, 79) == ' '; }))
      << dump();
  yes();
  ASSERT_TRUE(wait([](const e2e::Screen& sc) { return sc.text(12, 38, 5) == "Save?"; })) << dump();
  no();
  expect_done();
  const std::string emf = " 2\r\n0.00000000e+000 0.00000000e+000\r\n9.99999972e-010 4.99999989e-003\r\n";
  EXPECT_EQ(work_.read("emf.tmp"), emf);
  EXPECT_EQ(work_.read("pulse.emf"), emf);
  EXPECT_EQ(work_.read("network.tmp"),
            "3\r\n 2\r\n5.00000000e+001\r\n0.00000000e+000 0.00000000e+000\r\n9.99999972e-010 4.99999989e-003\r\n\r\n"
            "5\r\n\r\n");
}

// The real menu: F3 with a saved modal report and a saved time file, then
// both networks defined through the screens, and the solver run on them.
class MenuNetworkTest : public ::testing::Test {
 protected:
  bool at(int row, int col, const std::string& text, std::chrono::milliseconds timeout = 60s) {
    return session_->wait_until(
        [&](const e2e::Screen& sc) { return sc.text(row, col, static_cast<int>(text.size())) == text; }, timeout);
  }
  std::string dump() { return session_->screen().dump(); }
  void keys(std::initializer_list<std::string> k) { session_->send_keys(k); }
  // Retypes a field; raw bytes so that a leading minus is text.
  void field(const std::string& text) {
    session_->send_bytes(text);
    keys({"Enter"});
  }
  void no() { keys({"Enter"}); }
  void yes() { keys({"Down", "Enter"}); }
  void choose(int kind) {
    for (int i = 1; i < kind; ++i) keys({"Down"});
    keys({"Enter"});
  }
  bool palette_at(int row, int col) {
    return session_->wait_until([&](const e2e::Screen& sc) {
      return sc.text(3, 35, 11) == "\xB2\xB1\xB2\xB1\xB2 node:" && sc.text(row, col, 18) == kPattern &&
             sc.attr(4, 30) == 0x71;
    });
  }
  static std::string dos(const std::string& text) {
    std::string out;
    for (char c : text) {
      if (c == '\n') out += '\r';
      out += c;
    }
    return out;
  }

  e2e::TempDir work_;
  std::unique_ptr<e2e::Session> session_;
};

TEST_F(MenuNetworkTest, BothNetworksDefinedThroughTheMenu) {
  const std::string menu = SURGE_BIN_DIR "/menu";
  ASSERT_TRUE(std::filesystem::exists(menu)) << menu << " is not built";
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


 CHARACTERISTIC IMPEDANCE MATRIX ()" "\xEA" R"()

  5.1031E+01  1.0206E+01
  1.0206E+01  5.1031E+01


 MODAL PROPAGATION TIMES (s)

  7.3485E-09  7.3485E-09
)"));
  work_.write("fast.tim", "1.00000000e-010\r\n    200\r\n     10\r\n");
  session_ = std::make_unique<e2e::Session>(menu, work_.path());
  ASSERT_TRUE(session_->wait_for_text("SURGE ANALYSIS")) << dump();

  // Line and time from the saved files.
  keys({"F3"});
  ASSERT_TRUE(at(7, 24, "Number of conductors (MAX 9):")) << dump();
  field("2");
  ASSERT_TRUE(at(10, 36, "Import?")) << dump();
  yes();
  ASSERT_TRUE(at(9, 34, "pair.ev2    ")) << dump();
  keys({"Enter"});
  ASSERT_TRUE(at(10, 37, "List?")) << dump();
  no();
  ASSERT_TRUE(at(0, 25, "** DEFINING TIME PARAMETERS **")) << dump();
  ASSERT_TRUE(at(8, 36, "Import?")) << dump();
  yes();
  ASSERT_TRUE(at(9, 34, "fast.tim    ")) << dump();
  keys({"Enter"});
  ASSERT_TRUE(at(4, 36, "Is it OK?")) << dump();
  yes();

  // The network screen.
  ASSERT_TRUE(at(0, 24, "** DEFINING TERMINAL NETWORKS **")) << dump();
  ASSERT_TRUE(at(10, 36, "Import?")) << dump();
  {
    const e2e::Screen sc = session_->screen();
    EXPECT_EQ(sc.text(1, 24, 32), std::string(32, ' '));
    EXPECT_EQ(sc.text(2, 9, 10), "NETWORK #1");
    EXPECT_EQ(sc.text(2, 61, 10), "NETWORK #2");
    for (int row : {5, 7}) EXPECT_EQ(sc.text(row, 20, 40), "o" + std::string(38, '\xC4') + "o") << row;
    EXPECT_EQ(sc.text(9, 20, 40), std::string(40, ' '));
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
    EXPECT_EQ(sc.text(5, 0, 80), " " + std::string(9, ' ') + "GENERATOR o" + line12 + "\xBA     NO     \xBA" + line12 +
                                     "o RESISTOR (R)       ");
    EXPECT_EQ(sc.text(6, 0, 80), " R=50.00000  \xEA, 2  points        \xBA     YES    \xBA              R=75.00000  \xEA      ");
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
  ASSERT_TRUE(session_->wait_ended(60s)) << dump();

  const std::string expected =
      "3\r\n 2\r\n5.00000000e+001\r\n0.00000000e+000 0.00000000e+000\r\n9.99999972e-010 1.00000000e+000\r\n\r\n"
      "8\r\n 2\r\n-1.00000000e+000 -9.99999978e-003\r\n1.00000000e+000 9.99999978e-003\r\n\r\n"
      "2\r\n7.50000000e+001\r\n\r\n"
      "9\r\n1\r\n\r\n";
  EXPECT_EQ(work_.read("network.tmp"), expected);
  EXPECT_EQ(work_.read("ends.nw2"), expected);
  const std::string emf = " 2\r\n0.00000000e+000 0.00000000e+000\r\n9.99999972e-010 1.00000000e+000\r\n";
  EXPECT_EQ(work_.read("emf.tmp"), emf);
  EXPECT_EQ(work_.read("ramp.emf"), emf);
  EXPECT_FALSE(work_.exists("nlr.tmp"));
  EXPECT_TRUE(work_.exists("lresout.dat"));
}

}  // namespace
