// One terminal network at its line end: the companion models of its
// elements, its node groups and nodal equations, and the solve of one
// internal step.
#pragma once

#include <string>

#include "companion.h"
#include "node_groups.h"
#include "response/modal.h"
#include "response/problem.h"

namespace response {

class EndNetwork {
 public:
  // Network `end` (0 or 1) of the problem for the internal step h.
  EndNetwork(const Problem& p, const ModalLine& m, int end, double h);

  // Solves the network at time t; `start` is the step at t = 0, where the
  // reactive elements hold their state of rest.  `inject` is the current
  // that the line's history drives into each node.  Writes the node
  // voltages, or returns false with a message.
  bool solve(bool start, double t, const double* inject, double* v, std::string& error);

  // The element states after the step at t = 0: node voltages v and the
  // currents from the nodes into the line.
  void begin(const double* v, const double* line_current);
  // The element states after a later step with node voltages v.
  void advance(const double* v) {
    for (int g = 0; g < groups_.count; ++g) {
      const int j = groups_.element[g];
      if (j >= 0) elements_[j].advance(v[j]);
    }
  }

  // Thevenin resistance of the line alone seen from the group of node j.
  double line_resistance(int j) const {
    const int g = groups_.of_node[j];
    return 1 / line_[g * kMaxConductors + g];
  }

 private:
  bool prepare(NodalSystem& system, bool start, std::string& error);

  int n_, end_;
  Groups groups_;
  Matrix line_{};
  Companion elements_[kMaxConductors];
  double last_[kMaxConductors] = {};  // group voltages of the last step: Newton's guess
  NodalSystem start_system_, run_system_;
  bool start_ready_ = false, run_ready_ = false;
};

}  // namespace response
