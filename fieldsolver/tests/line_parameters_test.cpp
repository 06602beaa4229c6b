// [L] and [C] of cross-sections that have closed forms.
#include "fieldsolver/line_parameters.h"

#include <gtest/gtest.h>

#include <Eigen/Dense>
#include <chrono>
#include <cmath>
#include <numbers>

#include "fieldsolver/boundary_mesh.h"
#include "fieldsolver/charge_solver.h"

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

TEST(SolveLine, CoatedWireFarAboveThePlaneIsTheConcentricClosedForm) {
  // Far above the plane the field in the coat is radial: C = 2 pi eps0 /
  // (ln(b/a) / epsr + acosh(h/b)), to (b/h)^2.
  const double a = 0.5 * kMm, b = 0.9 * kMm, h = 900 * kMm, epsr = 3.0;
  CrossSection s;
  s.wires.push_back({0.0, h, a, b - a, epsr});
  const LineParameters p = solved(s);
  EXPECT_NEAR(p.c[0] / (2 * kPi * kEps0 / (std::log(b / a) / epsr + std::acosh(h / b))), 1.0, 1e-6);
  EXPECT_NEAR(p.l[0] / (kMu0 / (2 * kPi) * std::acosh(h / a)), 1.0, 1e-6);
}

TEST(SolveLine, CoatsAsCircleModesAgreeWithCoatsAsPanels) {
  // The same coated pair with its coats' charge as Fourier modes and as
  // constant densities on inscribed polygons of m sides (which converge as
  // 1/m), extrapolated from m = 256 and 512: two discretisations of the
  // interface.
  CrossSection s;
  s.top_plane = 4 * kMm;
  s.wires.push_back({-1.1 * kMm, 2 * kMm, 0.5 * kMm, 0.4 * kMm, 2.5});
  s.wires.push_back({1.1 * kMm, 2 * kMm, 0.5 * kMm, 0.4 * kMm, 2.5});
  const BoundaryMesh modes = mesh_cross_section(s, 3, true);
  auto polygons = [&](int m) {
    BoundaryMesh mesh = modes;
    mesh.circles.clear();
    for (const CircleBoundary& c : modes.circles) {
      if (c.conductor != kInterface) {
        mesh.circles.push_back(c);
        continue;
      }
      for (int k = 0; k < m; ++k) {
        const double t1 = 2 * kPi * k / m, t2 = 2 * kPi * (k + 1) / m, t = 0.5 * (t1 + t2);
        PanelBoundary p;
        p.x1 = c.cx + c.radius * std::cos(t1);
        p.y1 = c.cy + c.radius * std::sin(t1);
        p.x2 = c.cx + c.radius * std::cos(t2);
        p.y2 = c.cy + c.radius * std::sin(t2);
        p.nx = std::cos(t);
        p.ny = std::sin(t);
        p.eps_plus = c.eps_outside;
        p.eps_minus = c.eps_inside;
        mesh.panels.push_back(p);
      }
    }
    return solve_charges(mesh).capacitance;
  };
  const std::vector<double> exact = solve_charges(modes).capacitance;
  const std::vector<double> coarse = polygons(256), fine = polygons(512);
  ASSERT_EQ(exact.size(), 4u);
  for (int k = 0; k < 4; ++k) EXPECT_NEAR((2 * fine[k] - coarse[k]) / exact[k], 1.0, 2e-4) << "C entry " << k;
}

// Hammerstad and Jensen's microstrip (1980) with their thickness
// correction, for a trace of width w and thickness t on a substrate h.
struct Microstrip {
  double z01;   // ohm, without the substrate
  double eeff;  // effective permittivity
};
Microstrip hammerstad_jensen(double u, double t, double epsr) {
  const double eta0 = 376.730313668;
  auto f = [](double v) { return 6 + (2 * kPi - 6) * std::exp(-std::pow(30.666 / v, 0.7528)); };
  auto z01 = [&](double v) { return eta0 / (2 * kPi) * std::log(f(v) / v + std::sqrt(1 + 4 / (v * v))); };
  auto a = [](double v) {
    return 1 + std::log((std::pow(v, 4) + std::pow(v / 52, 2)) / (std::pow(v, 4) + 0.432)) / 49 +
           std::log(1 + std::pow(v / 18.1, 3)) / 18.7;
  };
  const double b = 0.564 * std::pow((epsr - 0.9) / (epsr + 3), 0.053);
  auto ee = [&](double v) { return (epsr + 1) / 2 + (epsr - 1) / 2 * std::pow(1 + 10 / v, -a(v) * b); };
  const double coth = 1 / std::tanh(std::sqrt(6.517 * u));
  const double du1 = t / kPi * std::log(1 + 4 * std::exp(1.0) / (t * coth * coth));
  const double dur = 0.5 * (1 + 1 / std::cosh(std::sqrt(epsr - 1))) * du1;
  const double u1 = u + du1, ur = u + dur;
  return {z01(u1), ee(ur) * std::pow(z01(u1) / z01(ur), 2)};
}

TEST(SolveLine, MicrostripWithinTheClosedFormsStatedAccuracy) {
  // Stated: Z01 within 0.01 % for w/h <= 1 and 0.03 % up to 1000, eeff
  // within 0.2 % for epsr < 128 and w/h of 0.01 to 100; a thin trace
  // (t/h = 0.001) keeps the thickness correction small.
  const double h = 1 * kMm, t = 0.001;
  for (double epsr : {2.2, 4.4, 10.2})
    for (double u : {0.5, 1.0, 2.0, 4.0}) {
      SCOPED_TRACE(testing::Message() << "epsr " << epsr << " w/h " << u);
      CrossSection s;
      s.layers.push_back({h, epsr});
      s.traces.push_back({0.0, h, u * h, t * h});
      const LineParameters p = solved(s);
      EXPECT_LT(p.change, kPanelTolerance);
      const Microstrip closed = hammerstad_jensen(u, t, epsr);
      EXPECT_NEAR(std::sqrt(p.l[0] / p.c0[0]) / closed.z01, 1.0, u <= 1 ? 1e-4 : 3e-4);
      EXPECT_NEAR(p.c[0] / p.c0[0] / closed.eeff, 1.0, 2e-3);
    }
}

TEST(SolveLine, WiresTooCloseForTheModesAreNotClaimedConverged) {
  // A gap of 1e-5 of the radius asks for thousands of modes: the mesh
  // cannot be refined, and two equal levels must not pass for converged.
  CrossSection s;
  s.wires.push_back({0.0, 3 * kMm, 1 * kMm});
  s.wires.push_back({2.00001 * kMm, 3 * kMm, 1 * kMm});
  ASSERT_EQ(formats::check_cross_section(s), "");
  const LineParameters p = solve_line(s);
  EXPECT_EQ(p.status, LineStatus::kNotConverged);
  EXPECT_TRUE(p.too_close);
  EXPECT_NE(failure_text(p).find("too close together"), std::string::npos);
}

TEST(SolveLine, NineInsulatedWiresMakeAPhysicalLine) {
  // A ribbon cable: the line the F3 dialogue takes, symmetric, mutual L
  // positive, mutual C negative, [C] diagonally dominant, and symmetric
  // about the middle wire.
  CrossSection s;
  for (int i = 0; i < 9; ++i) s.wires.push_back({1.27 * i * kMm, 1.0 * kMm, 0.16 * kMm, 0.3 * kMm, 3.5});
  const LineParameters p = solved(s);
  const int n = p.n;
  ASSERT_EQ(n, 9);
  for (int i = 0; i < n; ++i) {
    double row = p.c[i * n + i];
    for (int j = 0; j < n; ++j) {
      EXPECT_EQ(p.l[i * n + j], p.l[j * n + i]);
      EXPECT_EQ(p.c[i * n + j], p.c[j * n + i]);
      EXPECT_NEAR(p.c[i * n + j], p.c[(n - 1 - i) * n + (n - 1 - j)], 1e-6 * p.c[i * n + i]);
      if (i == j) continue;
      EXPECT_GT(p.l[i * n + j], 0.0);
      EXPECT_LT(p.c[i * n + j], 0.0);
      row += p.c[i * n + j];
    }
    EXPECT_GT(row, 0.0) << "row " << i + 1;
  }
}

}  // namespace
}  // namespace fieldsolver
