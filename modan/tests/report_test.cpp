// Whole reports, byte for byte, from the library.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "modan/modal_analysis.h"
#include "modan_test_util.h"
#include "textio/number_format.h"

namespace {

using modan_test::crlf;
using modan_test::fixture;
using modan_test::kGoldenCases;

// An empty text still reaches modal_report as a non-null pointer, so it counts as a file with
// nothing in it; the missing file is the null pointer that MissingMatrixFile passes. The view only
// borrows matrix_text, which outlives the call.
std::string report_of(const std::string& matrix_text) {
  const std::string_view view(matrix_text);
  return modan::modal_report(&view);
}

// Runs the same fixtures as the program test but without a process or a folder, so a failure here
// lies in the analysis or its formatting, not in the finding or writing of files. A name added to
// kGoldenCases needs both a .tmp and a .dat fixture.
TEST(ModalReport, GoldenReportsFromTheLibrary) {
  for (const char* name : kGoldenCases) {
    EXPECT_EQ(report_of(fixture(std::string(name) + ".tmp")), fixture(std::string(name) + ".dat")) << name;
  }
}

TEST(ModalReport, MissingMatrixFile) { EXPECT_EQ(modan::modal_report(nullptr), fixture("missing.dat")); }

// The opening block, one message and the verdict of a fatal condition.
std::string fatal_report(const std::string& message) {
  // The space before the message is added here, so callers pass it without one. Comparing the
  // whole text also proves that nothing else is printed: even when only the length is missing, the
  // matrices already read are not echoed.
  return crlf({"", "", " CHARACTERISTICS OF TRANSMISSION LINE", "", "", " " + message, " EXECUTION TERMINATED",
               " RESPONSE CANNOT BE EVALUATED"});
}

TEST(ModalReport, ReadFailures) {
  const std::string kN = "ERROR OR END OF FILE WHILE READING NUMBER OF SIGNAL CONDUCTORS";
  const std::string kRange = "NUMBER OF SIGNAL CONDUCTORS NONPOSITIVE OR GREATER THAN 9";
  const std::string kLC = "ERROR OR END OF FILE WHILE READING MATRICES [L] AND [C]";
  const std::string kLength = "ERROR OR END OF FILE WHILE READING LINE LENGTH";
  struct Case {
    const char* what;
    std::string text;
    std::string message;
  };
  // The messages follow the order of reading: N, its range, [L] and [C], then the length. N = 10
  // has too few matrix numbers as well, yet the range message wins. The binary case gives its size
  // of 5 because the zero byte would otherwise end the string. 1e39 fits a double but exceeds the
  // single precision limit of about 3.4e38; 1e400 exceeds both.
  const Case cases[] = {
      {"empty file", "", kN},
      {"blank lines only", "\r\n  \r\n\r\n", kN},
      {"word for N", "two\r\n", kN},
      {"real for N", "2.0\r\n", kN},
      {"N beyond long", "99999999999999999999999\r\n", kN},
      {"binary junk", std::string("\x01\x02\xff\0\x80", 5), kN},
      {"N = 0", "0\r\n", kRange},
      {"N = 10", "10\r\n\r\n1 2 3\r\n", kRange},
      {"N = -1", "-1\r\n", kRange},
      // [L] one number short: its read takes the first number of [C], the
      // read of [C] starts on the next line and runs out.
      {"[L] one short", "2\r\n\r\n 2.5e-7 5e-8\r\n 5e-8\r\n\r\n 1e-10 -2e-11\r\n-2e-11 1e-10\r\n\r\n 1.5\r\n", kLC},
      {"[C] cut off", "1\r\n\r\n 2.5e-7\r\n", kLC},
      {"word in [C]", "1\r\n2.5e-7\r\nabc\r\n1\r\n", kLC},
      {"NaN in [L]", "1\r\nNaN\r\n1e-10\r\n1\r\n", kLC},
      {"Inf in [C]", "1\r\n2.5e-7\r\nInf\r\n1\r\n", kLC},
      {"beyond single range", "1\r\n1e39\r\n1e-10\r\n1\r\n", kLC},
      {"beyond double range", "1\r\n2.5e-7\r\n1e400\r\n1\r\n", kLC},
      {"length missing", "1\r\n2.5e-7\r\n1e-10\r\n", kLength},
      {"length on the [C] line is ignored", "1\r\n2.5e-7\r\n1e-10 1.0\r\n", kLength},
      {"length a word", "1\r\n2.5e-7\r\n1e-10\r\nlong\r\n", kLength},
      {"length infinite", "1\r\n2.5e-7\r\n1e-10\r\n-Infinity\r\n", kLength},
  };
  for (const auto& c : cases) EXPECT_EQ(report_of(c.text), fatal_report(c.message)) << c.what;
}

TEST(ModalReport, ReadOperationsStartOnNewLinesAndIgnoreTheRestOfTheirLastLine) {
  // The pair of the golden fixture laid out differently: values spread
  // over lines, commas, D exponents, LF line ends and comments after the
  // last value of each read.
  const std::string text =
      "2 conductors\n"
      "2.5D-7,\n"
      "  5e-8, 5.0e-8\n\n 2.5e-7 rest of [L]\n"
      "1e-10 -2e-11 -2e-11\n1.0e-10 99 99\n"
      "1.5 m\n";
  // N = 2 makes each matrix read take four numbers. [L] ends at the 2.5e-7 on its fourth line,
  // counting the blank one, and [C] at 1.0e-10. The two 99s after it must be dropped, or the
  // length would be 99 instead of 1.5.
  EXPECT_EQ(report_of(text), fixture("two_conductors.dat"));
}

// Nine is the largest count that the range check accepts, and so gives the widest rows.
TEST(ModalReport, NineConductorsFillOneLinePerRow) {
  std::string text = "9\r\n\r\n";
  for (int block = 0; block < 2; ++block) {
    for (int i = 0; i < 9; ++i) {
      for (int j = 0; j < 9; ++j) {
        // The values keep the line physical at full size: a row of [C] sums to 2.0e-10 - 8 *
        // 1.0e-11 = 1.2e-10, still positive, and in [L] the self term 5.0e-7 exceeds the eight
        // mutual terms' 4.0e-7.
        if (block == 0)
          text += i == j ? " 5.0e-7" : " 5.0e-8";
        else
          text += i == j ? " 2.0e-10" : " -1.0e-11";
      }
      text += "\r\n";
    }
    text += "\r\n";
  }
  text += "  2.00000000\r\n";
  const std::string report = report_of(text);
  ASSERT_EQ(report.find("RESPONSE CANNOT BE EVALUATED"), std::string::npos) << report;
  EXPECT_NE(report.find(" NUMBER OF SIGNAL CONDUCTORS  9\r\n"), std::string::npos);
  // Every number line holds 9 fields of 12 characters: 108 characters.
  std::size_t start = 0, number_lines = 0;
  while (start < report.size()) {
    const std::size_t end = report.find("\r\n", start);
    ASSERT_NE(end, std::string::npos) << "unterminated last line";
    const std::string line = report.substr(start, end - start);
    // A number line is known by its first field: in "  1.0000E+00" the point is at index 3. A line
    // of three characters may still be asked for index 3, since a std::string yields its
    // terminating null there.
    if (!line.empty() && line[0] == ' ' && line.size() > 2 && (line[2] == '.' || line[3] == '.')) {
      EXPECT_EQ(line.size(), 108u) << line;
      ++number_lines;
    }
    start = end + 2;
  }
  // [L], [C], Mv, Mi, Zc rows, the velocities and the times.
  EXPECT_EQ(number_lines, 5u * 9u + 2u);
}

// With equal velocities any rotation of the modes would solve the equations equally well, so the
// test pins the identity matrix. The velocity is 1 / sqrt(4e-7 * 1e-10) = 1.5811E+08.
TEST(ModalReport, UncoupledEqualConductorsAreNotRotated) {
  const std::string report = report_of(
      "3\r\n\r\n 4e-7 0 0\r\n 0 4e-7 0\r\n 0 0 4e-7\r\n\r\n 1e-10 0 0\r\n 0 1e-10 0\r\n 0 0 1e-10\r\n\r\n 3\r\n");
  const std::string rows = crlf({"  1.0000E+00  0.0000E+00  0.0000E+00", "  0.0000E+00  1.0000E+00  0.0000E+00",
                                 "  0.0000E+00  0.0000E+00  1.0000E+00"});
  EXPECT_NE(report.find(crlf({" MODAL VOLTAGE MATRIX (V)", ""}) + rows), std::string::npos) << report;
  EXPECT_NE(report.find(crlf({" MODAL VELOCITIES (m/s)", "", "  1.5811E+08  1.5811E+08  1.5811E+08"})),
            std::string::npos)
      << report;
  EXPECT_EQ(report.find("EVALUATED"), std::string::npos) << report;
}

TEST(ModalReport, ImpedanceHeadingCarriesTheOhmByte) {
  const std::string report = report_of(fixture("single.tmp"));
  const std::string heading = " CHARACTERISTIC IMPEDANCE MATRIX (\xEA)";
  // The ohm sign must stay the single byte EA; as UTF-8 it would take two and make the heading 37
  // bytes long.
  EXPECT_EQ(heading.size(), 36u);
  EXPECT_NE(report.find("\r\n" + heading + "\r\n"), std::string::npos);
}

// n x n matrix text, row by row, element (i, j) from `f`.
template <typename F>
std::string rows_of(int n, F f) {
  std::string s;
  for (int i = 0; i < n; ++i) {
    for (int j = 0; j < n; ++j) s += " " + textio::format_e8(f(i, j));
    s += "\r\n";
  }
  return s;
}

std::string matrix_file(int n, const std::string& l, const std::string& c) {
  // Both blocks already end in CR LF, so the one added after each becomes the blank line that
  // separates it from what follows.
  return std::to_string(n) + "\r\n\r\n" + l + "\r\n" + c + "\r\n  1.00000000\r\n";
}

// Lines whose [L] is singular only to the rounding of single precision,
// or whose quantities overflow it, end in their own message instead of
// made-up velocities.
TEST(ModalReport, LSingularToWorkingPrecisionOrOverflowingIsReported) {
  struct Case {
    const char* what;
    int n;
    double l_self, l_mutual;
    const char* message;
  };
  // These messages carry their own leading space, unlike those given to fatal_report. With mu0
  // about 1.257e-6, 1e38 / mu0 is about 8e43, beyond single precision; 1.5e-45 / mu0 is near
  // 1e-39, whose inverse is too large in turn.
  const Case cases[] = {
      {"N = 2, every entry 1e-7", 2, 1e-7, 1e-7, " MATRIX [L] SINGULAR"},
      {"N = 3, every entry 1e-7", 3, 1e-7, 1e-7, " MATRIX [L] SINGULAR"},
      {"N = 4, every entry 1e-7", 4, 1e-7, 1e-7, " MATRIX [L] SINGULAR"},
      {"N = 5, every entry 1e-7", 5, 1e-7, 1e-7, " MATRIX [L] SINGULAR"},
      {"N = 9, every entry 3.3e-7", 9, 3.3e-7, 3.3e-7, " MATRIX [L] SINGULAR"},
      {"[L] / mu0 beyond single precision", 2, 1e38, 0, " MATRIX [L] OVERFLOW"},
      {"the inverse of [L] / mu0 beyond it", 1, 1.5e-45, 0, " MATRIX [L] OVERFLOW"},
  };
  for (const Case& c : cases) {
    // [C] stays physical even for N = 9, where a row sums to 1e-10 - 8 * 1e-11 = 2e-11, so that
    // only [L] can end the analysis.
    const std::string text =
        matrix_file(c.n, rows_of(c.n, [&](int i, int j) { return i == j ? c.l_self : c.l_mutual; }),
                    rows_of(c.n, [](int i, int j) { return i == j ? 1e-10 : -1e-11; }));
    const std::string report = report_of(text);
    // Only the end is compared, because these failures come after the file has been read and other
    // output may precede the message.
    const std::string tail = crlf({"", "", c.message, " EXECUTION TERMINATED", " RESPONSE CANNOT BE EVALUATED"});
    // Must stop the test on failure: with a shorter report the subtraction below would wrap around
    // and substr would throw.
    ASSERT_GE(report.size(), tail.size()) << c.what;
    EXPECT_EQ(report.substr(report.size() - tail.size()), tail) << c.what << "\n" << report;
    EXPECT_EQ(report.find("VELOCITIES"), std::string::npos) << c.what;
  }
}

// Random physical lines (positive definite [L] and [C] with the signs of
// real conductors) pass every check, however many conductors.
TEST(ModalReport, PhysicalLinesPassEveryCheck) {
  // The fixed seed repeats the same lines on every run with a given standard library, so a failure
  // can be reproduced.
  std::mt19937 rng(7);
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  for (int n = 1; n <= 9; ++n) {
    for (int rep = 0; rep < 20; ++rep) {
      std::vector<double> l(n * n), c(n * n);
      for (int i = 0; i < n; ++i)
        for (int j = i; j < n; ++j) {
          // Dividing by n keeps the mutual terms of a row below 0.6 of the base value in total,
          // however many conductors there are. For n = 9 each one in [L] is under 4e-7 * 0.6 / 9,
          // about 2.7e-8, against a self term of at least 2e-7.
          const double coupling = i == j ? 1.0 : 0.6 * unit(rng) / n;
          // One draw fills both halves, so the matrices are exactly symmetric.
          l[i * n + j] = l[j * n + i] = 4e-7 * coupling * (i == j ? 0.5 + unit(rng) : 1.0);
          c[i * n + j] = c[j * n + i] = i == j ? 1e-10 * (0.5 + unit(rng)) : -1e-10 * 0.6 * unit(rng) / n;
        }
      const std::string text = matrix_file(n, rows_of(n, [&](int i, int j) { return l[i * n + j]; }),
                                           rows_of(n, [&](int i, int j) { return c[i * n + j]; }));
      const std::string report = report_of(text);
      // Only the absence of a failure verdict and the presence of the times are checked here; the
      // numbers themselves are compared in validation_test.cpp.
      EXPECT_EQ(report.find("EVALUATED"), std::string::npos) << text << report;
      EXPECT_NE(report.find(" MODAL PROPAGATION TIMES (s)"), std::string::npos) << text << report;
    }
  }
}

}  // namespace
