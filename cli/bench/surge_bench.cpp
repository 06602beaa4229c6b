// Whole runs of the surge command on the solver's real results, next to
// cat of the same file:
//   surge csv of a 9-conductor, 32767-step result printed at every step
//     (25 MB) should take at most three times cat's time;
//   surge plot of 18 curves of 8000 points (the 9-conductor bus printed at
//     each of 7999 steps) should take under 200 ms to SVG and to PNG.
// Both write their output to a file, as cat does.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

extern char** environ;

namespace {

// Runs `argv` in `dir` with its standard output into `out` and waits; its
// processor time (user and system) in milliseconds.
double run(const std::string& dir, const std::vector<std::string>& argv, const std::string& out = "/dev/null") {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  const std::filesystem::path here = std::filesystem::current_path();
  std::filesystem::current_path(dir);
  pid_t pid;
  const int spawned = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
  std::filesystem::current_path(here);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) std::abort();
  int status = 0;
  struct rusage usage {};
  wait4(pid, &status, 0, &usage);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) std::abort();
  auto ms = [](const timeval& t) { return t.tv_sec * 1e3 + t.tv_usec / 1e3; };
  return ms(usage.ru_utime) + ms(usage.ru_stime);
}

// A folder with the bus example (9 conductors) solved for `steps` steps
// of 50 ps, printed at every step; removed at the end of the run.
class Solved {
 public:
  explicit Solved(int steps) {
    dir_ = (std::filesystem::temp_directory_path() / "surge-bench-XXXXXX").string();
    if (!mkdtemp(dir_.data())) std::abort();
    std::filesystem::copy_file(SURGE_SOURCE_DIR "/data/bus.ev9", dir_ + "/modan.tmp");
    std::filesystem::copy_file(SURGE_SOURCE_DIR "/data/bus.nw9", dir_ + "/network.tmp");
    std::ofstream(dir_ + "/time.tmp", std::ios::binary)
        << "5.00000000e-011\r\n"
        << std::string(7 - std::to_string(steps).size(), ' ') << steps << "\r\n      1\r\n";
    run(dir_, {SURGE_BIN_DIR "/response"});
  }
  ~Solved() {
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }
  const std::string& dir() const { return dir_; }

 private:
  std::string dir_;
};

const Solved& long_result() {
  static const Solved s(32767);
  return s;
}
const Solved& plot_result() {
  static const Solved s(7999);
  return s;
}

// Whole runs of `argv`, with their mean processor time as a counter (the
// wall time of a run on a busy machine includes waiting for a core).
void runs(benchmark::State& state, const Solved& s, const std::vector<std::string>& argv, const std::string& out) {
  double cpu = 0;
  for (auto _ : state) cpu += run(s.dir(), argv, s.dir() + "/" + out);
  state.counters["cpu_ms"] = cpu / static_cast<double>(state.iterations());
  state.counters["bytes"] = static_cast<double>(std::filesystem::file_size(s.dir() + "/lresout.dat"));
}

void BM_Cat(benchmark::State& state) { runs(state, long_result(), {"cat", "lresout.dat"}, "cat.out"); }
BENCHMARK(BM_Cat)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_Csv(benchmark::State& state) {
  runs(state, long_result(), {SURGE_BIN_DIR "/surge", "csv", "-o", "result.csv"}, "csv.out");
}
BENCHMARK(BM_Csv)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_CsvToStdout(benchmark::State& state) {
  runs(state, long_result(), {SURGE_BIN_DIR "/surge", "csv"}, "stdout.csv");
}
BENCHMARK(BM_CsvToStdout)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_PlotSvg(benchmark::State& state) {
  runs(state, plot_result(), {SURGE_BIN_DIR "/surge", "plot", "-o", "bus.svg", "--title", "18 curves of 8000 points"},
       "plot.out");
}
BENCHMARK(BM_PlotSvg)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_PlotPng(benchmark::State& state) {
  runs(state, plot_result(), {SURGE_BIN_DIR "/surge", "plot", "-o", "bus.png", "--title", "18 curves of 8000 points"},
       "plot.out");
}
BENCHMARK(BM_PlotPng)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_PlotPdf(benchmark::State& state) {
  runs(state, plot_result(), {SURGE_BIN_DIR "/surge", "plot", "-o", "bus.pdf", "--title", "18 curves of 8000 points"},
       "plot.out");
}
BENCHMARK(BM_PlotPdf)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
