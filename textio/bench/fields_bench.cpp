// The number fields of the reports: a line of nine result fields (the
// solver writes up to millions of them) against printf's "%12.4E", and the
// modal report's field.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "textio/report_format.h"

namespace {

// The fixed seed gives each benchmark the same sequence. Magnitudes run from 1e-12 to 1e2, so
// put_result_field takes its integer-digit path except near a rounding tie.
std::vector<double> values() {
  std::vector<double> v(9 * 1024);
  std::uint64_t x = 88172645463325252ull;
  for (std::size_t i = 0; i < v.size(); ++i) {
    x ^= x << 13, x ^= x >> 7, x ^= x << 17;
    // The top 53 bits over 2^53 give a fraction in [0, 1), spreading the exponents evenly: 0.5
    // yields 10^-5.
    v[i] = (i % 2 ? -1 : 1) * std::pow(10.0, -12 + 14 * (static_cast<double>(x >> 11) / 9007199254740992.0));
  }
  return v;
}

void BM_ResultFieldLine(benchmark::State& state) {
  const std::vector<double> v = values();
  char line[9 * 12];
  std::size_t at = 0;
  for (auto _ : state) {
    textio::put_result_fields(line, &v[at], 9);
    benchmark::DoNotOptimize(line);
    // 9216 values are 1024 whole lines, so the index goes from 9207 to 0 and no line reads past
    // the end.
    at = (at + 9) % v.size();
  }
  state.SetItemsProcessed(state.iterations() * 9);
}
BENCHMARK(BM_ResultFieldLine);

void BM_PrintfFieldLine(benchmark::State& state) {
  const std::vector<double> v = values();
  // One extra byte for the last field's terminator; each earlier one is overwritten by the next
  // field.
  char line[9 * 12 + 1];
  std::size_t at = 0;
  for (auto _ : state) {
    for (int j = 0; j < 9; ++j) std::snprintf(line + 12 * j, 13, "%12.4E", v[at + j]);
    benchmark::DoNotOptimize(line);
    at = (at + 9) % v.size();
  }
  state.SetItemsProcessed(state.iterations() * 9);
}
BENCHMARK(BM_PrintfFieldLine);

void BM_ModalField(benchmark::State& state) {
  const std::vector<double> v = values();
  std::size_t at = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(textio::format_e4(v[at]));
    at = (at + 1) % v.size();
  }
  // One item is one field here too, so the rates compare.
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ModalField);

}  // namespace

BENCHMARK_MAIN();
