// [L] and [C] of cross-sections that have closed forms.
#include "fieldsolver/line_parameters.h"

#include <gtest/gtest.h>

#include <Eigen/Dense>
#include <chrono>
#include <cmath>
#include <numbers>

namespace fieldsolver {
namespace {

using formats::CrossSection;
using formats::Reference;
using formats::Trace;
using formats::Wire;

constexpr double kPi = std::numbers::pi;
constexpr double kMm = 1e-3;

using Matrix = Eigen::Matrix<double, Eigen::Dynamic, Eigen::Dynamic, Eigen::RowMajor>;

Matrix matrix(const std::vector<double>& a, int n) { return Eigen::Map<const Matrix>(a.data(), n, n); }

LineParameters solved(const CrossSection& s) {
  EXPECT_EQ(formats::check_cross_section(s), "");
  const auto start = std::chrono::steady_clock::now();
  LineParameters p = solve_line(s);
  const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  EXPECT_EQ(p.status, LineStatus::kConverged) << "change " << p.change << " after " << p.levels << " levels";
  std::printf("levels %d unknowns %d change %.2e  %.1f ms\n", p.levels, p.unknowns, p.change, ms);
  return p;
}

// In a homogeneous medium [L][C] = mu0 eps0 epsr.
void expect_homogeneous(const LineParameters& p, double epsr) {
  const Matrix lc = matrix(p.l, p.n) * matrix(p.c, p.n);
  const Matrix expected = kMu0 * kEps0 * epsr * Matrix::Identity(p.n, p.n);
  EXPECT_LT((lc - expected).cwiseAbs().maxCoeff(), 1e-6 * kMu0 * kEps0 * epsr);
}

TEST(SolveLine, OneWireAbovePlaneIsTheClosedForm) {
  for (double h_over_r : {1.02, 1.2, 3.0, 10.0, 1000.0}) {
    SCOPED_TRACE(testing::Message() << "h/r " << h_over_r);
    CrossSection s;
    s.wires.push_back({0.0, h_over_r * 0.5 * kMm, 0.5 * kMm});
    const LineParameters p = solved(s);
    const double exact = kMu0 / (2 * kPi) * std::acosh(h_over_r);
    EXPECT_NEAR(p.l[0] / exact, 1.0, 1e-6);
    expect_homogeneous(p, 1.0);
  }
}

TEST(SolveLine, TwoWireLineIsTheClosedForm) {
  // Signal wire of radius a, reference wire of radius b, centres d apart:
  // C = 2 pi eps0 / acosh((d^2 - a^2 - b^2) / (2 a b)).
  struct Case {
    double a, b, d;
  } cases[] = {{0.5, 0.5, 1.1}, {0.5, 0.5, 3.0}, {0.2, 0.7, 1.0}, {1.0, 0.1, 20.0}};
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << "a " << k.a << " b " << k.b << " d " << k.d);
    CrossSection s;
    s.reference = Reference::kLastWire;
    s.wires.push_back({0.0, 0.0, k.a * kMm});
    s.wires.push_back({k.d * kMm, 0.3 * kMm, k.b * kMm});
    s.wires.back().x = std::sqrt(k.d * k.d - 0.09) * kMm;
    const LineParameters p = solved(s);
    const double exact = 2 * kPi * kEps0 / std::acosh((k.d * k.d - k.a * k.a - k.b * k.b) / (2 * k.a * k.b));
    EXPECT_NEAR(p.c[0] / exact, 1.0, 1e-6);
    expect_homogeneous(p, 1.0);
  }
}

TEST(SolveLine, ThinWiresAbovePlaneAreTheirImages) {
  // L(i,j) = mu0 / 2 pi ln(D_ij / d_ij), D to the image; L(i,i) with
  // d_ii = r: thin wires, r / spacing = 1e-4, so proximity is below 1e-8.
  const double r = 1e-4 * kMm;
  const std::vector<std::vector<std::pair<double, double>>> lines = {
      {{0.0, 1.0}, {2.0, 1.0}},
      {{0.0, 1.0}, {1.0, 2.5}, {3.0, 0.5}},
  };
  for (const auto& line : lines) {
    CrossSection s;
    for (const auto& [x, y] : line) s.wires.push_back({x * kMm, y * kMm, r});
    const LineParameters p = solved(s);
    const int n = p.n;
    for (int i = 0; i < n; ++i)
      for (int j = 0; j < n; ++j) {
        const auto [xi, yi] = line[i];
        const auto [xj, yj] = line[j];
        const double d = i == j ? r / kMm : std::hypot(xi - xj, yi - yj);
        const double image = std::hypot(xi - xj, yi + yj);
        const double thin = kMu0 / (2 * kPi) * std::log(image / d);
        EXPECT_NEAR(p.l[i * n + j] / thin, 1.0, 1e-6) << "L(" << i + 1 << "," << j + 1 << ") of " << n;
      }
    expect_homogeneous(p, 1.0);
  }
}

TEST(SolveLine, ThinWireBetweenPlanes) {
  // A line charge midway between planes b apart: L = mu0 / 2 pi ln(2b / (pi r)).
  CrossSection s;
  const double b = 4.0 * kMm;
  const double r = 1e-3 * kMm;
  s.top_plane = b;
  s.wires.push_back({0.0, b / 2, r});
  const LineParameters p = solved(s);
  EXPECT_NEAR(p.l[0] / (kMu0 / (2 * kPi) * std::log(2 * b / (kPi * r))), 1.0, 5e-4);
}

TEST(SolveLine, FilledStriplineScalesCByEpsr) {
  CrossSection s;
  s.top_plane = 2.0 * kMm;
  s.layers.push_back({2.0 * kMm, 4.0});
  s.traces.push_back({0.0, 0.9 * kMm, 1.0 * kMm, 0.2 * kMm});
  const LineParameters p = solved(s);
  EXPECT_NEAR(p.c[0] / p.c0[0], 4.0, 1e-9);
  expect_homogeneous(p, 4.0);
}

}  // namespace
}  // namespace fieldsolver
