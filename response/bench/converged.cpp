// The converged solution of a problem folder, and how far a result of the
// solver lies from it.
//
// Runs the problem of FOLDER (modan.tmp, time.tmp, network.tmp and, where
// present, matrix.tmp) with the planned internal step halved again and
// again, until a halving changes the printed voltages and currents by less
// than 1e-7 of their peaks (or 2^14 times the plan's steps), and prints
// each run's change.  With RESULT (an lresout.dat of that problem), prints
// the largest difference of its printed voltages and currents from the
// finest run, each as a share of the peak of its kind, and the estimate
// that RESULT's report printed (0 where it printed none).
//
// Usage: converged FOLDER [RESULT]
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "formats/result_file.h"
#include "response/modal.h"
#include "response/problem.h"
#include "response/solver.h"
#include "support/problem_files.h"

using namespace response_test;

namespace {

response::Printed run(const response::Problem& p, const response::ModalLine& m, long substeps, bool& ok) {
  response::StepPlan q;
  q.substeps = substeps;
  q.h = p.time.step / static_cast<double>(substeps);
  response::Printed out;
  out.n = p.line.n;
  std::string error;
  ok = response::simulate(
      p, m, q,
      [&](const response::Sample& s) {
        for (const double* part : {s.v1, s.v2, s.i1, s.i2}) out.values.insert(out.values.end(), part, part + out.n);
      },
      error);
  if (!ok) std::fprintf(stderr, "%s\n", error.c_str());
  return out;
}

// The largest difference of voltages [0] and currents [1] from `ref` as a
// share of the peak of each kind in ref.
void difference(const std::vector<double>& got, const response::Printed& ref, double out[2]) {
  const std::size_t n = static_cast<std::size_t>(ref.n);
  double peak[2] = {0, 0}, worst[2] = {0, 0};
  for (std::size_t i = 0; i < ref.values.size() && i < got.size(); ++i) {
    const int kind = i % (4 * n) < 2 * n ? 0 : 1;
    peak[kind] = std::max(peak[kind], std::fabs(ref.values[i]));
    worst[kind] = std::max(worst[kind], std::fabs(got[i] - ref.values[i]));
  }
  for (int k = 0; k < 2; ++k) out[k] = peak[k] > 0 ? worst[k] / peak[k] : 0;
  if (got.size() != ref.values.size()) out[0] = out[1] = 1;
}

// The printed values of an lresout.dat in the order of Printed.
std::vector<double> printed_values(const std::string& text, int n) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
    start = end + 1;
  }
  std::vector<double> values;
  for (std::size_t i = 0; i + 8 < lines.size(); ++i) {
    if (lines[i].find(formats::kVoltagesKey) == std::string::npos) continue;
    for (std::size_t row : {i + 3, i + 4, i + 7, i + 8})
      for (int j = 0; j < n; ++j) values.push_back(formats::column_value(lines[row], 12 * j + 1, 12 * j + 12));
  }
  return values;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: converged FOLDER [RESULT]\n");
    return 2;
  }
  const std::string folder = argv[1];
  response::Problem p;
  response::ModalLine m;
  std::string error;
  if (!response::read_modal_report(read_file(folder + "/modan.tmp"), p.line, error) ||
      !response::read_time_file(read_file(folder + "/time.tmp"), p.time, error) ||
      !response::read_network_file(read_file(folder + "/network.tmp"), p.line.n, p.elements, error)) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return 1;
  }
  const std::string matrix = read_file(folder + "/matrix.tmp");
  if (!matrix.empty()) response::refine_from_matrix_file(matrix, p.line);
  response::StepPlan plan;
  if (!response::compute_modes(p.line, m, error) || !response::plan_steps(p, m, plan, error)) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return 1;
  }
  bool ok = true;
  long substeps = plan.substeps;
  response::Printed finer = run(p, m, substeps, ok), coarser;
  if (!ok) return 1;
  double change[2] = {1, 1};
  for (int k = 1; k <= 14 && std::max(change[0], change[1]) > 1e-7; ++k) {
    coarser = std::move(finer);
    substeps *= 2;
    finer = run(p, m, substeps, ok);
    if (!ok) return 1;
    difference(coarser.values, finer, change);
    std::printf("%8ld substeps: change %.2e (voltages) %.2e (currents)\n", substeps, change[0], change[1]);
  }
  if (argc > 2) {
    const std::string text = read_file(argv[2]);
    const std::vector<double> got = printed_values(text, p.line.n);
    double d[2];
    difference(got, finer, d);
    double estimate = 0;
    const std::size_t at = text.find("ACCURACY LIMITED");
    if (at != std::string::npos) {
      const std::size_t by = text.find(" UP TO ", at);
      if (by != std::string::npos) estimate = std::atof(text.c_str() + by + 7) / 100;
    }
    std::printf("deviation %.2e (voltages) %.2e (currents) printed estimate %.2e converged to %.1e\n", d[0], d[1],
                estimate, std::max(change[0], change[1]));
  }
  return 0;
}
