/*
 * Reduces one end of the line, with its elements, to linear maps found by superposition: each
 * input is set to 1 in turn and the voltages, currents, outgoing waves and states it causes become
 * one column. The build folds the start step, then the later steps, then the instantaneous
 * response, and this order matters because the last reads the nonlinear count and curves the
 * others leave. Nonlinear resistors stay outside the linear part as extra current columns, tied
 * back through a small system on their own nodes. The remaining methods work on the instantaneous
 * map and trace jumps and kinks inside a step, segment by segment of the resistors' curves.
 */
#include "line_end.h"

#include <algorithm>
#include <cmath>

#include "response/column_product.h"
#include "response/dense.h"

namespace response {

namespace {

// Matrix rows lie K apart whatever the number of conductors in use, so element (q, r) is at q * K
// + r.
constexpr int K = kMaxConductors;

}  // namespace

// Copies tightly packed columns into columns of padded length, the extra rows holding 0, and picks
// the product routines that fit that length.
void ColumnMatrix::set(const double* src, int rows, int cols) {
  rows_ = rows;
  // At least 4 rows are kept even for an empty matrix, because the routine tables below are
  // indexed by padded_ / 4 - 1: 8 padded rows give index 1, and 0 rows would give -1.
  padded_ = std::max(4, response::padded_rows(rows));
  cols_ = cols;
  a_.assign(static_cast<std::size_t>(padded_) * std::max(cols, 1), 0.0);
  for (int c = 0; c < cols; ++c)
    for (int r = 0; r < rows; ++r)
      a_[static_cast<std::size_t>(c) * padded_ + r] = src[static_cast<std::size_t>(c) * rows + r];
  multiply_ = column_products().multiply[padded_ / 4 - 1];
  add_ = column_products().add[padded_ / 4 - 1];
  add_to_column_ = column_products().add_to_column[padded_ / 4 - 1];
}

// Assigns the element states and EMFs their places in the input vector, then computes the maps. On
// failure it returns false with the message of the first stage that failed, and the later stages
// are not run.
bool LineEnd::build(const Problem& p, const ModalLine& modes, int end, double h, std::string& error) {
  conductors_ = p.line.n;
  end_ = end;
  const Element* elements = &p.elements[end * conductors_];
  groups_ = make_groups(elements, conductors_);
  line_ = group_admittance(modes, groups_);
  states_ = 0;
  emf_.clear();
  for (int j = 0; j < conductors_; ++j) {
    elements_[j] = make_companion(elements[j], h);
    // Reactive elements are numbered in conductor order and others get -1: a resistor, an inductor
    // and a capacitor get -1, 0 and 1.
    state_of_[j] = elements_[j].reactive ? states_++ : -1;
    emf_of_[j] = -1;
    if (elements[j].kind == GENERATOR) {
      emf_of_[j] = static_cast<int>(emf_.size());
      emf_.emplace_back();
      emf_.back().set(elements[j].x, elements[j].y);
    }
    if (elements[j].kind == NONLINEAR_RESISTOR) curve_[j].set(elements[j].x, elements[j].y);
    // The plain element values are kept beside the companions because fold_fronts needs true time
    // derivatives, not the discretized step.
    element_r_[j] = elements[j].r;
    element_g_[j] = elements[j].g;
    element_l_[j] = elements[j].l;
    element_c_[j] = elements[j].c;
  }
  // Inputs are laid out as arriving waves, states, EMFs, and the nonlinear currents follow from
  // column inputs_ on. With 3 conductors, 2 reactive elements and 1 generator, the waves are 0 to
  // 2, the states 3 and 4, the EMF 5, and the first nonlinear current is column 6.
  inputs_ = conductors_ + states_ + static_cast<int>(emf_.size());
  return fold(modes, true, start_, error) && fold(modes, false, run_, error) && fold_fronts(modes, h, error);
}

std::string LineEnd::network() const { return "NETWORK #" + std::to_string(end_ + 1); }

// Computes the map of one kind of step, t = 0 or later, from its unit responses. Also sets
// nonlinear_, which the methods called from here use for their sizes.
bool LineEnd::fold(const ModalLine& modes, bool start, EndMap& map, std::string& error) {
  NodalSystem sys;
  if (!build_nodal_system(line_, groups_, elements_, start, sys)) {
    error = "THE NODAL EQUATIONS OF " + network() +
            " ARE SINGULAR TO WORKING PRECISION: ITS ELEMENT VALUES SPAN TOO WIDE A RANGE";
    return false;
  }
  nonlinear_ = static_cast<int>(sys.nonlinear.size());
  const int n = conductors_, m = states_, nz = inputs_, nn = nonlinear_;
  const int rows = n + m, cols = nz + nn;
  UnitResponses r;
  unit_responses(modes, sys, start, r);
  // [node voltages; currents] by columns.
  std::vector<double> seen(static_cast<std::size_t>(2 * n) * cols);
  for (int c = 0; c < cols; ++c)
    for (int j = 0; j < n; ++j) {
      seen[static_cast<std::size_t>(c) * 2 * n + j] = r.volts[static_cast<std::size_t>(c) * n + j];
      seen[static_cast<std::size_t>(c) * 2 * n + n + j] = r.amps[static_cast<std::size_t>(c) * n + j];
    }
  // Columns are contiguous and the inputs come before the nonlinear currents, so one array serves
  // both matrices by an offset of nz columns.
  map.step.set(r.out.data(), rows, nz);
  map.step_i.set(r.out.data() + static_cast<std::size_t>(rows) * nz, rows, nn);
  map.observe.set(seen.data(), 2 * n, nz);
  map.observe_i.set(seen.data() + static_cast<std::size_t>(2 * n) * nz, 2 * n, nn);
  // This has to come before condense_nonlinear, which reads the input count set here when it fills
  // the block's right sides.
  if (!start) split_for_blocks(r.out);
  if (nn == 0) return true;
  return condense_nonlinear(sys, start, r.at_nonlinear, map, error);
}

// A node that is a group of its own whose element neither conducts nor
// drives in this kind of step sends exactly no current into the line.
void LineEnd::open_nodes(bool start, bool* open) const {
  const int n = conductors_;
  int group_size[K] = {};
  for (int j = 0; j < n; ++j) ++group_size[groups_.of_node[j]];
  for (int j = 0; j < n; ++j) {
    const int g = groups_.of_node[j], el = groups_.element[g];
    open[j] = false;
    // A group of several nodes is never open: current can pass from one of its nodes to another
    // through the line even when no element takes any.
    if (group_size[g] != 1 || el < 0) continue;
    const Companion& c = elements_[el];
    open[j] = !c.fixes(start) && c.conductance(start) == 0 && c.kind != GENERATOR && c.kind != NONLINEAR_RESISTOR &&
              !(c.reactive && !start);
  }
}

// Column `col` is the response to a unit input `col`.  At t = 0 the line
// and the reactive elements are at rest: the step then takes only EMFs and
// nonlinear currents, and the columns of the arriving waves and the states
// stay 0.
void LineEnd::unit_responses(const ModalLine& modes, const NodalSystem& sys, bool start, UnitResponses& r) const {
  // For each unit input, solves the nodal equations and derives everything else from the node
  // voltages. The nonlinear resistors appear only as given currents here, so the problem stays
  // linear and the columns may be added up.
  const int n = conductors_, m = states_, nz = inputs_, nn = nonlinear_;
  const int rows = n + m, cols = nz + nn;
  int nonlinear_of_group[K];
  for (int g = 0; g < K; ++g) nonlinear_of_group[g] = -1;
  for (int q = 0; q < nn; ++q) nonlinear_of_group[sys.free_group[sys.nonlinear[q].first]] = q;
  bool open[K];
  open_nodes(start, open);
  r.volts.assign(static_cast<std::size_t>(n) * cols, 0.0);
  r.amps.assign(r.volts.size(), 0.0);
  r.out.assign(static_cast<std::size_t>(rows) * cols, 0.0);
  r.at_nonlinear.assign(static_cast<std::size_t>(nn) * cols, 0.0);
  for (int col = start ? n + m : 0; col < cols; ++col) {
    double in[3 * K] = {};
    in[col] = 1;
    const double* a = in;
    const double* s = in + n;
    const double* e = in + n + m;
    const double* i = in + nz;
    const int arriving = col < n ? col : -1;  // the mode of a unit arriving wave
    // The sources of the groups (b), the known voltages of the fixed ones
    // and then the solved voltages of the free ones (gv).
    double b[K] = {}, gv[K] = {};
    // A unit arriving wave drives the currents of its mode's column of ti into the nodes. Nodes of
    // one group share one equation, so their shares add.
    if (arriving >= 0)
      for (int j = 0; j < n; ++j) b[groups_.of_node[j]] += modes.ti[j * K + arriving];
    for (int g = 0; g < groups_.count; ++g) {
      const int j = groups_.element[g];
      if (j < 0) continue;
      const Companion& c = elements_[j];
      const double emf = emf_of_[j] >= 0 ? e[emf_of_[j]] : 0;
      // A fixed group has a known voltage and no equation of its own: the EMF for a generator,
      // otherwise 0. In fold_fronts the same branch holds a reactive element at its own state
      // instead.
      if (sys.fixed[g]) {
        gv[g] = c.kind == GENERATOR ? emf : 0;
        continue;
      }
      b[g] += c.emf_gain * emf;
      if (c.reactive && !start) b[g] += s[state_of_[j]];
      // A nonlinear resistor's current leaves the node, hence the minus sign.
      if (nonlinear_of_group[g] >= 0) b[g] -= i[nonlinear_of_group[g]];
    }
    double rhs[K];
    for (int f = 0; f < sys.nf; ++f) {
      const int g = sys.free_group[f];
      // The fixed voltages are known by now, so their terms move to the right side and only the
      // free groups remain to be solved.
      double x = b[g];
      for (int y = 0; y < groups_.count; ++y)
        if (sys.fixed[y]) x -= sys.a[g * K + y] * gv[y];
      rhs[f] = x;
    }
    for (int f = 0; f < sys.nf; ++f) {
      double x = 0;
      for (int k = 0; k < sys.nf; ++k) x += sys.inverse[f * K + k] * rhs[k];
      gv[sys.free_group[f]] = x;
    }
    // Node voltages, currents into the line, outgoing waves, next states.
    double v[K], cur[K];
    for (int j = 0; j < n; ++j) v[j] = gv[groups_.of_node[j]];
    for (int j = 0; j < n; ++j) {
      double x = 0;
      for (int k = 0; k < n; ++k) x += modes.yc[j * K + k] * v[k];
      if (arriving >= 0) x -= modes.ti[j * K + arriving];
      // For an open node the sum would leave a rounding residue where the current is exactly 0, so
      // the value is set outright.
      cur[j] = open[j] ? 0 : x;
    }
    double* o = &r.out[static_cast<std::size_t>(col) * rows];
    for (int k = 0; k < n; ++k) {
      double vm = 0;
      for (int j = 0; j < n; ++j) vm += modes.tv_inv[k * K + j] * v[j];
      // The modal current into the line is vm / z less the arriving wave, and the outgoing wave
      // adds vm / z to that. With z = 50 and a unit arriving wave, a matched load gives vm = 25,
      // and 2 * 25 / 50 - 1 = 0: nothing is reflected.
      o[k] = 2 * vm / modes.z[k] - a[k];
    }
    for (int j = 0; j < n; ++j) {
      const int q = state_of_[j];
      if (q < 0) continue;
      const Companion& c = elements_[j];
      if (start) {
        // By the current balance of the group, the element receives what the line does not take,
        // so the line currents of all nodes of the group are summed with a minus sign.
        double taken = 0;
        for (int k = 0; k < n; ++k)
          if (groups_.of_node[k] == groups_.of_node[j]) taken -= cur[k];
        o[n + q] = c.begin_v * v[j] + c.begin_taken * taken;
      } else {
        o[n + q] = c.alpha * v[j] + c.beta * s[q];
      }
    }
    for (int j = 0; j < n; ++j) {
      r.volts[static_cast<std::size_t>(col) * n + j] = v[j];
      r.amps[static_cast<std::size_t>(col) * n + j] = cur[j];
    }
    for (int q = 0; q < nn; ++q)
      r.at_nonlinear[static_cast<std::size_t>(col) * nn + q] = gv[sys.free_group[sys.nonlinear[q].first]];
  }
}

// The block inputs of a step: of [arriving waves (n); states (m); EMFs
// (g)], the first and third parts together.
int LineEnd::input_column(int c) const { return c < conductors_ ? c : conductors_ + states_ + (c - conductors_); }

// The map of the steps after t = 0 by its inputs and outputs, for blocks.
void LineEnd::split_for_blocks(const std::vector<double>& out) {
  // Regroups the same responses for blocks. Waves and EMFs are merged into one run of inputs, so
  // with 3 conductors and 2 states block input 3 is column 5. The by_ arrays are stored by rows,
  // while `out` is stored by columns.
  const int n = conductors_, m = states_, nz = inputs_, nn = nonlinear_;
  const int rows = n + m, g = nz - n - m;
  BlockMap& b = block_;
  b.rows = rows;
  b.inputs = n + g;
  b.states = m;
  b.nonlinear = nn;
  b.by_input.assign(static_cast<std::size_t>(rows) * b.inputs, 0.0);
  b.by_state.assign(static_cast<std::size_t>(rows) * m, 0.0);
  b.by_current.assign(static_cast<std::size_t>(rows) * nn, 0.0);
  for (int r = 0; r < rows; ++r) {
    for (int c = 0; c < b.inputs; ++c)
      b.by_input[static_cast<std::size_t>(r) * b.inputs + c] =
          out[static_cast<std::size_t>(input_column(c)) * rows + r];
    for (int c = 0; c < m; ++c)
      b.by_state[static_cast<std::size_t>(r) * m + c] = out[static_cast<std::size_t>(n + c) * rows + r];
    for (int c = 0; c < nn; ++c)
      b.by_current[static_cast<std::size_t>(r) * nn + c] = out[static_cast<std::size_t>(nz + c) * rows + r];
  }
  // The state rows of the state and current columns, by columns.
  std::vector<double> next(static_cast<std::size_t>(m) * (m + nn));
  // The m state columns come first and the nn current columns after them, which lets the second
  // matrix below start at an offset of m * m.
  for (int c = 0; c < m + nn; ++c)
    for (int k = 0; k < m; ++k)
      next[static_cast<std::size_t>(c) * m + k] =
          out[static_cast<std::size_t>(c < m ? n + c : nz + c - m) * rows + n + k];
  b.next_by_state.set(next.data(), m, m);
  b.next_by_current.set(next.data() + static_cast<std::size_t>(m) * m, m, nn);
}

// The nodal equations condensed onto the nonlinear resistors' nodes:
// u = P z - X i with X = -P_i the nonlinear block of the inverse nodal
// matrix (symmetric positive definite); S = X^-1 and R = S P.
bool LineEnd::condense_nonlinear(const NodalSystem& sys, bool start, const std::vector<double>& at_nonlinear,
                                 EndMap& map, std::string& error) {
  // With S = X^-1 the equations read S u + i = R z. The solver is set up once with S and the
  // curves, and a step then only needs the right side R z.
  const int n = conductors_, m = states_, nz = inputs_, nn = nonlinear_;
  Matrix x{}, xl, schur{};
  for (int q = 0; q < nn; ++q)
    for (int r = 0; r < nn; ++r) {
      // A unit current drawn at resistor r lowers the voltages, so the minus sign makes X
      // positive. The two mirrored entries differ by rounding at most in a symmetric system, and
      // their mean gives the Cholesky factorization a symmetric matrix.
      const double a = -at_nonlinear[static_cast<std::size_t>(nz + r) * nn + q];
      const double b = -at_nonlinear[static_cast<std::size_t>(nz + q) * nn + r];
      x[q * K + r] = (a + b) / 2;
    }
  if (!cholesky(x, nn, xl, 0)) {
    error = "THE NODAL EQUATIONS OF " + network() + " ARE SINGULAR TO WORKING PRECISION AT ITS NONLINEAR RESISTORS";
    return false;
  }
  // The inverse is built column by column from unit right sides. The columns are solved
  // separately, so the result is made symmetric again afterwards.
  for (int c = 0; c < nn; ++c) {
    double col[K] = {};
    col[c] = 1;
    cholesky_solve(xl, nn, col);
    for (int r = 0; r < nn; ++r) schur[r * K + c] = col[r];
  }
  for (int q = 0; q < nn; ++q)
    for (int r = q + 1; r < nn; ++r) schur[q * K + r] = schur[r * K + q] = (schur[q * K + r] + schur[r * K + q]) / 2;
  std::vector<double> rhs(static_cast<std::size_t>(nn) * nz);
  for (int c = 0; c < nz; ++c)
    for (int q = 0; q < nn; ++q) {
      double y = 0;
      for (int r = 0; r < nn; ++r) y += schur[q * K + r] * at_nonlinear[static_cast<std::size_t>(c) * nn + r];
      rhs[static_cast<std::size_t>(c) * nn + q] = y;
    }
  map.rhs.set(rhs.data(), nn, nz);
  if (!start) {
    BlockMap& b = block_;
    b.rhs_by_input.assign(static_cast<std::size_t>(nn) * b.inputs, 0.0);
    for (int q = 0; q < nn; ++q)
      for (int c = 0; c < b.inputs; ++c)
        b.rhs_by_input[static_cast<std::size_t>(q) * b.inputs + c] =
            rhs[static_cast<std::size_t>(input_column(c)) * nn + q];
    // The state columns are contiguous from column n on, so they are passed as they lie. The
    // merged waves and EMFs above have to be gathered one by one.
    b.rhs_by_state.set(rhs.data() + static_cast<std::size_t>(n) * nn, nn, m);
  }
  // The curves follow the order of sys.nonlinear, which is also the order of the rows of S and of
  // each per-resistor array. The pointers lead into this object's curve_.
  nonlinear_curves_.clear();
  for (int q = 0; q < nn; ++q) nonlinear_curves_.push_back(&curve_[sys.nonlinear[q].second]);
  if (!map.nonlinear.init(schur, nn, nonlinear_curves_)) {
    error = "THE NODAL EQUATIONS OF " + network() + " ARE SINGULAR TO WORKING PRECISION AT ITS NONLINEAR RESISTORS";
    return false;
  }
  return true;
}

// The instantaneous response: the nodes as at t = 0 (an inductor's branch
// a current source, a capacitor a voltage source behind its series R),
// every input a unit in turn, the elements' own states among them.
bool LineEnd::fold_fronts(const ModalLine& modes, double h, std::string& error) {
  // Here a state input is the physical state itself, an inductor's current or a capacitor's
  // voltage, not the companion's history term. The outputs are the outgoing waves, the states'
  // rates of change and the voltages at the nonlinear resistors, all at one instant.
  NodalSystem sys;
  if (!build_nodal_system(line_, groups_, elements_, true, sys)) {
    error = "THE NODAL EQUATIONS OF " + network() +
            " ARE SINGULAR TO WORKING PRECISION: ITS ELEMENT VALUES SPAN TOO WIDE A RANGE";
    return false;
  }
  const int n = conductors_, m = states_, nz = inputs_, nn = nonlinear_;
  const int cols = nz + nn;
  FrontMap& f = fronts_;
  f.columns = cols;
  f.waves.assign(static_cast<std::size_t>(n) * cols, 0.0);
  f.rates.assign(static_cast<std::size_t>(m) * cols, 0.0);
  f.at_nonlinear.assign(static_cast<std::size_t>(nn) * cols, 0.0);
  int nonlinear_of_group[K];
  for (int g = 0; g < K; ++g) nonlinear_of_group[g] = -1;
  for (int q = 0; q < static_cast<int>(sys.nonlinear.size()); ++q)
    nonlinear_of_group[sys.free_group[sys.nonlinear[q].first]] = q;
  for (int j = 0; j < n; ++j)
    if (state_of_[j] >= 0) f.kick[state_of_[j]] = elements_[j].kick;
  for (int col = 0; col < cols; ++col) {
    double in[4 * K] = {};
    in[col] = 1;
    const double* a = in;
    const double* x = in + n;
    const double* e = in + n + m;
    const double* i = in + nz;
    const int arriving = col < n ? col : -1;
    double b[K] = {}, gv[K] = {};
    if (arriving >= 0)
      for (int j = 0; j < n; ++j) b[groups_.of_node[j]] += modes.ti[j * K + arriving];
    for (int g = 0; g < groups_.count; ++g) {
      const int j = groups_.element[g];
      if (j < 0) continue;
      const Companion& c = elements_[j];
      const double emf = emf_of_[j] >= 0 ? e[emf_of_[j]] : 0;
      const double own = state_of_[j] >= 0 ? x[state_of_[j]] : 0;
      if (sys.fixed[g]) {
        // A capacitor that fixes its node holds it at the capacitor's own voltage.
        gv[g] = c.kind == GENERATOR ? emf : c.reactive ? own : 0;
        continue;
      }
      b[g] += c.emf_gain * emf;
      // An inductor draws its current from the node. A capacitor behind its series resistance acts
      // as a current source of own / r: 10 V behind 5 ohms drives 2 A into the node.
      if (c.reactive) b[g] += c.kind == INDUCTOR ? -own : own / element_r_[j];
      if (nonlinear_of_group[g] >= 0) b[g] -= i[nonlinear_of_group[g]];
    }
    double rhs[K];
    for (int q = 0; q < sys.nf; ++q) {
      const int g = sys.free_group[q];
      double y = b[g];
      for (int o = 0; o < groups_.count; ++o)
        if (sys.fixed[o]) y -= sys.a[g * K + o] * gv[o];
      rhs[q] = y;
    }
    for (int q = 0; q < sys.nf; ++q) {
      double y = 0;
      for (int k = 0; k < sys.nf; ++k) y += sys.inverse[q * K + k] * rhs[k];
      gv[sys.free_group[q]] = y;
    }
    double v[K], cur[K];
    for (int j = 0; j < n; ++j) v[j] = gv[groups_.of_node[j]];
    for (int j = 0; j < n; ++j) {
      double y = 0;
      for (int k = 0; k < n; ++k) y += modes.yc[j * K + k] * v[k];
      if (arriving >= 0) y -= modes.ti[j * K + arriving];
      cur[j] = y;
    }
    for (int k = 0; k < n; ++k) {
      double vm = 0;
      for (int j = 0; j < n; ++j) vm += modes.tv_inv[k * K + j] * v[j];
      f.waves[static_cast<std::size_t>(col) * n + k] = 2 * vm / modes.z[k] - a[k];
    }
    for (int j = 0; j < n; ++j) {
      const int q = state_of_[j];
      if (q < 0) continue;
      const Companion& c = elements_[j];
      const double r = element_r_[j], g = element_g_[j], own = x[q];
      // The derivative of the state: voltage over L for an inductor, net current over C for a
      // capacitor. With v = 10, own = 4, r = 2, g = 0 and C = 3, the second case gives (10 - 4) /
      // 2 / 3 = 1. In the third case node and capacitor share one voltage, so the current cannot
      // come from a difference and is taken from the group's balance.
      double rate;
      if (c.kind == INDUCTOR) {
        rate = (v[j] - r * own) / element_l_[j];
      } else if (!c.fixed_start) {
        rate = ((v[j] - own) / r - g * own) / element_c_[j];
      } else {
        double taken = 0;
        for (int k = 0; k < n; ++k)
          if (groups_.of_node[k] == groups_.of_node[j]) taken -= cur[k];
        rate = (taken - g * own) / element_c_[j];
      }
      // Rates are stored per step, not per second, to match the step position theta, which runs
      // from 0 to 1.
      f.rates[static_cast<std::size_t>(col) * m + q] = rate * h;
    }
    for (int g = 0; g < groups_.count; ++g)
      if (nonlinear_of_group[g] >= 0)
        f.at_nonlinear[static_cast<std::size_t>(col) * nn + nonlinear_of_group[g]] = gv[g];
  }
  if (nn == 0) return true;
  f.x = Matrix{};
  for (int q = 0; q < nn; ++q)
    for (int r = 0; r < nn; ++r)
      f.x[q * K + r] = -(f.at_nonlinear[static_cast<std::size_t>(nz + r) * nn + q] +
                         f.at_nonlinear[static_cast<std::size_t>(nz + q) * nn + r]) /
                       2;
  Matrix xl, s{};
  if (!cholesky(f.x, nn, xl, 0)) {
    error = "THE NODAL EQUATIONS OF " + network() + " ARE SINGULAR TO WORKING PRECISION AT ITS NONLINEAR RESISTORS";
    return false;
  }
  for (int c = 0; c < nn; ++c) {
    double col[K] = {};
    col[c] = 1;
    cholesky_solve(xl, nn, col);
    for (int r = 0; r < nn; ++r) s[r * K + c] = col[r];
  }
  for (int q = 0; q < nn; ++q)
    for (int r = q + 1; r < nn; ++r) s[q * K + r] = s[r * K + q] = (s[q * K + r] + s[r * K + q]) / 2;
  // Kept because jump() forms the right side S p of the by_open solver from it.
  open_s_ = s;
  if (!f.by_open.init(s, nn, nonlinear_curves_)) {
    error = "THE NODAL EQUATIONS OF " + network() + " ARE SINGULAR TO WORKING PRECISION AT ITS NONLINEAR RESISTORS";
    return false;
  }
  return true;
}

void LineEnd::with_nonlinear(double* in, const double* u) const {
  int segment[K];
  segments_of(u, segment);
  with_nonlinear_segments(in, segment);
}

// Completes an input vector with the current changes it causes, while each resistor stays on its
// given segment. The voltage change dp without those currents becomes the true change du, and the
// segment's slope times du is the current. The array must have room for inputs_ + nonlinear_
// entries.
void LineEnd::with_nonlinear_segments(double* in, const int* segment) const {
  const int nn = nonlinear_, nz = inputs_;
  const FrontMap& f = fronts_;
  double dp[K] = {}, du[K] = {};
  for (int q = 0; q < nn; ++q) {
    double y = 0;
    for (int c = 0; c < nz; ++c)
      if (in[c] != 0) y += f.at_nonlinear[static_cast<std::size_t>(c) * nn + q] * in[c];
    dp[q] = y;
  }
  slopes_on(dp, segment, du);
  for (int q = 0; q < nn; ++q) in[nz + q] = nonlinear_curves_[q]->s[segment[q]] * du[q];
}

namespace {

// Solves (I + X D) x = b in place, X by rows (row length K), D diagonal:
// by Gaussian elimination with partial pivoting.  I + X D is regular for
// X positive definite and D not negative.
void solve_shifted(const Matrix& x, const double* d, int n, double* b) {
  // The right side is carried as column n of the working array, so b can be overwritten during
  // back substitution. I + X D is in general not symmetric when the slopes differ, which rules out
  // a Cholesky solve.
  double a[K][K + 1];
  for (int q = 0; q < n; ++q) {
    for (int r = 0; r < n; ++r) a[q][r] = (q == r ? 1.0 : 0.0) + x[q * K + r] * d[r];
    a[q][n] = b[q];
  }
  for (int c = 0; c < n; ++c) {
    int p = c;
    for (int r = c + 1; r < n; ++r)
      if (std::fabs(a[r][c]) > std::fabs(a[p][c])) p = r;
    if (p != c)
      for (int k = 0; k <= n; ++k) std::swap(a[p][k], a[c][k]);
    for (int r = c + 1; r < n; ++r) {
      const double factor = a[r][c] / a[c][c];
      for (int k = c; k <= n; ++k) a[r][k] -= factor * a[c][k];
    }
  }
  for (int c = n - 1; c >= 0; --c) {
    double y = a[c][n];
    for (int k = c + 1; k < n; ++k) y -= a[c][k] * b[k];
    b[c] = y / a[c][c];
  }
}

// The current of segment j of c is slope * u + intercept, taken at the
// end of the segment nearer to 0 (as the piecewise-linear solver takes it).
double intercept_of(const Curve& c, int j) {
  // For a segment from (1, 2) to (3, 10) the slope is 4, the end at x = 1 is used and the
  // intercept is 2 - 4 * 1 = -2.
  const int end = std::fabs(c.x[j]) <= std::fabs(c.x[j + 1]) ? j : j + 1;
  return c.y[end] - c.s[j] * c.x[end];
}

}  // namespace

// From du = dp - X D du follows (I + X D) du = dp. With X = 10, slope 0.1 and dp = 4, du is 4 / (1
// + 1) = 2. dp and du may be the same array, as in on_segments, because dp is copied before the
// solve.
void LineEnd::slopes_on(const double* dp, const int* segment, double* du) const {
  const int nn = nonlinear_;
  double d[K];
  for (int q = 0; q < nn; ++q) {
    d[q] = nonlinear_curves_[q]->s[segment[q]];
    du[q] = dp[q];
  }
  solve_shifted(fronts_.x, d, nn, du);
}

// Solves u = p - X (D u + c) with c the intercepts of the given segments. It does not check that u
// lies on these segments, so the caller has to supply the right ones.
void LineEnd::on_segments(const double* p, const int* segment, double* u) const {
  const int nn = nonlinear_;
  double c[K];
  for (int q = 0; q < nn; ++q) c[q] = intercept_of(*nonlinear_curves_[q], segment[q]);
  for (int q = 0; q < nn; ++q) {
    double y = p[q];
    for (int r = 0; r < nn; ++r) y -= fronts_.x[q * K + r] * c[r];
    u[q] = y;
  }
  slopes_on(u, segment, u);
}

// The largest outgoing wave, over all modes, that a unit jump of EMF k causes directly. The
// nonlinear resistors' reaction is not included.
double LineEnd::launched_by(int k) const {
  const int n = conductors_, column = conductors_ + states_ + k;
  double largest = 0;
  for (int j = 0; j < n; ++j)
    largest = std::max(largest, std::fabs(fronts_.waves[static_cast<std::size_t>(column) * n + j]));
  return largest;
}

// The voltages the nodes would have if the resistors drew no current, p = u + X i. With X = 10, u
// = 2 and i = 0.2 this gives 4.
void LineEnd::open_voltages(const double* u, const double* i, double* p) const {
  const int nn = nonlinear_;
  for (int q = 0; q < nn; ++q) {
    double y = u[q];
    for (int r = 0; r < nn; ++r) y += fronts_.x[q * K + r] * i[r];
    p[q] = y;
  }
}

void LineEnd::segments_of(const double* u, int* segment) const {
  for (int q = 0; q < nonlinear_; ++q) segment[q] = nonlinear_curves_[q]->segment(u[q]);
}

// Finds or creates the cached responses for one combination of segments. The reference holds only
// until the next call, which may clear the cache or move its entries. The cache is written from
// const methods, so threads sharing one object need their own locking.
LineEnd::Responses& LineEnd::responses_on(const int* segment) const {
  const int n = conductors_, m = states_, nz = inputs_, nn = nonlinear_;
  std::uint64_t key = 0;
  // Each resistor takes 5 bits, so segments 3 and 2 give 3 + 2 * 32 = 67. Keys are distinct as
  // long as segment numbers stay below 32 and there are at most 12 resistors.
  for (int q = 0; q < nn; ++q) key |= static_cast<std::uint64_t>(segment[q]) << (5 * q);
  for (Responses& r : responses_)
    if (r.key == key) return r;
  // A few combinations at a time are the usual case; past many, start anew.
  if (responses_.size() >= 64) responses_.clear();
  Responses r;
  r.key = key;
  r.known.assign(static_cast<std::size_t>(nz), 0);
  r.waves.resize(static_cast<std::size_t>(nz) * n);
  r.rates.resize(static_cast<std::size_t>(nz) * m);
  r.currents.resize(static_cast<std::size_t>(nz) * nn);
  responses_.push_back(std::move(r));
  return responses_.back();
}

// Adds up the cached unit responses scaled by dz, with the resistors on the given segments. A
// column is computed when a nonzero input first needs it. The outputs are cleared first, so an
// all-zero dz gives zeros.
void LineEnd::respond(const double* dz, const int* segment, double* waves, double* rates, double* currents) const {
  const int n = conductors_, m = states_, nz = inputs_, nn = nonlinear_, cols = fronts_.columns;
  const FrontMap& f = fronts_;
  for (int k = 0; k < n; ++k) waves[k] = 0;
  for (int q = 0; q < m; ++q) rates[q] = 0;
  for (int q = 0; q < nn; ++q) currents[q] = 0;
  Responses& r = responses_on(segment);
  for (int c = 0; c < nz; ++c) {
    if (dz[c] == 0) continue;
    // data(): an end without states or nonlinear resistors has empty rows.
    double* w = r.waves.data() + static_cast<std::size_t>(c) * n;
    double* t = r.rates.data() + static_cast<std::size_t>(c) * m;
    double* i = r.currents.data() + static_cast<std::size_t>(c) * nn;
    if (!r.known[c]) {
      double d[4 * K] = {};
      d[c] = 1;
      if (nn > 0) with_nonlinear_segments(d, segment);
      for (int k = 0; k < n; ++k) w[k] = 0;
      for (int q = 0; q < m; ++q) t[q] = 0;
      for (int col = 0; col < cols; ++col) {
        if (d[col] == 0) continue;
        for (int k = 0; k < n; ++k) w[k] += f.waves[static_cast<std::size_t>(col) * n + k] * d[col];
        for (int q = 0; q < m; ++q) t[q] += f.rates[static_cast<std::size_t>(col) * m + q] * d[col];
      }
      for (int q = 0; q < nn; ++q) i[q] = d[nz + q];
      r.known[c] = 1;
    }
    for (int k = 0; k < n; ++k) waves[k] += w[k] * dz[c];
    for (int q = 0; q < m; ++q) rates[q] += t[q] * dz[c];
    for (int q = 0; q < nn; ++q) currents[q] += i[q] * dz[c];
  }
}

// A finite jump may carry a resistor across several segments, so a slope is not enough: the curves
// are solved in full before and after it. On success u and segment describe the state after the
// jump, and currents holds the change.
bool LineEnd::jump(const double* before, const double* dp, double* u, int* segment, double* currents) {
  const int nn = nonlinear_;
  FrontMap& f = fronts_;
  double r[K] = {}, i0[K] = {}, i1[K] = {};
  // X^-1 p: the right side of the resistors' equations at p.
  auto right_side = [&](const double* p, double* out) {
    for (int q = 0; q < nn; ++q) {
      double y = 0;
      for (int k = 0; k < nn; ++k) y += open_s_[q * K + k] * p[k];
      out[q] = y;
    }
  };
  right_side(before, r);
  if (!f.by_open.solve(r, u, i0)) return false;
  double after[K];
  for (int q = 0; q < nn; ++q) after[q] = before[q] + dp[q];
  right_side(after, r);
  if (!f.by_open.solve(r, u, i1)) return false;
  for (int q = 0; q < nn; ++q) currents[q] = i1[q] - i0[q];
  segments_of(u, segment);
  return true;
}

// Finds the slope left once the events are taken out of the change over the step. A jump counts in
// full and a kink for the rest of the step: a change of 5 with a jump effect of 2 and a kink
// effect of 4 at theta = 0.75 leaves 5 - 2 - 4 * 0.25 = 2.
void LineEnd::straight_slope(const double* p0, const double* p1, const FrontEvent* events, int count,
                             double* slope) const {
  const int nn = nonlinear_;
  const FrontMap& f = fronts_;
  for (int q = 0; q < nn; ++q) slope[q] = p1[q] - p0[q];
  for (int e = 0; e < count; ++e)
    for (int q = 0; q < nn; ++q)
      slope[q] -= f.at_nonlinear[static_cast<std::size_t>(events[e].column) * nn + q] *
                  (events[e].jump + events[e].kink * (1 - events[e].theta));
}

// Walks the step from theta = 0 to 1, with p the voltages without the resistors' currents and u
// the true ones. Events must be in order of theta, since the walk only goes forward. slope and
// segment are updated in place and end as they are at the end of the step. out and missed may be
// null. False is returned only when the solve in jump() fails.
bool LineEnd::follow(const double* p0, double* slope, int* segment, const int* segment_end, const FrontEvent* events,
                     int count, std::vector<Outgoing>* out, double* missed) {
  const int n = conductors_, m = states_, nz = inputs_, nn = nonlinear_;
  const FrontMap& f = fronts_;
  auto at = [&](int column, int q) { return f.at_nonlinear[static_cast<std::size_t>(column) * nn + q]; };
  double p[K], u[K];
  if (missed)
    for (int s = 0; s < m; ++s) missed[s] = 0;
  std::copy(p0, p0 + nn, p);
  on_segments(p, segment, u);
  double theta = 0;
  // The kink of the outgoing waves where the currents' slopes change from
  // D du to D' du'.
  auto kink_of_currents = [&](const double* di, Outgoing& o) {
    for (int k = 0; k < n; ++k) {
      double y = 0;
      for (int q = 0; q < nn; ++q) y += f.waves[static_cast<std::size_t>(nz + q) * n + k] * di[q];
      o.kink[k] = y;
    }
  };
  // The states miss k t (1 - t) / 2 of the integral of a rate that bends
  // by k at t in the step.
  auto bend = [&](const double* rates, double t) {
    // For k = 8 at t = 0.5 the true integral of the bend is 1, while the mean of the rates at both
    // ends gives 2. The difference of -1 is what is added.
    for (int s = 0; s < m; ++s) missed[s] -= rates[s] * t * (1 - t) / 2;
  };
  // The voltages are continuous at a segment's end but their slopes are not. The old slopes have
  // to be used before segment[who] changes and the new ones after.
  auto change_segment = [&](int who, int next, const double* du) {
    double di[K], du2[K];
    for (int q = 0; q < nn; ++q) di[q] = -nonlinear_curves_[q]->s[segment[q]] * du[q];
    segment[who] = next;
    slopes_on(slope, segment, du2);
    for (int q = 0; q < nn; ++q) di[q] += nonlinear_curves_[q]->s[segment[q]] * du2[q];
    if (out) {
      Outgoing o;
      o.theta = theta;
      kink_of_currents(di, o);
      out->push_back(o);
    }
    if (missed) {
      double rates[K];
      for (int s = 0; s < m; ++s) {
        double y = 0;
        for (int q = 0; q < nn; ++q) y += f.rates[static_cast<std::size_t>(nz + q) * m + s] * di[q];
        rates[s] = y;
      }
      bend(rates, theta);
    }
  };
  // Along the straight part to `to`, through the ends of segments met.
  auto move_to = [&](double to) {
    // The bound on the passes makes the walk end even if rounding sends a resistor back and forth
    // between two segments.
    for (int guard = 0; guard < 4 * kMaxPoints * K; ++guard) {
      double du[K];
      slopes_on(slope, segment, du);
      double first = to;
      int who = -1, next = 0;
      for (int q = 0; q < nn; ++q) {
        const Curve& c = *nonlinear_curves_[q];
        const int j = segment[q];
        double reach = to;
        // The first and last segments have no outer limit: with 4 points the segments are 0 to 2,
        // and a voltage rising on segment 2 meets no further end.
        if (du[q] > 0 && j < c.n - 2)
          reach = theta + (c.x[j + 1] - u[q]) / du[q];
        else if (du[q] < 0 && j > 0)
          reach = theta + (c.x[j] - u[q]) / du[q];
        else
          continue;
        // Rounding can leave u slightly past the end of its segment, and theta must not run
        // backwards.
        reach = std::max(reach, theta);
        // If two resistors reach their ends together, the first is handled now and the other in
        // the next pass, over a stretch of zero length.
        if (reach < first) {
          first = reach;
          who = q;
          next = du[q] > 0 ? j + 1 : j - 1;
        }
      }
      for (int q = 0; q < nn; ++q) {
        p[q] += slope[q] * (first - theta);
        u[q] += du[q] * (first - theta);
      }
      theta = first;
      if (who < 0) return;
      const Curve& c = *nonlinear_curves_[who];
      // Sets u exactly on the point the two segments share, so no rounding is carried over. Going
      // from segment 2 to 3 or from 3 to 2, that point is x[3]. segment[who] must still hold the
      // old segment here.
      u[who] = c.x[std::max(segment[who], next)];
      change_segment(who, next, du);
    }
  };
  for (int e = 0; e < count; ++e) {
    const FrontEvent& ev = events[e];
    move_to(ev.theta);
    Outgoing o;
    o.theta = ev.theta;
    double dz[3 * K] = {}, di[K] = {}, rates[K] = {};
    if (ev.jump != 0) {
      double dp[K];
      for (int q = 0; q < nn; ++q) dp[q] = at(ev.column, q) * ev.jump;
      // p is advanced only after this call, which needs the voltages before the jump.
      if (!jump(p, dp, u, segment, di)) return false;
      for (int q = 0; q < nn; ++q) p[q] += dp[q];
      for (int k = 0; k < n; ++k) {
        double y = f.waves[static_cast<std::size_t>(ev.column) * n + k] * ev.jump;
        for (int q = 0; q < nn; ++q) y += f.waves[static_cast<std::size_t>(nz + q) * n + k] * di[q];
        o.jump[k] = y;
      }
      // The states' rates jump with it: their outputs bend.
      for (int s = 0; s < m; ++s) {
        double y = f.rates[static_cast<std::size_t>(ev.column) * m + s] * ev.jump;
        for (int q = 0; q < nn; ++q) y += f.rates[static_cast<std::size_t>(nz + q) * m + s] * di[q];
        dz[n + s] = y;
      }
    }
    // A jump J at theta of the step: the states miss J (1/2 - theta) of
    // their rates' jump.
    if (missed)
      for (int s = 0; s < m; ++s) missed[s] += dz[n + s] * (0.5 - ev.theta);
    // The jumps in the states' rates act as kinks of the state inputs, so they go through
    // respond() together with the event's own kink, on the segments that hold after the jump.
    if (out) {
      dz[ev.column] += ev.kink;
      respond(dz, segment, o.kink, rates, di);
      out->push_back(o);
    }
    if (missed && ev.kink != 0) {
      double only[3 * K] = {}, waves[K];
      only[ev.column] = ev.kink;
      respond(only, segment, waves, rates, di);
      bend(rates, ev.theta);
    }
    // The kink acts from this event on, so the slope changes only after the walk has reached it.
    for (int q = 0; q < nn; ++q) slope[q] += at(ev.column, q) * ev.kink;
  }
  move_to(1);
  // What the straight path leaves to rounding (a solution next to the end
  // of a segment) changes segment at the step itself.
  if (segment_end)
    for (int q = 0; q < nn; ++q)
      if (segment[q] != segment_end[q]) {
        double du[K];
        slopes_on(slope, segment, du);
        change_segment(q, segment_end[q], du);
      }
  return true;
}

// The effect of a unit jump in one input on the segments at u: waves jump at once, and the jump in
// the states' rates then bends them, which gives the kinks. column must be an input, not a
// nonlinear current, because those entries are overwritten.
void LineEnd::front(int column, const double* u, double* waves, double* rates, double* kinks) const {
  const int n = conductors_, m = states_, cols = fronts_.columns;
  const FrontMap& f = fronts_;
  double d[4 * K] = {};
  d[column] = 1;
  if (nonlinear_ > 0) with_nonlinear(d, u);
  double r[K] = {};
  for (int c = 0; c < cols; ++c) {
    if (d[c] == 0) continue;
    for (int q = 0; q < m; ++q) r[q] += f.rates[static_cast<std::size_t>(c) * m + q] * d[c];
  }
  for (int k = 0; k < n; ++k) {
    double y = 0, z = 0;
    for (int c = 0; c < cols; ++c) y += f.waves[static_cast<std::size_t>(c) * n + k] * d[c];
    for (int q = 0; q < m; ++q) z += f.waves[static_cast<std::size_t>(n + q) * n + k] * r[q];
    waves[k] = y;
    kinks[k] = z;
  }
  // The kick factor applies to the returned rates only; the kinks above need the unscaled ones.
  for (int q = 0; q < m; ++q) rates[q] = f.kick[q] * r[q];
}

// The kinks of the outgoing waves at t = 0 have two sources: the slopes of the EMFs, with the
// resistors' reaction to them, and the reactive elements, which begin to change at the rates set
// by the initial EMFs and currents. Waves and states are left at 0 in at_start because the line
// and the elements are at rest.
void LineEnd::start_kinks(const double* emf, const double* emf_kink, const double* current, const double* u,
                          double* out_kink) const {
  const int n = conductors_, m = states_, nz = inputs_, nn = nonlinear_, g = generators(), cols = fronts_.columns;
  const FrontMap& f = fronts_;
  double at_start[4 * K] = {}, dk[4 * K] = {};
  for (int k = 0; k < g; ++k) {
    at_start[n + m + k] = emf[k];
    dk[n + m + k] = emf_kink[k];
  }
  for (int q = 0; q < nn; ++q) at_start[nz + q] = current[q];
  if (nn > 0) with_nonlinear(dk, u);
  double rates[K] = {};
  for (int c = 0; c < cols; ++c)
    for (int q = 0; q < m; ++q) rates[q] += f.rates[static_cast<std::size_t>(c) * m + q] * at_start[c];
  for (int k = 0; k < n; ++k) {
    double z = 0;
    for (int c = 0; c < cols; ++c) z += f.waves[static_cast<std::size_t>(c) * n + k] * dk[c];
    for (int q = 0; q < m; ++q) z += f.waves[static_cast<std::size_t>(n + q) * n + k] * rates[q];
    out_kink[k] = z;
  }
}

}  // namespace response
