#include "response/solver.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "textio/number_format.h"

namespace response {

namespace {

constexpr int K = kMaxConductors;

// Accuracy: the internal step resolves every corner of an EMF (the time in
// which its change of slope sweeps the amplitude) in this many steps and
// every time constant of a reactive element in this many.
constexpr double kStepsPerSegment = 100;
constexpr double kStepsPerTimeConstant = 20;
// A generator that switches on with a jump at t = 0 sends a front that
// reaches the other end between two internal steps and is taken at the
// later one: up to one step late.  Resolving the time constants finer
// keeps the error of what the front charges within 0.5 %.
constexpr double kStepsPerTimeConstantAfterJump = 200;
// Work budget in internal steps times conductors: what accuracy may ask
// for, and the most that the delay condition may need.
constexpr double kAccuracyWork = 2e7;
constexpr double kMostWork = 1e8;
// History samples held for all modes of both ends.
constexpr double kMostHistory = 1 << 24;
// Newton iterations for the nonlinear resistors of one end at one step.
constexpr int kMostIterations = 100;

std::string num(double v) { return textio::format_exp("%.4E", v, 2); }

// Piecewise-linear function through strictly increasing abscissae,
// continued beyond the ends with the slopes of the end segments.
struct Curve {
  int n = 0;
  double x[kMaxPoints] = {}, y[kMaxPoints] = {}, s[kMaxPoints] = {};

  void set(const std::vector<double>& xs, const std::vector<double>& ys) {
    n = static_cast<int>(xs.size());
    for (int j = 0; j < n; ++j) x[j] = xs[j], y[j] = ys[j];
    for (int j = 0; j + 1 < n; ++j) s[j] = (y[j + 1] - y[j]) / (x[j + 1] - x[j]);
  }
  // Segment 0..n-2 that holds v, the end segments reaching to infinity;
  // a breakpoint belongs to the segment on its right.
  int segment(double v) const {
    int j = 0;
    while (j < n - 2 && v >= x[j + 1]) ++j;
    return j;
  }
  double at(double v) const {
    const int j = segment(v);
    return y[j] + s[j] * (v - x[j]);
  }
  // EMF form: held at the first and last values outside the points.
  double held(double t) const {
    if (t <= x[0]) return y[0];
    if (t >= x[n - 1]) return y[n - 1];
    return at(t);
  }
};

// Solves the leading n x n block of the Cholesky factored system l l^T x = b.
void cholesky_solve(const Matrix& l, int n, double* b) {
  for (int i = 0; i < n; ++i) {
    double s = b[i];
    for (int k = 0; k < i; ++k) s -= l[i * K + k] * b[k];
    b[i] = s / l[i * K + i];
  }
  for (int i = n - 1; i >= 0; --i) {
    double s = b[i];
    for (int k = i + 1; k < n; ++k) s -= l[k * K + i] * b[k];
    b[i] = s / l[i * K + i];
  }
}

// Union of the nodes joined by interconnections; each group holds at most
// the one element of its root (an interconnection points at one node).
struct Groups {
  int count = 0;
  int of_node[K] = {};
  int element[K] = {};  // node index (0-based) of the group's element, or -1
};

Groups make_groups(const Problem& p, int end) {
  const int n = p.line.n;
  int parent[K];
  for (int j = 0; j < n; ++j) parent[j] = j;
  auto root = [&](int j) {
    while (parent[j] != j) j = parent[j] = parent[parent[j]];
    return j;
  };
  for (int j = 0; j < n; ++j) {
    const Element& e = p.elements[end * n + j];
    if (e.kind == INTERCONNECTION) {
      const int a = root(j), b = root(e.target - 1);
      if (a != b) parent[a] = b;
    }
  }
  Groups g;
  int index_of_root[K];
  for (int j = 0; j < n; ++j) index_of_root[j] = -1;
  for (int j = 0; j < n; ++j) {
    const int r = root(j);
    if (index_of_root[r] < 0) {
      index_of_root[r] = g.count;
      g.element[g.count] = -1;
      ++g.count;
    }
    g.of_node[j] = index_of_root[r];
  }
  for (int j = 0; j < n; ++j)
    if (p.elements[end * n + j].kind != INTERCONNECTION) g.element[g.of_node[j]] = j;
  return g;
}

// Line admittance summed over the groups: A(g, f) = sum of Yc(i, j) over
// nodes i of group g and j of group f.
Matrix group_admittance(const ModalLine& m, const Groups& g) {
  Matrix a{};
  for (int i = 0; i < m.n; ++i)
    for (int j = 0; j < m.n; ++j) a[g.of_node[i] * K + g.of_node[j]] += m.yc[i * K + j];
  return a;
}

// One terminal network with its companion models.
class EndNetwork {
 public:
  EndNetwork(const Problem& p, const ModalLine& m, int end, double h)
      : p_(p), n_(p.line.n), end_(end), h_(h), groups_(make_groups(p, end)) {
    line_ = group_admittance(m, groups_);
    for (int j = 0; j < n_; ++j) {
      const Element& e = element(j);
      if (e.kind == GENERATOR || e.kind == NONLINEAR_RESISTOR) curve_[j].set(e.x, e.y);
      Coefficients& c = coef_[j];
      if (e.kind == GENERATOR && e.r > 0) c.g = 1 / e.r;
      if (e.kind == INDUCTOR && e.l > 0) {
        const double a = h_ / (2 * e.l);
        c.kv = a / (1 + a * e.r);
        c.ki = (1 - a * e.r) / (1 + a * e.r);
      }
      if (e.kind == CAPACITOR && e.c > 0) {
        c.c2 = 2 * e.c / h_;
        c.gc = e.g + c.c2;
        c.den = 1 / (1 + e.r * c.gc);
      }
    }
  }

  // Solves the network at time t; `start` is the step at t = 0, where the
  // reactive elements hold their state of rest.  `inject` is the current
  // that the line's history drives into each node.  Writes the node voltages.
  bool solve(bool start, double t, const double* inject, double* v, std::string& error) {
    Config& cfg = start ? start_cfg_ : run_cfg_;
    if (!cfg.ready) build(cfg, start);
    const int ng = groups_.count;
    double gv[K] = {}, b[K] = {};
    for (int j = 0; j < n_; ++j) b[groups_.of_node[j]] += inject[j];
    for (int g = 0; g < ng; ++g) {
      const int j = groups_.element[g];
      if (j < 0) continue;
      double jsrc = 0, fixed = 0;
      sources(start, j, t, jsrc, fixed);
      if (cfg.fixed[g])
        gv[g] = fixed;
      else
        b[g] += jsrc;
    }
    // Free unknowns, with the known voltages moved to the right side.
    double u[K], rhs[K];
    for (int f = 0; f < cfg.nf; ++f) {
      const int g = cfg.free_group[f];
      double s = b[g];
      for (int x = 0; x < ng; ++x)
        if (cfg.fixed[x]) s -= cfg.a[g * K + x] * gv[x];
      rhs[f] = s;
      u[f] = last_[g];
    }
    if (cfg.nonlinear.empty()) {
      for (int f = 0; f < cfg.nf; ++f) {
        double x = 0;
        for (int k = 0; k < cfg.nf; ++k) x += cfg.inverse[f * K + k] * rhs[k];
        u[f] = x;
      }
    } else if (!newton(cfg, rhs, u, t, error)) {
      return false;
    }
    for (int f = 0; f < cfg.nf; ++f) gv[cfg.free_group[f]] = u[f];
    for (int g = 0; g < ng; ++g) last_[g] = gv[g];
    for (int j = 0; j < n_; ++j) v[j] = gv[groups_.of_node[j]];
    return true;
  }

  // Advances the companion models after a solved step; `line_current` is
  // the current from each node into the line.
  void advance(bool start, const double* v, const double* line_current) {
    for (int g = 0; g < groups_.count; ++g) {
      const int j = groups_.element[g];
      if (j < 0) continue;
      const Element& e = element(j);
      State& s = state_[j];
      const double vj = v[j];
      if (e.kind == INDUCTOR && e.l > 0) {
        const Coefficients& c = coef_[j];
        s.il = start ? 0 : c.kv * (vj + s.vprev) + c.ki * s.il;
        s.vprev = vj;
      } else if (e.kind == CAPACITOR && e.c > 0) {
        double i;
        if (start) {
          if (e.r > 0) {
            i = vj / e.r;
          } else {  // the capacitor held the node at 0 V: KCL gives its current
            i = 0;
            for (int k = 0; k < n_; ++k)
              if (groups_.of_node[k] == g) i -= line_current[k];
          }
          s.vc = 0;
          s.ic = i;
        } else {
          const Coefficients& c = coef_[j];
          i = (c.gc * vj - c.c2 * s.vc - s.ic) * c.den;
          s.vc = vj - e.r * i;
          s.ic = i - e.g * s.vc;
        }
      }
    }
  }

  // Thevenin resistance of the line alone seen from the group of node j.
  double line_resistance(int j) const {
    const int g = groups_.of_node[j];
    return 1 / line_[g * K + g];
  }

 private:
  // Companion-model constants of each element for the step h.
  struct Coefficients {
    double g = 0;              // generator: 1 / R
    double kv = 0, ki = 0;     // inductor: i = kv (v + v_prev) + ki i_prev
    double c2 = 0, gc = 0, den = 0;  // capacitor: 2C/h, G + 2C/h, 1 / (1 + R gc)
  };
  struct State {
    double vc = 0, ic = 0;     // capacitor voltage and current
    double il = 0, vprev = 0;  // inductor branch current, node voltage
  };
  struct Config {
    bool ready = false;
    bool fixed[K] = {};
    int nf = 0;
    int free_group[K] = {};
    Matrix a{};     // group matrix: line admittance plus element conductances
    Matrix chol{};  // Cholesky factor of its free block
    Matrix inverse{};  // and the inverse of that block
    Matrix afree{};
    // Nonlinear resistors: free index and node of each.
    std::vector<std::pair<int, int>> nonlinear;
  };

  const Element& element(int j) const { return p_.elements[end_ * n_ + j]; }

  // Conductance of node j's element and whether it fixes the node voltage.
  void conductance(bool start, int j, double& g, bool& fixed) const {
    const Element& e = element(j);
    g = 0;
    fixed = false;
    switch (e.kind) {
      case SHORT_CIRCUIT:
        fixed = true;
        break;
      case RESISTOR_R:
      case GENERATOR:
        if (e.r > 0)
          g = 1 / e.r;
        else
          fixed = true;
        break;
      case RESISTOR_G:
        g = e.g;
        break;
      case INDUCTOR:
        if (e.l > 0) {
          const double a = h_ / (2 * e.l);
          g = e.g + (start ? 0 : a / (1 + a * e.r));
        } else if (e.r > 0) {
          g = e.g + 1 / e.r;
        } else {
          fixed = true;
        }
        break;
      case CAPACITOR:
        if (e.c > 0) {
          if (start) {
            if (e.r > 0)
              g = 1 / e.r;
            else
              fixed = true;
          } else {
            const double gc = e.g + 2 * e.c / h_;
            g = gc / (1 + e.r * gc);
          }
        } else {
          g = e.g / (1 + e.r * e.g);
        }
        break;
      default:
        break;
    }
  }

  // Norton current driven into the node by node j's element, or the node
  // voltage that it fixes.
  void sources(bool start, int j, double t, double& jsrc, double& fixed) const {
    const Element& e = element(j);
    const State& s = state_[j];
    jsrc = fixed = 0;
    const Coefficients& c = coef_[j];
    if (e.kind == GENERATOR) {
      const double emf = curve_[j].held(t);
      if (e.r > 0)
        jsrc = emf * c.g;
      else
        fixed = emf;
    } else if (!start && e.kind == INDUCTOR && e.l > 0) {
      jsrc = -(c.ki * s.il + c.kv * s.vprev);
    } else if (!start && e.kind == CAPACITOR && e.c > 0) {
      jsrc = (c.c2 * s.vc + s.ic) * c.den;
    }
  }

  void build(Config& cfg, bool start) {
    const int ng = groups_.count;
    cfg.a = line_;
    cfg.nf = 0;
    cfg.nonlinear.clear();
    for (int g = 0; g < ng; ++g) {
      const int j = groups_.element[g];
      double gg = 0;
      bool fixed = false;
      if (j >= 0) conductance(start, j, gg, fixed);
      cfg.fixed[g] = fixed;
      cfg.a[g * K + g] += gg;
      if (!fixed) {
        if (j >= 0 && element(j).kind == NONLINEAR_RESISTOR) cfg.nonlinear.push_back({cfg.nf, j});
        cfg.free_group[cfg.nf++] = g;
      }
    }
    cfg.afree = Matrix{};
    for (int f = 0; f < cfg.nf; ++f)
      for (int x = 0; x < cfg.nf; ++x)
        cfg.afree[f * K + x] = cfg.a[cfg.free_group[f] * K + cfg.free_group[x]];
    cholesky(cfg.afree, cfg.nf, cfg.chol, 0);  // positive definite by construction
    // The linear networks are solved with the explicit inverse: one
    // product per step.
    cfg.inverse = Matrix{};
    for (int c = 0; c < cfg.nf; ++c) {
      double col[K] = {};
      col[c] = 1;
      cholesky_solve(cfg.chol, cfg.nf, col);
      for (int r = 0; r < cfg.nf; ++r) cfg.inverse[r * K + c] = col[r];
    }
    cfg.ready = true;
  }

  // Solves A u + I(u) = rhs for the free voltages u (A positive definite,
  // every I increasing): Newton steps with an exact line search on the
  // convex potential whose gradient is the residual.  Each step lowers the
  // potential; inside one linear region the step lands on the solution.
  bool newton(const Config& cfg, const double* rhs, double* u, double t, std::string& error) {
    const int nf = cfg.nf;
    const Matrix& a = cfg.afree;
    double res[K], d[K];
    auto residual = [&](const double* x, double* r, double& scale) {
      scale = 0;
      for (int i = 0; i < nf; ++i) {
        double s = -rhs[i], mag = std::fabs(rhs[i]);
        for (int k = 0; k < nf; ++k) {
          s += a[i * K + k] * x[k];
          mag += std::fabs(a[i * K + k] * x[k]);
        }
        r[i] = s;
        scale = std::max(scale, mag);
      }
      for (const auto& [f, j] : cfg.nonlinear) {
        const double c = curve_[j].at(x[f]);
        r[f] += c;
        scale = std::max(scale, std::fabs(c));
      }
    };
    for (int iter = 0; iter < kMostIterations; ++iter) {
      double scale;
      residual(u, res, scale);
      double worst = 0;
      for (int i = 0; i < nf; ++i) worst = std::max(worst, std::fabs(res[i]));
      if (worst <= 1e-12 * scale || worst == 0) return true;
      Matrix jac = a, l;
      for (const auto& [f, j] : cfg.nonlinear) {
        const Curve& c = curve_[j];
        jac[f * K + f] += c.s[c.segment(u[f])];
      }
      cholesky(jac, nf, l, 0);
      for (int i = 0; i < nf; ++i) d[i] = -res[i];
      cholesky_solve(l, nf, d);
      // phi'(alpha) = d . F(u + alpha d), piecewise linear and increasing.
      double d_res = 0, d_ad = 0;
      for (int i = 0; i < nf; ++i) {
        double s = 0;
        for (int k = 0; k < nf; ++k) s += a[i * K + k] * d[k];
        d_res += d[i] * res[i];
        d_ad += d[i] * s;
      }
      if (!(d_res < 0)) break;  // no descent left: rounding level reached
      auto slope_at = [&](double alpha) {
        double v = d_res + alpha * d_ad;
        for (const auto& [f, j] : cfg.nonlinear)
          v += d[f] * (curve_[j].at(u[f] + alpha * d[f]) - curve_[j].at(u[f]));
        return v;
      };
      double cross[K * kMaxPoints];
      int nc = 0;
      for (const auto& [f, j] : cfg.nonlinear) {
        if (d[f] == 0) continue;
        const Curve& c = curve_[j];
        for (int b = 1; b + 1 < c.n; ++b) {
          const double alpha = (c.x[b] - u[f]) / d[f];
          if (alpha > 0) cross[nc++] = alpha;
        }
      }
      std::sort(cross, cross + nc);
      double a0 = 0, p0 = d_res, alpha = -1;
      for (int c = 0; c < nc && alpha < 0; ++c) {
        const double p1 = slope_at(cross[c]);
        if (p1 >= 0)
          alpha = p1 == p0 ? cross[c] : a0 - p0 * (cross[c] - a0) / (p1 - p0);
        else
          a0 = cross[c], p0 = p1;
      }
      if (alpha < 0) {
        const double rise = slope_at(a0 + 1) - p0;
        alpha = rise > 0 ? a0 - p0 / rise : a0 + 1;
      }
      for (int i = 0; i < nf; ++i) u[i] += alpha * d[i];
    }
    double scale;
    residual(u, res, scale);
    double worst = 0;
    for (int i = 0; i < nf; ++i) worst = std::max(worst, std::fabs(res[i]));
    if (worst <= 1e-9 * scale) return true;
    error = "THE NONLINEAR RESISTORS OF NETWORK #" + std::to_string(end_ + 1) +
            " COULD NOT BE SOLVED AT t = " + num(t) + " s";
    return false;
  }

  const Problem& p_;
  int n_, end_;
  double h_;
  Groups groups_;
  Matrix line_{};
  Curve curve_[K];
  Coefficients coef_[K];
  State state_[K];
  double last_[K] = {};
  Config start_cfg_, run_cfg_;
};

// Samples of the wave w = 2 Vm / z - history that leaves one end in one
// mode, for the last `size` internal steps.
struct History {
  std::vector<double> w;
  long size = 0;
  long whole = 0;      // delay in internal steps: whole part ...
  double frac = 0;     // ... and fraction
  long head = 0;       // where the sample of the current step goes

  // Sample `back` steps before the current one (1 <= back < size).
  double before(long back) const {
    long i = head - back;
    if (i < 0) i += size;
    return w[static_cast<std::size_t>(i)];
  }
  void push(double value) {
    w[static_cast<std::size_t>(head)] = value;
    if (++head == size) head = 0;
  }
};

}  // namespace

bool plan_steps(const Problem& p, const ModalLine& m, StepPlan& plan, std::string& error) {
  const int n = m.n;
  const double dt = p.time.step;
  const double steps = static_cast<double>(p.time.steps);
  const double t_end = steps * dt;
  double tau_min = m.delay[0], history_time = 0;
  for (int k = 0; k < n; ++k) {
    tau_min = std::min(tau_min, m.delay[k]);
    history_time += 2 * std::min(m.delay[k], t_end);
  }
  // The delay condition: h <= the shortest modal delay.
  double need = std::ceil(dt / tau_min * (1 - 1e-12));
  if (need < 1) need = 1;
  // Accuracy: EMF segments and time constants.
  double feature = std::numeric_limits<double>::infinity();
  double feature_steps = 1;
  auto consider = [&](double length, double count) {
    if (length > 0 && length / count < feature / feature_steps) feature = length, feature_steps = count;
  };
  EndNetwork ends[2] = {EndNetwork(p, m, 0, dt), EndNetwork(p, m, 1, dt)};
  double per_time_constant = kStepsPerTimeConstant;
  for (const Element& e : p.elements)
    if (e.kind == GENERATOR) {
      Curve c;
      c.set(e.x, e.y);
      if (c.held(0) != 0) per_time_constant = kStepsPerTimeConstantAfterJump;
    }
  for (int slot = 0; slot < 2 * n; ++slot) {
    const Element& e = p.elements[slot];
    const double zline = ends[slot / n].line_resistance(slot % n);
    if (e.kind == GENERATOR) {
      // Each change of slope of the EMF is a corner that the delayed waves
      // carry; linear interpolation between steps rounds it off by up to a
      // quarter step times the change.  Resolve the time in which the
      // change of slope alone would sweep the EMF's whole amplitude.
      Curve c;
      c.set(e.x, e.y);
      double amplitude = 0;
      for (double v : e.y) amplitude = std::max(amplitude, std::fabs(v));
      const int np = c.n;
      for (int j = 0; j < np; ++j) {
        if (e.x[j] < 0 || e.x[j] >= t_end) continue;
        const double before = j == 0 ? 0 : c.s[j - 1], after = j == np - 1 ? 0 : c.s[j];
        const double change = std::fabs(after - before);
        if (change > 0) consider(amplitude / change, kStepsPerSegment);
      }
      // A ramp already under way at t = 0 starts there with its slope.
      if (e.x[0] < 0 && e.x[np - 1] > 0) {
        const double slope = std::fabs(c.s[c.segment(0)]);
        if (slope > 0) consider(amplitude / slope, kStepsPerSegment);
      }
    } else if (e.kind == CAPACITOR && e.c > 0) {
      double r = e.r + zline;
      if (e.g > 0) r = r / (1 + r * e.g);
      consider(e.c * r, per_time_constant);
    } else if (e.kind == INDUCTOR && e.l > 0) {
      double z = zline;
      if (e.g > 0) z = z / (1 + z * e.g);
      consider(e.l / (e.r + z), per_time_constant);
    }
  }
  double wanted = need;
  if (std::isfinite(feature)) wanted = std::max(need, std::ceil(dt * feature_steps / feature * (1 - 1e-12)));
  // Budgets.
  const double per_step_work = std::max(steps, 1.0) * n;
  const double history_cap = history_time > 0 ? std::floor(kMostHistory * dt / history_time) : 1e18;
  if (need * per_step_work > kMostWork || need > history_cap) {
    error = "THE SHORTEST MODAL DELAY (" + num(tau_min) + " s) NEEDS " +
            std::to_string(static_cast<long long>(std::min(need, 1e15))) +
            " INTERNAL STEPS PER TIME STEP;\nTHAT IS MORE WORK THAN THIS PROGRAM TAKES ON. USE A "
            "TIME STEP OF AT MOST " +
            num(tau_min * std::max(1.0, std::floor(std::min(kMostWork / per_step_work, history_cap)))) +
            " s OR FEWER STEPS";
    return false;
  }
  double substeps = std::min({wanted, std::floor(kAccuracyWork / per_step_work), history_cap});
  substeps = std::max(substeps, need);
  plan.substeps = static_cast<long>(substeps);
  plan.wanted = wanted > 1e15 ? static_cast<long>(1e15) : static_cast<long>(wanted);
  plan.limited = substeps < wanted;
  plan.h = dt / substeps;
  return true;
}

bool simulate(const Problem& p, const ModalLine& m, const StepPlan& plan,
              const std::function<void(const Sample&)>& sink, std::string& error) {
  const int n = m.n;
  const long sub = plan.substeps;
  const double h = plan.h, dt = p.time.step;
  const long long total = static_cast<long long>(p.time.steps) * sub;
  const long long print_every = static_cast<long long>(p.time.interval) * sub;

  EndNetwork ends[2] = {EndNetwork(p, m, 0, h), EndNetwork(p, m, 1, h)};
  History hist[2][K];
  for (int e = 0; e < 2; ++e)
    for (int k = 0; k < n; ++k) {
      History& hs = hist[e][k];
      double d = m.delay[k] / h;
      if (d < 1) d = 1;  // rounding of a delay equal to the step
      if (std::floor(d) > static_cast<double>(total)) {
        // The wave never arrives within the run: nothing to keep.
        hs.whole = static_cast<long>(total) + 1;
        hs.frac = 0;
        hs.size = 1;
      } else {
        hs.whole = static_cast<long>(std::floor(d));
        hs.frac = d - std::floor(d);
        hs.size = hs.whole + 2;
      }
      hs.w.assign(static_cast<std::size_t>(hs.size), 0.0);
    }

  double v[2][K] = {}, cur[2][K] = {}, inject[2][K] = {}, arriving[2][K] = {};
  long long until_print = 1;
  for (long long step = 0; step <= total; ++step) {
    const bool start = step == 0;
    const double t = static_cast<double>(step) * h;
    // Waves arriving now at end e left the other end one delay ago.
    for (int e = 0; e < 2; ++e) {
      const int o = 1 - e;
      for (int k = 0; k < n; ++k) {
        const History& hs = hist[o][k];
        double a = 0;
        if (!start) {
          // Position step - delay = step - whole - frac.
          const long long q = step - hs.whole;
          if (hs.frac == 0) {
            if (q >= 0) a = hs.before(hs.whole);
          } else if (q - 1 >= 0) {
            a = (1 - hs.frac) * hs.before(hs.whole) + hs.frac * hs.before(hs.whole + 1);
          }
          // q - 1 < 0: the wave left before t = 0, when the line was at rest.
        }
        arriving[e][k] = a;
      }
      for (int i = 0; i < n; ++i) {
        double s = 0;
        for (int k = 0; k < n; ++k) s += m.ti[i * K + k] * arriving[e][k];
        inject[e][i] = s;
      }
    }
    for (int e = 0; e < 2; ++e)
      if (!ends[e].solve(start, t, inject[e], v[e], error)) return false;
    const bool print = --until_print == 0 || start;
    if (print) until_print = print_every;
    for (int e = 0; e < 2; ++e) {
      if (print || start) {
        for (int i = 0; i < n; ++i) {
          double s = -inject[e][i];
          for (int j = 0; j < n; ++j) s += m.yc[i * K + j] * v[e][j];
          cur[e][i] = s;
        }
      }
      ends[e].advance(start, v[e], cur[e]);
      for (int k = 0; k < n; ++k) {
        double vm = 0;
        for (int j = 0; j < n; ++j) vm += m.tv_inv[k * K + j] * v[e][j];
        hist[e][k].push(2 * vm / m.z[k] - arriving[e][k]);
      }
    }
    if (print) {
      for (int e = 0; e < 2; ++e)
        for (int i = 0; i < n; ++i)
          if (!std::isfinite(v[e][i]) || !std::isfinite(cur[e][i])) {
            error = "THE SOLUTION IS NOT A FINITE NUMBER AT t = " + num(t) + " s";
            return false;
          }
      Sample s;
      s.time = static_cast<double>(step / sub) * dt;  // exactly k p dt
      s.v1 = v[0];
      s.v2 = v[1];
      s.i1 = cur[0];
      s.i2 = cur[1];
      sink(s);
    }
  }
  return true;
}

}  // namespace response
