// The charges on the boundaries of a mesh for given conductor voltages,
// and from them the Maxwell capacitance matrix of the signal conductors.
#pragma once

#include <vector>

#include "fieldsolver/boundary_mesh.h"

namespace fieldsolver {

enum class ChargeStatus {
  kSolved,
  kSingular,  // the collocation system has no solution to working precision
};

struct ChargeSolution {
  ChargeStatus status = ChargeStatus::kSingular;
  int unknowns = 0;
  // n x n by rows: element (i, j) is the free charge on conductor i with
  // 1 V on conductor j and 0 V on every other, in units of eps0 (times
  // eps0 it is the capacitance matrix in F/m).  Symmetric to the accuracy
  // of the mesh; not symmetrised here.
  std::vector<double> capacitance;
};

// Collocation: the potential of every conductor boundary at its
// collocation points (the panels' midpoints, 2K + 1 points evenly round a
// circle of order K) is its conductor's voltage; at the collocation points
// of an interface the normal flux density is continuous,
// (eps+ - eps-) E_n + (eps+ + eps-) sigma / 2 = 0 with E_n the principal
// value of the normal field.  Without a ground plane the charges sum to 0
// and the potential at infinity is one more unknown.  The free charge of a
// conductor boundary is its total charge times the permittivity beside it.
// The dense system is solved by LU with partial pivoting (Eigen).
ChargeSolution solve_charges(const BoundaryMesh& mesh);

}  // namespace fieldsolver
