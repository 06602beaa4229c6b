// F3 and F5 driven through the real menu program in a real terminal, with
// the real modal program, viewer and solver beside it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>

#include "e2e/session.h"
#include "menu_e2e.h"
#include "networks/network_table.h"
#include "testing/run_program.h"
#include "textio/number_format.h"

namespace {

using menu_e2e::MenuE2E;
using namespace std::chrono_literals;

// The two-conductor example, from the banner through the modal analysis,
// its listing and saving, the time step, an imported network and the
// solver, back to the banner.
TEST_F(MenuE2E, ComputeTheTwoConductorExample) {
  networks::NetworkTable t;
  t.clear();
  for (int i = 1; i <= 4; ++i) {
    t.slot(i).kind = networks::RESISTOR_R;
    t.slot(i).value(1) = 50;
  }
  ASSERT_TRUE(networks::write_network_file(2, t, work_.file("ends.nw2")));
  start();

  s().send_keys({"F3"});
  ASSERT_TRUE(at(7, 24, "Number of conductors (MAX 9):"));
  field("2");
  ASSERT_TRUE(at(1, 24, "** IMPORTING CHARACTERISTICS **"));
  ASSERT_TRUE(at(10, 36, "Import?"));
  no();
  ASSERT_TRUE(at(2, 31, "MATRIX [L] (nH/m)"));
  no();
  for (const char* v : {"250", "50", "250"}) field(v);
  ASSERT_TRUE(at(3, 59, "Is it OK?"));
  yes();
  // A positive mutual capacitance is refused, and the status line says why
  // until the field takes a value.
  for (const char* v : {"100", "20"}) field(v);
  ASSERT_TRUE(at(1, 26, "MUTUAL [C] CANNOT BE ABOVE 0"));
  for (const char* v : {"-20", "100"}) field(v);
  ASSERT_TRUE(at(15, 59, "Is it OK?"));
  EXPECT_EQ(s().screen().text(1, 24, 32), "   ** MATRICES [L] AND [C] **   ");
  yes();
  ASSERT_TRUE(at(7, 59, "Save?"));
  no();

  // No config.dat: millimetres.
  ASSERT_TRUE(at(7, 28, "Line length (mm):"));
  const e2e::Screen length = s().screen();
  EXPECT_EQ(length.text(7, 28, 26), "Line length (mm): 1.000000");
  field("1500");

  ASSERT_TRUE(at(10, 37, "List?"));
  EXPECT_EQ(work_.read("matrix.tmp"),
            "2\r\n\r\n"
            " 2.50000000e-007  5.00000000e-008\r\n"
            " 5.00000000e-008  2.50000000e-007\r\n\r\n"
            " 1.00000000e-010 -2.00000000e-011\r\n"
            "-2.00000000e-011  1.00000000e-010\r\n\r\n"
            "  1.50000000\r\n");
  EXPECT_EQ(s().screen().text(1, 27, 25), "** EIGENVALUE ANALYSIS **");
  const std::string report = work_.read("modan.dat");
  ASSERT_NE(report.find("CHARACTERISTICS OF TRANSMISSION LINE"), std::string::npos) << report;
  EXPECT_EQ(work_.read("modan.tmp"), report);

  yes();  // List?: the real report in the viewer
  ASSERT_TRUE(s().wait_for_text("NUMBER OF SIGNAL CONDUCTORS  2")) << s().screen().dump();
  s().send_keys({"Escape"});
  ASSERT_TRUE(at(11, 35, "Is it OK?"));
  EXPECT_EQ(s().screen().text(0, 24, 32), "** DEFINING TRANSMISSION LINE **");
  EXPECT_EQ(s().screen().text(1, 27, 25), "** EIGENVALUE ANALYSIS **");
  yes();
  ASSERT_TRUE(at(12, 37, "Save?"));
  yes();
  ASSERT_TRUE(at(17, 32, "Enter file name:"));
  field("pair");

  ASSERT_TRUE(at(0, 25, "** DEFINING TIME PARAMETERS **"));
  EXPECT_TRUE(work_.exists("pair.ev2"));
  EXPECT_EQ(work_.read("pair.ev2"), report);
  ASSERT_TRUE(at(8, 36, "Import?"));
  EXPECT_EQ(s().screen().text(10, 15, 15), "Time step (ns):");
  no();
  field("0");  // refused
  ASSERT_TRUE(at(1, 26, "FROM 0.000001 TO 10000000 ns"));
  field("0.5");
  s().send_keys({"Enter", "Enter"});
  ASSERT_TRUE(at(4, 36, "Is it OK?"));
  yes();
  ASSERT_TRUE(at(12, 38, "Save?"));
  no();
  const std::string time = work_.read("time.tmp");
  EXPECT_EQ(time, "5.00000000e-010\r\n    100\r\n      1\r\n");

  // The networks: the saved pair of ends.
  ASSERT_TRUE(at(10, 36, "Import?"));
  yes();
  ASSERT_TRUE(at(9, 34, "ends.nw2    "));
  no();  // Enter chooses it
  ASSERT_TRUE(at(4, 36, "Is it OK?"));
  yes();

  back_to_banner();
  EXPECT_EQ(work_.read("network.tmp"), work_.read("ends.nw2"));
  EXPECT_TRUE(work_.exists("lresout.dat"));
}

// Esc at the first question of each step leads to "Exit?"; NO repeats the
// step, YES goes back to the banner.  Esc in the conductor count goes back
// at once.
TEST_F(MenuE2E, EscapeRoutes) {
  start();
  s().send_keys({"F3"});
  ASSERT_TRUE(at(7, 24, "Number of conductors (MAX 9):"));
  s().send_keys({"Escape"});
  ASSERT_TRUE(s().wait_for_text("SURGE ANALYSIS OF COUPLED")) << s().screen().dump();

  s().send_keys({"F3"});
  ASSERT_TRUE(at(7, 24, "Number of conductors (MAX 9):"));
  field("1");
  ASSERT_TRUE(at(10, 36, "Import?"));
  s().send_keys({"Escape"});
  ASSERT_TRUE(at(8, 38, "Exit?"));
  no();
  ASSERT_TRUE(at(10, 36, "Import?"));
  EXPECT_EQ(s().screen().text(1, 24, 31), "** IMPORTING CHARACTERISTICS **");
  s().send_keys({"Escape"});
  ASSERT_TRUE(at(8, 38, "Exit?"));
  yes();
  back_to_banner();
}

// Import of a saved [L] and [C]: only the files of this n are listed, the
// asymmetric pair is shown averaged, the edited pair is saved under
// "noname" after a refused name.
TEST_F(MenuE2E, ImportEditAndSaveLineMatrices) {
  work_.write("pair.lc2", " 2.5e-7 2.0e-7\r\n 3.0e-7 2.5e-7\r\n\r\n 1e-10 -2e-11\r\n-2e-11 1e-10\r\n");
  work_.write("three.lc3", "");
  start();
  s().send_keys({"F3"});
  ASSERT_TRUE(at(7, 24, "Number of conductors (MAX 9):"));
  field("2");
  ASSERT_TRUE(at(10, 36, "Import?"));
  no();
  ASSERT_TRUE(at(2, 31, "MATRIX [L] (nH/m)"));
  yes();
  ASSERT_TRUE(at(9, 34, "pair.lc2    "));
  EXPECT_EQ(s().screen().ch(10, 33), 0xC8) << "one name only";
  no();
  ASSERT_TRUE(at(3, 59, "Is it OK?"));
  const e2e::Screen shown = s().screen();
  EXPECT_EQ(shown.text(4, 0, 19), "1   250.000 250.000");
  EXPECT_EQ(shown.text(5, 0, 19), "2   250.000 250.000");
  no();  // edit [L]: keep every value
  s().send_keys({"Enter", "Enter", "Enter"});
  ASSERT_TRUE(at(3, 59, "Is it OK?"));
  yes();
  ASSERT_TRUE(at(15, 59, "Is it OK?"));
  yes();
  ASSERT_TRUE(at(7, 59, "Save?"));
  yes();
  ASSERT_TRUE(at(5, 50, "Enter file name:"));
  field("a.b");
  ASSERT_TRUE(s().wait_until([](const e2e::Screen& sc) { return sc.text(6, 46, 24) == std::string(24, ' '); }))
      << s().screen().dump();
  s().send_keys({"Enter"});
  ASSERT_TRUE(at(7, 28, "Line length (mm):"));
  EXPECT_EQ(work_.read("noname.lc2"),
            " 2.50000000e-007  2.50000000e-007\r\n 2.50000000e-007  2.50000000e-007\r\n\r\n"
            " 1.00000000e-010 -2.00000000e-011\r\n-2.00000000e-011  1.00000000e-010\r\n");
  EXPECT_FALSE(work_.exists("a.lc2"));
  s().send_keys({"Escape"});
  ASSERT_TRUE(at(8, 38, "Exit?"));
  yes();
  back_to_banner();
}

// F5: LIST shows lresout.dat in the viewer and the choice comes back; SAVE
// with an empty name writes noname.out.
TEST_F(MenuE2E, OutputListAndSave) {
  work_.write("lresout.dat", "  SOME RESULTS OF THE SOLVER\r\n");
  start();
  s().send_keys({"F5"});
  ASSERT_TRUE(at(11, 34, "     LIST     "));
  EXPECT_EQ(s().screen().text(1, 32, 17), "** OUTPUT FILE **");
  no();
  ASSERT_TRUE(s().wait_for_text("SOME RESULTS OF THE SOLVER")) << s().screen().dump();
  s().send_keys({"Escape"});
  ASSERT_TRUE(at(11, 34, "     LIST     "));
  EXPECT_EQ(s().screen().text(1, 32, 17), "** OUTPUT FILE **");
  yes();
  ASSERT_TRUE(at(10, 32, "Enter file name:"));
  EXPECT_EQ(s().screen().text(1, 32, 18), "** SAVE LRESOUT **");
  s().send_keys({"Enter"});
  back_to_banner();
  EXPECT_EQ(work_.read("noname.out"), "  SOME RESULTS OF THE SOLVER\r\n");
}

// Esc at the time and network steps leads to "Exit?" (NO repeats the step,
// YES goes back to the banner); a list of eleven time files scrolls to the
// eleventh; refused save names are blanked and typed again.
TEST_F(MenuE2E, LaterStepsTheLongListAndRefusedNames) {
  std::string report;
  {
    std::ifstream in(SURGE_SOURCE_DIR "/data/coupled.ev2", std::ios::binary);
    report.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  ASSERT_FALSE(report.empty());
  work_.write("pair.ev2", report);
  // t01.tim .. t11.tim: step k ns.
  auto time_text = [](int k) { return textio::format_e8(k * 1e-9) + "\r\n    100\r\n      1\r\n"; };
  for (int k = 1; k <= 11; ++k) {
    char name[16];
    std::snprintf(name, sizeof name, "t%02d.tim", k);
    work_.write(name, time_text(k));
  }
  start();
  ASSERT_NO_FATAL_FAILURE(menu_e2e::import_line(s(), 2, "pair.ev2"));

  // Time step: Esc, then NO at "Exit?" repeats the step.
  s().send_keys({"Escape"});
  ASSERT_TRUE(at(8, 38, "Exit?"));
  no();
  ASSERT_TRUE(at(8, 36, "Import?"));
  EXPECT_EQ(s().screen().text(0, 25, 30), "** DEFINING TIME PARAMETERS **");
  yes();
  // Twelve rows, ten names; the eleventh is reached by scrolling.
  ASSERT_TRUE(s().wait_until([](const e2e::Screen& sc) { return sc.ch(19, 33) == 0xC8 && sc.ch(8, 33) == 0xC9; }))
      << s().screen().dump();
  std::vector<std::string> first;
  for (int r = 9; r <= 18; ++r) first.push_back(s().screen().text(r, 34, 12));
  for (int i = 0; i < 10; ++i) s().send_keys({"Down"});
  ASSERT_TRUE(s().wait_until([&](const e2e::Screen& sc) { return sc.text(9, 34, 12) == first[1]; }))
      << s().screen().dump();
  const std::string eleventh = s().screen().text(18, 34, 12);
  EXPECT_EQ(std::count(first.begin(), first.end(), eleventh), 0) << eleventh;
  ASSERT_EQ(eleventh.substr(0, 1), "t") << s().screen().dump();
  const int k = std::stoi(eleventh.substr(1, 2));
  s().send_keys({"Enter"});
  ASSERT_TRUE(at(4, 36, "Is it OK?"));
  char shown[16];
  std::snprintf(shown, sizeof shown, "%-8.8s", std::to_string(k).append(".000000").c_str());
  EXPECT_EQ(s().screen().text(10, 31, 8), shown);
  no();  // edit: keep the three values
  s().send_keys({"Enter", "Enter", "Enter"});
  ASSERT_TRUE(at(4, 36, "Is it OK?"));
  yes();
  ASSERT_TRUE(at(12, 38, "Save?"));
  yes();
  ASSERT_TRUE(at(17, 32, "Enter file name:"));
  for (const char* refused : {"my file", "x-1"}) {
    field(refused);
    ASSERT_TRUE(s().wait_until([](const e2e::Screen& sc) { return sc.text(18, 28, 24) == std::string(24, ' '); }))
        << refused << "\n"
        << s().screen().dump();
  }
  field("LINE_2");

  // Networks: Esc, NO repeats the step; Esc, YES ends the computation.
  ASSERT_TRUE(at(0, 24, "** DEFINING TERMINAL NETWORKS **"));
  ASSERT_TRUE(at(10, 36, "Import?"));
  EXPECT_EQ(work_.read("time.tmp"), time_text(k));
  EXPECT_EQ(work_.read("LINE_2.tim"), time_text(k));
  EXPECT_FALSE(work_.exists("my file.tim"));
  EXPECT_FALSE(work_.exists("x-1.tim"));
  s().send_keys({"Escape"});
  ASSERT_TRUE(at(8, 38, "Exit?"));
  no();
  ASSERT_TRUE(at(10, 36, "Import?"));
  EXPECT_EQ(s().screen().text(2, 9, 10), "NETWORK #1");
  s().send_keys({"Escape"});
  ASSERT_TRUE(at(8, 38, "Exit?"));
  yes();
  back_to_banner();
  EXPECT_FALSE(work_.exists("lresout.dat")) << "the solver never ran";
}

// A solver run that cannot write its result (a file-size limit, as on a
// full disk) leaves no result: F5 then lists nothing, not the result of
// the problem before, which the viewer would show as this one's.
TEST_F(MenuE2E, AFailedSolverRunLeavesNoOldResultToList) {
  std::string report;
  {
    std::ifstream in(SURGE_SOURCE_DIR "/data/coupled.ev2", std::ios::binary);
    report.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  ASSERT_FALSE(report.empty());
  work_.write("pair.ev2", report);
  work_.write("long.tim", textio::format_e8(1e-9) + "\r\n   5000\r\n      1\r\n");
  networks::NetworkTable t;
  t.clear();
  for (int i = 1; i <= 4; ++i) {
    t.slot(i).kind = networks::RESISTOR_R;
    t.slot(i).value(1) = 50;
  }
  ASSERT_TRUE(networks::write_network_file(2, t, work_.file("ends.nw2")));
  work_.write("lresout.dat", "  THE RESULT OF THE PROBLEM BEFORE\r\n");
  // Files up to 64 blocks of 512 bytes: the problem files fit, the
  // result of 5000 steps does not.
  s_ = std::make_unique<e2e::Session>(
      "/bin/sh", work_.path(),
      std::vector<std::string>{"-c", "ulimit -f 64 && exec " + surge_testing::built_program("menu")});
  ASSERT_TRUE(s().wait_for_text("SURGE ANALYSIS")) << s().capture();

  ASSERT_NO_FATAL_FAILURE(menu_e2e::import_line(s(), 2, "pair.ev2"));
  ASSERT_NO_FATAL_FAILURE(menu_e2e::import_time(s(), "long.tim"));
  ASSERT_NO_FATAL_FAILURE(menu_e2e::import_networks(s(), "ends.nw2"));
  ASSERT_TRUE(s().wait_for_text("SURGE ANALYSIS OF COUPLED MULTIWIRE CONDUCTOR SYSTEMS")) << s().screen().dump();
  EXPECT_EQ(work_.read("time.tmp"), work_.read("long.tim"));
  EXPECT_FALSE(work_.exists("lresout.dat"));

  // LIST, then at once SAVE: a viewer with a file to show would take the
  // second choice's keys; one without ends at once and leaves them to the
  // choice, which opens the save box.
  s().send_keys({"F5"});
  ASSERT_TRUE(at(11, 34, "     LIST     "));
  s().send_keys({"Enter", "Down", "Enter"});
  ASSERT_TRUE(s().wait_until([](const e2e::Screen& sc) {
    return sc.contains("THE RESULT OF THE PROBLEM BEFORE") || sc.contains("Enter file name:");
  })) << s().screen().dump();
  EXPECT_FALSE(s().screen().contains("THE RESULT OF THE PROBLEM BEFORE")) << s().screen().dump();
  s().send_keys({"Escape"});
  back_to_banner();
}

}  // namespace
