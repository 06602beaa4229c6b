// The modal quantities of the lossless line and their sections of the
// report: modal voltage and current matrices, modal velocities, the
// characteristic impedance matrix and the propagation times.
//
// Working matrices are 9 x 9 single precision by columns (leading
// dimension kLd); the eigen-solver's arrays are n x n doubles with leading
// dimension n.
#include <algorithm>
#include <cmath>
#include <limits>

#include "formats/modal_report.h"
#include "modan/eigen.h"
#include "modan/modal_analysis.h"
#include "single_mean.h"

namespace modan {

static_assert(kMaxConductors <= kMaxOrder, "the numeric kernel takes every line");

namespace {

// Physical constants, single precision as the line data.
constexpr float kMu0 = 1.2566372E-6f;    // H/m
constexpr float kEps0 = 8.8542E-12f;     // F/m
constexpr float kLight2 = 8.987552E16f;  // c**2, m**2/s**2

bool all_finite(const float* a, int n) {
  for (int j = 0; j < n; ++j)
    for (int i = 0; i < n; ++i)
      if (!std::isfinite(a[j * kLd + i])) return false;
  return true;
}

bool all_finite(const double* a, int count) {
  for (int k = 0; k < count; ++k)
    if (!std::isfinite(a[k])) return false;
  return true;
}

// The message of an [L] whose quantities leave the single-precision range.
constexpr const char* kLOverflow = "MATRIX [L] OVERFLOW";

// B x = lambda A x for A = X and B = [C] / eps0 (dense, leading dimension
// n, both overwritten): w descending, unit eigenvectors in v.  When [L] is
// not positive definite the problem is solved from the side of [C], when
// that one is, as X x = mu B x with lambda = 1 / mu: a nonphysical line
// then shows its true eigenvalues, the negative ones included.
bool solve_pencil(int n, double* b, double* a, double* w, double* v) {
  double a0[81], b0[81];
  std::copy(a, a + n * n, a0);
  std::copy(b, b + n * n, b0);
  if (solve_generalized_eigen(n, b, a, w, v) == Status::kSuccess) return true;
  double mu[kMaxConductors] = {};
  double y[81] = {};
  if (solve_generalized_eigen(n, a0, b0, mu, y) != Status::kSuccess) return false;
  int order[kMaxConductors];
  for (int k = 0; k < n; ++k) {
    if (mu[k] == 0.0) return false;
    order[k] = k;
  }
  std::stable_sort(order, order + n, [&](int p, int q) { return 1.0 / mu[p] > 1.0 / mu[q]; });
  for (int k = 0; k < n; ++k) {
    w[k] = 1.0 / mu[order[k]];
    std::copy(y + order[k] * n, y + order[k] * n + n, v + k * n);
  }
  return true;
}

}  // namespace

// A result that overflows the single-precision range counts as the
// failure of the step that produced it, so the report never carries a
// value that is not a number.
void compute_modal_parameters(ModalRun& run, int& status) {
  Report& report = run.report;
  LineData& line = run.line;
  const int n = line.n;

  report.empty(1);
  report.text(formats::kParametersTitle);
  report.empty(2);

  float x[81] = {};
  float mv[81] = {};
  float mv_inv[81] = {};
  float p[81] = {};
  float mi[81] = {};
  int pivots[kMaxConductors] = {};
  auto at = [](float* a, int i, int j) -> float& { return a[(j - 1) * kLd + (i - 1)]; };

  // X = ([L] / mu0)^-1, symmetrized.  [L] is singular when a pivot is lost
  // in the rounding of single precision: no larger than n epsilon times
  // the largest element.
  float largest = 0.0f;
  for (int j = 1; j <= n; ++j)
    for (int i = 1; i <= n; ++i) {
      at(x, i, j) = line.L(i, j) / kMu0;
      largest = std::max(largest, std::fabs(at(x, i, j)));
    }
  const float tolerance = static_cast<float>(n) * std::numeric_limits<float>::epsilon() * largest;
  const bool in_range = all_finite(x, n);
  const bool singular = in_range && invert_matrix(x, n, kLd, pivots, tolerance) != Status::kSuccess;
  if (!in_range || singular || !all_finite(x, n)) {
    status = kStatusFatal;
    report.empty(2);
    report.message(singular ? "MATRIX [L] SINGULAR" : kLOverflow);
    return;
  }
  for (int i = 1; i <= n; ++i) {
    for (int j = i + 1; j <= n; ++j) {
      const float t = mean(at(x, i, j), at(x, j, i));
      at(x, i, j) = t;
      at(x, j, i) = t;
    }
  }

  // B x = lambda A x with A = X and B = [C] / eps0: the eigenvalues of
  // ([L] / mu0)([C] / eps0), largest first.
  double a[81] = {};
  double b[81] = {};
  double w[kMaxConductors] = {};
  double v[81] = {};
  for (int j = 1; j <= n; ++j) {
    for (int i = 1; i <= n; ++i) {
      a[(j - 1) * n + (i - 1)] = at(x, i, j);
      b[(j - 1) * n + (i - 1)] = line.C(i, j) / kEps0;
    }
  }
  if (!all_finite(b, n * n) || !solve_pencil(n, b, a, w, v) || !all_finite(w, n) || !all_finite(v, n * n)) {
    status = kStatusFatal;
    report.message("EIGENVALUES COULD NOT BE COMPUTED");
    return;
  }
  for (int j = 1; j <= n; ++j) {
    for (int i = 1; i <= n; ++i) {
      at(mv, i, j) = static_cast<float>(v[(j - 1) * n + (i - 1)]);
      at(mv_inv, i, j) = at(mv, i, j);
    }
  }
  // The eigenvalues of [L][C], s**2/m**2.
  double lambda[kMaxConductors] = {};
  for (int k = 0; k < n; ++k) lambda[k] = w[k] / static_cast<double>(kLight2);

  report.text(formats::kModalVoltageHeading);
  report.empty(1);
  report.matrix(mv, n);

  // Velocities, ascending since the eigenvalues descend.
  float velocity[kMaxConductors] = {};
  for (int k = 0; k < n; ++k) {
    const double vk = lambda[k] > 0.0 ? 1.0 / std::sqrt(lambda[k]) : 0.0;
    if (!(lambda[k] > 0.0) || !(vk <= std::numeric_limits<float>::max())) {
      status = kStatusFatal;
      report.empty(2);
      report.text(" MODAL VELOCITIES COULD NOT BE COMPUTED");
      report.empty(1);
      report.text(" EIGENVALUES (s**2/m**2)");
      report.empty(1);
      report.numbers(lambda, n);
      report.empty(2);
      return;
    }
    velocity[k] = static_cast<float>(vk);
  }

  if (invert_matrix(mv_inv, n, kLd, pivots) != Status::kSuccess || !all_finite(mv_inv, n)) {
    status = kStatusFatal;
    report.empty(2);
    report.message("MODAL VOLTAGE MATRIX SINGULAR");
    return;
  }

  // Mi = [L]^-1 Mv diag(1 / v); the admittance Mi Mv^-1, inverted to
  // Zc = Mv Mi^-1.
  for (int j = 1; j <= n; ++j)
    for (int i = 1; i <= n; ++i) at(p, i, j) = at(x, i, j) / kMu0;
  multiply_matrices(p, mv, mi, n, n, n, kLd, kLd, kLd);
  for (int k = 1; k <= n; ++k)
    for (int i = 1; i <= n; ++i) at(mi, i, k) = at(mi, i, k) / velocity[k - 1];
  bool formed = all_finite(p, n) && all_finite(mi, n);
  if (formed) {
    multiply_matrices(mi, mv_inv, p, n, n, n, kLd, kLd, kLd);
    formed = all_finite(p, n) && invert_matrix(p, n, kLd, pivots) == Status::kSuccess && all_finite(p, n);
  }
  if (!formed) {
    status = kStatusFatal;
    report.empty(2);
    report.message("MODAL CURRENT MATRIX SINGULAR");
    return;
  }

  report.empty(2);
  report.text(formats::kModalCurrentHeading);
  report.empty(1);
  report.matrix(mi, n);

  report.empty(2);
  report.text(formats::kVelocitiesHeading);
  report.empty(1);
  report.numbers(velocity, n);

  report.empty(2);
  report.text(formats::kImpedanceHeading);
  report.empty(1);
  report.matrix(p, n);

  // Propagation times; a quotient beyond the single range is written as
  // the double it is rather than as an overflow.
  double times[kMaxConductors] = {};
  for (int k = 0; k < n; ++k) {
    const float t = line.length / velocity[k];
    times[k] =
        std::isfinite(t) ? static_cast<double>(t) : static_cast<double>(line.length) / static_cast<double>(velocity[k]);
  }
  report.empty(2);
  report.text(formats::kPropagationHeading);
  report.empty(1);
  report.numbers(times, n);
}

}  // namespace modan
