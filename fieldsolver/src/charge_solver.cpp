// The collocation system of a mesh and its solution.
//
// Unknowns, in this order: the modes of every circle (uniform, then cos
// and sin of each order), one density per panel, and without a ground
// plane the potential at infinity.  Rows: the collocation points in the
// same order, then without a ground plane the sum of the charges.
// Storage: Eigen's dense column-major matrices.
#include "fieldsolver/charge_solver.h"

#include <omp.h>

#include <Eigen/Dense>
#include <cmath>
#include <numbers>

#include "fieldsolver/charge_kernels.h"

namespace fieldsolver {

namespace {

constexpr double kTwoPi = 2.0 * std::numbers::pi;

// Systems from this size on are filled and factorised on every core.
constexpr int kParallelUnknowns = 3000;

// The threads of the calling thread's parallel regions (Eigen's among
// them) for a while: OpenMP keeps the count per thread, so concurrent
// solves do not disturb each other.
class ThreadCount {
 public:
  explicit ThreadCount(int count) : saved_(omp_get_max_threads()) { omp_set_num_threads(count); }
  ~ThreadCount() { omp_set_num_threads(saved_); }
  ThreadCount(const ThreadCount&) = delete;
  ThreadCount& operator=(const ThreadCount&) = delete;

 private:
  int saved_;
};

// A collocation point and the condition it holds.
struct Point {
  double x = 0.0, y = 0.0;
  double nx = 0.0, ny = 0.0;
  int conductor = kInterface;
  double contrast = 0.0;  // interfaces: 2 (eps+ - eps-) / (eps+ + eps-)
  int circle = -1;        // the boundary it lies on
  int panel = -1;
  double angle = 0.0;  // on a circle
};

std::vector<Point> collocation_points(const BoundaryMesh& mesh) {
  std::vector<Point> points;
  for (int c = 0; c < static_cast<int>(mesh.circles.size()); ++c) {
    const CircleBoundary& b = mesh.circles[c];
    const int m = 2 * b.order + 1;
    for (int j = 0; j < m; ++j) {
      Point p;
      p.angle = kTwoPi * j / m;
      p.nx = std::cos(p.angle);
      p.ny = std::sin(p.angle);
      p.x = b.cx + b.radius * p.nx;
      p.y = b.cy + b.radius * p.ny;
      p.conductor = b.conductor;
      p.contrast = 2.0 * (b.eps_outside - b.eps_inside) / (b.eps_outside + b.eps_inside);
      p.circle = c;
      points.push_back(p);
    }
  }
  for (int k = 0; k < static_cast<int>(mesh.panels.size()); ++k) {
    const PanelBoundary& b = mesh.panels[k];
    Point p;
    p.x = 0.5 * (b.x1 + b.x2);
    p.y = 0.5 * (b.y1 + b.y2);
    p.nx = b.nx;
    p.ny = b.ny;
    p.conductor = b.conductor;
    p.contrast = 2.0 * (b.eps_plus - b.eps_minus) / (b.eps_plus + b.eps_minus);
    p.panel = k;
    points.push_back(p);
  }
  return points;
}

// The entry of a row for a field at its point: the potential on a
// conductor, the weighted normal field on an interface.
double entry(const Point& p, const PointField& f) {
  return p.conductor == kInterface ? p.contrast * (f.ex * p.nx + f.ey * p.ny) : f.potential;
}

// The field at p of a source with images: the image in y = 0 carries the
// opposite charge, so its potential is -phi(x, -y) and its field
// (-Ex(x, -y), Ey(x, -y)).
PointField with_image(const PointField& direct, const PointField& image) {
  return {direct.potential - image.potential, direct.ex - image.ex, direct.ey + image.ey};
}

}  // namespace

ChargeSolution solve_charges(const BoundaryMesh& mesh) {
  const std::vector<Point> points = collocation_points(mesh);
  const bool free_space = !mesh.ground_plane;
  const int count = static_cast<int>(points.size());
  const int unknowns = count + (free_space ? 1 : 0);
  ChargeSolution solution;
  solution.unknowns = unknowns;

  Eigen::MatrixXd a = Eigen::MatrixXd::Zero(unknowns, unknowns);
  const int circles = static_cast<int>(mesh.circles.size());
  std::vector<int> first_column(circles + 1, 0);
  for (int c = 0; c < circles; ++c) first_column[c + 1] = first_column[c] + 2 * mesh.circles[c].order + 1;

  // Circles: one block of 2K + 1 columns each.  Every block, and every
  // panel's column below, is filled on its own: side by side on the cores
  // for a large system, where it pays, as are Eigen's products in the
  // factorisation; a small one keeps to its thread.
  const ThreadCount threads(unknowns >= kParallelUnknowns ? omp_get_num_procs() : 1);
#pragma omp parallel for schedule(dynamic)
  for (int c = 0; c < circles; ++c) {
    const CircleBoundary& b = mesh.circles[c];
    const int column = first_column[c];
    const int m = 2 * b.order + 1;
    std::vector<PointField> modes(m), image_modes(m);
    for (int r = 0; r < count; ++r) {
      const Point& p = points[r];
      circle_mode_fields(b.cx, b.cy, b.radius, b.order, p.x, p.y, modes.data());
      if (mesh.ground_plane) circle_mode_fields(b.cx, b.cy, b.radius, b.order, p.x, -p.y, image_modes.data());
      const bool own = p.circle == c;
      for (int u = 0; u < m; ++u) {
        PointField f = mesh.ground_plane ? with_image(modes[u], image_modes[u]) : modes[u];
        if (own && p.conductor == kInterface) {
          // The principal value of the circle's own normal field, and the
          // density at the point.
          const PointField direct = modes[u];
          const double principal = u == 0 ? 0.5 : 0.0;
          const double image_normal = (f.ex - direct.ex) * p.nx + (f.ey - direct.ey) * p.ny;
          const int k = (u + 1) / 2;
          const double density = u == 0 ? 1.0 : (u % 2 == 1 ? std::cos(k * p.angle) : std::sin(k * p.angle));
          a(r, column + u) = p.contrast * (principal + image_normal) + density;
        } else {
          a(r, column + u) = entry(p, f);
        }
      }
    }
    if (free_space) a(count, column) = kTwoPi * b.radius;
  }

  // Panels: one column each.
  const int panels = static_cast<int>(mesh.panels.size());
#pragma omp parallel for schedule(dynamic, 16)
  for (int k = 0; k < panels; ++k) {
    const PanelBoundary& b = mesh.panels[k];
    const int column = first_column[circles] + k;
    const double length = std::hypot(b.x2 - b.x1, b.y2 - b.y1);
    for (int r = 0; r < count; ++r) {
      const Point& p = points[r];
      PointField f;
      if (p.panel == k) {
        f.potential = panel_self_potential(length);
        if (mesh.ground_plane) {
          const PointField image = panel_field(b.x1, b.y1, b.x2, b.y2, p.x, -p.y);
          f = with_image(f, image);
        }
        a(r, column) = p.conductor == kInterface ? entry(p, f) + 1.0 : f.potential;
        continue;
      }
      f = panel_field(b.x1, b.y1, b.x2, b.y2, p.x, p.y);
      if (mesh.ground_plane) f = with_image(f, panel_field(b.x1, b.y1, b.x2, b.y2, p.x, -p.y));
      a(r, column) = entry(p, f);
    }
    if (free_space) a(count, column) = length;
  }

  if (free_space)
    for (int r = 0; r < count; ++r)
      if (points[r].conductor != kInterface) a(r, count) = 1.0;

  const int n = mesh.signals;
  Eigen::MatrixXd rhs = Eigen::MatrixXd::Zero(unknowns, n);
  for (int r = 0; r < count; ++r)
    if (points[r].conductor >= 0 && points[r].conductor < n) rhs(r, points[r].conductor) = 1.0;

  // Columns scaled to a largest entry of 1 (a small panel's column is
  // small), so that the condition estimate speaks of the system itself.
  const Eigen::VectorXd column_scale = a.cwiseAbs().colwise().maxCoeff().cwiseInverse().transpose();
  if (!column_scale.allFinite()) return solution;
  a.array().rowwise() *= column_scale.transpose().array();
  // Factorised in place: the matrix is the largest thing the solver holds.
  const Eigen::PartialPivLU<Eigen::Ref<Eigen::MatrixXd>> lu(a);
  if (!(lu.rcond() > 1e-13)) return solution;
  const Eigen::MatrixXd x = column_scale.asDiagonal() * lu.solve(rhs);
  if (!x.allFinite()) return solution;

  // The free charges on the conductors.
  solution.capacitance.assign(static_cast<std::size_t>(n) * n, 0.0);
  int column = 0;
  for (const CircleBoundary& b : mesh.circles) {
    if (b.conductor >= 0 && b.conductor < n)
      for (int j = 0; j < n; ++j)
        solution.capacitance[b.conductor * n + j] += b.eps_outside * kTwoPi * b.radius * x(column, j);
    column += 2 * b.order + 1;
  }
  for (const PanelBoundary& b : mesh.panels) {
    if (b.conductor >= 0 && b.conductor < n) {
      const double length = std::hypot(b.x2 - b.x1, b.y2 - b.y1);
      for (int j = 0; j < n; ++j) solution.capacitance[b.conductor * n + j] += b.eps_plus * length * x(column, j);
    }
    ++column;
  }
  solution.status = ChargeStatus::kSolved;
  return solution;
}

}  // namespace fieldsolver
