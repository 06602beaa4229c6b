// A sweep against its own solver runs: `surge sweep` of the ribbon example
// over N values of a termination, on J cores at once, against the same
// runs of the solver alone, one after the other, in the case folders the
// sweep left (the same working files).  The goal: the sweep's wall time
// within 1.5 times the solver's time divided by J.
//
// On a machine others use too, wall times of runs side by side depend on
// their load, so the CPU times are given beside them (the sweep's own and
// its children's, from wait4, against the sum of the solver runs'): the
// sweep's overhead on top of the solver, whatever the load.
//
// Usage: sweep_vs_solver [cases] [jobs]   (1000 cases, every core)
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/process.h"

namespace {

namespace fs = std::filesystem;

struct Timing {
  double wall = 0;  // s
  double cpu = 0;   // user + system of the process and the children it waited for, s
  int status = -1;
};

double seconds(const timeval& t) { return static_cast<double>(t.tv_sec) + 1e-6 * static_cast<double>(t.tv_usec); }

// Runs argv in `dir` with its output discarded.
Timing run(const std::vector<std::string>& argv, const std::string& dir) {
  Timing t;
  const auto start = std::chrono::steady_clock::now();
  const pid_t pid = ::fork();
  if (pid == 0) {
    if (::chdir(dir.c_str()) != 0) ::_exit(126);
    std::freopen("/dev/null", "w", stdout);
    std::freopen("/dev/null", "w", stderr);
    std::vector<char*> args;
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    ::execv(args[0], args.data());
    ::_exit(127);
  }
  rusage usage{};
  int status = 0;
  ::wait4(pid, &status, 0, &usage);
  t.wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  t.cpu = seconds(usage.ru_utime) + seconds(usage.ru_stime);
  t.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return t;
}

double load_average() {
  double l[1] = {0};
  return ::getloadavg(l, 1) == 1 ? l[0] : -1;
}

}  // namespace

int main(int argc, char** argv) {
  const int cases = argc > 1 ? std::atoi(argv[1]) : 1000;
  const int jobs = argc > 2 ? std::atoi(argv[2]) : platform::available_cores();
  const std::string bin = SURGE_BIN_DIR;
  std::string tmpl = (fs::temp_directory_path() / "sweep-bench-XXXXXX").string();
  if (!::mkdtemp(tmpl.data())) return 1;
  const fs::path dir = tmpl;
  for (const char* f : {"ribbon.ev3", "ribbon.tim", "ribbon.nw3", "ribbon.toml"})
    fs::copy_file(fs::path(SURGE_SOURCE_DIR) / "data" / f, dir / f);
  std::ofstream(dir / "bench.toml") << "problem = \"ribbon.toml\"\n[[vary]]\nwhat = \"end2.conductor2.R\"\nfrom = 10\n"
                                       "to = 1000\ncount = "
                                    << cases << "\nscale = \"log\"\n";

  const double load_before = load_average();
  const Timing sweep = run({bin + "/surge", "sweep", "bench.toml", "-j", std::to_string(jobs)}, dir.string());
  if (sweep.status != 0) {
    std::fprintf(stderr, "the sweep failed (status %d) in %s\n", sweep.status, dir.c_str());
    return 1;
  }
  Timing solver;
  for (const auto& e : fs::directory_iterator(dir / "bench")) {
    if (!e.is_directory()) continue;
    const Timing r = run({bin + "/response"}, e.path().string());
    solver.wall += r.wall;
    solver.cpu += r.cpu;
  }
  const double load_after = load_average();
  const double ideal = solver.wall / jobs;
  std::printf("%d cases of the ribbon example on %d cores (load average %.1f before, %.1f after)\n", cases, jobs,
              load_before, load_after);
  std::printf("  sweep:           wall %.3f s, %.0f cases/s; cpu %.3f s\n", sweep.wall, cases / sweep.wall, sweep.cpu);
  std::printf("  solver alone:    wall %.3f s in all, %.2f ms a run; cpu %.3f s\n", solver.wall,
              1e3 * solver.wall / cases, solver.cpu);
  std::printf("  sweep wall / (solver wall / %d cores) = %.2f (goal: at most 1.5)\n", jobs, sweep.wall / ideal);
  std::printf("  sweep cpu / solver cpu = %.2f\n", sweep.cpu / solver.cpu);
  std::error_code ec;
  fs::remove_all(dir, ec);
  return 0;
}
