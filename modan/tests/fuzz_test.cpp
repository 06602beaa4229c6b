// Random, mutated and extreme MATRIX.TMP files: every one gives a whole
// report that says what happened, and never a value that is not a number.
#include "testing/fuzz.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "modan/modal_analysis.h"
#include "modan_test_util.h"
#include "report_parse.h"
#include "testing/temp_folder.h"
#include "textio/number_format.h"

namespace {

// Each test makes the text of a MATRIX.TMP, gets the report for it through report_of and passes
// both to check_report. The checks there concern the form of the report and the finiteness of its
// numbers, not their values, since the right answer to a random input is not known. The last test
// also runs the program in a folder and requires the same bytes from both routes.
const char* const kFixtures[] = {"single",      "two_conductors", "asymmetric_l", "nonphysical",
                                 "zero_length", "singular_l",     "indefinite_c", "indefinite_l"};

// The properties every report has, whatever the input.
void check_report(const std::string& report, const std::string& input) {
  // Called only when an assertion fails, so passing cases do not pay for building the text; 200
  // bytes keep the message readable.
  const auto shown = [&input] { return "input (" + std::to_string(input.size()) + " bytes): " + input.substr(0, 200); };
  ASSERT_GE(report.size(), 2u) << shown();
  // Two empty lines, the title and two more empty lines, which read_line_data writes before it
  // looks at the input; even an unreadable file has them.
  const std::string opening = "\r\n\r\n CHARACTERISTICS OF TRANSMISSION LINE\r\n\r\n\r\n";
  ASSERT_EQ(report.substr(0, opening.size()), opening) << shown();
  ASSERT_EQ(report.substr(report.size() - 2), "\r\n") << shown();
  const auto lines = modan_test::report_lines(report);
  bool fatal = false, verdict = false;
  std::vector<double> values;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const std::string& l = lines[i];
    ASSERT_EQ(l.find_first_of("\r\n"), std::string::npos) << shown();
    if (l.empty()) continue;
    ASSERT_EQ(l[0], ' ') << l << "\n" << shown();
    if (l == " EXECUTION TERMINATED") fatal = true;
    if (l == " RESPONSE CANNOT BE EVALUATED") {
      verdict = true;
      EXPECT_EQ(i + 1, lines.size()) << "the verdict ends the report\n" << shown();
    }
    // A row of numbers is recognised by its form: 12-character fields, an exponent, a run of
    // blanks and no capital but E. A row with NaN or Infinity fails this test through its N or I,
    // which is why those words are searched for separately below.
    const bool numbers = l.size() % 12 == 0 && l.find('E') != std::string::npos && l.find("  ") != std::string::npos &&
                         l.find_first_of("ABCDFGHIJKLMNOPQRSTUVWXYZ") == std::string::npos;
    if (numbers) {
      ASSERT_TRUE(modan_test::parse_fields(l, values)) << l << "\n" << shown();
      for (double v : values) ASSERT_TRUE(std::isfinite(v)) << l << "\n" << shown();
    }
    EXPECT_EQ(l.find("NaN"), std::string::npos) << l << "\n" << shown();
    EXPECT_EQ(l.find("Infinity"), std::string::npos) << l << "\n" << shown();
  }
  // modal_report adds the termination line and then the verdict on a fatal status. The reverse
  // does not hold: a nonphysical line gets the verdict alone.
  if (fatal) {
    EXPECT_TRUE(verdict) << shown();
    EXPECT_EQ(lines[lines.size() - 2], " EXECUTION TERMINATED") << shown();
  }
}

std::string report_of(const std::string& text) {
  const std::string_view view(text);
  return modan::modal_report(&view);
}

// A well-formed file of wild values: the numerical paths of every size.
std::string wild_line(std::mt19937& rng) {
  const int n = std::uniform_int_distribution<int>(1, 9)(rng);
  std::string s = std::to_string(n) + "\r\n\r\n";
  for (int block = 0; block < 2; ++block) {
    // The line breaks after every nth value, so for n = 2 each block is two lines of two numbers.
    for (int i = 0; i < n * n; ++i) s += surge_testing::wild_number(rng) + (i % n == n - 1 ? "\r\n" : " ");
    s += "\r\n";
  }
  return s + surge_testing::wild_number(rng) + "\r\n";
}

TEST(ModanFuzz, RandomBytes) {
  for (surge_testing::FuzzCases cases(1, 2000); cases.next();) {
    SCOPED_TRACE(cases.where());
    std::mt19937& rng = cases.rng();
    const long long k = cases.number();
    const std::string text = surge_testing::random_bytes(rng, k % 2 == 0 ? 64 : 4000);
    check_report(report_of(text), text);
    // The count runs from 0 to 10: 0 stops at the range check, while a valid count lets the random
    // bytes reach the matrix reader. The line break keeps leading digits of the text from joining
    // the count.
    const std::string prefixed = std::to_string(k % 11) + "\r\n" + text;  // past the read of N
    check_report(report_of(prefixed), prefixed);
  }
}

TEST(ModanFuzz, MutatedFixtures) {
  std::vector<std::string> seeds;
  for (const char* name : kFixtures) seeds.push_back(modan_test::fixture(std::string(name) + ".tmp"));
  for (surge_testing::FuzzCases cases(2, 3000); cases.next();) {
    SCOPED_TRACE(cases.where());
    // The case number walks through the fixtures in turn, so none depends on chance to be picked.
    const std::string text = surge_testing::mutated(cases.rng(), seeds[cases.number() % seeds.size()]);
    check_report(report_of(text), text);
  }
}

TEST(ModanFuzz, WildValues) {
  for (surge_testing::FuzzCases cases(3, 3000); cases.next();) {
    SCOPED_TRACE(cases.where());
    const std::string text = wild_line(cases.rng());
    check_report(report_of(text), text);
  }
}

TEST(ModanFuzz, LongLinesAndLargeFiles) {
  const std::string single = modan_test::fixture("single.tmp");
  // The million-digit number is beyond the single range and must end as a read error; the junk
  // after the count is dropped by skip_line.
  const std::string cases[] = {
      std::string(1 << 20, ' ') + single,                                    // a megabyte of blanks first
      "1" + std::string(1 << 20, ' ') + "junk\r\n2.5e-7\r\n1e-10\r\n1\r\n",  // a long first line
      "1\r\n" + std::string(1 << 20, '7') + "\r\n1e-10\r\n1\r\n",            // a million-digit number
      std::string(200000, '\n') + single,                                    // many empty lines
  };
  for (const auto& text : cases) check_report(report_of(text), text.substr(0, 0));
}

TEST(ModanFuzz, ThroughTheRealProgram) {
  // All runs share the folder, so each one has to replace the report of the run before.
  surge_testing::TempFolder dir;
  for (surge_testing::FuzzCases cases(4, 12); cases.next();) {
    SCOPED_TRACE(cases.where());
    std::mt19937& rng = cases.rng();
    const long long k = cases.number();
    const std::string text = k % 3 == 0   ? surge_testing::random_bytes(rng, 2000)
                             : k % 3 == 1 ? wild_line(rng)
                                          : surge_testing::mutated(rng, modan_test::fixture("two_conductors.tmp"));
    modan_test::write_file(dir.file("MATRIX.TMP"), text);
    // The exit code tells only whether the report was written, so 0 is expected even for input
    // that cannot be read as a line.
    ASSERT_EQ(modan_test::run_modan_in(dir.path()), 0);
    const std::string report = modan_test::read_file(dir.file("modan.dat"));
    check_report(report, text);
    EXPECT_EQ(report, report_of(text));
  }
}

}  // namespace
