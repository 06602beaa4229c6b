// The F3 and F5 dialogues on the memory console.  No solver, modal program
// or viewer is in the test programs' folder, so each child is absent here
// and returns at once; the end-to-end tests run the real ones.
#include "menu/compute_driver.h"

#include <gtest/gtest.h>

#include "dialog_fixture.h"
#include "networks/network_table.h"

namespace {

using menu_testing::DialogTest;
using menu_testing::SnapConsole;
namespace keys = platform::keys;

const char* const kExitBox =
    "\xC9\xCD\xCD\xCD\xCD"
    "Exit?";

class ComputeTest : public DialogTest {
 protected:
  // A saved report, time file and network file for one conductor.
  void saved_problem() {
    write_file("line.ev1", "modal report\r\n");
    write_file("run.tim", "1.00000000e-009\r\n     50\r\n      2\r\n");
    networks::NetworkTable t;
    t.clear();
    t.slot(1).kind = networks::RESISTOR_R;
    t.slot(1).value(1) = 50;
    t.slot(2).kind = networks::OPEN_CIRCUIT;
    ASSERT_TRUE(networks::write_network_file(1, t, "net.nw1"));
  }
  void import_line() {
    con.yes();    // Import?
    con.enter();  // line.ev1
    con.no();     // List?
  }
  void import_time() {
    con.yes();
    con.enter();
    con.yes();
  }
  void import_networks() {
    con.yes();
    con.enter();
    con.yes();
  }
  int count_exit_boxes() const {
    int count = 0;
    const platform::VideoState* previous = nullptr;
    for (const auto& v : con.snaps()) {
      const bool shown = SnapConsole::row_text(v, 8, 33, 10) == kExitBox;
      if (shown && !(previous && SnapConsole::row_text(*previous, 8, 33, 10) == kExitBox)) ++count;
      previous = &v;
    }
    return count;
  }
};

TEST_F(ComputeTest, EscInTheConductorCountReturnsAtOnce) {
  con.esc();
  menu::compute_driver();
  EXPECT_EQ(con.pending(), 0u);
  EXPECT_EQ(count_exit_boxes(), 0);
}

TEST_F(ComputeTest, EveryStepToTheSolverAndBack) {
  saved_problem();
  con.field("1");
  import_line();
  import_time();
  import_networks();
  menu::compute_driver();
  EXPECT_EQ(con.pending(), 0u);
  EXPECT_EQ(read_file("modan.tmp"), "modal report\r\n");
  EXPECT_EQ(read_file("time.tmp"), read_file("run.tim"));
  EXPECT_EQ(read_file("network.tmp"), read_file("net.nw1"));
  // The solver's screen is cleared when it returns.
  for (int r = 0; r < platform::kRows; ++r) EXPECT_EQ(con.text(r), std::string(80, ' ')) << r;
  EXPECT_EQ(screen::top_window(), nullptr);
  EXPECT_EQ(count_exit_boxes(), 0);
}

// The result of the previous problem goes before the solver starts: a
// solver that leaves none (here: absent) leaves none to be listed.
TEST_F(ComputeTest, TheOldResultIsRemovedBeforeTheSolverRuns) {
  saved_problem();
  write_file("LRESOUT.DAT", "the result of another problem");
  write_file("lresout.dat", "the result of another problem");
  con.field("1");
  import_line();
  import_time();
  import_networks();
  menu::compute_driver();
  EXPECT_EQ(con.pending(), 0u);
  EXPECT_FALSE(exists("LRESOUT.DAT"));
  EXPECT_FALSE(exists("lresout.dat"));
}

TEST_F(ComputeTest, ExitNoRepeatsTheLineDefinitionAndYesGivesUp) {
  con.field("2");
  con.esc();  // Import?
  con.no();   // Exit?
  con.esc();  // Import? again
  con.yes();  // Exit?
  menu::compute_driver();
  EXPECT_EQ(con.pending(), 0u);
  EXPECT_EQ(count_exit_boxes(), 2);
}

TEST_F(ComputeTest, ExitNoRestartsTheTimeDialogueWithItsStartingValues) {
  saved_problem();
  write_file("time.tmp", "earlier");
  con.field("1");
  import_line();
  con.no();          // time: Import?
  con.field("0.5");  // time step
  con.esc();         // number of steps
  con.no();          // Exit?
  con.no();          // Import?
  con.enter();       // the step shows its starting value again
  con.enter();
  con.enter();
  con.yes();
  con.no();   // Save?
  con.esc();  // networks: Import?
  con.esc();  // Exit?: Esc gives up
  menu::compute_driver();
  EXPECT_EQ(con.pending(), 0u);
  EXPECT_EQ(read_file("time.tmp"), "1.00000000e-009\r\n    100\r\n      1\r\n");
  EXPECT_FALSE(exists("network.tmp"));
  EXPECT_EQ(read_file("modan.tmp"), "modal report\r\n");  // left in place
  EXPECT_EQ(count_exit_boxes(), 2);
}

TEST_F(ComputeTest, WorkingBox) {
  screen::ScopedWindow box = menu::open_working_box();
  EXPECT_EQ(con.text(20, 1, 30), "\xC9" + std::string(28, '\xCD') + "\xBB");
  EXPECT_EQ(con.text(21, 1, 30), "\xBA" + std::string(28, ' ') + "\xBA");
  EXPECT_EQ(con.text(22, 1, 30),
            "\xBA"
            "          working ...       "
            "\xBA");
  EXPECT_EQ(con.text(24, 1, 30), "\xC8" + std::string(28, '\xCD') + "\xBC");
  EXPECT_EQ(con.attr(20, 1), 0x97);
  EXPECT_EQ(con.attr(21, 2), 0x9F);
  EXPECT_EQ(con.attr(22, 12), 0x9F);
  EXPECT_EQ(con.attr(22, 29), 0x9F);
  EXPECT_EQ(con.attr(23, 2), 0x97);
  EXPECT_EQ(con.attr(23, 30), 0x97);
  box.close();
  EXPECT_EQ(con.text(22, 0, 80), std::string(80, ' '));
}

// --- output menu ----------------------------------------------------------

TEST_F(ComputeTest, OutputListsThenSaves) {
  write_file("lresout.dat", "results\r\n");
  con.enter();                                 // LIST (the viewer is absent)
  con.push_keys({keys::kDown, keys::kEnter});  // SAVE
  con.field("run");
  menu::output_menu();
  EXPECT_EQ(con.pending(), 0u);
  EXPECT_EQ(read_file("run.out"), "results\r\n");
  const auto& choice = con.snaps().front();
  EXPECT_EQ(SnapConsole::row_text(choice, 1, 32, 17), "** OUTPUT FILE **");
  EXPECT_EQ(SnapConsole::row_text(choice, 10, 33, 16),
            "\xC9\xCD\xCD\xCD\xCD"
            "Choice:"
            "\xCD\xCD\xCD\xBB");
  EXPECT_EQ(SnapConsole::row_text(choice, 11, 34, 14), "     LIST     ");
  EXPECT_EQ(SnapConsole::row_text(choice, 12, 34, 14), "     SAVE     ");
  EXPECT_EQ(choice.cells[11][34].attr, 0x71);
  // After LIST the same box again.
  EXPECT_EQ(SnapConsole::row_text(con.snaps()[1], 10, 33, 16), SnapConsole::row_text(choice, 10, 33, 16));
  const auto* save = con.find(10, 27,
                              "\xC9\xCD\xCD\xCD\xCD"
                              "Enter file name:");
  ASSERT_NE(save, nullptr);
  EXPECT_EQ(SnapConsole::row_text(*save, 1, 32, 18), "** SAVE LRESOUT **");
  EXPECT_EQ(SnapConsole::row_text(*save, 11, 33, 16), std::string(16, ' '));  // choice box gone
}

TEST_F(ComputeTest, OutputSaveRefusesAPointAndFailsWithoutResults) {
  con.push_keys({keys::kDown, keys::kEnter});
  con.field("run.txt");
  con.field("run");
  con.esc();  // the choice comes back after the failure
  menu::output_menu();
  EXPECT_EQ(con.pending(), 0u);
  EXPECT_EQ(con.beeps(), 3);  // the refused name, then the failed copy
  EXPECT_FALSE(exists("run.out"));
  const auto& again = con.snaps().back();  // the choice once more
  EXPECT_EQ(SnapConsole::row_text(again, 10, 33, 12),
            "\xC9\xCD\xCD\xCD\xCD"
            "Choice:");
  EXPECT_EQ(SnapConsole::row_text(again, 1, 24, 32), " ** CANNOT READ LRESOUT.DAT **  ");
}

TEST_F(ComputeTest, OutputListWithoutResultsSaysSoAndOffersTheChoiceAgain) {
  con.enter();  // LIST
  con.esc();
  menu::output_menu();
  EXPECT_EQ(con.pending(), 0u);
  EXPECT_EQ(con.beeps(), 2);
  EXPECT_EQ(con.text(1, 24, 32), " ** CANNOT READ LRESOUT.DAT **  ");
  EXPECT_EQ(SnapConsole::row_text(con.snaps().back(), 11, 34, 14), "     LIST     ");
}

TEST_F(ComputeTest, OutputEscReturns) {
  con.esc();
  menu::output_menu();
  EXPECT_EQ(con.text(1, 32, 17), "** OUTPUT FILE **");
  EXPECT_EQ(con.text(11, 34, 14), std::string(14, ' '));
}

}  // namespace
