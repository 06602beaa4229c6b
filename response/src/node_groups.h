// The nodes of one terminal network as the nodal equations see them.
// Interconnections merge nodes into groups that share one voltage; each
// group holds at most one element (an interconnection points at one node,
// and the element of that node is the group's).  A group whose element
// fixes its voltage (a short, an ideal source) is known; the others are
// the free unknowns of a symmetric positive definite system: the line's
// characteristic admittance summed over the groups plus the element
// conductances on the diagonal.
//
// Matrices are stored by rows with row length kMaxConductors.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "companion.h"
#include "response/modal.h"

namespace response {

struct Groups {
  int count = 0;
  int of_node[kMaxConductors] = {};
  int element[kMaxConductors] = {};  // node index (0-based) of the group's element, or -1
};

// The groups of the n nodes whose elements are elements[0..n-1].
Groups make_groups(const Element* elements, int n);

// Line admittance summed over the groups: A(g, f) = sum of Yc(i, j) over
// nodes i of group g and j of group f.
Matrix group_admittance(const ModalLine& m, const Groups& g);

// The nodal equations of one end for one kind of step (t = 0, or later).
struct NodalSystem {
  bool fixed[kMaxConductors] = {};  // by group
  int nf = 0;                       // free groups
  int free_group[kMaxConductors] = {};
  Matrix a{};        // group matrix: line admittance plus element conductances
  Matrix afree{};    // its free block
  Matrix chol{};     // the Cholesky factor of the free block
  Matrix inverse{};  // and its inverse
  // Nonlinear resistors: free index and node of each.
  std::vector<std::pair<int, int>> nonlinear;
};

// Assembles and factors the system; false when the free block is not
// positive definite to working precision.
bool build_nodal_system(const Matrix& line, const Groups& groups, const Companion* elements, bool start,
                        NodalSystem& system);

}  // namespace response
