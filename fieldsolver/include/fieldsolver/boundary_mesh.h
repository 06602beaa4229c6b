// The boundaries of a cross-section as the charge solver takes them: the
// surfaces of the conductors and the interfaces between dielectrics, each
// carrying an unknown surface charge (free and bound together).
//
// A circle (a round wire, the outside of its coat) carries the Fourier
// modes of its density up to an order; a straight panel (the faces of a
// trace, the top of a layer, the top plane) a constant density.  The
// ground plane is not meshed: every charge has its image in it.
//
// Coordinates are those of the section divided by the mesh's scale.
#pragma once

#include <vector>

#include "formats/cross_section.h"

namespace fieldsolver {

// Conductor numbers of the boundaries: 0 .. n-1 the signal conductors,
// kReferenceConductor the reference (top plane, reference wire), held at
// 0 V; kInterface a dielectric interface, no conductor at all.
inline constexpr int kInterface = -1;

struct CircleBoundary {
  double cx = 0.0, cy = 0.0, radius = 0.0;
  int order = 0;  // the modes 0 .. order: 2 order + 1 unknowns
  int conductor = kInterface;
  double eps_inside = 1.0;   // interfaces only
  double eps_outside = 1.0;  // the medium outside (for a conductor, around it)
};

struct PanelBoundary {
  double x1 = 0.0, y1 = 0.0, x2 = 0.0, y2 = 0.0;
  int conductor = kInterface;
  double nx = 0.0, ny = 0.0;  // unit normal: out of a conductor, or to the + side
  double eps_plus = 1.0;      // the medium on the normal's side
  double eps_minus = 1.0;     // interfaces only: the medium behind
};

struct BoundaryMesh {
  int signals = 0;           // n
  int reference = 0;         // the conductor number of the reference: n
  bool ground_plane = true;  // images in y = 0; otherwise nothing at infinity
  double scale = 1.0;        // metres per unit of the mesh's coordinates
  // A circle asked for more modes than the mesh takes (400): it lies too
  // close to a neighbour, and a finer level would be the same mesh.
  bool capped = false;
  std::vector<CircleBoundary> circles;
  std::vector<PanelBoundary> panels;
};

// The mesh of refinement level `level` (0, 1, 2, ...: each level halves
// the panels and asks the circles for more digits).  Without dielectrics
// every dielectric is taken away (the interfaces vanish and every medium is
// vacuum): the mesh of [C0].  The section must pass check_cross_section.
BoundaryMesh mesh_cross_section(const formats::CrossSection& section, int level, bool with_dielectrics);

}  // namespace fieldsolver
