// The per-unit-length matrices of a line from its cross-section.
//
// [C] is the Maxwell capacitance matrix of the signal conductors with
// every dielectric in place, [C0] the same with every dielectric taken
// away, and [L] = mu0 eps0 [C0]^-1.  Both come from the charges on the
// boundaries (charge_solver.h), refined level by level (boundary_mesh.h)
// until neither [L] nor [C] changes by more than the tolerance from one
// level to the next: 1e-6 where every boundary is a circle (the Fourier
// modes of round wires and their coats converge exponentially), 1e-4
// where panels are involved.  A change is measured entry by entry against
// sqrt(X(i,i) X(j,j)), so that a weak coupling is held to the accuracy of
// the strong ones.
//
// Matrices are n x n by rows (element (i, j), counting from 0, at
// i n + j), in H/m and F/m.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "formats/cross_section.h"

namespace fieldsolver {

// CODATA 2018.
inline constexpr double kMu0 = 1.25663706212e-6;   // H/m
inline constexpr double kEps0 = 8.8541878128e-12;  // F/m

inline constexpr double kCircleTolerance = 1e-6;
inline constexpr double kPanelTolerance = 1e-4;

enum class LineStatus {
  kConverged,
  kNotConverged,  // the largest mesh did not reach the tolerance
  kFailed,        // a system without solution, or matrices not positive definite
};

struct LineParameters {
  LineStatus status = LineStatus::kFailed;
  int n = 0;
  std::vector<double> l;   // [L], H/m
  std::vector<double> c;   // [C], F/m
  std::vector<double> c0;  // [C0], F/m
  // How it converged: the levels solved, the unknowns of the last (with
  // dielectrics, where there are any), the last change and the tolerance.
  int levels = 0;
  int unknowns = 0;
  double change = 0.0;
  double tolerance = 0.0;
  bool too_close = false;  // kNotConverged: the mesh could be refined no further
};

// The section must pass formats::check_cross_section.  The matrices are
// symmetric; a mutual term of the wrong sign below the tolerance (a weak
// coupling lost in the discretisation) is set to 0, and so is any entry
// below the smallest value of the package's files (formats/limits.h).
// Panels settle from level 2 on, circles from level 1.
// `progress`, when given, hears of every level before it is solved, with
// the unknowns of its largest system (a fine mesh takes seconds).
using Progress = std::function<void(int level, int unknowns)>;
LineParameters solve_line(const formats::CrossSection& section, const Progress& progress = {});

// Why a solution is not converged, in a sentence ("the field solution did
// not settle: ..."); empty when it is.
std::string failure_text(const LineParameters& p);

}  // namespace fieldsolver
