// The network dialogue in a real terminal: keys through tmux, every cell
// read from the video memory, the files byte for byte.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "e2e/session.h"

namespace {

using namespace std::chrono_literals;

// Alternating code page 437 shades, 18 cells long. palette_at() compares it with 18 cells of the
// name field, so a change of length here needs the same change there.
const std::string kPattern = "\xB2\xB1\xB2\xB1\xB2\xB1\xB2\xB1\xB2\xB1\xB2\xB1\xB2\xB1\xB2\xB1\xB2\xB1";

class NetworkScreenTest : public ::testing::Test {
 protected:
  // Files the dialogue is to find are written to work_ before this call, because it launches the
  // driver in that folder. It returns once the first question is on screen, so a test can send its
  // answer at once.
  void start(int n) {
    session_ = std::make_unique<e2e::Session>(NETWORK_SCREEN_DRIVER, work_.path(),
                                              std::vector<std::string>{std::to_string(n)});
    ASSERT_TRUE(wait([](const e2e::Screen& sc) { return sc.text(10, 36, 7) == "Import?"; })) << dump();
  }
  // Keys and screen run asynchronously, so a test waits for the effect of one key before it sends
  // the next that depends on it. A false result means 60 seconds passed without a match.
  bool wait(const std::function<bool(const e2e::Screen&)>& pred) { return session_->wait_until(pred, 60s); }
  std::string dump() { return session_->screen().dump(); }
  void downs(int count) {
    for (int i = 0; i < count; ++i) session_->send_keys({"Down"});
  }
  // Answers of the NO/YES boxes.
  void no() { session_->send_keys({"Enter"}); }
  // The boxes open with NO selected: Enter alone answers no, and one Down first moves to YES.
  void yes() { session_->send_keys({"Down", "Enter"}); }
  // Waits for the palette pointing at the name field at (row, col).
  bool palette_at(int row, int col) {
    // The third condition, attribute 0x71 at row 4, means the first item is highlighted. choose()
    // counts its Down keys from there.
    return wait([&](const e2e::Screen& sc) {
      // The space before "node:" also ends the hex escape, which would otherwise take in any hex
      // digits that follow it.
      return sc.text(3, 35, 11) == "\xB2\xB1\xB2\xB1\xB2 node:" && sc.text(row, col, 18) == kPattern &&
             sc.attr(4, 30) == 0x71;
    });
  }
  // Items are listed in the order of their kind codes from row 4 down, so kind 9 takes 8 Down keys
  // and sits on row 12.
  void choose(int kind) {
    downs(kind - 1);
    session_->send_keys({"Enter"});
  }
  // The driver ends with 11 when the dialogue returned 1.
  void expect_done() {
    ASSERT_TRUE(session_->wait_ended(60s)) << dump();
    EXPECT_EQ(session_->exit_status(), 11);
  }

  // Declared before session_ and therefore destroyed after it: the session is gone before its
  // working folder is.
  surge_testing::TempFolder work_;
  std::unique_ptr<e2e::Session> session_;
};

TEST_F(NetworkScreenTest, BothNetworksWithKiloOhmAndMillisiemens) {
  // With this file the resistance prompt is in kilo-ohms and the conductance prompt in
  // millisiemens. The import test writes no config.dat and sees plain ohms.
  work_.write("config.dat", "1\n1\n2\n2\n2\n2\n2\n2\n2\n2\n");
  start(2);
  auto& s = *session_;
  no();  // Import?
  ASSERT_TRUE(palette_at(5, 1)) << dump();
  choose(2);  // RESISTOR (R)
  ASSERT_TRUE(wait([](const e2e::Screen& sc) {
    // Byte 0xEA is the omega of code page 437. The proposed 0.050000 is 50 ohms in the chosen
    // unit.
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
  // Waiting for the highlight on row 12 makes sure that Enter falls on kind 9 and not on an item
  // passed on the way.
  ASSERT_TRUE(wait([](const e2e::Screen& sc) { return sc.attr(12, 30) == 0x71; })) << dump();
  s.send_keys({"Enter"});
  // Both cells are needed: row 4 highlighted again and row 12 back to normal show that the palette
  // was reset after the refusal.
  ASSERT_TRUE(wait([](const e2e::Screen& sc) { return sc.attr(4, 30) == 0x71 && sc.attr(12, 30) == 0x17; })) << dump();
  EXPECT_NE(s.screen().text(10, 35, 12), "connected to");
  choose(1);  // SHORT CIRCUIT
  ASSERT_TRUE(wait([](const e2e::Screen& sc) { return sc.text(4, 36, 9) == "Is it OK?"; })) << dump();

  // One copy of the screen serves all the checks below, so they describe the same moment.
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
  // 0x10 and 0x11 are the right and left pointing triangles. Nodes of network #1 are marked in
  // column 0, those of network #2 in column 79.
  ASSERT_TRUE(wait([](const e2e::Screen& v) {
    return v.ch(5, 0) == 0x10 && v.text(1, 24, 32) == "    ** MODIFYING ELEMENTS **    " &&
           v.text(4, 37, 7) == "Modify?";
  })) << dump();
  const int markers[][2] = {{7, 0}, {5, 79}, {7, 79}};
  const std::uint8_t marks[] = {0x10, 0x11, 0x11};
  for (int m = 0; m < 3; ++m) {
    no();
    const int row = markers[m][0], col = markers[m][1];
    const std::uint8_t mark = marks[m];
    // "Modify?" reads the same at every node, so only the marker's new place shows that the last
    // answer was taken.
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
  // The file holds base units whatever the screen shows: 0.1 kilo-ohm becomes 100 and 20 mS
  // becomes 0.02, printed as the nearest single precision value. Records run through network #1
  // first, then network #2.
  const std::string expected = "2\r\n1.00000000e+002\r\n\r\n6\r\n1.99999996e-002\r\n\r\n9\r\n2\r\n\r\n1\r\n\r\n";
  EXPECT_EQ(work_.read("network.tmp"), expected);
  EXPECT_EQ(work_.read("pair.nw2"), expected);
}

TEST_F(NetworkScreenTest, ImportAcceptedUnchangedIsAByteCopy) {
  // The writer would give CRLF and nine-digit numbers, so finding these exact bytes in network.tmp
  // shows that the file was copied and not regenerated.
  const std::string file = "3 2 50\n0 0 1e-9 1\n 9 1\n";  // any spacing, LF only
  work_.write("pulse.nw1", file);
  // A file for two conductors, which must stay out of the list when the dialogue runs with one.
  work_.write("pulse.nw2", "5\n5\n5\n5\n");
  start(1);
  yes();
  ASSERT_TRUE(wait([](const e2e::Screen& sc) {
    return sc.text(9, 34, 12) == "pulse.nw1   " && sc.text(1, 24, 32) == "     ** IMPORTING NETWORK **    ";
  })) << dump();
  // The bottom edge of the frame directly under row 9 proves that the list has a single entry.
  EXPECT_EQ(session_->screen().text(10, 33, 14), "\xC8" + std::string(12, '\xCD') + "\xBC");  // one file listed
  session_->send_keys({"Enter"});
  ASSERT_TRUE(wait([](const e2e::Screen& sc) { return sc.text(4, 36, 9) == "Is it OK?"; })) << dump();
  const e2e::Screen sc = session_->screen();
  EXPECT_EQ(sc.text(5, 1, 18), "         GENERATOR");
  EXPECT_EQ(sc.text(6, 1, 24), "R=50.00000  \xEA, 2  points");
  EXPECT_EQ(sc.text(5, 61, 18), "INTERCONNECTION   ");
  EXPECT_EQ(sc.text(6, 55, 24), "      to node 1         ");
  yes();
  // No "Save?" is answered here: an unchanged import ends right after "Is it OK?".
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
  // The units are ns and mV, so 1 and 5 are stored as 1e-9 and 5e-3, as the expected files below
  // show.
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
  // The marker on the right side shows that the dialogue has left the generator screen and gone on
  // to the next node.
  ASSERT_TRUE(wait([](const e2e::Screen& sc) { return sc.ch(5, 79) == 0x11; })) << dump();
  EXPECT_EQ(s.screen().text(6, 1, 24), "R=50.00000  \xEA, 2  points");
  no();
  ASSERT_TRUE(wait([](const e2e::Screen& sc) { return sc.text(4, 36, 9) == "Is it OK?" && sc.ch(5, 79) == ' '; }))
      << dump();
  yes();
  ASSERT_TRUE(wait([](const e2e::Screen& sc) { return sc.text(12, 38, 5) == "Save?"; })) << dump();
  // Declining the named copy still leaves network.tmp written, as checked below.
  no();
  expect_done();
  const std::string emf = " 2\r\n0.00000000e+000 0.00000000e+000\r\n9.99999972e-010 4.99999989e-003\r\n";
  EXPECT_EQ(work_.read("emf.tmp"), emf);
  EXPECT_EQ(work_.read("pulse.emf"), emf);
  // The generator record has its resistance between the count and the points; emf.tmp has the same
  // points without it.
  EXPECT_EQ(work_.read("network.tmp"),
            "3\r\n 2\r\n5.00000000e+001\r\n0.00000000e+000 0.00000000e+000\r\n9.99999972e-010 4.99999989e-003\r\n\r\n"
            "5\r\n\r\n");
}

}  // namespace
