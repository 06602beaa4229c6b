// [L] and [C] of a cross-section, refined until they settle.
#include "fieldsolver/line_parameters.h"

#include <Eigen/Dense>
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "fieldsolver/boundary_mesh.h"
#include "fieldsolver/charge_solver.h"
#include "formats/limits.h"

namespace fieldsolver {

namespace {

// The finest mesh solved: 800 MB of matrix, some seconds on a few cores.
constexpr int kMaxUnknowns = 10000;
constexpr int kMaxLevels = 9;

using Matrix = Eigen::Matrix<double, Eigen::Dynamic, Eigen::Dynamic, Eigen::RowMajor>;

int unknowns_of(const BoundaryMesh& mesh) {
  int count = static_cast<int>(mesh.panels.size()) + (mesh.ground_plane ? 0 : 1);
  for (const CircleBoundary& c : mesh.circles) count += 2 * c.order + 1;
  return count;
}

bool has_dielectrics(const formats::CrossSection& s) {
  for (const formats::Layer& l : s.layers)
    if (l.epsr != 1.0) return true;
  for (const formats::Wire& w : s.wires)
    if (w.insulation > 0.0 && w.epsr != 1.0) return true;
  return false;
}

Matrix symmetric(const std::vector<double>& a, int n) {
  const Matrix m = Eigen::Map<const Matrix>(a.data(), n, n);
  return 0.5 * (m + m.transpose());
}

// The largest change of an entry, against sqrt(X(i,i) X(j,j)).
double change(const Matrix& now, const Matrix& before) {
  double most = 0.0;
  for (int i = 0; i < now.rows(); ++i)
    for (int j = 0; j < now.cols(); ++j)
      most = std::max(most, std::fabs(now(i, j) - before(i, j)) / std::sqrt(std::fabs(now(i, i) * now(j, j))));
  return most;
}

// Mutual terms of the wrong sign within `tolerance` of the diagonal become
// 0; larger ones make the result unusable (false).
bool clear_signs(Matrix& m, double sign, double tolerance) {
  for (int i = 0; i < m.rows(); ++i)
    for (int j = 0; j < m.cols(); ++j) {
      if (i == j || m(i, j) * sign >= 0.0) continue;
      if (std::fabs(m(i, j)) > tolerance * std::sqrt(m(i, i) * m(j, j))) return false;
      m(i, j) = 0.0;
    }
  return true;
}

// By rows; an entry too small for the package's files is 0.
std::vector<double> values(const Matrix& m) {
  std::vector<double> v(m.data(), m.data() + m.size());
  for (double& x : v)
    if (std::fabs(x) < formats::kSmallestValue) x = 0.0;
  return v;
}

// One of the two matrices, refined until it settles.
struct Refinement {
  bool dielectrics = false;
  bool settled = false;
  Matrix value, before;  // in units of eps0
  double change = 0.0;
  int unknowns = 0;
  bool circles_only = true;
  bool capped = false;  // the mesh can be refined no further
};

// Solves `r` at `level`; false when the system has no solution or the
// matrix is not positive definite.
bool refine(const formats::CrossSection& section, int level, Refinement& r, const Progress& progress) {
  const BoundaryMesh mesh = mesh_cross_section(section, level, r.dielectrics);
  r.unknowns = unknowns_of(mesh);
  r.circles_only = mesh.panels.empty();
  r.capped = mesh.capped;
  if (r.unknowns > kMaxUnknowns || r.capped) return true;
  if (progress) progress(level, r.unknowns);
  const ChargeSolution s = solve_charges(mesh);
  if (s.status != ChargeStatus::kSolved) return false;
  r.before = r.value;
  r.value = symmetric(s.capacitance, mesh.signals);
  return Eigen::LLT<Matrix>(r.value).info() == Eigen::Success;
}

}  // namespace

// [C0] and [C] are refined side by side, each until it settles ([L] from
// [C0]); [C0] usually settles first.
LineParameters solve_line(const formats::CrossSection& section, const Progress& progress) {
  LineParameters result;
  const int n = section.signal_conductors();
  result.n = n;
  Refinement vacuum, full;
  full.dielectrics = true;
  const bool dielectrics = has_dielectrics(section);
  if (!dielectrics) full.settled = true;
  Matrix l, l_before;
  for (int level = 0; level < kMaxLevels && !(vacuum.settled && full.settled); ++level) {
    for (Refinement* r : {&vacuum, &full}) {
      if (r->settled) continue;
      if (!refine(section, level, *r, progress)) return result;
      if (r->unknowns > kMaxUnknowns || r->capped) {
        result.status = LineStatus::kNotConverged;
        result.too_close = r->capped;
        return result;
      }
    }
    result.levels = level + 1;
    result.tolerance = vacuum.circles_only && (full.circles_only || !dielectrics) ? kCircleTolerance : kPanelTolerance;
    result.unknowns = dielectrics ? full.unknowns : vacuum.unknowns;
    // [C0] in units of eps0: [L] = mu0 eps0 (eps0 [C0])^-1 = mu0 [C0]^-1.
    if (!vacuum.settled) {
      l_before = l;
      l = kMu0 * vacuum.value.llt().solve(Matrix::Identity(n, n));
      l = 0.5 * (l + l.transpose()).eval();
    }
    if (level == 0) continue;
    // The coarsest panels may agree by chance: panels settle from level 2.
    const bool may_settle = level >= (result.tolerance == kCircleTolerance ? 1 : 2);
    if (!vacuum.settled) {
      vacuum.change = change(l, l_before);
      if (!dielectrics) vacuum.change = std::max(vacuum.change, change(vacuum.value, vacuum.before));
      vacuum.settled = may_settle && vacuum.change < result.tolerance;
    }
    if (!full.settled) {
      full.change = change(full.value, full.before);
      full.settled = may_settle && full.change < result.tolerance;
    }
    result.change = std::max(vacuum.change, full.change);
  }
  if (!(vacuum.settled && full.settled)) {
    result.status = LineStatus::kNotConverged;
    return result;
  }
  Matrix c0 = kEps0 * vacuum.value;
  Matrix c = dielectrics ? Matrix(kEps0 * full.value) : c0;
  if (!clear_signs(l, 1.0, result.tolerance) || !clear_signs(c, -1.0, result.tolerance) ||
      !clear_signs(c0, -1.0, result.tolerance))
    return result;
  result.l = values(l);
  result.c = values(c);
  result.c0 = values(c0);
  result.status = LineStatus::kConverged;
  return result;
}

std::string failure_text(const LineParameters& p) {
  if (p.status == LineStatus::kConverged) return {};
  if (p.status == LineStatus::kFailed)
    return "the field solution failed (a system without solution, or matrices not positive definite)";
  if (p.too_close)
    return "the field solution did not settle: two boundaries lie too close together for the finest mesh it "
           "takes (a round wire or coat nearer its neighbour than about a thousandth of its radius)";
  char text[200];
  std::snprintf(text, sizeof text,
                "the field solution did not settle: [L] or [C] still changed by %.1e (asked: below %.0e) on the "
                "finest mesh it takes",
                p.change, p.tolerance);
  return text;
}

}  // namespace fieldsolver
