// One line end as the simulation steps it.  For a given internal step the
// chain arriving waves -> nodal solve -> outgoing waves is affine: with
// the inputs z of a step (the modal waves arriving from the other end,
// the states of the inductors and capacitors, the EMFs of the generators)
// and the currents i of the nonlinear resistors,
//
//     [outgoing waves; next states] = M z + Mi i
//     node voltages = V z + Vi i,   currents into the line = C z + Ci i
//
// and the nonlinear resistors' voltages u solve S u + I(u) = R z, the
// nodal equations condensed onto their nodes (S the Schur complement of
// the linear part, PiecewiseLinearSolver).  The matrices are folded once
// from the nodal equations of the network (node groups, companion models)
// and the modal transforms, for the step at t = 0 and for the steps after.
//
// Matrices are held by columns: entry (r, c) of a matrix of `rows` rows
// at [c * rows + r].
#pragma once

#include <string>
#include <vector>

#include "companion.h"
#include "node_groups.h"
#include "response/column_product.h"
#include "response/curve.h"
#include "response/modal.h"
#include "response/piecewise_linear.h"
#include "response/problem.h"

namespace response {

// A matrix held by columns, its row count padded to a multiple of 4 with
// zero rows, with the product for that row count (column_product.h).  The
// result vector receives all padded rows.
class ColumnMatrix {
 public:

  // The `rows` x `cols` matrix whose entry (r, c) is src[c * rows + r].
  void set(const double* src, int rows, int cols);

  int rows() const { return rows_; }
  // y = A x, and y += A x.
  void multiply(const double* x, double* y) const { multiply_(a_.data(), cols_, x, y); }
  void add(const double* x, double* y) const { add_(a_.data(), cols_, x, y); }

 private:
  int rows_ = 0, padded_ = 0, cols_ = 0;
  std::vector<double> a_;
  void (*multiply_)(const double*, int, const double*, double*) = nullptr;
  void (*add_)(const double*, int, const double*, double*) = nullptr;
};

// The map of one kind of step.
struct EndMap {
  ColumnMatrix step, step_i;        // [outgoing waves; next states]
  ColumnMatrix observe, observe_i;  // [node voltages; currents into the line]
  ColumnMatrix rhs;                 // R
  PiecewiseLinearSolver nonlinear;
};

class LineEnd {
 public:
  // Network `end` (0 or 1) of the problem for the internal step h.  False
  // with a message when its equations cannot be solved.
  bool build(const Problem& p, const ModalLine& modes, int end, double h, std::string& error);

  int conductors() const { return n_; }
  int states() const { return m_; }
  int generators() const { return static_cast<int>(emf_.size()); }
  int inputs() const { return nz_; }
  int nonlinear() const { return nn_; }
  const Curve& emf(int k) const { return emf_[k]; }

  // One step: z holds the inputs; writes out = [outgoing waves; next
  // states] (padded: kMostPaddedRows values at most) and, with nonlinear resistors,
  // their voltages u (the guess on entry) and currents i.  False when the
  // resistors could not be solved.
  bool step(bool start, const double* z, double* out, double* u, double* i) {
    EndMap& map = start ? start_ : run_;
    map.step.multiply(z, out);
    if (nn_ == 0) return true;
    double r[kMostPaddedRows];
    map.rhs.multiply(z, r);
    if (!map.nonlinear.solve(r, u, i)) return false;
    map.step_i.add(i, out);
    return true;
  }

  // The node voltages (seen[0..n)) and the currents into the line
  // (seen[n..2n)) for the inputs and nonlinear currents of the step just
  // taken; seen holds kMostPaddedRows values.
  void observe(bool start, const double* z, const double* i, double* seen) const {
    const EndMap& map = start ? start_ : run_;
    map.observe.multiply(z, seen);
    if (nn_ > 0) map.observe_i.add(i, seen);
  }

 private:
  bool fold(const ModalLine& modes, bool start, EndMap& map, std::string& error);

  int n_ = 0, end_ = 0, m_ = 0, nz_ = 0, nn_ = 0;
  Groups groups_;
  Matrix line_{};
  Companion elements_[kMaxConductors];
  int state_of_[kMaxConductors] = {};  // by node: index of its element's state, or -1
  int emf_of_[kMaxConductors] = {};    // by node: index of its generator, or -1
  std::vector<Curve> emf_;
  Curve curve_[kMaxConductors];        // by node: the nonlinear resistors' currents
  EndMap start_, run_;
};

}  // namespace response
