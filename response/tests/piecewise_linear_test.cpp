// The exact solve of the nonlinear resistors on their own nodes:
// S u + I(u) = r against a brute-force search over every combination of
// curve segments, from random starts and along a path of right sides that
// sweeps the curves back and forth, through rest (r = 0) and tiny signals.
#include "response/piecewise_linear.h"

#include <gtest/gtest.h>

#include <Eigen/Dense>
#include <cmath>
#include <limits>
#include <random>

namespace response_test {
namespace {

using response::Curve;
using response::Matrix;
constexpr int K = response::kMaxConductors;

// A random increasing curve; `far` adds points 1e6 V out along its end
// slopes, which changes nothing of the function but the size of its
// voltages.
Curve random_curve(std::mt19937& rng, bool far = false) {
  std::uniform_int_distribution<int> points(2, 5);
  std::uniform_real_distribution<double> gap(0.2, 2), slope_exp(-6, 1);
  const int np = points(rng);
  std::vector<double> x(np), y(np);
  x[0] = -3 + gap(rng);
  y[0] = -std::pow(10.0, slope_exp(rng)) * 3;
  for (int j = 1; j < np; ++j) {
    x[j] = x[j - 1] + gap(rng);
    y[j] = y[j - 1] + std::pow(10.0, slope_exp(rng)) * (x[j] - x[j - 1]);
  }
  if (far) {
    const double s0 = (y[1] - y[0]) / (x[1] - x[0]), s1 = (y[np - 1] - y[np - 2]) / (x[np - 1] - x[np - 2]);
    x.insert(x.begin(), x[0] - 1e6);
    y.insert(y.begin(), y[0] - 1e6 * s0);
    x.push_back(x.back() + 1e6);
    y.push_back(y.back() + 1e6 * s1);
  }
  Curve c;
  c.set(x, y);
  return c;
}

Matrix random_schur(int n, std::mt19937& rng) {
  std::uniform_real_distribution<double> entry(-1, 1);
  Eigen::MatrixXd g(n, n);
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j) g(i, j) = entry(rng);
  const Eigen::MatrixXd s = 0.02 * (g * g.transpose() / n + 0.05 * Eigen::MatrixXd::Identity(n, n));
  Matrix m{};
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j) m[i * K + j] = (s(i, j) + s(j, i)) / 2;
  return m;
}

// Every combination of segments solved and the one whose solution lies in
// its segments kept.
std::vector<double> brute_force(const Matrix& s, int n, const std::vector<Curve>& curves, const double* r) {
  std::vector<int> seg(n, 0);
  while (true) {
    Eigen::MatrixXd a(n, n);
    Eigen::VectorXd b(n);
    for (int i = 0; i < n; ++i) {
      for (int j = 0; j < n; ++j) a(i, j) = s[i * K + j];
      const Curve& c = curves[i];
      a(i, i) += c.s[seg[i]];
      b(i) = r[i] - (c.y[seg[i]] - c.s[seg[i]] * c.x[seg[i]]);
    }
    const Eigen::VectorXd u = a.ldlt().solve(b);
    bool inside = true;
    for (int i = 0; i < n; ++i) {
      const Curve& c = curves[i];
      const double slack = 1e-9 * (1 + std::fabs(u(i)));
      if (seg[i] > 0 && u(i) < c.x[seg[i]] - slack) inside = false;
      if (seg[i] < c.n - 2 && u(i) > c.x[seg[i] + 1] + slack) inside = false;
    }
    if (inside) return std::vector<double>(u.data(), u.data() + n);
    int k = 0;
    while (k < n && ++seg[k] == curves[k].n - 1) seg[k++] = 0;
    if (k == n) return {};
  }
}

struct System {
  int n;
  Matrix s;
  std::vector<Curve> curves;
  response::PiecewiseLinearSolver solver;
};

void make(System& st, int n, std::mt19937& rng, bool far = false) {
  st.n = n;
  st.s = random_schur(n, rng);
  st.curves.clear();
  for (int k = 0; k < n; ++k) st.curves.push_back(random_curve(rng, far));
  std::vector<const Curve*> ptr;
  for (const Curve& c : st.curves) ptr.push_back(&c);
  ASSERT_TRUE(st.solver.init(st.s, n, ptr));
}

void expect_solution(System& st, const double* r, double* u, const std::string& what) {
  double i[K];
  ASSERT_TRUE(st.solver.solve(r, u, i)) << what;
  const std::vector<double> exact = brute_force(st.s, st.n, st.curves, r);
  ASSERT_EQ(exact.size(), static_cast<std::size_t>(st.n)) << what;
  for (int k = 0; k < st.n; ++k) {
    EXPECT_NEAR(u[k], exact[k], 1e-9 * (1 + std::fabs(exact[k]))) << what << ", unknown " << k;
    EXPECT_NEAR(i[k], st.curves[k].at(u[k]), 1e-9 * (1e-6 + std::fabs(i[k]))) << what << ", current " << k;
  }
}

TEST(PiecewiseLinear, SolvesExactlyFromAnyGuess) {
  std::mt19937 rng(21);
  std::uniform_real_distribution<double> guess(-5, 5), side(-0.2, 0.2);
  for (int n = 1; n <= 4; ++n)
    for (int trial = 0; trial < 60; ++trial) {
      System st;
      make(st, n, rng, trial % 2 == 1);
      for (double scale : {1.0, 1e-3, 1e-10, 0.0}) {
        double r[K], u[K];
        for (int k = 0; k < n; ++k) r[k] = side(rng) * scale, u[k] = guess(rng);
        expect_solution(
            st, r, u,
            "n = " + std::to_string(n) + ", trial " + std::to_string(trial) + ", scale " + std::to_string(scale));
      }
    }
}

TEST(PiecewiseLinear, FollowsASweepThroughTheBreakpointsAndBackToRest) {
  std::mt19937 rng(22);
  for (int n : {1, 3, 9}) {
    System st;
    make(st, n, rng);
    std::vector<double> phase(n), amp(n);
    std::uniform_real_distribution<double> p(0, 6.28), a(0.01, 0.3);
    for (int k = 0; k < n; ++k) phase[k] = p(rng), amp[k] = a(rng);
    double u[K] = {};
    for (int step = 0; step <= 400; ++step) {
      // A decaying oscillation: the last steps are at rest to 1e-12 and 0.
      const double decay = step < 380 ? std::exp(-step / 15.0) : 0;
      double r[K];
      for (int k = 0; k < n; ++k) r[k] = amp[k] * decay * std::sin(0.3 * step + phase[k]);
      if (n <= 4)
        expect_solution(st, r, u, "n = " + std::to_string(n) + ", step " + std::to_string(step));
      else {
        double i[K];
        ASSERT_TRUE(st.solver.solve(r, u, i)) << "n = " << n << ", step " << step;
        // The residual of the equations at rounding level.
        for (int k = 0; k < n; ++k) {
          double f = st.curves[k].at(u[k]) - r[k], size = std::fabs(r[k]) + std::fabs(st.curves[k].at(u[k]));
          for (int j = 0; j < n; ++j) f += st.s[k * K + j] * u[j], size += std::fabs(st.s[k * K + j] * u[j]);
          EXPECT_LE(std::fabs(f), 1e-12 * size + 1e-18) << "n = " << n << ", step " << step;
        }
      }
    }
    // A sweep meets few combinations: the factors are reused.
    EXPECT_LT(st.solver.combinations(), 100u) << n;
  }
}

TEST(PiecewiseLinear, RightSidesThatAreNotNumbersAreRefused) {
  std::mt19937 rng(23);
  System st;
  make(st, 3, rng);
  for (double bad : {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity()}) {
    double r[K] = {0.1, bad, -0.1}, u[K] = {}, i[K];
    EXPECT_FALSE(st.solver.solve(r, u, i)) << bad;
  }
  // and the solver still works afterwards
  double r[K] = {0.01, 0.02, -0.01}, u[K] = {};
  expect_solution(st, r, u, "after a refused right side");
}

}  // namespace
}  // namespace response_test
