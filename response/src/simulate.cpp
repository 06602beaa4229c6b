#include <algorithm>
#include <cmath>
#include <vector>

#include "line_end.h"
#include "response/solver.h"
#include "textio/number_format.h"

namespace response {

namespace {

constexpr int K = kMaxConductors;

// The modal waves that leave each end, as frames of n values, one frame
// per internal step, kept for the longest delay.  The wave of mode k that
// arrives at the other end at step q is the linear interpolation between
// the frames of steps q - whole_k and q - whole_k - 1, for a delay of
// whole_k + frac_k internal steps.  Frames are written one after the other
// and the last ones moved back to the front when the buffer is full, so
// that reading needs no wrapping.
class History {
 public:
  History(const ModalLine& m, double h, long long total) : n_(m.n) {
    long longest = 0;
    for (int k = 0; k < n_; ++k) {
      double d = m.delay[k] / h;
      // A delay within rounding of a whole number of steps is taken as
      // that number, which needs no interpolation.
      if (std::fabs(d - std::round(d)) <= 1e-6) d = std::round(d);
      if (d < 1) d = 1;  // a delay equal to the step, rounded down
      Mode& md = mode_[k];
      if (std::floor(d) > static_cast<double>(total)) continue;  // never arrives: weights 0
      md.whole = static_cast<long>(std::floor(d));
      const double frac = d - std::floor(d);
      md.newer = 1 - frac;
      md.older = frac;
      longest = std::max(longest, md.whole);
    }
    keep_ = longest + 2;
    capacity_ = keep_ + std::max(keep_, 1024L);
    for (int k = 0; k < n_; ++k) {
      Mode& md = mode_[k];
      md.at_newer = -static_cast<std::ptrdiff_t>(md.whole) * n_ + k;
      md.at_older = md.at_newer - n_;
      // At the step `whole` the wave of t = 0 is interpolated with the
      // rest before it.
      if (md.older > 0 && md.whole > 0) first_arrival_.push_back({md.whole, k});
    }
    std::sort(first_arrival_.begin(), first_arrival_.end());
    for (int e = 0; e < 2; ++e) {
      frames_[e].assign(static_cast<std::size_t>(capacity_) * n_, 0.0);
      next_[e] = keep_;
    }
  }

  // The waves arriving at end e at the current step (not the first), from
  // the other end.
  void arriving(int e, double* a) const {
    const double* now = &frames_[1 - e][static_cast<std::size_t>(next_[1 - e]) * n_];
    for (int k = 0; k < n_; ++k) {
      const Mode& md = mode_[k];
      a[k] = md.newer * now[md.at_newer] + md.older * now[md.at_older];
    }
  }

  // The line is at rest before t = 0, and a wave that left in the step
  // before t = 0 is 0: the front of a generator switched on at t = 0
  // arrives whole at the first step after its delay, not spread over the
  // step before.  Corrects the arriving waves a0, a1 of both ends at step q.
  void rest_before_start(long long q, double* a0, double* a1) {
    for (; arrival_ < first_arrival_.size() && first_arrival_[arrival_].first == q; ++arrival_)
      a0[first_arrival_[arrival_].second] = a1[first_arrival_[arrival_].second] = 0;
  }

  // The waves leaving end e at the current step.
  void push(int e, const double* wave) {
    std::vector<double>& f = frames_[e];
    double* frame = &f[static_cast<std::size_t>(next_[e]) * n_];
    for (int k = 0; k < n_; ++k) frame[k] = wave[k];
    if (++next_[e] == capacity_) {
      std::copy(f.end() - static_cast<std::ptrdiff_t>(keep_) * n_, f.end(), f.begin());
      next_[e] = keep_;
    }
  }

  // Bytes held.
  std::size_t bytes() const { return 2 * static_cast<std::size_t>(capacity_) * n_ * sizeof(double); }

 private:
  struct Mode {
    long whole = 0;
    double newer = 0, older = 0;  // weights of the frames q - whole and q - whole - 1
    std::ptrdiff_t at_newer = 0, at_older = 0;  // their offsets from the frame of step q
  };
  int n_;
  Mode mode_[K];
  long keep_ = 0, capacity_ = 0;
  std::vector<double> frames_[2];
  long next_[2] = {};  // frame of the current step
  std::vector<std::pair<long, int>> first_arrival_;  // (step, mode)
  std::size_t arrival_ = 0;
};

// The EMF of a generator at increasing times: the segment is found by
// walking on from the last one.
struct EmfCursor {
  const Curve* c = nullptr;
  int seg = 0;
  double at(double t) {
    if (t <= c->x[0]) return c->y[0];
    if (t >= c->x[c->n - 1]) return c->y[c->n - 1];
    while (seg < c->n - 2 && t >= c->x[seg + 1]) ++seg;
    return c->y[seg] + c->s[seg] * (t - c->x[seg]);
  }
};

}  // namespace

bool simulate(const Problem& p, const ModalLine& m, const StepPlan& plan,
              const std::function<void(const Sample&)>& sink, std::string& error) {
  const int n = m.n;
  const long sub = plan.substeps;
  const double h = plan.h, dt = p.time.step;
  const long long total = static_cast<long long>(p.time.steps) * sub;
  const long long print_every = static_cast<long long>(p.time.interval) * sub;

  LineEnd ends[2];
  for (int e = 0; e < 2; ++e)
    if (!ends[e].build(p, m, e, h, error)) return false;
  History hist(m, h, total);
  EmfCursor emf[2][K];
  for (int e = 0; e < 2; ++e)
    for (int k = 0; k < ends[e].generators(); ++k) emf[e][k].c = &ends[e].emf(k);

  // Inputs of each end: arriving waves, states, EMFs.
  double z[2][3 * K] = {}, out[2][2 * K] = {};
  double u[2][K] = {}, inl[2][K + 1] = {};  // nonlinear resistors: voltages, currents
  double seen[2][2 * K] = {};  // node voltages and currents into the line
  long long until_print = 1;
  for (long long q = 0; q <= total; ++q) {
    const bool start = q == 0;
    const double t = static_cast<double>(q) * h;
    for (int e = 0; e < 2; ++e) {
      LineEnd& end = ends[e];
      double* ze = z[e];
      // At t = 0 the line and the reactive elements are at rest.
      if (!start) {
        hist.arriving(e, ze);
        for (int k = 0; k < end.states(); ++k) ze[n + k] = out[e][n + k];
      }
      double* emf_in = ze + n + end.states();
      for (int k = 0; k < end.generators(); ++k) emf_in[k] = emf[e][k].at(t);
    }
    if (!start) hist.rest_before_start(q, z[0], z[1]);
    for (int e = 0; e < 2; ++e)
      if (!ends[e].step(start, z[e], out[e], u[e], inl[e])) {
        error = "THE NONLINEAR RESISTORS OF NETWORK #" + std::to_string(e + 1) +
                " COULD NOT BE SOLVED AT t = " + textio::format_e4_plain(t) + " s";
        return false;
      }
    for (int e = 0; e < 2; ++e) hist.push(e, out[e]);
    // The step at t = 0 is printed, then every print_every steps.
    if (--until_print != 0) continue;
    until_print = print_every;
    for (int e = 0; e < 2; ++e) {
      ends[e].observe(start, z[e], inl[e], seen[e]);
      for (int i = 0; i < 2 * n; ++i)
        if (!std::isfinite(seen[e][i])) {
          error = "THE SOLUTION IS NOT A FINITE NUMBER AT t = " + textio::format_e4_plain(t) + " s";
          return false;
        }
    }
    Sample s;
    s.time = static_cast<double>(q / sub) * dt;  // exactly k p dt
    s.v1 = seen[0];
    s.v2 = seen[1];
    s.i1 = seen[0] + n;
    s.i2 = seen[1] + n;
    sink(s);
  }
  return true;
}

}  // namespace response
