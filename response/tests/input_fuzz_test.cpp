// Random and mutated problem files through the solver's readers: each
// either takes a file, and then holds only values the solver can use, or
// refuses it with a message of printable lines.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "formats/result_file.h"
#include "response/problem.h"
#include "response/run.h"
#include "support/problem_files.h"
#include "testing/fuzz.h"

namespace response_test {
namespace {

using response::Element;
using response::LineData;
using response::TimeData;

::testing::AssertionResult printable_message(const std::string& error) {
  // A refusal must say something, so an empty text fails before any byte is looked at.
  if (error.empty()) return ::testing::AssertionFailure() << "a refusal without a message";
  // Read as unsigned so that bytes from 0x80 up compare as large numbers, not negative ones.
  // Newline is the only control byte let through; a carriage return or tab fails.
  for (unsigned char ch : error)
    if (ch != '\n' && (ch < 0x20 || ch > 0x7e))
      return ::testing::AssertionFailure() << "byte " << int(ch) << " in the message: " << error;
  return ::testing::AssertionSuccess();
}

bool finite(const std::vector<double>& v) {
  for (double x : v)
    if (!std::isfinite(x)) return false;
  return true;
}

// The ASSERT macros need a function that returns void, and they leave only that function. The
// callers therefore ask HasFatalFailure() before going on to the next case.
void check_line(const LineData& line) {
  ASSERT_GE(line.n, 1);
  ASSERT_LE(line.n, response::kMaxConductors);
  for (int i = 0; i < line.n; ++i)
    for (int j = 0; j < line.n; ++j) {
      const int at = i * response::kMaxConductors + j;
      ASSERT_TRUE(std::isfinite(line.l[at]) && std::isfinite(line.c[at])) << i << "," << j;
      // Exact equality is required of [L], not closeness. [C] is only required to be finite here.
      ASSERT_EQ(line.l[at], line.l[j * response::kMaxConductors + i]) << "[L] not symmetric";
    }
  ASSERT_TRUE(std::isfinite(line.length) && line.length > 0) << line.length;
}

void check_elements(const std::vector<Element>& elements, int n) {
  // One element for each conductor at each of the two networks: a line of 2 conductors needs 4.
  ASSERT_EQ(elements.size(), static_cast<std::size_t>(2 * n));
  for (const Element& e : elements) {
    ASSERT_TRUE(std::isfinite(e.r) && std::isfinite(e.g) && std::isfinite(e.l) && std::isfinite(e.c));
    ASSERT_GE(e.r, 0);
    ASSERT_GE(e.g, 0);
    ASSERT_TRUE(finite(e.x) && finite(e.y));
    // The two vectors hold the coordinates of the same points, so they must match in length for
    // every kind of element; the limits on the count apply only to the kinds that need a curve.
    ASSERT_EQ(e.x.size(), e.y.size());
    if (e.kind == response::GENERATOR || e.kind == response::NONLINEAR_RESISTOR) {
      ASSERT_GE(e.x.size(), static_cast<std::size_t>(response::kMinPoints));
      ASSERT_LE(e.x.size(), static_cast<std::size_t>(response::kMaxPoints));
    }
    if (e.kind == response::INTERCONNECTION) {
      // Targets count conductors from 1, so 0 is refused and n itself is allowed.
      ASSERT_GE(e.target, 1);
      ASSERT_LE(e.target, n);
    }
  }
}

// The member line must stay declared before the texts: members are initialised in order of
// declaration, and the modal and matrix texts are made from it. The network has four elements,
// which suits its two conductors.
struct Seeds {
  Line line{2, {3e-7, 6e-8, 6e-8, 3e-7}, {1.2e-10, -2e-11, -2e-11, 1.2e-10}, 1.5};
  std::string modal, matrix, time, network;
  Seeds()
      : modal(modal_report(line)),
        matrix(matrix_text(line)),
        time(time_text(1e-10, 100, 5)),
        network(network_text({generator(50, ramp(1, 1e-9)), nonlinear({{-1, -0.1}, {0, 0}, {1, 0.2}}),
                              inductor(1e-6, 2, 1e-3), capacitor(1e-9, 1e-4, 3)})) {}
};

const Seeds& seeds() {
  // Built on the first call and then shared unchanged by all the tests, which mutate copies.
  static const Seeds s;
  return s;
}

// A mutated seed most of the time, bytes of any value now and then.
std::string variant(std::mt19937& rng, const std::string& seed) {
  // One case in eight on average is random bytes; the rest start from the seed, so that many
  // variants get past the first checks of a reader.
  return rng() % 8 == 0 ? surge_testing::random_bytes(rng, 600) : surge_testing::mutated(rng, seed);
}

TEST(InputFuzz, ModalReports) {
  int taken = 0;
  for (surge_testing::FuzzCases cases(31, 1500); cases.next();) {
    SCOPED_TRACE(cases.where());
    const std::string text = variant(cases.rng(), seeds().modal);
    LineData line;
    std::string error;
    if (response::read_modal_report(text, line, error)) {
      ++taken;
      check_line(line);
      LineData refined = line;
      // The return value is dropped on purpose of this check: whether the mutated matrix file is
      // taken or refused, the line must still be one the solver can use.
      response::refine_from_matrix_file(surge_testing::mutated(cases.rng(), seeds().matrix), refined);
      check_line(refined);
    } else {
      ASSERT_TRUE(printable_message(error));
    }
    if (HasFatalFailure()) return;
  }
  // Without this the test would pass even if the reader refused every variant, and check_line
  // would never have run.
  EXPECT_GT(taken, 0) << "no variant was a usable report";
}

TEST(InputFuzz, TimeFiles) {
  int taken = 0;
  for (surge_testing::FuzzCases cases(32, 3000); cases.next();) {
    SCOPED_TRACE(cases.where());
    const std::string text = variant(cases.rng(), seeds().time);
    TimeData time;
    std::string error;
    if (response::read_time_file(text, time, error)) {
      ++taken;
      ASSERT_TRUE(std::isfinite(time.step) && time.step > 0) << time.step;
      // Zero steps is a valid request, but the interval must be at least 1.
      ASSERT_GE(time.steps, 0);
      ASSERT_GE(time.interval, 1);
    } else {
      ASSERT_TRUE(printable_message(error));
    }
  }
  EXPECT_GT(taken, 0) << "no variant was a usable time file";
}

TEST(InputFuzz, NetworkFiles) {
  int taken = 0;
  for (surge_testing::FuzzCases cases(33, 3000); cases.next();) {
    SCOPED_TRACE(cases.where());
    std::mt19937& rng = cases.rng();
    const std::string text = variant(rng, seeds().network);
    // The conductor count varies from 1 to 3 while the seed holds four records, right for 2 only,
    // so unmatched counts are tried as well.
    const int n = 1 + static_cast<int>(rng() % 3);
    std::vector<Element> elements;
    std::string error;
    if (response::read_network_file(text, n, elements, error)) {
      ++taken;
      check_elements(elements, n);
    } else {
      ASSERT_TRUE(printable_message(error));
    }
    if (HasFatalFailure()) return;
  }
  EXPECT_GT(taken, 0) << "no variant was a usable network file";
}

// The solver's own report, mutated, through the reader of the plot chain:
// what it takes is always a whole table of finite values within the
// point budget.
TEST(InputFuzz, ResultFilesAsThePlotChainReadsThem) {
  const std::string report =
      response::compute_report(seeds().modal, time_text(1e-10, 40, 4), seeds().network, seeds().matrix).report;
  // The report must be readable before it is mutated; otherwise the refusals below would prove
  // nothing about the mutations.
  ASSERT_TRUE(formats::read_result_file(report).ok);
  int taken = 0;
  for (surge_testing::FuzzCases cases(34, 2000); cases.next();) {
    SCOPED_TRACE(cases.where());
    std::mt19937& rng = cases.rng();
    std::string text = report;
    // One to three mutations are applied on top of each other, each to the result of the one
    // before.
    for (int k = 1 + static_cast<int>(rng() % 3); k > 0; --k) text = surge_testing::mutated(rng, text);
    const formats::ResultData d = formats::read_result_file(text);
    if (!d.ok) continue;
    ++taken;
    ASSERT_GE(d.n, 1);
    ASSERT_GE(d.interval, 1);
    ASSERT_GE(d.blocks.size(), 2u);
    ASSERT_LE(d.blocks.size(), static_cast<std::size_t>(d.max_points));
    for (const auto& b : d.blocks) {
      // Each block is one whole printed step: a value for every conductor at both ends of the
      // line, so a row cut short cannot be taken.
      ASSERT_EQ(b.size(), static_cast<std::size_t>(2 * d.n));
      for (float v : b) ASSERT_TRUE(std::isfinite(v));
    }
  }
  EXPECT_GT(taken, 0);
}

}  // namespace
}  // namespace response_test
