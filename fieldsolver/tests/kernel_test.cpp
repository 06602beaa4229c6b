// The closed forms of the charge kernels against the charges they stand
// for, summed by quadrature, and their fields against the potentials'
// gradients.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "fieldsolver/charge_kernels.h"

namespace fieldsolver {
namespace {

constexpr double kPi = std::numbers::pi;

// The potential and field of point charges, eps0 = 1.
PointField charges(const std::vector<double>& xs, const std::vector<double>& ys, const std::vector<double>& qs,
                   double x, double y) {
  PointField f;
  for (std::size_t i = 0; i < xs.size(); ++i) {
    const double dx = x - xs[i], dy = y - ys[i];
    const double r2 = dx * dx + dy * dy;
    f.potential += -qs[i] * std::log(r2) / (4.0 * kPi);
    f.ex += qs[i] * dx / (2.0 * kPi * r2);
    f.ey += qs[i] * dy / (2.0 * kPi * r2);
  }
  return f;
}

// A panel as many small line charges (midpoint rule, panels far enough
// from the point for it to be accurate).
PointField panel_by_quadrature(double x1, double y1, double x2, double y2, double x, double y) {
  const int m = 20000;
  const double length = std::hypot(x2 - x1, y2 - y1);
  std::vector<double> xs, ys, qs;
  for (int i = 0; i < m; ++i) {
    const double s = (i + 0.5) / m;
    xs.push_back(x1 + s * (x2 - x1));
    ys.push_back(y1 + s * (y2 - y1));
    qs.push_back(length / m);
  }
  return charges(xs, ys, qs, x, y);
}

TEST(PanelKernel, MatchesItsChargeAndItsGradient) {
  struct Case {
    double x1, y1, x2, y2, x, y;
  } cases[] = {
      {0.0, 0.0, 1.0, 0.0, 0.5, 0.3},    // above the middle
      {0.0, 0.0, 1.0, 0.0, 0.3, -0.2},   // below
      {0.2, 0.1, 0.7, 0.9, 2.0, -1.0},   // slanted, far off
      {0.0, 0.0, 1.0, 0.0, 1.8, 0.0},    // on its line, beyond its end
      {1.0, 2.0, 1.0, 0.0, 1.05, 1.0},   // vertical, close beside
      {-3.0, 1.0, 2.0, 1.0, -7.0, 4.0},  // long
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "panel (" << c.x1 << ", " << c.y1 << ")-(" << c.x2 << ", " << c.y2 << ") at ("
                                    << c.x << ", " << c.y << ")");
    const PointField f = panel_field(c.x1, c.y1, c.x2, c.y2, c.x, c.y);
    const PointField q = panel_by_quadrature(c.x1, c.y1, c.x2, c.y2, c.x, c.y);
    EXPECT_NEAR(f.potential, q.potential, 1e-6);
    EXPECT_NEAR(f.ex, q.ex, 1e-5);
    EXPECT_NEAR(f.ey, q.ey, 1e-5);
    const double h = 1e-5;
    const double gx = (panel_field(c.x1, c.y1, c.x2, c.y2, c.x + h, c.y).potential -
                       panel_field(c.x1, c.y1, c.x2, c.y2, c.x - h, c.y).potential) /
                      (2 * h);
    const double gy = (panel_field(c.x1, c.y1, c.x2, c.y2, c.x, c.y + h).potential -
                       panel_field(c.x1, c.y1, c.x2, c.y2, c.x, c.y - h).potential) /
                      (2 * h);
    EXPECT_NEAR(f.ex, -gx, 1e-7);
    EXPECT_NEAR(f.ey, -gy, 1e-7);
  }
}

TEST(PanelKernel, SelfPotentialIsTheLimitOnThePanel) {
  for (double length : {0.01, 1.0, 7.0}) {
    const double on = panel_self_potential(length);
    const double near = panel_field(0.0, 0.0, length, 0.0, 0.5 * length, 1e-9 * length).potential;
    EXPECT_NEAR(on, near, 1e-8 * length) << "length " << length;
    // Across the panel the normal field jumps by the density, 1.
    const double above = panel_field(0.0, 0.0, length, 0.0, 0.5 * length, 1e-9 * length).ey;
    const double below = panel_field(0.0, 0.0, length, 0.0, 0.5 * length, -1e-9 * length).ey;
    EXPECT_NEAR(above - below, 1.0, 1e-8);
    EXPECT_NEAR(above + below, 0.0, 1e-8);
  }
}

// The density of mode u (1, cos t, sin t, cos 2t, ...) at angle t.
double density(int u, double t) {
  const int k = (u + 1) / 2;
  return u == 0 ? 1.0 : (u % 2 == 1 ? std::cos(k * t) : std::sin(k * t));
}

TEST(CircleKernel, ModesMatchTheirChargesInsideAndOutside) {
  const double cx = 0.3, cy = -0.2, a = 0.5;
  const int order = 6;
  // The ring as many line charges: the trapezoidal rule is exact to
  // rounding for these periodic densities at points off the ring.
  const int m = 4000;
  const double points[][2] = {{1.4, 0.7}, {-0.9, -0.6}, {0.45, -0.1}, {0.1, 0.05}, {0.3, 0.25}};
  for (const auto& p : points) {
    std::vector<PointField> f(2 * order + 1);
    circle_mode_fields(cx, cy, a, order, p[0], p[1], f.data());
    for (int u = 0; u <= 2 * order; ++u) {
      std::vector<double> xs, ys, qs;
      for (int i = 0; i < m; ++i) {
        const double t = 2.0 * kPi * i / m;
        xs.push_back(cx + a * std::cos(t));
        ys.push_back(cy + a * std::sin(t));
        qs.push_back(density(u, t) * 2.0 * kPi * a / m);
      }
      const PointField q = charges(xs, ys, qs, p[0], p[1]);
      SCOPED_TRACE(testing::Message() << "mode " << u << " at (" << p[0] << ", " << p[1] << ")");
      EXPECT_NEAR(f[u].potential, q.potential, 1e-10);
      EXPECT_NEAR(f[u].ex, q.ex, 1e-9);
      EXPECT_NEAR(f[u].ey, q.ey, 1e-9);
    }
  }
}

TEST(CircleKernel, NormalFieldJumpsByTheDensityAcrossTheCircle) {
  const double a = 2.0;
  const int order = 4;
  const double t = 0.7;
  std::vector<PointField> out(2 * order + 1), in(2 * order + 1);
  const double e = 1e-9;
  circle_mode_fields(0.0, 0.0, a, order, (a + e) * std::cos(t), (a + e) * std::sin(t), out.data());
  circle_mode_fields(0.0, 0.0, a, order, (a - e) * std::cos(t), (a - e) * std::sin(t), in.data());
  for (int u = 0; u <= 2 * order; ++u) {
    const double en_out = out[u].ex * std::cos(t) + out[u].ey * std::sin(t);
    const double en_in = in[u].ex * std::cos(t) + in[u].ey * std::sin(t);
    EXPECT_NEAR(en_out - en_in, density(u, t), 1e-7) << "mode " << u;
    EXPECT_NEAR(0.5 * (en_out + en_in), u == 0 ? 0.5 : 0.0, 1e-7) << "mode " << u;
    EXPECT_NEAR(out[u].potential, in[u].potential, 1e-8) << "mode " << u;
  }
}

}  // namespace
}  // namespace fieldsolver
