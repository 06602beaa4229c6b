// Cost of one internal step of the solver against a kernel that does only
// the arithmetic of the method: per line end, the linear interpolation of
// the N arriving modal waves, one product of the end's affine map with its
// inputs (the solver's own product), and the N outgoing waves written as
// the next frame of the history.  The
// problems are the 1-, 3- and 9-conductor lines of the benchmark against
// ngspice, with reactive elements at both ends.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "response/column_product.h"
#include "response/modal.h"
#include "response/problem.h"
#include "response/solver.h"

namespace {

using namespace response;
constexpr int K = kMaxConductors;

Element make(int kind, double r = 0, double g = 0, double l = 0, double c = 0) {
  Element e;
  e.kind = kind;
  e.r = r;
  e.g = g;
  e.l = l;
  e.c = c;
  return e;
}

Problem problem(int n, long steps) {
  Problem p;
  p.line.n = n;
  p.line.length = 0.5;
  const double l[] = {3e-7, 6e-8, 2e-8, 1e-8}, c[] = {1.2e-10, -2e-11, -4e-12, -1e-12};
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j) {
      const int d = std::min(std::abs(i - j), 3);
      p.line.l[i * K + j] = l[d] * (d == 0 ? 1 + 0.1 * i : 1);
      p.line.c[i * K + j] = c[d];
    }
  p.time.step = 1e-11;
  p.time.steps = steps;
  p.time.interval = 10;
  for (int j = 0; j < n; ++j) {
    if (j == 0) {
      Element g = make(GENERATOR, 50);
      g.x = {0, 5e-10};
      g.y = {0, 1};
      p.elements.push_back(g);
    } else {
      p.elements.push_back(j % 3 == 1 ? make(RESISTOR_R, 60) : make(CAPACITOR, 10, 0, 0, 5e-12));
    }
  }
  for (int j = 0; j < n; ++j)
    p.elements.push_back(j % 3 == 0   ? make(RESISTOR_R, 50)
                         : j % 3 == 1 ? make(INDUCTOR, 5, 0, 10e-9)
                                      : make(OPEN_CIRCUIT));
  return p;
}

void solver_step(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const Problem p = problem(n, 9999);
  ModalLine modes;
  StepPlan plan;
  std::string error;
  if (!compute_modes(p.line, modes, error) || !plan_steps(p, modes, plan, error)) {
    state.SkipWithError(error.c_str());
    return;
  }
  double sink_sum = 0;
  for (auto _ : state) {
    const bool ok = simulate(
        p, modes, plan, [&](const Sample& s) { sink_sum += s.v2[0]; }, error);
    benchmark::DoNotOptimize(ok);
  }
  benchmark::DoNotOptimize(sink_sum);
  const double internal = static_cast<double>(p.time.steps) * static_cast<double>(plan.substeps) + 1;
  state.counters["per_internal_step"] = benchmark::Counter(internal * static_cast<double>(state.iterations()),
                                                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  state.counters["substeps"] = static_cast<double>(plan.substeps);
}

// The bare method at the ends of a line of N modes with S0 and S1
// reactive states and one EMF at end 1, every size known to the
// compiler: the arriving waves interpolated from frames of the outgoing
// waves kept for the longest delay, one dense product per end (by columns,
// the sums in registers), the outgoing waves written as the next frame.
template <int N, int S0, int S1>
void kernel_step(benchmark::State& state) {
  const Problem p = problem(N, 9999);
  ModalLine modes;
  StepPlan plan;
  std::string error;
  if (!compute_modes(p.line, modes, error) || !plan_steps(p, modes, plan, error)) {
    state.SkipWithError(error.c_str());
    return;
  }
  constexpr int R0 = padded_rows(N + S0), R1 = padded_rows(N + S1), C0 = N + S0 + 1, C1 = N + S1;
  std::mt19937 rng(1);
  std::uniform_real_distribution<double> small(-0.05, 0.05);
  std::vector<double> m0(R0 * C0), m1(R1 * C1);
  for (double& x : m0) x = small(rng);
  for (double& x : m1) x = small(rng);
  std::ptrdiff_t at_newer[N], at_older[N];
  double newer[N], older[N];
  long longest = 0;
  for (int k = 0; k < N; ++k) {
    const double d = modes.delay[k] / plan.h;
    const long whole = static_cast<long>(d);
    older[k] = d - static_cast<double>(whole);
    newer[k] = 1 - older[k];
    at_newer[k] = -whole * N + k;
    at_older[k] = at_newer[k] - N;
    longest = std::max(longest, whole);
  }
  const long keep = longest + 2, capacity = keep + std::max(keep, 1024L);
  std::vector<double> frames[2] = {std::vector<double>(capacity * N), std::vector<double>(capacity * N)};
  const long long total = p.time.steps * plan.substeps;
  const ColumnProduct product0 = column_products().multiply[R0 / 4 - 1];
  const ColumnProduct product1 = column_products().multiply[R1 / 4 - 1];
  for (auto _ : state) {
    double z0[C0] = {}, z1[C1] = {}, out0[R0] = {}, out1[R1] = {};
    long next = keep;
    for (long long q = 1; q <= total; ++q) {
      const double* now0 = &frames[0][next * N];
      const double* now1 = &frames[1][next * N];
      for (int k = 0; k < N; ++k) {
        z0[k] = newer[k] * now1[at_newer[k]] + older[k] * now1[at_older[k]];
        z1[k] = newer[k] * now0[at_newer[k]] + older[k] * now0[at_older[k]];
      }
      for (int k = 0; k < S0; ++k) z0[N + k] = out0[N + k];
      for (int k = 0; k < S1; ++k) z1[N + k] = out1[N + k];
      z0[N + S0] = std::min(1.0, static_cast<double>(q) * 1e-3);
      product0(m0.data(), C0, z0, out0);
      product1(m1.data(), C1, z1, out1);
      std::copy(out0, out0 + N, &frames[0][next * N]);
      std::copy(out1, out1 + N, &frames[1][next * N]);
      if (++next == capacity) {
        for (auto& f : frames) std::copy(f.end() - keep * N, f.end(), f.begin());
        next = keep;
      }
    }
    benchmark::DoNotOptimize(out0);
    benchmark::DoNotOptimize(out1);
  }
  state.counters["per_internal_step"] =
      benchmark::Counter(static_cast<double>(total) * static_cast<double>(state.iterations()),
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

}  // namespace

BENCHMARK(solver_step)->Arg(1)->Arg(3)->Arg(9)->Unit(benchmark::kMillisecond);
// The states of the problems: capacitors at end 1, inductors at end 2.
BENCHMARK(kernel_step<1, 0, 0>)->Unit(benchmark::kMillisecond);
BENCHMARK(kernel_step<3, 1, 1>)->Unit(benchmark::kMillisecond);
BENCHMARK(kernel_step<9, 5, 3>)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
