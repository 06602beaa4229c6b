// Run time of the response program against ngspice on the same 3- and
// 9-conductor problems of 9999 steps, the agreement of the two results,
// and the peak memory of each run.  Prints a table; not a test.
#include <sys/resource.h>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <string>

#include "formats/file_names.h"
#include "support/problem_files.h"
#include "testing/temp_folder.h"
#include "support/spice.h"
#include "support/trcgen_reader.h"

using namespace response_test;

namespace {

struct Timing {
  double seconds = 0;      // wall clock
  double cpu_seconds = 0;  // user and system time of the child
  long max_rss_kb = 0;
  int code = -1;
};

// Runs one program with its output to `log` and measures that child alone.
Timing measure(const std::vector<std::string>& argv, const char* log) {
  Timing t;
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
  struct rusage usage {};
  wait4(pid, &status, 0, &usage);
  t.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  t.cpu_seconds = usage.ru_utime.tv_sec + usage.ru_stime.tv_sec +
                  1e-6 * (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec);
  t.max_rss_kb = usage.ru_maxrss;
  t.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return t;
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
  for (int j = 0; j < n; ++j) s.push_back(j == 0 ? generator(50, ramp(1, 5e-10)) : j % 3 == 1 ? resistor(60) : capacitor(5e-12, 0, 10));
  for (int j = 0; j < n; ++j) s.push_back(j % 3 == 0 ? resistor(50) : j % 3 == 1 ? inductor(10e-9, 5) : open_end());
  return s;
}

void bench(int n, int steps, double step, int interval) {
  surge_testing::TempWorkFolder dir;
  const Line line = banded(n, 0.5);
  const auto elements = networks(n);
  write_file(formats::kModalCopy, modal_report(line));
  write_file(formats::kTimeFile, time_text(step, steps, interval));
  write_file(formats::kNetworkFile, network_text(elements));
  write_file("line.cir", spice_netlist(line, elements, step * steps, step, "spice.txt"));

  Timing ours{1e9}, spice{1e9};
  for (int i = 0; i < 5; ++i) {
    Timing t = measure({std::string(SURGE_BIN_DIR) + "/response"}, "response.log");
    if (t.seconds < ours.seconds) ours = t;
  }
  for (int i = 0; i < 2; ++i) {
    Timing t = measure({"ngspice", "-b", "line.cir"}, "spice.log");
    if (t.seconds < spice.seconds) spice = t;
  }
  // Agreement of the two results at the printed times.
  const PlotData d = read_as_plot_data(read_file(formats::kResultFile));
  SpiceRun s;
  {
    std::string text = read_file("spice.txt");
    SpiceRun parsed;
    // Reuse the reader of run_spice without running ngspice again.
    std::size_t pos = text.find('\n');
    std::string row;
    parsed.curves.assign(2 * n, {});
    while (pos != std::string::npos && pos + 1 < text.size()) {
      const std::size_t end = text.find('\n', pos + 1);
      row = text.substr(pos + 1, end == std::string::npos ? std::string::npos : end - pos - 1);
      pos = end;
      double t;
      int used = 0;
      if (std::sscanf(row.c_str(), "%lf%n", &t, &used) != 1) continue;
      const char* p = row.c_str() + used;
      std::vector<double> v(2 * n);
      bool ok = true;
      for (auto& x : v) {
        int u = 0;
        if (std::sscanf(p, "%lf%n", &x, &u) != 1) ok = false;
        p += u;
      }
      if (!ok) continue;
      parsed.time.push_back(t);
      for (int c = 0; c < 2 * n; ++c) parsed.curves[c].push_back(v[c]);
    }
    s = parsed;
  }
  double peak = 0, worst = 0;
  for (const auto& c : s.curves)
    for (double v : c) peak = std::max(peak, std::fabs(v));
  for (std::size_t k = 0; k < d.blocks.size() && !s.time.empty(); ++k)
    for (int c = 0; c < 2 * n; ++c)
      worst = std::max(worst, std::fabs(d.blocks[k][c] - s.at(c, static_cast<double>(k) * interval * step)));
  std::printf("%d conductors  %5d steps  printout %4d | response %6.1f ms (cpu %6.1f) %6ld kB | ngspice %7.1f ms "
              "(cpu %7.1f) %6ld kB | ratio %5.1f (cpu %5.1f) | difference %.3f %% of peak\n",
              n, steps, interval, ours.seconds * 1e3, ours.cpu_seconds * 1e3, ours.max_rss_kb, spice.seconds * 1e3,
              spice.cpu_seconds * 1e3, spice.max_rss_kb, spice.seconds / ours.seconds,
              spice.cpu_seconds / std::max(ours.cpu_seconds, 1e-6), peak > 0 ? worst / peak * 100 : 0.0);
  if (ours.code != 0) std::printf("   response ended with code %d\n", ours.code);
}

}  // namespace

int main() {
  std::printf("Time step 10 ps, EMF rise 0.5 ns; ngspice with the same maximum step.\n");
  for (int n : {3, 9})
    for (int interval : {1, 10}) bench(n, 9999, 1e-11, interval);
  // Memory against the number of steps: the same problems with 10 times
  // fewer steps, and with 10 times fewer printed results.
  for (int n : {3, 9}) bench(n, 999, 1e-11, 1);
  return 0;
}
