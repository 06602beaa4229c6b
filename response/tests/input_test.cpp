// Problem files that the solver must refuse, each with a message in
// lresout.dat that the plot-data program cannot mistake for results.
#include <gtest/gtest.h>

#include "response/problem.h"
#include "response/run.h"
#include "support/problem_files.h"
#include "support/trcgen_reader.h"

namespace response_test {
namespace {

// Both matrices are written row by row, with the mutual capacitances negative. Two conductors with
// two ends make four nodes, so a complete network text for this line has four records.
const Line kPair{2, {3e-7, 6e-8, 6e-8, 3e-7}, {1.2e-10, -2e-11, -2e-11, 1.2e-10}, 1.0};

// Only the first occurrence is changed, and a text without a match comes back as it was. A case
// whose pattern no longer fits would then run on unspoiled input and fail the test, since a
// refusal is expected.
std::string replace(std::string s, const std::string& from, const std::string& to) {
  const std::size_t at = s.find(from);
  if (at != std::string::npos) s.replace(at, from.size(), to);
  return s;
}

// The three texts stand in the order in which compute_report takes them. The message is only a
// piece of the expected report, chosen to show which check refused the input.
struct Case {
  const char* what;
  std::string modal, time, network;
  const char* message;
};

// Each case starts from texts that are valid together and spoils one thing, so the message found
// must come from that change.
TEST(Input, BadProblemFilesAreRefusedWithAClearMessage) {
  const std::string report = modal_report(kPair);
  const std::string time = time_text(1e-10, 100, 1);
  // The records go through network 1 first and then network 2, node by node. The third one,
  // resistor(50), is therefore network 2 node 1, which is the place the messages about it name.
  const std::string good = network_text({generator(50, ramp(1, 1e-9)), open_end(), resistor(50), shorted()});
  // This [C] is positive definite, with determinant 4e-20 - 2.25e-20 > 0, yet its first row sums
  // to -5e-11. A test for positive definiteness alone would not turn it away.
  const std::string nonphysical =
      modal_report(Line{2, {4e-7, 1e-7, 1e-7, 4e-7}, {1e-10, -1.5e-10, -1.5e-10, 4e-10}, 1.0});
  // A line of one conductor has two nodes, so the cases built on this report bring their own
  // network text of two records; the good one has four.
  const std::string single = modal_report(Line{1, {2.5e-7}, {1e-10}, 1.0});
  const std::vector<Case> cases = {
      {"modal verdict", nonphysical, time, good, "NONPHYSICAL MATRIX [L] OR [C]"},
      {"empty report", "", time, good, "NOT A MODAL REPORT"},
      {"report without [C]", report.substr(0, report.find(" MATRIX [C]")), time, good, "MATRIX [C]"},
      {"report cut before the propagation times", report.substr(0, report.find(" MODAL PROPAGATION")), time, good,
       "INCOMPLETE"},
      {"row of [L] too short", replace(report, "  6.0000E-08\r\n", "\r\n"), time, good, "ROW 1 OF MATRIX [L]"},
      {"[C] not positive definite", replace(single, "  1.0000E-10", " -1.0000E-10"), time,
       network_text({resistor(50), resistor(50)}), "NOT POSITIVE DEFINITE"},
      {"[C] of 1e38 F/m, hand-edited", replace(single, "  1.0000E-10", "  1.0000E+38"), time,
       network_text({resistor(50), resistor(50)}),
       "MATRIX [C] ROW 1 COLUMN 1 (1.0000E+38) IS OUT OF THE RANGE 1.0E-30 TO 1.0E+20 IN SIZE"},
      {"mutual inductance of 6e-35 H/m", replace(report, "  6.0000E-08", "  6.0000E-35"), time, good,
       "MATRIX [L] ROW 1 COLUMN 2 (6.0000E-35) IS OUT OF THE RANGE"},
      {"time step not a number", report, "abc\r\n 100\r\n 1\r\n", good, "TIME STEP IS MISSING OR NOT A NUMBER"},
      {"time step zero", report, time_text(0, 100, 1), good, "MUST BE POSITIVE"},
      {"time step too long", report, time_text(2e6, 100, 1), good,
       "THE TIME STEP (2.0000E+06 s) IS OUT OF THE RANGE 1.0E-30 TO 1.0E+06 s"},
      {"line too long", replace(report, "LINE LENGTH  1.0000E+00", "LINE LENGTH  1.0000E+30"), time, good,
       "THE LINE LENGTH IN MODAN.TMP (1.0000E+30 m) IS OUT OF THE RANGE 1.0E-30 TO 1.0E+20 m"},
      {"negative steps", report, time_text(1e-10, -1, 1), good, "NUMBER OF STEPS (-1)"},
      {"too many steps", report, time_text(1e-10, 40000, 1), good, "0 TO 32767"},
      {"printout interval 0", report, time_text(1e-10, 100, 0), good, "PRINTOUT INTERVAL (0)"},
      {"printout interval missing", report, "1e-10 100", good, "PRINTOUT INTERVAL IS MISSING"},
      {"unknown element code", report, time, "12\r\n\r\n" + good, "NETWORK #1 NODE 1: THE ELEMENT CODE"},
      {"control bytes where a number belongs", report, time, "\x1b[2J\x7f\r\n" + good,
       "THE ELEMENT CODE IS NOT A NUMBER (\"?[2J?\")"},
      {"network cut short", report, time, network_text({resistor(50), resistor(50), resistor(50)}),
       "NETWORK #2 NODE 2: THE ELEMENT CODE IS MISSING"},
      {"records for more conductors", report, time, good + network_text({open_end(), open_end()}),
       "MORE THAN THE 4 ELEMENT RECORDS"},
      {"negative resistance", report, time,
       network_text({generator(50, ramp(1, 1e-9)), open_end(), resistor(-50), shorted()}),
       "NETWORK #2 NODE 1: THE RESISTANCE (-5.0000E+01) MUST NOT BE NEGATIVE"},
      {"huge capacitance", report, time, network_text({capacitor(1e300), open_end(), resistor(50), resistor(50)}),
       "OUT OF THE RANGE"},
      {"EMF times not increasing", report, time,
       network_text({generator(50, {{0, 0}, {1e-9, 1}, {1e-9, 2}}), open_end(), resistor(50), shorted()}),
       "TIMES OF THE EMF DO NOT INCREASE AT POINT 3"},
      {"curve currents not increasing", report, time,
       network_text({generator(50, ramp(1, 1e-9)), nonlinear({{-1, -1}, {0, 0}, {1, 0}}), resistor(50), shorted()}),
       "NETWORK #1 NODE 2: THE CURRENTS OF THE CURVE DO NOT INCREASE AT POINT 3"},
      {"19 points", report, time, replace(good, "3\r\n 2\r\n", "3\r\n19\r\n"),
       "NUMBER OF POINTS (1.9000E+01) MUST BE AN INTEGER FROM 2 TO 18"},
      {"node joined to itself", report, time,
       network_text({generator(50, ramp(1, 1e-9)), interconnection(2), resistor(50), shorted()}),
       "NETWORK #1 NODE 2: THE NODE IS CONNECTED TO ITSELF"},
      {"node beyond the line", report, time,
       network_text({generator(50, ramp(1, 1e-9)), interconnection(3), resistor(50), shorted()}),
       "INTERCONNECTION (3.0000E+00) MUST BE AN INTEGER FROM 1 TO 2"},
  };
  // Each refusal is checked four ways: the return code, the particular message, the common closing
  // statement, and that the reader of plot data rejects the report.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const response::Outcome out = response::compute_report(c.modal, c.time, c.network);
    EXPECT_EQ(out.code, response::kBadInput);
    EXPECT_NE(out.report.find(c.message), std::string::npos) << out.report;
    EXPECT_NE(out.report.find("THE RESPONSE WAS NOT COMPUTED"), std::string::npos);
    // A report could carry the right message and still contain something that parses as results,
    // so the reader is run on it as well.
    EXPECT_FALSE(read_as_plot_data(out.report).ok);
  }
}

// The inputs are all within their own ranges here; it is their combination that is refused.
TEST(Input, TooMuchWorkForTheShortestDelayIsRefusedWithTheLargestUsableStep) {
  // A 1 mm line (5 ps) with a 1 us step for 30000 steps.
  const response::Outcome out =
      response::compute_report(modal_report(Line{1, {2.5e-7}, {1e-10}, 1e-3}), time_text(1e-6, 30000, 100),
                               network_text({resistor(50), resistor(50)}));
  EXPECT_EQ(out.code, response::kBadInput);
  // The delay is 1e-3 m * sqrt(2.5e-7 * 1e-10) = 5e-12 s. One step of 1 us spans 200000 such
  // delays, and 30000 steps make 6e9 of them.
  EXPECT_NE(out.report.find("THE SHORTEST MODAL DELAY (5.0000E-12 s)"), std::string::npos) << out.report;
  EXPECT_NE(out.report.find("USE A TIME STEP OF AT MOST"), std::string::npos);
}

}  // namespace
}  // namespace response_test

namespace response_test {
namespace {

TEST(Input, MatrixFileRefinesTheReportOnlyWhenItDescribesTheSameLine) {
  const Line precise{2,
                     {2.53456789e-7, 5.0123456e-8, 5.0123456e-8, 3.1234567e-7},
                     {1.0123456e-10, -2.0123456e-11, -2.0123456e-11, 1.1234567e-10},
                     1.23456789};
  // base holds the line as the report gives it and is not changed after this. Each attempt at
  // refinement works on a copy.
  response::LineData base;
  std::string error;
  ASSERT_TRUE(response::read_modal_report(modal_report(precise), base, error)) << error;
  EXPECT_DOUBLE_EQ(base.l[0], 2.5346e-7);  // five digits in the report

  // refine_from_matrix_file writes into its argument, so it gets a copy and leaves base for the
  // cases further down.
  response::LineData line = base;
  ASSERT_TRUE(response::refine_from_matrix_file(matrix_text(precise), line));
  EXPECT_TRUE(line.refined);
  EXPECT_DOUBLE_EQ(line.l[0], 2.53456789e-7);
  // Index 1 is row 1 column 2 and index kMaxConductors is row 2 column 1. Testing both shows that
  // the two mirrored entries are refined and not just one triangle.
  EXPECT_DOUBLE_EQ(line.c[1], -2.0123456e-11);
  EXPECT_DOUBLE_EQ(line.c[response::kMaxConductors], -2.0123456e-11);
  EXPECT_DOUBLE_EQ(line.length, 1.23456789);

  struct Stale {
    const char* what;
    Line line;
  };
  // The last entry of [L] goes from 3.1234567e-7 to 3.2e-7, far more than the rounding to five
  // digits can explain. The rest of the line stays the same, so this entry alone has to cause the
  // refusal.
  Line other = precise;
  other.l[3] = 3.2e-7;
  Line longer = precise;
  // 1.3 against the 1.2346 of the report, again with everything else unchanged.
  longer.length = 1.3;
  // The zero matrices only fill the file for three conductors; the number of conductors already
  // differs from the report's two.
  Line three{3, std::vector<double>(9, 0), std::vector<double>(9, 0), 1.0};
  for (const Stale& s : {Stale{"another [L]", other}, Stale{"another length", longer}, Stale{"another N", three}}) {
    // A fresh copy for each case, so that one wrongly accepted file cannot affect the next.
    response::LineData kept = base;
    EXPECT_FALSE(response::refine_from_matrix_file(matrix_text(s.line), kept)) << s.what;
    // A refused file must leave no trace: the flag stays false, and [L] and the length are still
    // exactly those of the report.
    EXPECT_FALSE(kept.refined);
    EXPECT_EQ(kept.l, base.l) << s.what;
    EXPECT_EQ(kept.length, base.length) << s.what;
  }
  // The assignment inside the call resets line, which was refined above, to the report's values
  // and passes that same object on. The text announces two conductors but has one number before it
  // stops making sense.
  EXPECT_FALSE(response::refine_from_matrix_file("2\r\n 1.0 garbage", line = base));

  // A short line keeps the report's length: eight fixed decimals hold
  // fewer digits than its five significant ones.
  Line short_line = precise;
  short_line.length = 1.2345678e-4;
  ASSERT_TRUE(response::read_modal_report(modal_report(short_line), line, error));
  // The length is saved before the call, because line is the object being refined.
  const double printed = line.length;
  ASSERT_TRUE(response::refine_from_matrix_file(matrix_text(short_line), line));
  // The length must equal the report's value exactly, while the next check shows that [L] still
  // receives its full digits: keeping the one does not give up the other.
  EXPECT_EQ(line.length, printed);
  EXPECT_DOUBLE_EQ(line.l[0], 2.53456789e-7);
}

}  // namespace
}  // namespace response_test
