// lresout.dat byte by byte where people and the plot-data program read it.
#include "response/report.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string_view>

#include "response/run.h"
#include "response/solver.h"
#include "support/problem_files.h"
#include "support/trcgen_reader.h"
#include "textio/number_format.h"

namespace response_test {
namespace {

std::vector<std::string> crlf_lines(const std::string& text, bool& all_crlf) {
  std::vector<std::string> out;
  all_crlf = true;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) {
      all_crlf = false;
      end = text.size();
    }
    std::string l = text.substr(start, end - start);
    if (l.empty() || l.back() != '\r')
      all_crlf = false;
    else
      l.pop_back();
    out.push_back(l);
    start = end + 1;
  }
  return out;
}

// A field of a voltage or current block: a blank, the sign or a blank,
// then 1.2500E-07.
bool is_block_field(const std::string& f) {
  constexpr std::string_view kShape = " s9.9999Ee99";  // s: ' ' or '-'; e: '+' or '-'; 9: a digit
  if (f.size() != kShape.size()) return false;
  for (std::size_t i = 0; i < f.size(); ++i) {
    const char c = f[i];
    switch (kShape[i]) {
      case 's':
        if (c != ' ' && c != '-') return false;
        break;
      case 'e':
        if (c != '+' && c != '-') return false;
        break;
      case '9':
        if (c < '0' || c > '9') return false;
        break;
      default:
        if (c != kShape[i]) return false;
    }
  }
  return true;
}

Line nine_conductors() {
  Line ln{9, std::vector<double>(81), std::vector<double>(81), 0.75};
  for (int i = 0; i < 9; ++i)
    for (int j = 0; j < 9; ++j) {
      const int d = std::abs(i - j);
      ln.l[i * 9 + j] = d == 0 ? 3e-7 : d == 1 ? 6e-8 : d == 2 ? 2e-8 : 1e-8;
      ln.c[i * 9 + j] = d == 0 ? 1.2e-10 : d == 1 ? -2e-11 : d == 2 ? -4e-12 : -1e-12;
    }
  return ln;
}

TEST(Report, HeaderFieldsAndBlocksSitInTheirColumns) {
  std::vector<NetworkElement> elements(18, resistor(60));
  elements[0] = generator(0, ramp(-2, 5e-10));  // a negative EMF fixes node 1 of end 1
  elements[4] = interconnection(1);
  elements[17] = capacitor(1e-11);
  const response::Outcome out =
      response::compute_report(modal_report(nine_conductors()), time_text(1e-10, 25, 5), network_text(elements));
  ASSERT_EQ(out.code, response::kDone) << out.report;
  bool all_crlf = false;
  const auto lines = crlf_lines(out.report, all_crlf);
  EXPECT_TRUE(all_crlf);

  std::size_t has = 0;
  while (has < lines.size() && lines[has].find("LINE HAS") == std::string::npos) ++has;
  ASSERT_LT(has + 2, lines.size());
  EXPECT_EQ(lines[has].substr(22, 3), "  9");
  ASSERT_NE(lines[has + 1].find("TIME STEP"), std::string::npos);
  EXPECT_EQ(lines[has + 1].substr(11, 10), "1.0000E-10");
  EXPECT_EQ(lines[has + 1].substr(40, 6), "    25");
  ASSERT_NE(lines[has + 2].find("PRINTOUT MADE"), std::string::npos);
  EXPECT_EQ(lines[has + 2].substr(26, 5), "    5");

  int blocks = 0;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (lines[i].find("LINE VOLTAGES (V)") == std::string::npos) continue;
    ++blocks;
    ASSERT_LT(i + 8, lines.size());
    for (std::size_t row : {i + 3, i + 4, i + 7, i + 8}) {
      ASSERT_GE(lines[row].size(), 108u) << lines[row];
      for (int j = 0; j < 9; ++j)
        EXPECT_TRUE(is_block_field(lines[row].substr(12 * j, 12)))
            << "field " << j + 1 << " of \"" << lines[row] << "\"";
    }
    EXPECT_NE(lines[i + 5].find("LINE CURRENTS (A)"), std::string::npos);
  }
  EXPECT_EQ(blocks, 6);

  const PlotData d = read_as_plot_data(out.report);
  ASSERT_TRUE(d.ok);
  EXPECT_EQ(d.n, 9);
  EXPECT_FLOAT_EQ(d.step, 1e-10f);
  EXPECT_EQ(d.steps, 25);
  EXPECT_EQ(d.interval, 5);
  ASSERT_EQ(d.blocks.size(), 6u);
  EXPECT_FLOAT_EQ(d.blocks[0][0], 0.0f);
  EXPECT_FLOAT_EQ(d.blocks[1][0], -2.0f);  // 0.5 ns: the EMF has reached -2 V
  EXPECT_FLOAT_EQ(d.blocks[1][4], -2.0f);  // node 5 is joined to node 1
}

TEST(Report, OneBlockAtTimeZeroAndOneAfterEveryPrintoutInterval) {
  struct Case {
    int steps, interval;
    std::size_t blocks;
  };
  const std::string modal = modal_report(Line{1, {2.5e-7}, {1e-10}, 1.0});
  for (const Case& c : {Case{0, 1, 1}, Case{5, 10, 1}, Case{10, 3, 4}, Case{12, 4, 4}}) {
    const response::Outcome out = response::compute_report(modal, time_text(1e-10, c.steps, c.interval),
                                                           network_text({generator(50, ramp(1, 1e-10)), resistor(50)}));
    ASSERT_EQ(out.code, response::kDone) << out.report;
    std::size_t blocks = 0;
    for (std::size_t at = 0; (at = out.report.find("LINE VOLTAGES (V)", at)) != std::string::npos; ++at) ++blocks;
    EXPECT_EQ(blocks, c.blocks) << c.steps << " steps, printout " << c.interval;
    // The last block is at the last multiple of the interval.
    const std::string last = "TIME " + textio::format_exp("%.5E", (c.steps / c.interval) * c.interval * 1e-10, 2);
    EXPECT_NE(out.report.rfind(last), std::string::npos) << last;
  }
}

TEST(Report, BlockTimeMatchesPrintfForTimesOfEveryMagnitude) {
  // The printed times are k p dt: step multiples over many magnitudes, the
  // rounding ties of six digits, zero and exponents of three digits.
  const double zeros[response::kMaxConductors] = {};
  std::vector<double> times = {0, 1.234565, 9.999995e-9, 1.000005e-12, 999999.5, 2.5e-11, 1e-100, 3e120};
  for (double dt : {1e-11, 2.5e-12, 3.3e-9, 7e-3, 1.7})
    for (long k : {1L, 3L, 7L, 99L, 999L, 12345L, 32767L, 32767L * 32767L})
      times.push_back(static_cast<double>(k) * dt);
  for (double t : times) {
    response::Sample s{t, zeros, zeros, zeros, zeros};
    std::string block;
    response::append_block(block, 2, s);
    const std::string want = " LINE VOLTAGES (V)\r\n TIME " + textio::format_exp("%.5E", t, 2) + " s\r\n";
    EXPECT_EQ(block.substr(0, want.size()), want) << t;
  }
}

TEST(Report, ACurrentThatIsZeroByTheNetworkPrintsAsZero) {
  // A coupled pair: the crosstalk puts voltages on conductor 2, whose ends
  // carry no current (an open circuit, a conductance of 0), and conductor
  // 1's far end is open too.  Rounding once printed 9.5E-21 there.
  const Line pair{2, {3e-7, 6e-8, 6e-8, 3e-7}, {1.2e-10, -2e-11, -2e-11, 1.2e-10}, 1.0};
  const response::Outcome out =
      response::compute_report(modal_report(pair), time_text(1e-10, 200, 5),
                               network_text({generator(50, ramp(1, 5e-10)), conductance(0), open_end(), open_end()}));
  ASSERT_EQ(out.code, response::kDone) << out.report;
  bool all_crlf = false;
  const auto lines = crlf_lines(out.report, all_crlf);
  int blocks = 0;
  double crosstalk = 0;
  for (std::size_t i = 0; i + 8 < lines.size(); ++i) {
    if (lines[i].find("LINE VOLTAGES (V)") == std::string::npos) continue;
    ++blocks;
    crosstalk = std::max(crosstalk, std::fabs(column_value(lines[i + 3], 13, 24)));
    EXPECT_EQ(lines[i + 7].substr(12, 12), "  0.0000E+00") << lines[i + 1];             // end 1, conductor 2
    EXPECT_EQ(lines[i + 8].substr(0, 24), "  0.0000E+00  0.0000E+00") << lines[i + 1];  // end 2
  }
  EXPECT_EQ(blocks, 41);
  EXPECT_GT(crosstalk, 1e-3);  // the open conductor is not at rest
}

TEST(Report, AVoltageThatIsZeroInThePhysicsPrintsAsZero) {
  // A pair of equal modal velocities driven on conductor 1 and open at
  // the far end: there conductor 2 comes back to exactly 0 between the
  // reflections, which the sums once printed as -5.5511E-17.  Real
  // crosstalk, far smaller than the drive, keeps its digits.
  const Line pair{2, {2.5e-7, 5e-8, 5e-8, 2.5e-7}, {1e-10, -2e-11, -2e-11, 1e-10}, 1.5};
  const response::Outcome out =
      response::compute_report(modal_report(pair), time_text(1e-10, 500, 5),
                               network_text({generator(50, ramp(1, 1e-9)), resistor(50), open_end(), open_end()}));
  ASSERT_EQ(out.code, response::kDone) << out.report;
  bool all_crlf = false;
  const auto lines = crlf_lines(out.report, all_crlf);
  int zeros = 0;
  double smallest = 1;
  for (std::size_t i = 0; i + 4 < lines.size(); ++i) {
    if (lines[i].find("LINE VOLTAGES (V)") == std::string::npos) continue;
    for (std::size_t row : {i + 3, i + 4})
      for (int j = 0; j < 2; ++j) {
        const std::string field = lines[row].substr(12 * j, 12);
        const double v = column_value(lines[row], 12 * j + 1, 12 * j + 12);
        if (v == 0) {
          EXPECT_EQ(field, "  0.0000E+00") << lines[i + 1];
          ++zeros;
        } else {
          smallest = std::min(smallest, std::fabs(v));
        }
      }
  }
  EXPECT_GT(zeros, 20);        // the far end of conductor 2 at rest, and t = 0
  EXPECT_GT(smallest, 1e-12);  // no rounding noise printed as a value
  EXPECT_LT(smallest, 1e-2);   // while small crosstalk is printed
}

TEST(PrintedValues, RoundingNoiseIsJudgedAgainstThePeakOfItsKind) {
  // One block of a single conductor: voltages at ends 1 and 2, then the
  // currents at ends 1 and 2.
  struct Case {
    double v1, v2, i1, i2;
    double want_v2, want_i2;
  } cases[] = {
      {1.0, -5.5511e-17, 1e-2, 1e-19, 0, 0},    // noise of both kinds
      {1.0, 1e-12, 1e-2, 1e-15, 1e-12, 1e-15},  // small but resolved
      {1.0, 3e-14, 1e-14, 1e-28, 0, 0},         // currents judged against 1e-14
      {1.0, -0.0, 0.0, -0.0, 0, 0},             // and -0 prints as 0
  };
  for (const Case& c : cases) {
    response::Printed p;
    p.n = 1;
    p.values = {c.v1, c.v2, c.i1, c.i2};
    p.clear_rounding_noise();
    EXPECT_EQ(p.values[0], c.v1);
    EXPECT_EQ(p.values[1], c.want_v2) << c.v2;
    EXPECT_FALSE(std::signbit(p.values[1])) << c.v2;
    EXPECT_EQ(p.values[2], c.i1);
    EXPECT_EQ(p.values[3], c.want_i2) << c.i2;
    EXPECT_FALSE(std::signbit(p.values[3])) << c.i2;
  }
}

TEST(Report, ErrorReportCarriesTheMessageAndNoResultFields) {
  const std::string r = response::error_report("FIRST LINE\nSECOND LINE");
  EXPECT_NE(r.find("\r\n FIRST LINE\r\n SECOND LINE\r\n"), std::string::npos);
  EXPECT_EQ(r.find("LINE HAS"), std::string::npos);
  EXPECT_FALSE(read_as_plot_data(r).ok);
}

}  // namespace
}  // namespace response_test
