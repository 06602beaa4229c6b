#include <cmath>
#include <vector>

#include "end_network.h"
#include "response/solver.h"
#include "textio/number_format.h"

namespace response {

namespace {

constexpr int K = kMaxConductors;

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
    // The step at t = 0 is printed, then every print_every steps.
    const bool print = --until_print == 0;
    if (print) until_print = print_every;
    for (int e = 0; e < 2; ++e) {
      // The currents into the line are needed where they are printed and
      // at t = 0, where they set the state of a capacitor that holds its
      // node at 0 V.
      if (print) {
        for (int i = 0; i < n; ++i) {
          double s = -inject[e][i];
          for (int j = 0; j < n; ++j) s += m.yc[i * K + j] * v[e][j];
          cur[e][i] = s;
        }
      }
      if (start)
        ends[e].begin(v[e], cur[e]);
      else
        ends[e].advance(v[e]);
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
            error = "THE SOLUTION IS NOT A FINITE NUMBER AT t = " + textio::format_e4_plain(t) + " s";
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
