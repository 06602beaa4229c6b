/*
 * Problem texts are written to a temporary folder, read by load_problem into a Problem, and turned
 * by working_files into the matrix, modal report, time and network texts that the assertions
 * compare. Lines reach the loader as typed matrices, a saved modal report, a line file or a
 * cross-section, and networks as element tables or a saved file. Expected numbers carry
 * single-precision rounding and CR LF ends, so a change of unit, scale or layout shows as a text
 * difference. Refused input is checked by a part of its message. The last test changes loaded
 * values through set_value, under the same range and order checks.
 */
#include "study/problem.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "fieldsolver/line_parameters.h"
#include "formats/geometry_file.h"
#include "formats/matrix_file.h"
#include "testing/temp_folder.h"

namespace {

using study::Problem;

// A shipped example file.
std::string data(const std::string& name) {
  // Binary mode keeps the CR LF ends, which the byte-for-byte comparisons need. A file that cannot
  // be opened gives an empty string here, so the failure shows only later, in the test that uses
  // the text.
  std::ifstream in(std::string(SURGE_SOURCE_DIR) + "/data/" + name, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// A problem file beside its files in a temporary folder.
class ProblemFile : public ::testing::Test {
 protected:
  // The text is written before loading, and files it names are looked up beside it, so a test has
  // to write those first. The default name is part of the expected messages ("p.toml:2: ..."). p_
  // is the same object on repeated calls within a test.
  bool load(const std::string& text, std::string& error, const std::string& name = "p.toml") {
    dir_.write(name, text);
    return study::load_problem(dir_.file(name), p_, error);
  }
  // Returns a copy, so a test can load a second problem and still hold the first. The check is
  // EXPECT because the fatal ASSERT forms need a function returning void; after a failed load the
  // test therefore goes on with whatever p_ holds.
  Problem load_ok(const std::string& text) {
    std::string error;
    EXPECT_TRUE(load(text, error)) << error;
    return p_;
  }

  surge_testing::TempFolder dir_;
  Problem p_;
};

// The worked example of the dialogue typed in: [L] and [C] in nH/m and
// pF/m, 1500 mm, a time step of 0.5 ns, and the networks element by
// element.  The working files are the dialogue's: the single-precision
// rounding of the typed values shows (1 ns is 9.99999972e-010, 10 mA
// 9.99999978e-003), the lower triangle is mirrored.
TEST_F(ProblemFile, InlineValuesGiveTheDialoguesFiles) {
  const Problem p = load_ok(R"(
[line]
L_H_per_m = [[250e-9], [50e-9, 250e-9]]
C_F_per_m = [[100e-12, -20e-12], [-20e-12, 100e-12]]
length_mm = 1500

[time]
step_s = 0.5e-9
steps = 100
printout = 1

[end1]
conductor1 = { kind = "generator", R = 50, emf = [[0, 0], [1e-9, 1]] }
conductor2 = { kind = "nonlinear", curve = [[-1, -0.01], [1, 0.01]] }

[end2]
conductor1 = { kind = "resistor", R = 75 }
conductor2 = { kind = "interconnection", node = 1 }
)");
  EXPECT_EQ(p.n, 2);
  const study::WorkingFiles w = study::working_files(p);
  // The second row [50e-9, 250e-9] also supplies row 1 column 2. Positive entries keep a blank
  // where the minus sign would stand, and 1500 mm is written as 1.5 in metres.
  EXPECT_EQ(w.matrix,
            "2\r\n\r\n"
            " 2.50000000e-007  5.00000000e-008\r\n"
            " 5.00000000e-008  2.50000000e-007\r\n\r\n"
            " 1.00000000e-010 -2.00000000e-011\r\n"
            "-2.00000000e-011  1.00000000e-010\r\n\r\n"
            "  1.50000000\r\n");
  // A line given by its matrices leaves the modal report empty; one given by a report leaves the
  // matrix empty, as the next test checks.
  EXPECT_TRUE(w.modal_report.empty());
  EXPECT_EQ(w.time, "5.00000000e-010\r\n    100\r\n      1\r\n");
  // Elements follow in conductor order, end 1 before end 2, each opening with its kind's number: 3
  // generator, 8 nonlinear, 2 resistor, 9 interconnection. The generator writes its point count,
  // then R, then time and e.m.f. pairs; the nonlinear resistor has no R line and goes from the
  // count straight to voltage and current pairs.
  EXPECT_EQ(w.network,
            "3\r\n 2\r\n5.00000000e+001\r\n0.00000000e+000 0.00000000e+000\r\n9.99999972e-010 1.00000000e+000\r\n\r\n"
            "8\r\n 2\r\n-1.00000000e+000 -9.99999978e-003\r\n1.00000000e+000 9.99999978e-003\r\n\r\n"
            "2\r\n7.50000000e+001\r\n\r\n"
            "9\r\n1\r\n\r\n");
}

// The files the dialogue saves, named relative to the problem file: the
// report and the networks go to the programs byte for byte, the time file
// through the time form (as the dialogue writes time.tmp again).
TEST_F(ProblemFile, NamedFilesAreTakenRelativeToTheProblem) {
  // Two sibling folders make the "../lines/" paths depend on the folder of the problem file, not
  // on the folder the test runs in.
  std::filesystem::create_directories(dir_.file("lines"));
  std::filesystem::create_directories(dir_.file("study"));
  const std::string report = data("ribbon.ev3");
  const std::string networks = data("ribbon.nw3");
  // Saved in capitals but named "ribbon.ev3" in the problem, so on a case-sensitive file system
  // the loader has to find it without regard to case.
  dir_.write("lines/RIBBON.EV3", report);
  dir_.write("lines/ribbon.nw3", networks);
  // One line with single blanks on purpose: the expected time text has three lines with padded
  // counts, which shows that the values were read and written again, not copied.
  dir_.write("lines/ribbon.tim", "5e-11 800 4");
  std::string error;
  dir_.write("study/p.toml",
             "line = \"../lines/ribbon.ev3\"\ntime = \"../lines/ribbon.tim\"\nnetworks = \"../lines/ribbon.nw3\"\n");
  ASSERT_TRUE(study::load_problem(dir_.file("study/p.toml"), p_, error)) << error;
  EXPECT_EQ(p_.n, 3);
  // The problem's name is its file name without folder and extension.
  EXPECT_EQ(p_.name, "p");
  const study::WorkingFiles w = study::working_files(p_);
  EXPECT_EQ(w.modal_report, report);
  EXPECT_TRUE(w.matrix.empty());
  EXPECT_EQ(w.network, networks);
  EXPECT_EQ(w.time, "5.00000000e-011\r\n    800\r\n      4\r\n");
}

// A line file is imported as the matrix step imports it: symmetrised and
// sign-corrected in nH/m and pF/m; the length typed in millimetres.
TEST_F(ProblemFile, LineFileIsImportedAsTheMatrixStepDoes) {
  // Both matrices are unsymmetric and the C entry 5e-11 has the wrong sign for a coupling
  // capacitance, so the import has something to correct in each.
  dir_.write("pair.lc2", " 2.0e-7 3.0e-7\r\n 2.0e-7 2.5e-7\r\n\r\n 1e-10 5e-11\r\n-2e-11 1e-10\r\n");
  dir_.write("a.tim", "1e-10\r\n 10\r\n 1\r\n");
  const Problem p = load_ok(
      "line = \"pair.lc2\"\nlength_mm = 250\ntime = \"a.tim\"\n"
      "[end1]\nconductor1 = { kind = \"short\" }\nconductor2 = { kind = \"open\" }\n"
      "[end2]\nconductor1 = { kind = \"conductance\", G = 0.02 }\n"
      "conductor2 = { kind = \"capacitor\", C = 5e-12, R = 10 }\n");
  const study::WorkingFiles w = study::working_files(p);
  // The off-diagonal L is the mean of the two entries, (3.0e-7 + 2.0e-7) / 2 = 2.5e-7. For C the
  // mean (5e-11 - 2e-11) / 2 = 1.5e-11 is still positive and becomes 0. The order matters: zeroing
  // 5e-11 before averaging would give -1e-11 instead.
  EXPECT_EQ(w.matrix,
            "2\r\n\r\n"
            " 2.00000000e-007  2.50000000e-007\r\n"
            " 2.50000000e-007  2.50000000e-007\r\n\r\n"
            " 1.00000000e-010  0.00000000e+000\r\n"
            " 0.00000000e+000  1.00000000e-010\r\n\r\n"
            "  0.25000000\r\n");
  // A short (1) and an open end (5) have no values, only the blank line that closes an element.
  // The capacitor (7) writes C, then a zero for the value the problem left out, then R, so an
  // omitted field still takes its line.
  EXPECT_EQ(w.network,
            "1\r\n\r\n5\r\n\r\n6\r\n1.99999996e-002\r\n\r\n"
            "7\r\n4.99999998e-012\r\n0.00000000e+000\r\n1.00000000e+001\r\n\r\n");
}

// A cross-section gives the working files of the line file that surge
// line writes for it, imported.
TEST_F(ProblemFile, CrossSectionIsTheImportOfItsLineFile) {
  dir_.write("pair.toml",
             "[[wire]]\nx_mm = 0\ny_mm = 1\nradius_mm = 0.2\ninsulation_mm = 0.2\nepsr = 3\n"
             "[[wire]]\nx_mm = 1.5\ny_mm = 1\nradius_mm = 0.2\n");
  dir_.write("a.tim", "1e-10\r\n 10\r\n 1\r\n");
  // Shared by both problems, so a difference between their matrices can come only from the way the
  // line was given.
  const std::string rest =
      "length_mm = 250\ntime = \"a.tim\"\n"
      "[end1]\nconductor1 = { kind = \"short\" }\nconductor2 = { kind = \"open\" }\n"
      "[end2]\nconductor1 = { kind = \"resistor\", R = 50 }\nconductor2 = { kind = \"resistor\", R = 50 }\n";
  const Problem p = load_ok("line = \"pair.toml\"\n" + rest);
  EXPECT_EQ(p.n, 2);
  // The long way round by hand: read the geometry, solve it, write the line file and load that.
  // Comparing the matrix texts then shows that the direct route loses or keeps the same digits as
  // the file does.
  formats::CrossSection section;
  std::string why;
  ASSERT_TRUE(formats::read_geometry_file(dir_.file("pair.toml"), section, why)) << why;
  const fieldsolver::LineParameters line = fieldsolver::solve_line(section);
  dir_.write("pair.lc2", formats::line_file_text(2, line.l.data(), line.c.data()));
  const Problem q = load_ok("line = \"pair.lc2\"\n" + rest);
  EXPECT_EQ(study::working_files(p).matrix, study::working_files(q).matrix);

  // The geometry yields values per metre only, so without length_mm the matrix file could not be
  // completed and the load is refused.
  std::string error;
  EXPECT_FALSE(load("line = \"pair.toml\"\ntime = \"a.tim\"\n", error));
  EXPECT_NE(error.find("length_mm: missing: a cross-section needs the line's length"), std::string::npos) << error;
  // The centre is 0.1 mm above the plane and the radius 0.2 mm, so the wire would reach to -0.1
  // mm.
  dir_.write("bad.toml", "[[wire]]\nx_mm = 0\ny_mm = 0.1\nradius_mm = 0.2\n");
  EXPECT_FALSE(load("line = \"bad.toml\"\n" + rest, error));
  EXPECT_NE(error.find("[[wire]] 1 reaches the ground plane"), std::string::npos) << error;
}

// [units] chooses the dialogue's units as config.dat would: the forms'
// ranges and the rounding follow them.
TEST_F(ProblemFile, UnitsChooseTheFormsUnits) {
  const std::string rest = R"(
[line]
L_H_per_m = [[250e-9]]
C_F_per_m = [[100e-12]]
length_mm = 1000
[time]
step_s = 1e-10
steps = 10
printout = 1
[end1]
conductor1 = { kind = "generator", R = 50, emf = [[0, 0], [1e-9, 20000]] }
[end2]
conductor1 = { kind = "resistor", R = 50 }
)";
  std::string error;
  // The form's limits are numbers in its unit. In the default unit they end at 10000 V and refuse
  // the 20000 V point; with "V" chosen, the same text is accepted below.
  EXPECT_FALSE(load(rest, error));
  EXPECT_NE(error.find("[end1] conductor1.emf: emf2.e = 20000 V is out of the range the form takes, -10000 to 10000 V"),
            std::string::npos)
      << error;
  const Problem p = load_ok("[units]\nvoltage = \"V\"\ntime = \"ps\"\n" + rest);
  // The time is now held as 1000 ps, not 1 ns, and still stores as 9.99999972e-010, since the
  // scale is applied in single precision.
  EXPECT_NE(study::working_files(p).network.find("9.99999972e-010 2.00000000e+004"), std::string::npos)
      << study::working_files(p).network;
}

// Every fault names the file, its line, the table and the key.
TEST_F(ProblemFile, FaultsNameTheTableAndTheKey) {
  dir_.write("r.ev3", data("ribbon.ev3"));
  dir_.write("r.nw3", data("ribbon.nw3"));
  dir_.write("r.tim", "5e-11 800 4");
  const std::string files = "line = \"r.ev3\"\ntime = \"r.tim\"\n";
  const std::string one =
      "[line]\nL_H_per_m = [[250e-9]]\nC_F_per_m = [[100e-12]]\nlength_mm = 1000\n"
      "[time]\nstep_s = 1e-10\nsteps = 10\nprintout = 1\n";
  // A valid far end, so that the fault lies in what a case puts at end 1 or leaves out there.
  const std::string end2 = "[end2]\nconductor1 = { kind = \"open\" }\n";
  // Some texts stop early: "none.ev3" comes without a time or networks, and its case expects the
  // line's fault, not the missing rest. Full matrix rows are allowed but both triangles must
  // agree, hence the refusal of 2e-9 against 1e-9. Limits are probed from outside: steps 10000
  // above 9999, printout 0 below 1, R 2e7 above 1e7.
  const struct {
    std::string text;
    std::string message;
  } cases[] = {
      {"line = \"r.ev3\"\ntime = 3 = 4\n", "p.toml:2: not a TOML file"},
      {files + "networks = \"r.nw3\"\ncolour = 1\n", "p.toml:4: colour: unknown key"},
      {"time = \"r.tim\"\nnetworks = \"r.nw3\"\n", "line: missing"},
      {"line = \"r.txt\"\n", "p.toml:1: line: \"r.txt\" is neither a saved modal report"},
      {"line = \"none.ev3\"\n", "p.toml:1: line: there is no file"},
      {"line = \"r.ev3\"\nlength_mm = 5\n", "p.toml:2: length_mm: the length is part of the modal report r.ev3"},
      {files + "networks = \"r.nw2\"\n", "p.toml:3: networks: \"r.nw2\" is not a networks file of 3 conductors (.nw3)"},
      {files + "networks = \"r.nw3\"\n[end1]\n", "networks: give either a networks file or the [end1] and [end2]"},
      {"line = \"r.ev3\"\ntime = \"none.tim\"\n", "p.toml:2: time: there is no file"},
      {"[line]\nL_H_per_m = [[250e-9, 1e-9], [2e-9, 250e-9]]\nC_F_per_m = [[1e-10], [-1e-11, 1e-10]]\nlength_mm = 1\n",
       "p.toml:2: [line] L_H_per_m: not symmetric: row 2 column 1 is 2e-09, row 1 column 2 is 1e-09"},
      {"[line]\nL_H_per_m = [[250e-9]]\nC_F_per_m = [[2e-6]]\nlength_mm = 1\n",
       "p.toml:3: [line] C_F_per_m: row 1 column 1 = 2e-06 F/m is out of the range the matrix screen takes, 1e-17 to "
       "1e-06 F/m"},
      {"[line]\nL_H_per_m = [[250e-9]]\nC_F_per_m = [[1e-10], [0, 1e-10]]\nlength_mm = 1\n",
       "[line] C_F_per_m: has 2 rows, the other matrix 1"},
      {"[line]\nL_H_per_m = [[250e-9]]\nC_F_per_m = [[1e-10]]\nlength_mm = 0\n",
       "p.toml:4: [line] length_mm: 0 m is out of the range the form takes"},
      {"[line]\nL_H_per_m = [[250e-9]]\nC_F_per_m = [[1e-10]]\nlength_mm = 1\n[time]\nstep_s = 1e-10\nsteps = "
       "10000\nprintout = 1\n",
       "p.toml:7: [time] steps: the form takes 0 to 9999"},
      {"[line]\nL_H_per_m = [[250e-9]]\nC_F_per_m = [[1e-10]]\nlength_mm = 1\n[time]\nstep_s = 1e-10\nsteps = "
       "10\nprintout = 0\n",
       "p.toml:8: [time] printout: the form takes 1 to 9999"},
      {one + "[end1]\nconductor1 = { kind = \"resistor\", R = 2e7 }\n" + end2,
       "p.toml:10: [end1] conductor1.R: 2e+07 ohm is out of the range the form takes, 1e-06 to 1e+07 ohm"},
      {one + "[end1]\nconductor1 = { kind = \"resistor\", L = 1 }\n" + end2,
       "[end1] conductor1.L: unknown key (a resistor has R)"},
      {one + "[end1]\nconductor1 = { kind = \"inductor\", L = 1e-9, C = 1 }\n" + end2,
       "[end1] conductor1.C: unknown key (an inductor has L, R, G)"},
      {one + "[end1]\nconductor1 = { kind = \"battery\" }\n" + end2, "[end1] conductor1.kind: missing or unknown"},
      {one + "[end1]\nconductor2 = { kind = \"open\" }\n" + end2, "[end1] conductor2: unknown key (conductor1 to"},
      {one + end2, "[end1] missing"},
      {one + "[end1]\nconductor1 = { kind = \"generator\", R = 50, emf = [[0, 0], [0, 1]] }\n" + end2,
       "[end1] conductor1.emf: emf2.t = 0 s: the points' times must increase"},
      {one + "[end1]\nconductor1 = { kind = \"nonlinear\", curve = [[0, 1], [1, 1]] }\n" + end2,
       "[end1] conductor1.curve: curve2.I = 1 A: the points' currents must increase"},
      {one + "[end1]\nconductor1 = { kind = \"generator\", R = 50, emf = [[0, 0]] }\n" + end2,
       "conductor1.emf: neither a point file nor a list of 2 to 18 points"},
      {one + "[end1]\nconductor1 = { kind = \"interconnection\", node = 1 }\n" + end2,
       "[end1] conductor1.node: a node of the same network other than 1"},
      {files + "networks = \"r.nw3\"\n[units]\nvoltage = \"kV\"\n",
       "[units] voltage: not a unit the dialogue offers (V, mV)"},
      {"[[wire]]\nx_mm = 0\ny_mm = 1\nradius_mm = 0.2\n",
       "p.toml: a cross-section (the geometry file of surge line), not a problem: a problem names it as its line, "
       "line = \"p.toml\" with length_mm"},
  };
  // p.toml is overwritten for each case, and the error string is new each time, so a message left
  // by the case before cannot satisfy the search.
  for (const auto& c : cases) {
    std::string error;
    EXPECT_FALSE(load(c.text, error)) << c.text;
    EXPECT_NE(error.find(c.message), std::string::npos) << c.text << "\n -> " << error;
  }
}

// Conductor 2 points to node 3, which itself points to node 1. Conductor 3 alone would be
// accepted, as node 1 carries a resistor; it is the chain of two that is refused.
TEST_F(ProblemFile, InterconnectionToAnInterconnectionIsRefused) {
  std::string error;
  EXPECT_FALSE(load(R"(
[line]
L_H_per_m = [[250e-9], [50e-9, 250e-9], [10e-9, 50e-9, 250e-9]]
C_F_per_m = [[100e-12], [-20e-12, 100e-12], [-2e-12, -20e-12, 100e-12]]
length_mm = 1000
[time]
step_s = 1e-10
steps = 10
printout = 1
[end1]
conductor1 = { kind = "resistor", R = 50 }
conductor2 = { kind = "interconnection", node = 3 }
conductor3 = { kind = "interconnection", node = 1 }
[end2]
conductor1 = { kind = "open" }
conductor2 = { kind = "open" }
conductor3 = { kind = "open" }
)",
                    error));
  // The fault is put on the conductor that refers to the other interconnection, not on the one
  // referred to.
  EXPECT_NE(error.find("[end1] conductor2.node: node 3 is itself an interconnection"), std::string::npos) << error;
}

// A sweep's value set as the form takes it when the user retypes it: an
// element of an imported networks file through the modification pass
// (its other fields as the form shows them), refused beyond its range.
TEST_F(ProblemFile, ValuesAreSetAsTheFormTakesThem) {
  dir_.write("r.ev3", data("ribbon.ev3"));
  dir_.write("r.nw3", data("ribbon.nw3"));
  dir_.write("r.tim", "5e-11 800 4");
  Problem p = load_ok("line = \"r.ev3\"\ntime = \"r.tim\"\nnetworks = \"r.nw3\"\n");
  std::string error;
  // The three changes are made to the same problem one after another and have to add up in the
  // files checked below.
  ASSERT_TRUE(study::set_value(p, "end2.conductor2.R", 200, error)) << error;
  ASSERT_TRUE(study::set_value(p, "end1.conductor1.emf2.t", 2e-9, error)) << error;
  ASSERT_TRUE(study::set_value(p, "time.step_s", 2.5e-11, error)) << error;
  const study::WorkingFiles w = study::working_files(p);
  // Only the second point's time has changed, to 2 ns in single precision; R, the first point and
  // the second e.m.f. are written again with their old values.
  EXPECT_TRUE(w.network.starts_with(
      "3\r\n 2\r\n1.00000000e+002\r\n0.00000000e+000 0.00000000e+000\r\n1.99999994e-009 1.00000000e+000\r\n"))
      << w.network;
  // The search starts at character 100, past the generator's 90 characters checked above. The 200
  // ohm resistor must be followed by the untouched 100 ohm one of conductor 3, so a value set on
  // the wrong conductor would not match.
  EXPECT_NE(w.network.find("2\r\n2.00000000e+002\r\n\r\n2\r\n1.00000000e+002\r\n\r\n", 100), std::string::npos)
      << w.network;
  // Setting the step leaves the 800 steps and the printout of 4 as the time file gave them.
  EXPECT_EQ(w.time, "2.50000000e-011\r\n    800\r\n      4\r\n");

  // Refusals come from the value (0 ohm, 1 s), from its neighbour (a first point at 5 ns lies
  // after the second, now at 2 ns), or from the name: a point, conductor, letter or length that
  // this problem does not have to vary.
  const struct {
    const char* what;
    double value;
    const char* message;
  } refused[] = {
      {"end2.conductor2.R", 0, "end2.conductor2.R = 0: 0 ohm is out of the range the form takes, 1e-06 to"},
      {"end1.conductor1.emf1.t", 5e-9, "the points' times must increase"},
      {"end1.conductor1.emf3.t", 1e-9, "\"end1.conductor1.emf3.t\" names point 3: end1.conductor1 is a generator of 2"},
      {"end2.conductor4.R", 50, "names conductor 4 of a line of 3"},
      {"end2.conductor1.L", 1e-9, "cannot vary: end2.conductor1 is a resistor, which has R"},
      {"line.length_mm", 500, "cannot vary: the length is part of the modal report r.ev3"},
      {"end1.R", 50, "is not a value of a problem"},
      {"time.step_s", 1, "time.step_s = 1: 1 s is out of the range the form takes"},
  };
  for (const auto& r : refused) {
    // A fresh copy for each case, so that a refused change cannot influence the next one.
    Problem q = p;
    EXPECT_FALSE(study::set_value(q, r.what, r.value, error)) << r.what;
    EXPECT_NE(error.find(r.message), std::string::npos) << r.what << " -> " << error;
  }
}

}  // namespace
