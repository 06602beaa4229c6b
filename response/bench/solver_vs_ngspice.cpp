// The solver against ngspice on the same problems, at equal accuracy.
//
// Problems: a 0.5 m line of N = 1, 3 and 9 coupled conductors, a 50 ohm
// generator with a 0.5 ns ramp, resistors and capacitors at end 1,
// resistors, inductors and open ends at end 2; time step 10 ps, S = 1000,
// 9999 and 32000 steps, printout every step and every 10 steps.
//
// ngspice models the line as one lossless line per mode with controlled
// sources for the modal transforms, trapezoidal rule, its output
// interpolated to the printed times (no breakpoint source).  Accuracy is
// the worst deviation of the printed line-end voltages, as a share of the
// peak, from a converged reference (ngspice at a step 160 times finer than
// the time step; the step 80 times finer shows how well it has converged)
// over the first 1000 time steps, where the reflections are.  ngspice's
// step is the coarsest of dt, dt/2, ..., dt/64 at which it is at least as
// accurate as the solver (at dt/64 even where it is not, which the table
// marks).  Times are medians of interleaved whole-process
// runs, and the table gives each side's time and deviation and the ratio.
// Not a test: a run of all of it takes some minutes.
//
// Usage: response_vs_ngspice [runs]   (runs of each program per row, 5)
#include <fcntl.h>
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
#include "support/problem_files.h"
#include "support/spice.h"
#include "testing/temp_folder.h"

using namespace response_test;

namespace {

constexpr double kStep = 1e-11;
constexpr int kWindow = 1000;     // time steps over which accuracy is measured
constexpr int kFinestSpice = 64;  // ngspice's finest step: dt / 64

// Wall-clock seconds of one run of a program with its output to `log`.
// lresout.dat goes first, as the package's menu removes it before it
// starts the solver (replacing a file costs the file system a flush).
double run_seconds(const std::vector<std::string>& argv, const char* log) {
  std::remove(formats::kResultFile);
  const auto start = std::chrono::steady_clock::now();
  const pid_t pid = fork();
  if (pid == 0) {
    const int fd = open(log, O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd >= 0) dup2(fd, 1), dup2(fd, 2);
    std::vector<char*> args;
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    execvp(args[0], args.data());
    _exit(127);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  const std::size_t m = v.size() / 2;
  return v.size() % 2 ? v[m] : (v[m - 1] + v[m]) / 2;
}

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

std::vector<NetworkElement> networks(int n) {
  std::vector<NetworkElement> s;
  for (int j = 0; j < n; ++j)
    s.push_back(j == 0 ? generator(50, ramp(1, 5e-10)) : j % 3 == 1 ? resistor(60) : capacitor(5e-12, 0, 10));
  for (int j = 0; j < n; ++j) s.push_back(j % 3 == 0 ? resistor(50) : j % 3 == 1 ? inductor(10e-9, 5) : open_end());
  return s;
}

// Line-end voltages at the printed times, curve e * n + j.
using Curves = std::vector<std::vector<double>>;

// Every block of lresout.dat, by its fixed columns.
Curves printed_voltages(const std::string& text, int n) {
  Curves c(2 * n);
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
        c[e * n + j].push_back(formats::column_value(lines[i + 3 + e], 12 * j + 1, 12 * j + 12));
  }
  return c;
}

// Worst difference over the first `count` printed times as a share of the
// reference's peak.
double deviation(const Curves& got, const Curves& ref, std::size_t count) {
  double peak = 0, worst = 0;
  for (const auto& c : ref)
    for (std::size_t k = 0; k < std::min(count, c.size()); ++k) peak = std::max(peak, std::fabs(c[k]));
  for (std::size_t c = 0; c < ref.size(); ++c) {
    if (got[c].size() < count || ref[c].size() < count) return 1;
    for (std::size_t k = 0; k < count; ++k) worst = std::max(worst, std::fabs(got[c][k] - ref[c][k]));
  }
  return worst / peak;
}

struct Bench {
  int n;
  Line line;
  std::vector<NetworkElement> elements;
  Curves reference;
  std::map<int, double> spice_deviation;  // by the divisor m of ngspice's step dt / m

  SpiceRun spice(int steps, int interval, int divisor) {
    return run_spice(line, elements, steps * kStep, kStep / divisor, interval * kStep);
  }
  double spice_accuracy(int divisor) {
    auto it = spice_deviation.find(divisor);
    if (it != spice_deviation.end()) return it->second;
    const SpiceRun s = spice(kWindow, 1, divisor);
    const double d = s.ok ? deviation(s.curves, reference, kWindow + 1) : 1;
    spice_deviation[divisor] = d;
    return d;
  }
};

const char* kEmpty = SURGE_BIN_DIR "/../bench/empty_program";
const char* kResponse = SURGE_BIN_DIR "/response";

}  // namespace

int main(int argc, char** argv) {
  const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
  surge_testing::TempWorkFolder dir;
  std::printf(
      "Time step 10 ps, EMF ramp 0.5 ns, 0.5 m line; accuracy over the first %d steps against a converged\n"
      "reference; times are medians of %d interleaved runs.\n\n",
      kWindow, runs);
  std::printf(" N      S    p | response ms  deviation | ngspice step  ms         deviation | ratio\n");
  for (int n : {1, 3, 9}) {
    Bench b{n, banded(n, 0.5), networks(n), {}, {}};
    write_file(formats::kModalCopy, modal_report(b.line));
    write_file(formats::kNetworkFile, network_text(b.elements));
    const SpiceRun fine = b.spice(kWindow, 1, 160), coarse = b.spice(kWindow, 1, 80);
    if (!fine.ok || !coarse.ok) {
      std::printf("ngspice failed: %s\n", fine.log.c_str());
      return 1;
    }
    const double unconverged = deviation(coarse.curves, fine.curves, kWindow + 1);
    b.reference = fine.curves;
    if (unconverged > 1e-6)
      for (std::size_t c = 0; c < b.reference.size(); ++c)
        for (std::size_t k = 0; k < b.reference[c].size(); ++k)
          b.reference[c][k] = 2 * fine.curves[c][k] - coarse.curves[c][k];
    std::printf("(N = %d: ngspice at dt/80 and dt/160 differ by %.1e of the peak%s)\n", n, unconverged,
                unconverged > 1e-6 ? "; the reference is their extrapolation" : "");
    for (int steps : {1000, 9999, 32000})
      for (int interval : {1, 10}) {
        // The solver's accuracy for this run: its printed voltages over
        // the window (every step, with the plan of this run's length).
        write_file(formats::kTimeFile, time_text(kStep, steps, 1));
        run_seconds({kResponse}, "response.log");
        const double ours = deviation(printed_voltages(read_file(formats::kResultFile), n), b.reference, kWindow + 1);
        write_file(formats::kTimeFile, time_text(kStep, steps, interval));
        int divisor = 1;
        while (divisor < kFinestSpice && b.spice_accuracy(divisor) > ours) divisor *= 2;
        const double theirs = b.spice_accuracy(divisor);
        write_file("line.cir",
                   spice_netlist(b.line, b.elements, steps * kStep, kStep / divisor, "spice.txt", interval * kStep));
        std::vector<double> t_ours, t_theirs;
        for (int r = 0; r < runs; ++r) {
          t_ours.push_back(run_seconds({kResponse}, "response.log"));
          t_theirs.push_back(run_seconds({"ngspice", "-b", "line.cir"}, "spice.log"));
        }
        const double a = median(t_ours), s = median(t_theirs);
        std::printf("%2d %6d %4d | %9.3f   %8.1e | dt/%-4d %10.1f  %8.1e%s | %6.0f\n", n, steps, interval, a * 1e3,
                    ours, divisor, s * 1e3, theirs, theirs > ours ? " (less accurate)" : "", s / a);
        if (steps == 1000) {
          // An empty program's start, measured again many times beside
          // the solver: the ratio of the medians.
          std::vector<double> e, r;
          for (int k = 0; k < 25 * runs; ++k) {
            e.push_back(run_seconds({kEmpty}, "empty.log"));
            r.push_back(run_seconds({kResponse}, "response.log"));
          }
          std::printf("            response %.3f ms, an empty program %.3f ms: %.2f empty starts\n", median(r) * 1e3,
                      median(e) * 1e3, median(r) / median(e));
        }
        std::fflush(stdout);
      }
  }
  return 0;
}
