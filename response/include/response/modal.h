// Modal decomposition of a lossless multiconductor line, in double
// precision.  With [C] = U U^T (Cholesky) and U^T [L] U = Q diag(lambda) Q^T,
// the phase voltages and currents are V = Tv Vm and I = Ti Im with
// Tv = U^-T Q and Ti = U Q.  The modal lines are then uncoupled with unit
// capacitance and inductance lambda_k: mode k travels at 1/sqrt(lambda_k)
// with the (scaled) impedance sqrt(lambda_k).
//
// Matrices are n x n, stored by rows with row length kMaxConductors.
#pragma once

#include <string>

#include "response/problem.h"

namespace response {

struct ModalLine {
  int n = 0;
  Matrix tv{};                                    // V = Tv Vm
  Matrix tv_inv{};                                // Vm = Tv^-1 V  (= Q^T U^T)
  Matrix ti{};                                    // I = Ti Im     (= U Q)
  Matrix yc{};                                    // characteristic admittance matrix, S
  Matrix zc{};                                    // characteristic impedance matrix, ohm
  std::array<double, kMaxConductors> z{};         // modal impedances, scaled
  std::array<double, kMaxConductors> velocity{};  // m/s, slowest mode first
  std::array<double, kMaxConductors> delay{};     // s
};

// False with a message when [L] or [C] is not positive definite.
bool compute_modes(const LineData& line, ModalLine& modes, std::string& error);

}  // namespace response
