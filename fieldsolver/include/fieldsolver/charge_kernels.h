// The fields of the charges on the boundaries of a cross-section, in two
// dimensions and in units where eps0 = 1: a line charge q gives the
// potential -q ln(r) / (2 pi).  Each field is the value at one point of
// the potential and of E = -grad(potential).
#pragma once

namespace fieldsolver {

struct PointField {
  double potential = 0.0;
  double ex = 0.0;
  double ey = 0.0;
};

// A straight panel from (x1, y1) to (x2, y2) with a charge of 1 per unit
// length, at the point (x, y), which may lie anywhere but on the panel's
// own open extent (there the potential is continuous and the field jumps:
// see panel_self_potential).
PointField panel_field(double x1, double y1, double x2, double y2, double x, double y);

// The potential at its own midpoint of a panel of length `length` with a
// charge of 1 per unit length (the normal field there has no principal
// value beyond the jump of plus or minus 1/2).
double panel_self_potential(double length);

// The modes of the surface charge of a circle, centre (cx, cy), radius a:
// densities 1, cos t, sin t, cos 2t, sin 2t, ..., cos Kt, sin Kt around
// the centre (t from the x axis).  Writes their 2K + 1 fields at (x, y)
// into out[0 .. 2K], from outside when (x, y) lies on or outside the
// circle, from inside otherwise.  On the circle itself the potential is
// continuous; the normal field jumps by the density, and its principal
// value is 1/2 for the uniform mode and 0 for the others.
void circle_mode_fields(double cx, double cy, double a, int order, double x, double y, PointField* out);

}  // namespace fieldsolver
