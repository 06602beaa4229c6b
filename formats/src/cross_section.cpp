/*
 * Checks the geometry of a cable or board section before it is solved, and words the first fault
 * found as a message for the user. Lengths are held in metres and shown in millimetres. The check
 * first settles whether the kind of reference fits the tables given, then counts the signal
 * conductors, then tests single values, contacts between conductors, and clearances to planes and
 * layers. Each stage runs only if the earlier ones found nothing; an empty string means no fault.
 */
#include "formats/cross_section.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "formats/limits.h"

namespace formats {

namespace {

// Two boundaries closer than this part of their size count as touching:
// the millimetres of a file seldom meet exactly in binary.
constexpr double kTouching = 1e-9;

// The index counts from 0 but the message counts from 1, as a reader of the file would: index 0 of
// "wire" gives "[[wire]] 1".
std::string table(const char* kind, std::size_t index) {
  return std::string("[[") + kind + "]] " + std::to_string(index + 1);
}

std::string mm(double metres) {
  char text[32];
  std::snprintf(text, sizeof text, "%g", metres * 1e3);
  return text;
}

// A size of the section: empty when it lies within the range.
std::string size_fault(const std::string& where, const char* key, double value) {
  if (std::isfinite(value) && value >= kMinSize && value <= kMaxSize) return {};
  return where + ": " + key + " is " + mm(value) + "; it must lie within " + mm(kMinSize) + " to " + mm(kMaxSize) +
         " mm";
}

std::string coordinate_fault(const std::string& where, const char* key, double value) {
  if (std::isfinite(value) && std::fabs(value) <= kMaxSize) return {};
  return where + ": " + key + " is " + mm(value) + "; it must lie within -" + mm(kMaxSize) + " to " + mm(kMaxSize) +
         " mm";
}

std::string epsr_fault(const std::string& where, double value) {
  if (std::isfinite(value) && value >= kMinEpsr && value <= kMaxEpsr) return {};
  char text[160];
  std::snprintf(text, sizeof text, ": epsr is %g; a dielectric's relative permittivity lies within %g to %g", value,
                kMinEpsr, kMaxEpsr);
  return where + text;
}

// A bare wire has insulation 0, so its outer radius is that of the conductor.
double outer_radius(const Wire& w) { return w.radius + w.insulation; }

// Distance from (x, y) to the rectangle of a trace (0 inside it).
double distance_to(const Trace& t, double x, double y) {
  // x is the centre of the trace and y its bottom edge. For a trace at x 0, y 1, width 2,
  // thickness 0.5 and the point (4, 1.2), dx is 4 - 1 = 3 and dy is 0, so the distance is 3.
  const double dx = std::max({t.x - t.width / 2 - x, 0.0, x - (t.x + t.width / 2)});
  const double dy = std::max({t.y - y, 0.0, y - (t.y + t.thickness)});
  return std::hypot(dx, dy);
}

bool close(double distance, double size) { return distance <= size * (1.0 + kTouching); }

// The first value fault of the tables, or empty.
std::string value_fault(const CrossSection& s) {
  std::string fault;
  // Later checks still run, but a fault already held is not replaced, so the order of the calls
  // decides which one the user sees.
  auto first = [&fault](const std::string& f) {
    if (fault.empty()) fault = f;
  };
  for (std::size_t i = 0; i < s.wires.size(); ++i) {
    const Wire& w = s.wires[i];
    const std::string where = table("wire", i);
    first(coordinate_fault(where, "x_mm", w.x));
    first(coordinate_fault(where, "y_mm", w.y));
    first(size_fault(where, "radius_mm", w.radius));
    // Zero stands for a bare wire and skips the range; another value must be a real coat
    // thickness.
    if (w.insulation != 0.0) first(size_fault(where, "insulation_mm", w.insulation));
    // This is tested for a bare wire too, so the epsr a Wire starts with has to lie within the
    // range.
    first(epsr_fault(where, w.epsr));
  }
  for (std::size_t i = 0; i < s.traces.size(); ++i) {
    const Trace& t = s.traces[i];
    const std::string where = table("trace", i);
    first(coordinate_fault(where, "x_mm", t.x));
    first(coordinate_fault(where, "y_mm", t.y));
    first(size_fault(where, "width_mm", t.width));
    first(size_fault(where, "thickness_mm", t.thickness));
  }
  for (std::size_t i = 0; i < s.layers.size(); ++i) {
    const std::string where = table("layer", i);
    first(size_fault(where, "thickness_mm", s.layers[i].thickness));
    first(epsr_fault(where, s.layers[i].epsr));
  }
  // Zero means that there is no top plane.
  if (s.top_plane != 0.0) first(size_fault("the section", "top_plane_mm", s.top_plane));
  return fault;
}

// Conductors and coats that overlap or touch.
std::string contact_fault(const CrossSection& s) {
  const auto& wires = s.wires;
  const auto& traces = s.traces;
  for (std::size_t i = 0; i < wires.size(); ++i) {
    for (std::size_t j = i + 1; j < wires.size(); ++j) {
      const double d = std::hypot(wires[i].x - wires[j].x, wires[i].y - wires[j].y);
      // The bare conductors are compared before the coats: wires whose metal meets would pass the
      // coat test below as well, and would get the wrong message.
      if (close(d, wires[i].radius + wires[j].radius))
        return table("wire", i) + " overlaps or touches " + table("wire", j);
      if (close(d, outer_radius(wires[i]) + outer_radius(wires[j])))
        return "the insulation of " + table("wire", i) + " overlaps or touches " +
               (wires[j].insulation > 0.0 ? "the insulation of " : "") + table("wire", j) +
               ": the solver needs a gap between them";
    }
    for (std::size_t j = 0; j < traces.size(); ++j) {
      const double d = distance_to(traces[j], wires[i].x, wires[i].y);
      if (close(d, wires[i].radius)) return table("wire", i) + " overlaps or touches " + table("trace", j);
      if (close(d, outer_radius(wires[i])))
        return "the insulation of " + table("wire", i) + " overlaps or touches " + table("trace", j) +
               ": the solver needs a gap between them";
    }
  }
  for (std::size_t i = 0; i < traces.size(); ++i) {
    for (std::size_t j = i + 1; j < traces.size(); ++j) {
      const Trace& a = traces[i];
      const Trace& b = traces[j];
      // Negative when the traces overlap in x. Widths 2 and 4 centred at 0 and 5 leave 5 - 3 = 2.
      const double gap_x = std::fabs(a.x - b.x) - (a.width + b.width) / 2;
      // One difference is the gap with b above a, the other with a above b; the larger one counts,
      // and it is negative when the heights overlap.
      const double gap_y = std::max(b.y - (a.y + a.thickness), a.y - (b.y + b.thickness));
      const double size = std::max({a.width, b.width, a.thickness, b.thickness});
      // Rectangles meet only if neither direction leaves a gap, so traces stacked above one
      // another or lying side by side pass.
      if (gap_x <= size * kTouching && gap_y <= size * kTouching)
        return table("trace", i) + " overlaps or touches " + table("trace", j);
    }
  }
  return {};
}

// Conductors and coats against the planes and the surfaces of the layers.
std::string plane_fault(const CrossSection& s) {
  // The ground plane is y = 0. With a wire as the reference there is no such plane, and a
  // conductor may lie at a negative y.
  const bool plane = s.reference == Reference::kGroundPlane;
  const double top = s.top_plane;
  for (std::size_t i = 0; i < s.wires.size(); ++i) {
    const Wire& w = s.wires[i];
    const double r = outer_radius(w);
    if (plane && w.y - w.radius <= w.radius * kTouching)
      return table("wire", i) + " reaches the ground plane: y_mm is the height of its centre and must exceed radius_mm";
    if (plane && w.y - r <= r * kTouching)
      return "the insulation of " + table("wire", i) + " reaches the ground plane: the solver needs a gap";
    if (top > 0.0 && w.y + r >= top - r * kTouching) return table("wire", i) + " reaches the top plane";
    // Height of the current layer's top, summed from the ground upwards: layers of 1 mm and 0.5 mm
    // have their tops at 1 mm and 1.5 mm.
    double surface = 0.0;
    for (std::size_t k = 0; k < s.layers.size(); ++k) {
      surface += s.layers[k].thickness;
      // A wire of outer radius 0.2 mm centred at 1.1 mm is refused at a surface of 1 mm, since 0.1
      // is less than 0.2.
      if (std::fabs(w.y - surface) <= r * (1.0 + kTouching))
        return table("wire", i) + (w.insulation > 0.0 ? " with its insulation" : "") +
               " crosses or touches the top of " + table("layer", k) +
               ": a wire lies within one layer or above them all";
    }
  }
  for (std::size_t i = 0; i < s.traces.size(); ++i) {
    const Trace& t = s.traces[i];
    if (plane && t.y <= t.thickness * kTouching)
      return table("trace", i) + " reaches the ground plane: y_mm is the height of its bottom edge";
    if (top > 0.0 && t.y + t.thickness >= top - t.thickness * kTouching)
      return table("trace", i) + " reaches the top plane";
  }
  if (top > 0.0) {
    // The layers may fill the space up to the top plane exactly; only a stack higher than that is
    // a fault.
    double stack = 0.0;
    for (const Layer& l : s.layers) stack += l.thickness;
    if (stack > top * (1.0 + kTouching)) return "the layers reach above the top plane";
  }
  return {};
}

}  // namespace

// The reference wire carries no signal of its own: three wires with the last as the reference
// count as two, and traces are added to that.
int CrossSection::signal_conductors() const {
  const int wire_count = static_cast<int>(wires.size());
  const int reference_wire = reference == Reference::kLastWire && wire_count > 0 ? 1 : 0;
  return wire_count - reference_wire + static_cast<int>(traces.size());
}

std::string check_cross_section(const CrossSection& s) {
  if (s.reference == Reference::kLastWire) {
    if (s.wires.empty()) return "reference = \"wire\" takes the last [[wire]] as the reference, and there is none";
    if (!s.layers.empty()) return "[[layer]] tables lie on a ground plane: they need reference = \"ground plane\"";
    if (s.top_plane != 0.0) return "top_plane_mm needs reference = \"ground plane\"";
  }
  const int n = s.signal_conductors();
  if (n < 1) return "the section has no signal conductor: give a [[wire]] or a [[trace]]";
  if (n > kMaxConductors)
    return "the section has " + std::to_string(n) + " signal conductors; a line has at most " +
           std::to_string(kMaxConductors);
  // Values come first because the geometry tests rely on finite numbers: a comparison with a NaN
  // distance is false and would let the section through.
  std::string fault = value_fault(s);
  if (fault.empty()) fault = contact_fault(s);
  if (fault.empty()) fault = plane_fault(s);
  return fault;
}

}  // namespace formats
