// The field of a uniformly charged straight panel, in closed form.
//
// In the panel's own frame the point lies at distance v from the panel's
// line (positive on the left of the direction from the first end to the
// second) and the ends lie at t1 and t2 along the line, measured from the
// point's foot.  With g(t) = (t / 2) ln(t^2 + v^2) - t and the angle
// d = atan2(v (t2 - t1), t1 t2 + v^2) that the panel subtends:
//
//   potential = -(g(t2) - g(t1) + v d) / (2 pi)
//   E along   = ln(r1 / r2) / (2 pi)       (r1, r2: distances to the ends)
//   E across  = d / (2 pi)
#include <cmath>
#include <numbers>

#include "fieldsolver/charge_kernels.h"

namespace fieldsolver {

namespace {

constexpr double kInvTwoPi = 0.5 / std::numbers::pi;

// t ln(r) - t with r^2 = t^2 + v^2, 0 at t = 0 whatever v.
double primitive(double t, double r2) { return t == 0.0 ? 0.0 : 0.5 * t * std::log(r2) - t; }

}  // namespace

PointField panel_field(double x1, double y1, double x2, double y2, double x, double y) {
  const double dx = x2 - x1;
  const double dy = y2 - y1;
  const double length = std::hypot(dx, dy);
  const double tx = dx / length;
  const double ty = dy / length;
  const double px = x - x1;
  const double py = y - y1;
  const double u = px * tx + py * ty;   // the foot, along the panel
  const double v = -px * ty + py * tx;  // to the left of the panel
  const double t1 = -u;
  const double t2 = length - u;
  const double r1 = t1 * t1 + v * v;
  const double r2 = t2 * t2 + v * v;
  const double angle = std::atan2(v * length, t1 * t2 + v * v);
  PointField f;
  f.potential = -kInvTwoPi * (primitive(t2, r2) - primitive(t1, r1) + v * angle);
  const double along = 0.5 * kInvTwoPi * std::log(r1 / r2);
  const double across = kInvTwoPi * angle;
  f.ex = along * tx - across * ty;
  f.ey = along * ty + across * tx;
  return f;
}

double panel_self_potential(double length) {
  const double half = 0.5 * length;
  return -kInvTwoPi * length * (std::log(half) - 1.0);
}

}  // namespace fieldsolver
