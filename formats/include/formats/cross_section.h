// The cross-section of a line, as a geometry file describes it (see
// geometry_file.h): round wires, rectangular traces and dielectric layers
// over a ground plane, or wires and traces around a reference wire.
//
// Lengths are in metres here (the file gives them in mm).  x runs across
// the line, y upwards: with a ground plane, y is the height above it.
#pragma once

#include <string>
#include <vector>

namespace formats {

// The conductor the line's voltages are measured against.
enum class Reference {
  kGroundPlane,  // an infinite conducting plane at y = 0
  kLastWire,     // the last [[wire]]; no plane, nothing at infinity
};

// A round wire, optionally in a concentric dielectric coat.
struct Wire {
  double x = 0.0;           // centre
  double y = 0.0;           // centre
  double radius = 0.0;      // of the conductor
  double insulation = 0.0;  // thickness of the coat; 0: bare
  double epsr = 1.0;        // relative permittivity of the coat
};

// A rectangular trace.
struct Trace {
  double x = 0.0;  // centre of its width
  double y = 0.0;  // bottom edge
  double width = 0.0;
  double thickness = 0.0;
};

// A dielectric slab; the layers stack upwards from the ground plane.
struct Layer {
  double thickness = 0.0;
  double epsr = 1.0;
};

struct CrossSection {
  Reference reference = Reference::kGroundPlane;
  std::vector<Wire> wires;
  std::vector<Trace> traces;
  std::vector<Layer> layers;
  double top_plane = 0.0;  // height of a second plane (stripline); 0: none

  // The conductors whose voltages the line's matrices relate: the wires in
  // their order (but the last when it is the reference), then the traces.
  int signal_conductors() const;
};

// Sizes a cross-section may hold, in metres: from a tenth of a micrometre
// to a kilometre, so that the line's matrices stay far inside the range of
// the line files.
inline constexpr double kMinSize = 1e-7;
inline constexpr double kMaxSize = 1e3;
// Relative permittivities of the dielectrics.
inline constexpr double kMinEpsr = 1.0;
inline constexpr double kMaxEpsr = 1e4;

// Whether the field solver can take the cross-section: empty when it can,
// otherwise one sentence naming the table ("[[wire]] 2 touches [[wire]] 3",
// "[[trace]] 1 reaches the top plane").  It refuses non-physical values,
// 1 to 9 signal conductors aside, conductors that overlap or touch, any
// part of a wire or its coat at or below the ground plane or the top plane,
// a coat that crosses or touches the surface of a layer, and layers or a
// top plane without a ground plane.
std::string check_cross_section(const CrossSection& section);

}  // namespace formats
