/*
 * Solves one terminal network per time step. Node currents are summed into groups, the source
 * terms of the elements are added, and the unknown group voltages come from a stored inverse or,
 * with nonlinear resistors, from Newton's iteration. The group voltages are then copied back to
 * the nodes and kept as the next starting guess. The equations of the step at t = 0 and of the
 * later steps are held separately, each built on first use.
 */
#include "end_network.h"

#include "newton.h"
#include "textio/number_format.h"

namespace response {

namespace {
constexpr int K = kMaxConductors;
}  // namespace

EndNetwork::EndNetwork(const Problem& p, const ModalLine& m, int end, double h)
    : n_(p.line.n), end_(end), groups_(make_groups(&p.elements[end * p.line.n], p.line.n)) {
  line_ = group_admittance(m, groups_);
  for (int j = 0; j < n_; ++j) elements_[j] = Companion(p.elements[end * n_ + j], h);
}

bool EndNetwork::prepare(NodalSystem& system, bool start, std::string& error) {
  // The flag has to belong to the system passed in; solve() picks both by the same start. It is
  // set only after a successful build, so a failed one is tried again on the next call.
  bool& ready = start ? start_ready_ : run_ready_;
  if (ready) return true;
  if (!build_nodal_system(line_, groups_, elements_, start, system)) {
    error = "THE NODAL EQUATIONS OF NETWORK #" + std::to_string(end_ + 1) +
            " ARE SINGULAR TO WORKING PRECISION: ITS ELEMENT VALUES SPAN TOO WIDE A RANGE";
    return false;
  }
  ready = true;
  return true;
}

bool EndNetwork::solve(bool start, double t, const double* inject, double* v, std::string& error) {
  NodalSystem& sys = start ? start_system_ : run_system_;
  if (!prepare(sys, start, error)) return false;
  const int ng = groups_.count;
  double gv[K] = {}, b[K] = {};
  // Nodes of one group share a voltage, so their currents add up in a single equation.
  for (int j = 0; j < n_; ++j) b[groups_.of_node[j]] += inject[j];
  for (int g = 0; g < ng; ++g) {
    const int j = groups_.element[g];
    if (j < 0) continue;
    double jsrc = 0, fixed = 0;
    elements_[j].sources(start, t, jsrc, fixed);
    if (sys.fixed[g])
      gv[g] = fixed;
    else
      b[g] += jsrc;
  }
  // Free unknowns, with the known voltages moved to the right side.
  double u[K], rhs[K];
  for (int f = 0; f < sys.nf; ++f) {
    const int g = sys.free_group[f];
    double s = b[g];
    // With b = 5, a coefficient of 2 and a known voltage of 1, the right side becomes 3.
    for (int x = 0; x < ng; ++x)
      if (sys.fixed[x]) s -= sys.a[g * K + x] * gv[x];
    rhs[f] = s;
    u[f] = last_[g];
  }
  if (sys.nonlinear.empty()) {
    for (int f = 0; f < sys.nf; ++f) {
      double x = 0;
      for (int k = 0; k < sys.nf; ++k) x += sys.inverse[f * K + k] * rhs[k];
      u[f] = x;
    }
  } else {
    NonlinearUnknown nodes[K];
    int count = 0;
    // Pairs the index among the free unknowns with the curve of element j.
    for (const auto& [f, j] : sys.nonlinear) nodes[count++] = {f, &elements_[j].curve()};
    if (!solve_nonlinear(sys.afree, sys.nf, nodes, count, rhs, u)) {
      error = "THE NONLINEAR RESISTORS OF NETWORK #" + std::to_string(end_ + 1) +
              " COULD NOT BE SOLVED AT t = " + textio::format_e4_plain(t) + " s";
      return false;
    }
  }
  for (int f = 0; f < sys.nf; ++f) gv[sys.free_group[f]] = u[f];
  // Reached only after a successful solve, so a failure leaves the previous guess intact.
  for (int g = 0; g < ng; ++g) last_[g] = gv[g];
  for (int j = 0; j < n_; ++j) v[j] = gv[groups_.of_node[j]];
  return true;
}

void EndNetwork::begin(const double* v, const double* line_current) {
  for (int g = 0; g < groups_.count; ++g) {
    const int j = groups_.element[g];
    if (j < 0) continue;
    // The group's element takes what its nodes do not send into the line.
    double taken = 0;
    // Line currents of 3 and -1 in a two-node group give the element -2.
    for (int k = 0; k < n_; ++k)
      if (groups_.of_node[k] == g) taken -= line_current[k];
    elements_[j].begin(v[j], taken);
  }
}

}  // namespace response
