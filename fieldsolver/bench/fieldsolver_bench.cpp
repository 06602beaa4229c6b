// Run time of the field solver, converged as surge line asks: nine
// insulated wires of a ribbon cable (goal: under 100 ms), the same bare,
// a microstrip, a coupled microstrip pair and a bus of nine traces on a
// board (once: it takes tens of seconds on one core).  Each case also
// reports its unknowns, refinement levels and last change beside the time.
#include <benchmark/benchmark.h>

#include "fieldsolver/line_parameters.h"

namespace {

using formats::CrossSection;

constexpr double kMm = 1e-3;

// 28 AWG wires (0.32 mm) in 0.3 mm of PVC at 1.27 mm pitch, 1 mm above a
// ground plane.
CrossSection ribbon(bool insulated) {
  CrossSection s;
  for (int i = 0; i < 9; ++i)
    s.wires.push_back({1.27 * i * kMm, 1.0 * kMm, 0.16 * kMm, insulated ? 0.3 * kMm : 0.0, insulated ? 3.5 : 1.0});
  return s;
}

CrossSection microstrip(int traces) {
  CrossSection s;
  s.layers.push_back({1.6 * kMm, 4.4});
  for (int k = 0; k < traces; ++k) s.traces.push_back({k * 4.0 * kMm, 1.6 * kMm, 3.0 * kMm, 0.035 * kMm});
  return s;
}

// Nine traces of 0.2 mm at 0.5 mm pitch on 0.2 mm of FR4.
CrossSection bus() {
  CrossSection s;
  s.layers.push_back({0.2 * kMm, 4.2});
  for (int k = 0; k < 9; ++k) s.traces.push_back({k * 0.5 * kMm, 0.2 * kMm, 0.2 * kMm, 0.035 * kMm});
  return s;
}

void run(benchmark::State& state, const CrossSection& s) {
  fieldsolver::LineParameters p;
  for (auto _ : state) {
    p = fieldsolver::solve_line(s);
    benchmark::DoNotOptimize(p.l.data());
  }
  if (p.status != fieldsolver::LineStatus::kConverged) state.SkipWithError("did not converge");
  state.counters["unknowns"] = p.unknowns;
  state.counters["levels"] = p.levels;
  state.counters["change"] = p.change;
}

void BM_RibbonNineInsulatedWires(benchmark::State& state) { run(state, ribbon(true)); }
void BM_RibbonNineBareWires(benchmark::State& state) { run(state, ribbon(false)); }
void BM_Microstrip(benchmark::State& state) { run(state, microstrip(1)); }
void BM_CoupledMicrostrip(benchmark::State& state) { run(state, microstrip(2)); }
void BM_BusNineTraces(benchmark::State& state) { run(state, bus()); }

BENCHMARK(BM_RibbonNineInsulatedWires)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RibbonNineBareWires)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Microstrip)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CoupledMicrostrip)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BusNineTraces)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
