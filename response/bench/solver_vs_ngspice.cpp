// The solver against ngspice on the same problems, at equal accuracy.
//
// Problems of N = 1, 3, 5 and 9 coupled conductors, 0.3 m, time step
// 10 ps: a 50 ps edge into capacitors and inductors, a clamp, and for
// N >= 5 every element kind (resistor, conductance, short, open,
// interconnection, a second generator); S = 9999 and 32767 steps,
// printout every 10 steps and every step.
//
// ngspice takes the deck of the package's SPICE writer (spice/netlist.h):
// one lossless T per mode, linear controlled sources for the modal
// transforms, trapezoidal rule, no breakpoint source; its values at the
// printed times are the straight lines between the points it computed
// (with -i its own interpolation, .options interp, which lags behind its
// points by up to a step and so costs it accuracy).
//
// Accuracy is measured on the timed runs themselves: the worst deviation
// of the printed line-end voltages (response: lresout.dat as printed),
// as a share of the peak, from a converged reference (the solver's own,
// refined until a halving of its internal step changes it by less than
// 1e-6 of the peak).  ngspice's step is the longest of dt, dt/2, dt/4, ...
// at which it is at least as accurate as response (or the finest tried,
// dt/1024 or the first that takes ngspice 5 minutes, marked where ngspice
// is less accurate there).  Times are medians of
// interleaved whole-process runs, CPU (user + system) and wall, and the
// ratio is of the CPU times.  Then a 1000-step run of each N against an
// empty program's start (the empty program linked as the solver is).
//
// Not a test: all of it takes many minutes.
//
// Usage: response_vs_ngspice [RUNS] [-n N]... [-s S]... [-o OPTIONS] [-i] [-c CACHE]
// (RUNS of each program per row, 3; N 1 3 5 9 and S 9999 32767 unless
// given; OPTIONS ngspice's .options line, the writer's own unless given)
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "formats/file_names.h"
#include "formats/result_file.h"
#include "response/modal.h"
#include "response/problem.h"
#include "response/solver.h"
#include "spice/netlist.h"
#include "support/problem_files.h"
#include "testing/temp_folder.h"

using namespace response_test;

namespace {

constexpr double kStep = 1e-11;
constexpr int kFinestSpice = 1024;     // ngspice's finest step: dt / 1024
constexpr double kLongestSpice = 300;  // s: nor finer than a run of this long

struct Times {
  double cpu = 0, wall = 0;
};

// One run of a program with its output to `log`: its CPU time (user and
// system, from the kernel's account of the child) and wall time.
// lresout.dat goes first, as the package's menu removes it before it
// starts the solver.
Times run(const std::vector<std::string>& argv, const char* log) {
  std::remove(formats::kResultFile);
  std::fflush(nullptr);  // nothing of ours left in a buffer the child would write
  const auto start = std::chrono::steady_clock::now();
  const pid_t pid = fork();
  if (pid == 0) {
    if (std::freopen(log, "w", stdout) == nullptr || std::freopen(log, "a", stderr) == nullptr) _exit(126);
    std::vector<char*> args;
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    execvp(args[0], args.data());
    _exit(127);
  }
  int status = 0;
  rusage usage{};
  wait4(pid, &status, 0, &usage);
  Times t;
  t.wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  t.cpu = static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
          1e-6 * static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec);
  return t;
}

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  const std::size_t m = v.size() / 2;
  return v.size() % 2 ? v[m] : (v[m - 1] + v[m]) / 2;
}

// Conductors coupled to their neighbours and weaker to the next ones, not
// all alike: modes of unequal delays.
Line banded(int n, double length) {
  Line ln{n, std::vector<double>(n * n), std::vector<double>(n * n), length};
  const double l[] = {3e-7, 6e-8, 2e-8, 1e-8}, c[] = {1.2e-10, -2e-11, -4e-12, -1e-12};
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j) {
      const int d = std::min(std::abs(i - j), 3);
      ln.l[i * n + j] = l[d] * (d == 0 ? 1 + 0.1 * i : 1);
      ln.c[i * n + j] = c[d];
    }
  return ln;
}

const Points kClamp = {{-10.7, -0.5}, {-0.7, -7e-6}, {0.7, 7e-6}, {10.7, 0.5}};

// A pulse of 1 V with 50 ps edges, and a later one of -0.6 V.
Points pulse(double at, double volts) { return {{at, 0}, {at + 5e-11, volts}, {at + 2e-9, volts}, {at + 2.1e-9, 0}}; }

std::vector<NetworkElement> networks(int n) {
  if (n == 1) return {generator(25, pulse(1e-10, 1)), capacitor(2e-12, 0, 5)};
  // End 1: the generator, then capacitor, inductor, clamp, resistor,
  // conductance, short, interconnection, a second generator; end 2 from
  // the other side: clamp, inductor, capacitor, open, resistor, ...
  const std::vector<NetworkElement> near = {generator(30, pulse(1e-10, 1)),
                                            capacitor(3e-12, 0, 10),
                                            inductor(5e-9, 2),
                                            nonlinear(kClamp),
                                            resistor(75),
                                            conductance(1.0 / 120),
                                            shorted(),
                                            interconnection(5),
                                            generator(40, pulse(1.5e-9, -0.6))};
  const std::vector<NetworkElement> far = {
      nonlinear(kClamp), inductor(10e-9, 5, 1e-3), capacitor(5e-12, 1e-4, 2), open_end(),
      resistor(50),      capacitor(2e-12),         conductance(0.02),         open_end(),
      resistor(100)};
  std::vector<NetworkElement> s(near.begin(), near.begin() + n);
  s.insert(s.end(), far.begin(), far.begin() + n);
  return s;
}

// The problem as the solver reads it from the files written here.
response::Problem read_problem() {
  response::Problem p;
  std::string error;
  if (!response::read_modal_report(read_file(formats::kModalCopy), p.line, error) ||
      !response::read_time_file(read_file(formats::kTimeFile), p.time, error) ||
      !response::read_network_file(read_file(formats::kNetworkFile), p.line.n, p.elements, error)) {
    std::fprintf(stderr, "%s\n", error.c_str());
    std::exit(1);
  }
  response::refine_from_matrix_file(read_file(formats::kMatrixFile), p.line);
  return p;
}

// Line-end voltages at every step (curve e * n + j, step k), converged:
// the solver's run refined until a halving of its internal step changes
// them by less than 1e-6 of their peak.
using Curves = std::vector<std::vector<double>>;
Curves reference(response::Problem p, double& change) {
  p.time.interval = 1;
  response::ModalLine m;
  response::StepPlan plan;
  std::string error;
  if (!response::compute_modes(p.line, m, error) || !response::plan_steps(p, m, plan, error)) {
    std::fprintf(stderr, "%s\n", error.c_str());
    std::exit(1);
  }
  plan.fronts_per_step = 4;
  const int n = p.line.n;
  auto voltages = [&](long substeps) {
    response::StepPlan q = plan;
    q.substeps = substeps;
    q.h = p.time.step / static_cast<double>(substeps);
    Curves c(static_cast<std::size_t>(2 * n));
    if (!response::simulate(
            p, m, q,
            [&](const response::Sample& s) {
              for (int j = 0; j < n; ++j) {
                c[static_cast<std::size_t>(j)].push_back(s.v1[j]);
                c[static_cast<std::size_t>(n + j)].push_back(s.v2[j]);
              }
            },
            error)) {
      std::fprintf(stderr, "%s\n", error.c_str());
      std::exit(1);
    }
    return c;
  };
  long substeps = plan.substeps;
  Curves finer = voltages(substeps);
  change = 1;
  while (change > 1e-6 && substeps < 1L << 16) {
    substeps *= 2;
    Curves next = voltages(substeps);
    double peak = 0, worst = 0;
    for (std::size_t c = 0; c < next.size(); ++c)
      for (std::size_t k = 0; k < next[c].size(); ++k) {
        peak = std::max(peak, std::fabs(next[c][k]));
        worst = std::max(worst, std::fabs(next[c][k] - finer[c][k]));
      }
    change = worst / peak;
    finer = std::move(next);
  }
  return finer;
}

// The voltages of lresout.dat, block by block.
Curves printed_voltages(const std::string& text, int n) {
  Curves c(static_cast<std::size_t>(2 * n));
  std::vector<std::string_view> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    lines.emplace_back(text.data() + start, end - start);
    start = end + 1;
  }
  for (std::size_t i = 0; i + 4 < lines.size(); ++i) {
    if (lines[i].find(formats::kVoltagesKey) == std::string_view::npos) continue;
    for (int e = 0; e < 2; ++e)
      for (int j = 0; j < n; ++j)
        c[static_cast<std::size_t>(e * n + j)].push_back(
            formats::column_value(lines[i + 3 + static_cast<std::size_t>(e)], 12 * j + 1, 12 * j + 12));
  }
  return c;
}

// The worst difference of voltages at every `interval` steps from the
// reference at every step, as a share of the reference's peak; `got`
// holds values every `stride` steps.
double deviation(const Curves& got, const Curves& ref, int interval, int stride) {
  double peak = 0, worst = 0;
  for (const auto& c : ref)
    for (double v : c) peak = std::max(peak, std::fabs(v));
  const std::size_t every = static_cast<std::size_t>(interval / stride);
  for (std::size_t c = 0; c < ref.size(); ++c) {
    const std::size_t count = (ref[c].size() - 1) / static_cast<std::size_t>(interval) + 1;
    if (got[c].size() < (count - 1) * every + 1) return 1;
    for (std::size_t k = 0; k < count; ++k)
      worst = std::max(worst, std::fabs(got[c][k * every] - ref[c][k * static_cast<std::size_t>(interval)]));
  }
  return worst / peak;
}

// -c: ngspice's searches kept in a file, by "N S divisor": its CPU time
// and deviations for p = 10 and p = 1 (a run of the benchmark after a
// change of the solver need not run ngspice's searches again).
struct SpiceResult {
  double cpu = 0;
  double deviation[2] = {1, 1};
};
std::map<std::string, SpiceResult> cache;
std::string cache_file;

void load_cache() {
  std::FILE* f = std::fopen(cache_file.c_str(), "r");
  if (!f) return;
  int n, steps, d;
  SpiceResult r;
  while (std::fscanf(f, "%d %d %d %lf %lf %lf", &n, &steps, &d, &r.cpu, &r.deviation[0], &r.deviation[1]) == 6)
    cache[std::to_string(n) + " " + std::to_string(steps) + " " + std::to_string(d)] = r;
  std::fclose(f);
}

void remember(const std::string& key, const SpiceResult& r) {
  cache[key] = r;
  if (cache_file.empty()) return;
  if (std::FILE* f = std::fopen(cache_file.c_str(), "a")) {
    std::fprintf(f, "%s %.6g %.6g %.6g\n", key.c_str(), r.cpu, r.deviation[0], r.deviation[1]);
    std::fclose(f);
  }
}

std::string spice_options;        // -o: ngspice's .options in place of the writer's
bool spice_interpolates = false;  // -i: ngspice's values at the printed times, not its own points

std::string deck(const response::Problem& p, int divisor) {
  spice::DeckOptions o;
  if (!spice_options.empty()) o.options = spice_options;
  o.title = "surge benchmark";
  o.max_step = p.time.step / divisor;
  o.ngspice_data = "spice.txt";
  o.interpolate = spice_interpolates;
  std::string out, error;
  if (!spice::write_deck(p, o, out, error)) {
    std::fprintf(stderr, "%s\n", error.c_str());
    std::exit(1);
  }
  return out;
}

// ngspice's voltages at the printed times, as the curves of the solver.
Curves spice_voltages(const response::Problem& p) {
  spice::Waveforms w;
  Curves c(static_cast<std::size_t>(2 * p.line.n));
  if (!spice::read_wrdata(read_file("spice.txt"), w)) return {};
  for (int e = 1; e <= 2; ++e)
    for (int j = 1; j <= p.line.n; ++j) {
      const int v = w.find("v(" + spice::end_node(e, j) + ")");
      if (v < 0) return {};
      for (long k = 0; k <= p.time.steps / p.time.interval; ++k)
        c[static_cast<std::size_t>((e - 1) * p.line.n + j - 1)].push_back(
            w.at(v, static_cast<double>(k * p.time.interval) * p.time.step));
    }
  return c;
}

const std::string kEmpty = SURGE_BIN_DIR "/../bench/empty_program";
const std::string kResponse = SURGE_BIN_DIR "/response";

void write_problem(const Line& line, const std::vector<NetworkElement>& elements, int steps, int interval) {
  write_file(formats::kMatrixFile, matrix_text(line));
  write_file(formats::kModalCopy, modal_report(line));
  write_file(formats::kNetworkFile, network_text(elements));
  write_file(formats::kTimeFile, time_text(kStep, steps, interval));
}

}  // namespace

int main(int argc, char** argv) {
  int runs = 3;
  std::vector<int> sizes, lengths;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "-n" && i + 1 < argc)
      sizes.push_back(std::atoi(argv[++i]));
    else if (a == "-i")
      spice_interpolates = true;
    else if (a == "-c" && i + 1 < argc)
      cache_file = argv[++i];
    else if (a == "-o" && i + 1 < argc)
      spice_options = argv[++i];
    else if (a == "-s" && i + 1 < argc)
      lengths.push_back(std::atoi(argv[++i]));
    else
      runs = std::max(1, std::atoi(argv[i]));
  }
  if (sizes.empty()) sizes = {1, 3, 5, 9};
  if (lengths.empty()) lengths = {9999, 32767};
  if (!cache_file.empty()) {
    if (std::FILE* f = std::fopen(cache_file.c_str(), "a")) std::fclose(f);
    char* full = realpath(cache_file.c_str(), nullptr);
    if (full) cache_file = full;
    std::free(full);
    load_cache();
  }
  surge_testing::TempWorkFolder dir;
  std::printf(
      "Time step 10 ps, 50 ps edges, 0.3 m line; deviation of the printed voltages from a converged reference\n"
      "over the whole run; CPU and wall times are medians of %d interleaved runs (ms); ratio of CPU times.\n\n",
      runs);
  std::printf(
      " N      S  p | response  cpu     wall   deviation  substeps | ngspice  step    cpu       wall      "
      "deviation | ratio\n");
  for (int n : sizes) {
    const Line line = banded(n, 0.3);
    const std::vector<NetworkElement> elements = networks(n);
    for (int steps : lengths) {
      write_problem(line, elements, steps, 1);
      double change = 0;
      const Curves ref = reference(read_problem(), change);
      std::printf("(N = %d, S = %d: the reference changed by %.1e of its peak at its last halving)\n", n, steps,
                  change);
      // response at both printout intervals, each run's accuracy its own.
      const int intervals[2] = {10, 1};
      double ours[2];
      long substeps[2];
      for (int i = 0; i < 2; ++i) {
        write_problem(line, elements, steps, intervals[i]);
        run({kResponse}, "response.log");
        const std::string result = read_file(formats::kResultFile);
        ours[i] = deviation(printed_voltages(result, n), ref, intervals[i], intervals[i]);
        const std::size_t at = result.find(" PER TIME STEP");
        substeps[i] = at == std::string::npos ? 0 : std::atol(result.c_str() + result.rfind(", ", at) + 2);
      }
      // ngspice's step for each: the search's runs give the values at
      // every step, from which those at every 10 steps are read too (the
      // same points, interpolated at the same times).
      write_problem(line, elements, steps, 1);
      const response::Problem every = read_problem();
      int divisor[2] = {0, 0};
      double theirs[2] = {1, 1}, search_cpu[2] = {0, 0};
      for (int d = 1; divisor[0] == 0 || divisor[1] == 0; d *= 2) {
        const std::string key = std::to_string(n) + " " + std::to_string(steps) + " " + std::to_string(d);
        SpiceResult r;
        if (auto it = cache.find(key); it != cache.end()) {
          r = it->second;
        } else {
          write_file("line.cir", deck(every, d));
          r.cpu = run({"ngspice", "-b", "line.cir"}, "spice.log").cpu;
          const Curves s = spice_voltages(every);
          for (int i = 0; i < 2; ++i) r.deviation[i] = s.empty() ? 1 : deviation(s, ref, intervals[i], 1);
          remember(key, r);
        }
        const Times t{r.cpu, r.cpu};
        const bool last = d >= kFinestSpice || t.cpu > kLongestSpice;
        for (int i = 0; i < 2; ++i) {
          if (divisor[i] != 0) continue;
          theirs[i] = r.deviation[i];
          std::fprintf(stderr, "  p = %d: ngspice at dt/%d: %.1e (response %.1e), %.1f s\n", intervals[i], d, theirs[i],
                       ours[i], t.cpu);
          if (theirs[i] <= ours[i] || last) {
            divisor[i] = d;
            search_cpu[i] = t.cpu;
          }
        }
      }
      for (int i = 0; i < 2; ++i) {
        write_problem(line, elements, steps, intervals[i]);
        const response::Problem p = read_problem();
        write_file("line.cir", deck(p, divisor[i]));
        // ngspice's runs of a minute and more are timed once, by the run
        // of the search.
        const int spice_runs = search_cpu[i] > 60 ? 0 : runs;
        std::vector<double> ours_cpu, ours_wall, theirs_cpu, theirs_wall;
        if (spice_runs == 0) theirs_cpu.push_back(search_cpu[i]), theirs_wall.push_back(search_cpu[i]);
        for (int r = 0; r < runs; ++r) {
          const Times a = run({kResponse}, "response.log");
          ours_cpu.push_back(a.cpu);
          ours_wall.push_back(a.wall);
          if (r >= spice_runs) continue;
          const Times b = run({"ngspice", "-b", "line.cir"}, "spice.log");
          theirs_cpu.push_back(b.cpu);
          theirs_wall.push_back(b.wall);
        }
        const double x = median(ours_cpu), y = median(theirs_cpu);
        std::printf("%2d %6d %2d | %12.1f %8.1f  %8.1e %9ld | dt/%-4d %10.0f %10.0f  %8.1e%s | %6.0f%s\n", n, steps,
                    intervals[i], x * 1e3, median(ours_wall) * 1e3, ours[i], substeps[i], divisor[i], y * 1e3,
                    median(theirs_wall) * 1e3, theirs[i], theirs[i] > ours[i] ? " (less accurate)" : "", y / x,
                    theirs[i] > ours[i] ? " at least" : "");
        std::fflush(stdout);
      }
    }
  }
  // A 1000-step run printing every 10 steps against an empty program's
  // start, many times each, interleaved.
  std::printf("\n1000 steps, printout every 10 steps, against an empty program linked as the solver is:\n");
  for (int n : sizes) {
    write_problem(banded(n, 0.3), networks(n), 1000, 10);
    std::vector<double> e_cpu, e_wall, r_cpu, r_wall;
    for (int k = 0; k < 40 * runs; ++k) {
      const Times e = run({kEmpty}, "empty.log");
      const Times r = run({kResponse}, "response.log");
      e_cpu.push_back(e.cpu);
      e_wall.push_back(e.wall);
      r_cpu.push_back(r.cpu);
      r_wall.push_back(r.wall);
    }
    std::printf(" N = %d: response %.3f ms wall (%.3f ms CPU), empty %.3f ms wall (%.3f ms CPU): %.2f empty starts\n",
                n, median(r_wall) * 1e3, median(r_cpu) * 1e3, median(e_wall) * 1e3, median(e_cpu) * 1e3,
                median(r_wall) / median(e_wall));
  }
  return 0;
}
