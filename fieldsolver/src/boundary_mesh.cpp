// The boundaries of a cross-section at a refinement level.
//
// Circles: the order of each circle follows from how close its nearest
// neighbour is.  Its density's Fourier series converges like rho^k, where
// rho a is the distance from the centre to the limiting point of the
// coaxal system of the circle and that neighbour (the image line charge a
// pair of cylinders reduces to); a flat neighbour at distance h acts as
// the circle's mirror image at 2h.  Level l asks for 4 + 3 l digits.
//
// Panels: the faces of the traces, the tops of the layers and the top
// plane are cut into pieces at the corners of the traces and where the
// surfaces meet, and each piece into panels by one size function of the
// whole section, so that the panels of pieces meeting at a corner match:
//
//   h = max(min(h_max, c d^(3/4)), (c/4)^4, g e)
//
// with d the distance to the nearest corner of a trace or circle (where
// the charge density has the singularity of an edge, or varies fastest),
// and e the distance beyond the conductors, over which the interfaces and
// the top plane reach far out in panels growing geometrically.  (A graded
// mesh s = u^4 of a piece has h ~ d^(3/4).)  Lengths are parts of the
// section's size.  Each level halves c, h_max and g, so the panel count
// doubles; [C] then converges about as h^1.8.
#include "fieldsolver/boundary_mesh.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace fieldsolver {

namespace {

using formats::CrossSection;
using formats::Layer;
using formats::Reference;
using formats::Trace;
using formats::Wire;

constexpr int kMaxOrder = 400;  // circle modes at most
// The size function at level 0.  The bound charge on an interface next to
// the edge of a trace settles far more slowly than the charge on the
// trace itself, so interfaces are graded eight times as finely.
constexpr double kConductorGrading = 0.7;     // c on conductors
constexpr double kInterfaceGrading = 0.0875;  // c on interfaces
constexpr double kLongest = 0.1;              // h_max
constexpr double kGrowth = 0.5;               // g
constexpr double kShortest = 1e-9;            // no panel is shorter
// Interfaces without a top plane end this many section sizes away: the
// bound charge beyond falls off as 1/x^2 and acts on the conductors as
// 1/x^4, so what is left out changes [C] by about (1/200)^3.
constexpr double kOpenReach = 200.0;
// With a top plane the fields fall off as exp(-pi x / H): 10 H is enough.
constexpr double kShieldedReach = 10.0;

struct Interface {
  double y = 0.0;
  double eps_below = 1.0;
  double eps_above = 1.0;
};

class Mesher {
 public:
  Mesher(const CrossSection& s, int level, bool with_dielectrics)
      : s_(s), level_(level), dielectrics_(with_dielectrics) {}

  BoundaryMesh build() {
    mesh_.signals = s_.signal_conductors();
    mesh_.reference = mesh_.signals;
    mesh_.ground_plane = s_.reference == Reference::kGroundPlane;
    find_scale();
    find_interfaces();
    add_wires();
    find_corners();
    add_traces();
    for (const Interface& i : interfaces_) add_interface(i);
    if (s_.top_plane > 0.0) add_top_plane();
    set_orders();
    return mesh_;
  }

 private:
  // --- the section in the mesh's units -----------------------------------

  void find_scale() {
    lo_x_ = lo_y_ = std::numeric_limits<double>::max();
    hi_x_ = hi_y_ = -std::numeric_limits<double>::max();
    auto extend = [this](double x0, double y0, double x1, double y1) {
      lo_x_ = std::min(lo_x_, x0);
      hi_x_ = std::max(hi_x_, x1);
      lo_y_ = std::min(lo_y_, y0);
      hi_y_ = std::max(hi_y_, y1);
    };
    for (const Wire& w : s_.wires) {
      const double r = w.radius + w.insulation;
      extend(w.x - r, w.y - r, w.x + r, w.y + r);
    }
    for (const Trace& t : s_.traces) extend(t.x - t.width / 2, t.y, t.x + t.width / 2, t.y + t.thickness);
    if (mesh_.ground_plane) lo_y_ = 0.0;
    double stack = 0.0;
    for (const Layer& l : s_.layers) stack += l.thickness;
    hi_y_ = std::max({hi_y_, stack, s_.top_plane});
    mesh_.scale = std::max(hi_x_ - lo_x_, hi_y_ - lo_y_);
    const double k = 1.0 / mesh_.scale;
    lo_x_ *= k;
    hi_x_ *= k;
    lo_y_ *= k;
    hi_y_ *= k;
  }

  double unit(double metres) const { return metres / mesh_.scale; }

  void find_interfaces() {
    double y = 0.0;
    for (std::size_t k = 0; k < s_.layers.size(); ++k) {
      const double below = s_.layers[k].epsr;
      const double above = k + 1 < s_.layers.size() ? s_.layers[k + 1].epsr : 1.0;
      y += s_.layers[k].thickness;
      layer_tops_.push_back(unit(y));
      if (!dielectrics_ || below == above) continue;
      if (s_.top_plane > 0.0 && std::fabs(y - s_.top_plane) <= 1e-9 * s_.top_plane) continue;
      interfaces_.push_back({unit(y), below, above});
    }
  }

  // The relative permittivity at a point of the mesh's coordinates.
  double eps_at(double x, double y) const {
    if (!dielectrics_) return 1.0;
    for (const Wire& w : s_.wires) {
      if (w.insulation <= 0.0) continue;
      const double rho = std::hypot(x - unit(w.x), y - unit(w.y));
      if (rho > unit(w.radius) && rho < unit(w.radius + w.insulation)) return w.epsr;
    }
    double top = 0.0;
    for (std::size_t k = 0; k < s_.layers.size(); ++k) {
      top = layer_tops_[k];
      if (y < top) return s_.layers[k].epsr;
    }
    return 1.0;
  }

  // --- wires -----------------------------------------------------------------

  void add_wires() {
    const int count = static_cast<int>(s_.wires.size());
    for (int i = 0; i < count; ++i) {
      const Wire& w = s_.wires[i];
      const bool reference = s_.reference == Reference::kLastWire && i == count - 1;
      CircleBoundary c;
      c.cx = unit(w.x);
      c.cy = unit(w.y);
      c.radius = unit(w.radius);
      c.conductor = reference ? mesh_.reference : i;
      c.eps_outside = eps_at(c.cx + c.radius * (1.0 + 1e-9), c.cy);
      mesh_.circles.push_back(c);
      if (!dielectrics_ || w.insulation <= 0.0) continue;
      CircleBoundary coat;
      coat.cx = c.cx;
      coat.cy = c.cy;
      coat.radius = unit(w.radius + w.insulation);
      coat.conductor = kInterface;
      coat.eps_inside = w.epsr;
      coat.eps_outside = eps_at(coat.cx + coat.radius * (1.0 + 1e-9), coat.cy);
      if (coat.eps_inside != coat.eps_outside) mesh_.circles.push_back(coat);
    }
  }

  // --- panels ----------------------------------------------------------------

  // The corners of the traces, and the points where the surfaces of the
  // layers meet their sides.
  void find_corners() {
    for (const Trace& t : s_.traces) {
      const double xl = unit(t.x - t.width / 2), xr = unit(t.x + t.width / 2);
      const double yb = unit(t.y), yt = unit(t.y + t.thickness);
      for (double x : {xl, xr}) {
        corners_.push_back({x, yb});
        corners_.push_back({x, yt});
        for (double y : layer_tops_)
          if (y > yb && y < yt) corners_.push_back({x, y});
      }
    }
  }

  // The panel size wanted at a point, with the grading c of level 0.
  double size_at(double x, double y, double grading) const {
    const double c = grading / (1 << level_);
    double d = std::numeric_limits<double>::max();
    for (const auto& [cx, cy] : corners_) d = std::min(d, std::hypot(x - cx, y - cy));
    for (const CircleBoundary& b : mesh_.circles) d = std::min(d, std::fabs(std::hypot(x - b.cx, y - b.cy) - b.radius));
    const double beyond = std::max({lo_x_ - x, 0.0, x - hi_x_});
    const double near = std::min(kLongest / (1 << level_), c * std::pow(d, 0.75));
    const double finest = std::pow(0.25 * c, 4.0);
    return std::max({near, finest, kGrowth / (1 << level_) * beyond, kShortest});
  }

  // Panel ends along the straight piece from (x1, y1) to (x2, y2), as
  // parts of it: at least 2^(level + 1) panels, each no longer than the
  // size at either of its ends allows (by half).
  std::vector<double> cut(double x1, double y1, double x2, double y2, double grading) const {
    const double length = std::hypot(x2 - x1, y2 - y1);
    const double longest = length / (2 << level_);
    auto size = [&](double at) {
      const double u = std::min(at, length) / length;
      return size_at(x1 + u * (x2 - x1), y1 + u * (y2 - y1), grading);
    };
    std::vector<double> ends{0.0};
    double at = 0.0;
    const double last = 1.5 * size(length);
    while (at < length) {
      const double left = length - at;
      double h = std::min(longest, size(at));
      if (h >= left / 1.3 && left <= last) {
        h = left;
      } else {
        // Towards a fine end the panels at most halve what is left.
        h = std::min(h, 0.5 * left);
        for (int k = 0; k < 4; ++k) h = std::min(h, 1.5 * size(at + h));
      }
      at += h;
      ends.push_back(at / length);
    }
    ends.back() = 1.0;
    return ends;
  }

  // A piece of a conductor's surface, walked with the conductor on the left.
  void add_conductor_piece(double x1, double y1, double x2, double y2, int conductor) {
    const std::vector<double> s = cut(x1, y1, x2, y2, kConductorGrading);
    const double length = std::hypot(x2 - x1, y2 - y1);
    const double nx = (y2 - y1) / length;
    const double ny = -(x2 - x1) / length;
    for (std::size_t i = 0; i + 1 < s.size(); ++i) {
      PanelBoundary p;
      p.x1 = x1 + (x2 - x1) * s[i];
      p.y1 = y1 + (y2 - y1) * s[i];
      p.x2 = x1 + (x2 - x1) * s[i + 1];
      p.y2 = y1 + (y2 - y1) * s[i + 1];
      p.conductor = conductor;
      p.nx = nx;
      p.ny = ny;
      const double probe = 1e-9 * length;
      p.eps_plus = eps_at(0.5 * (p.x1 + p.x2) + probe * nx, 0.5 * (p.y1 + p.y2) + probe * ny);
      mesh_.panels.push_back(p);
    }
  }

  void add_traces() {
    const int first = static_cast<int>(s_.wires.size()) - (s_.reference == Reference::kLastWire ? 1 : 0);
    for (std::size_t k = 0; k < s_.traces.size(); ++k) {
      const Trace& t = s_.traces[k];
      const int conductor = first + static_cast<int>(k);
      const double xl = unit(t.x - t.width / 2);
      const double xr = unit(t.x + t.width / 2);
      const double yb = unit(t.y);
      const double yt = unit(t.y + t.thickness);
      // The sides break where the surfaces of the layers meet them.
      std::vector<double> heights{yb};
      for (double y : layer_tops_)
        if (y > yb && y < yt) heights.push_back(y);
      heights.push_back(yt);
      // Counter-clockwise: the outward normal is on the right.
      add_conductor_piece(xl, yb, xr, yb, conductor);
      for (std::size_t i = 0; i + 1 < heights.size(); ++i)
        add_conductor_piece(xr, heights[i], xr, heights[i + 1], conductor);
      add_conductor_piece(xr, yt, xl, yt, conductor);
      for (std::size_t i = heights.size() - 1; i > 0; --i)
        add_conductor_piece(xl, heights[i], xl, heights[i - 1], conductor);
    }
  }

  // A horizontal line at y over [a, b]: an interface (normal up, eps_above
  // on its side) or the top plane.
  void add_line(double y, double a, double b, int conductor, double eps_below, double eps_above) {
    const std::vector<double> s = cut(a, y, b, y, conductor == kInterface ? kInterfaceGrading : kConductorGrading);
    for (std::size_t i = 0; i + 1 < s.size(); ++i) {
      PanelBoundary p;
      p.x1 = a + (b - a) * s[i];
      p.x2 = a + (b - a) * s[i + 1];
      p.y1 = p.y2 = y;
      p.conductor = conductor;
      p.nx = 0.0;
      p.ny = 1.0;
      p.eps_plus = eps_above;
      p.eps_minus = eps_below;
      mesh_.panels.push_back(p);
    }
  }

  // How far the interfaces and the top plane reach beyond the conductors.
  double reach() const { return s_.top_plane > 0.0 ? kShieldedReach * unit(s_.top_plane) : kOpenReach; }

  void add_interface(const Interface& i) {
    // The traces the interface meets interrupt it.
    std::vector<std::pair<double, double>> covered;
    for (const Trace& t : s_.traces) {
      const double yb = unit(t.y), yt = unit(t.y + t.thickness);
      if (yb <= i.y * (1.0 + 1e-12) && yt >= i.y * (1.0 - 1e-12))
        covered.emplace_back(unit(t.x - t.width / 2), unit(t.x + t.width / 2));
    }
    std::sort(covered.begin(), covered.end());
    double from = lo_x_ - reach();
    for (const auto& [a, b] : covered) {
      add_line(i.y, from, a, kInterface, i.eps_below, i.eps_above);
      from = b;
    }
    add_line(i.y, from, hi_x_ + reach(), kInterface, i.eps_below, i.eps_above);
  }

  void add_top_plane() { add_line(unit(s_.top_plane), lo_x_ - reach(), hi_x_ + reach(), mesh_.reference, 1.0, 1.0); }

  // --- circle orders -------------------------------------------------------

  // rho of a circle of radius a beside a circle of radius b at centre
  // distance d (b = a and d = 2h for a flat neighbour at h).
  static double convergence(double a, double b, double d) {
    if (d <= a + b) return 1.0;
    const double s = (d * d + a * a - b * b) / (2.0 * d);
    return (s - std::sqrt(s * s - a * a)) / a;
  }

  void set_orders() {
    const double digits = 4.0 + 3.0 * level_;
    for (CircleBoundary& c : mesh_.circles) {
      double rho = 0.0;
      auto beside_flat = [&](double h) { rho = std::max(rho, convergence(c.radius, c.radius, 2.0 * std::fabs(h))); };
      for (const CircleBoundary& o : mesh_.circles) {
        const bool concentric = o.cx == c.cx && o.cy == c.cy;
        if (!concentric) rho = std::max(rho, convergence(c.radius, o.radius, std::hypot(o.cx - c.cx, o.cy - c.cy)));
        if (mesh_.ground_plane)
          rho = std::max(rho, convergence(c.radius, o.radius, std::hypot(o.cx - c.cx, o.cy + c.cy)));
      }
      for (const Trace& t : s_.traces) {
        const double xl = unit(t.x - t.width / 2), xr = unit(t.x + t.width / 2);
        const double yb = unit(t.y), yt = unit(t.y + t.thickness);
        const double dx = std::max({xl - c.cx, 0.0, c.cx - xr});
        beside_flat(std::hypot(dx, std::max({yb - c.cy, 0.0, c.cy - yt})));
      }
      for (const Interface& i : interfaces_) beside_flat(c.cy - i.y);
      if (s_.top_plane > 0.0) beside_flat(unit(s_.top_plane) - c.cy);
      int order = 1;
      if (rho > 0.0 && rho < 1.0)
        order = static_cast<int>(std::ceil(digits * std::log(10.0) / -std::log(rho)));
      else if (rho >= 1.0)
        order = kMaxOrder;
      if (order > kMaxOrder) mesh_.capped = true;
      c.order = std::clamp(order, 1 + level_, kMaxOrder);
    }
  }

  const CrossSection& s_;
  int level_;
  bool dielectrics_;
  BoundaryMesh mesh_;
  std::vector<double> layer_tops_;
  std::vector<Interface> interfaces_;
  std::vector<std::pair<double, double>> corners_;
  double lo_x_ = 0.0, hi_x_ = 0.0, lo_y_ = 0.0, hi_y_ = 0.0;
};

}  // namespace

BoundaryMesh mesh_cross_section(const formats::CrossSection& section, int level, bool with_dielectrics) {
  return Mesher(section, level, with_dielectrics).build();
}

}  // namespace fieldsolver
