// The converged solution of a problem folder, and how far a result of the
// solver lies from it.
//
// Runs the problem of FOLDER (modan.tmp, time.tmp, network.tmp and, where
// present, matrix.tmp) with the planned internal step halved again and
// again, until a halving changes the printed voltages and currents by less
// than 1e-7 of their peaks, and prints each run's change.  The runs follow
// the same fronts (those the plan's step would follow, at four a step
// before the weakest followed rises), and stop short where the next one
// would hold more than 1.5 GB of waves, where it runs out of memory, or
// where the last took more than SECONDS / 3 (default 600).  With RESULT (an lresout.dat of that problem),
// prints the largest difference of its printed voltages and currents from
// the finest run, each as a share of the peak of its kind, and the
// estimate that RESULT's report printed (0 where it printed none).
//
// With -w the finest run's values go to a file, which -l reads back in
// place of the runs (to measure other results against the same values).
//
// Usage: converged FOLDER [-r RESULT] [-s SECONDS] [-w VALUES | -l VALUES]
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "formats/result_file.h"
#include "response/modal.h"
#include "response/problem.h"
#include "response/solver.h"
#include "support/problem_files.h"

using namespace response_test;

namespace {

response::Printed run(const response::Problem& p, const response::ModalLine& m, const response::StepPlan& plan,
                      long substeps, bool& ok) {
  response::StepPlan q = plan;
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

// Half a unit in the fifth digit of v, as the report prints it.
double rounding(double v) { return v == 0 ? 0 : 0.5 * std::pow(10.0, std::floor(std::log10(std::fabs(v))) - 4); }

// The largest difference of voltages [0] and currents [1] from `ref` as a
// share of the peak of each kind in ref; with `printed`, what the
// difference leaves beyond the rounding of the printed value.
void difference(const std::vector<double>& got, const response::Printed& ref, double out[2], bool printed = false) {
  const std::size_t n = static_cast<std::size_t>(ref.n);
  double peak[2] = {0, 0}, worst[2] = {0, 0};
  for (std::size_t i = 0; i < ref.values.size() && i < got.size(); ++i) {
    const int kind = i % (4 * n) < 2 * n ? 0 : 1;
    peak[kind] = std::max(peak[kind], std::fabs(ref.values[i]));
    const double d = std::fabs(got[i] - ref.values[i]) - (printed ? rounding(ref.values[i]) : 0);
    worst[kind] = std::max(worst[kind], d);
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

// The converged values of a problem as written with -w: the change the
// last halving made, then the values.
bool save(const std::string& name, const response::Printed& values, double change) {
  std::FILE* f = std::fopen(name.c_str(), "wb");
  if (!f) return false;
  const bool ok = std::fwrite(&change, sizeof change, 1, f) == 1 &&
                  std::fwrite(values.values.data(), sizeof(double), values.values.size(), f) == values.values.size();
  return std::fclose(f) == 0 && ok;
}

bool load(const std::string& name, response::Printed& values, double& change) {
  const std::string bytes = read_file(name);
  if (bytes.size() < sizeof change || (bytes.size() - sizeof change) % sizeof(double) != 0) return false;
  std::memcpy(&change, bytes.data(), sizeof change);
  values.values.resize((bytes.size() - sizeof change) / sizeof(double));
  std::memcpy(values.values.data(), bytes.data() + sizeof change, bytes.size() - sizeof change);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  std::string folder, result, write_to, read_from;
  double seconds = 600;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if ((a == "-r" || a == "-s" || a == "-w" || a == "-l") && i + 1 < argc) {
      const std::string v = argv[++i];
      if (a == "-r") result = v;
      if (a == "-s") seconds = std::atof(v.c_str());
      if (a == "-w") write_to = v;
      if (a == "-l") read_from = v;
    } else if (folder.empty() && a[0] != '-') {
      folder = a;
    } else {
      folder.clear();
      break;
    }
  }
  if (folder.empty()) {
    std::fprintf(stderr, "usage: converged FOLDER [-r RESULT] [-s SECONDS] [-w VALUES | -l VALUES]\n");
    return 2;
  }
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
  response::Printed finer;
  finer.n = p.line.n;
  double reached = 1;
  if (!read_from.empty()) {
    if (!load(read_from, finer, reached)) {
      std::fprintf(stderr, "converged: %s cannot be read\n", read_from.c_str());
      return 1;
    }
  } else {
    plan.fronts_per_step = 4;
    bool ok = true;
    long substeps = plan.substeps;
    finer = run(p, m, plan, substeps, ok);
    if (!ok) return 1;
    response::Printed coarser;
    double change[2] = {1, 1};
    const double steps = static_cast<double>(std::max(p.time.steps, 1L));
    while (std::max(change[0], change[1]) > 1e-7) {
      const double next = 2.0 * static_cast<double>(substeps);
      if (response::wave_memory(m, p.time.step / next, next * steps) > 1.5e9) break;
      const auto began = std::chrono::steady_clock::now();
      response::Printed next_run;
      try {
        next_run = run(p, m, plan, 2 * substeps, ok);
      } catch (const std::bad_alloc&) {
        std::printf("%8ld substeps: not enough memory\n", 2 * substeps);
        break;
      }
      if (!ok) return 1;
      coarser = std::move(finer);
      finer = std::move(next_run);
      substeps *= 2;
      difference(coarser.values, finer, change);
      std::printf("%8ld substeps: change %.2e (voltages) %.2e (currents)\n", substeps, change[0], change[1]);
      std::fflush(stdout);
      if (std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count() > seconds / 3) break;
    }
    reached = std::max(change[0], change[1]);
    if (!write_to.empty() && !save(write_to, finer, reached)) {
      std::fprintf(stderr, "converged: %s cannot be written\n", write_to.c_str());
      return 1;
    }
  }
  if (!result.empty()) {
    const std::string text = read_file(result);
    const std::vector<double> got = printed_values(text, p.line.n);
    double d[2], beyond[2];
    difference(got, finer, d);
    difference(got, finer, beyond, true);
    double estimate = 0;
    const std::size_t at = text.find("ACCURACY LIMITED");
    if (at != std::string::npos) {
      const std::size_t by = text.find(" UP TO ", at);
      if (by != std::string::npos) estimate = std::atof(text.c_str() + by + 7) / 100;
    }
    std::printf(
        "deviation %.2e (voltages) %.2e (currents), beyond the printed rounding %.2e %.2e, printed estimate %.2e, "
        "converged to %.1e\n",
        d[0], d[1], beyond[0], beyond[1], estimate, reached);
  }
  return 0;
}
