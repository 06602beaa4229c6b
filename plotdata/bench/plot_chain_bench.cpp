// Whole runs of trcgen and trcpick on the result file of 9 conductors and
// 9999 printed steps, next to cat reading the same file: the plot-data
// programs should take at most about twice as long as cat.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "../tests/lresout_text.h"

extern char** environ;

namespace {

const std::string& work_folder();

// Removes the work folder at the end of the run.
struct RemoveWorkFolder {
  ~RemoveWorkFolder() {
    std::error_code ec;
    std::filesystem::current_path(std::filesystem::temp_directory_path(), ec);
    std::filesystem::remove_all(work_folder(), ec);
  }
};

// A folder holding lresout.dat for 9 conductors, 9999 steps printed at
// every step, in the solver's layout, and the plot files of one trcgen run.
const std::string& work_folder() {
  static const std::string path = [] {
    std::string dir = (std::filesystem::temp_directory_path() / "plotdata-bench-XXXXXX").string();
    if (!mkdtemp(dir.data())) std::abort();
    std::FILE* f = std::fopen((dir + "/lresout.dat").c_str(), "wb");
    const std::string text = plotdata_test::lresout_file(9, 1e-10, 9999, 1, 10000);
    std::fwrite(text.data(), 1, text.size(), f);
    std::fclose(f);
    return dir;
  }();
  static RemoveWorkFolder cleanup;  // made after `path`, so gone before it
  return path;
}

// Runs `argv` in the work folder with `input` on its standard input and
// its output thrown away, headless, and waits for it; the processor time
// it took (user and system), in milliseconds.
double run(const char* const* argv, const char* input_file) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, input_file, O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  pid_t pid;
  if (posix_spawnp(&pid, argv[0], &actions, nullptr, const_cast<char* const*>(argv), environ) != 0) std::abort();
  posix_spawn_file_actions_destroy(&actions);
  int status = 0;
  struct rusage usage {};
  wait4(pid, &status, 0, &usage);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) std::abort();
  auto ms = [](const timeval& t) { return t.tv_sec * 1e3 + t.tv_usec / 1e3; };
  return ms(usage.ru_utime) + ms(usage.ru_stime);
}

// The whole runs of `argv`, with their mean processor time as a counter
// (the wall time of a run on a busy machine includes waiting for a core).
void runs(benchmark::State& state, const char* const* argv, const char* input_file) {
  double cpu = 0;
  for (auto _ : state) cpu += run(argv, input_file);
  state.counters["cpu_ms"] = cpu / static_cast<double>(state.iterations());
}

// The work folder as the current directory for one benchmark.
struct InFolder {
  InFolder() {
    setenv("SURGE_HEADLESS", "1", 1);
    std::filesystem::current_path(work_folder());
  }
};

void BM_Cat(benchmark::State& state) {
  InFolder here;
  const char* argv[] = {"cat", "lresout.dat", nullptr};
  runs(state, argv, "/dev/null");
  state.counters["bytes"] = static_cast<double>(std::filesystem::file_size("lresout.dat"));
}
BENCHMARK(BM_Cat)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_Trcgen(benchmark::State& state) {
  InFolder here;
  const char* argv[] = {SURGE_BIN_DIR "/trcgen", nullptr};
  runs(state, argv, "/dev/null");
  state.counters["plot_bytes"] = static_cast<double>(std::filesystem::file_size("PLOT.DAT"));
}
BENCHMARK(BM_Trcgen)->Unit(benchmark::kMillisecond)->UseRealTime();

// Selects every line end (Enter, then Right, Enter and Down for the rest)
// and plots: all 18 curves are read and written.
void BM_Trcpick(benchmark::State& state) {
  InFolder here;
  {
    const char* gen[] = {SURGE_BIN_DIR "/trcgen", nullptr};
    run(gen, "/dev/null");
    std::string keys;
    for (int j = 0; j < 9; ++j) keys += "\r\x1b[C\r\x1b[B";
    keys += "p";
    std::FILE* f = std::fopen("keys.txt", "wb");
    std::fwrite(keys.data(), 1, keys.size(), f);
    std::fclose(f);
  }
  const char* argv[] = {SURGE_BIN_DIR "/trcpick", nullptr};
  runs(state, argv, "keys.txt");
  state.counters["lplot_bytes"] = static_cast<double>(std::filesystem::file_size("LPLOT.DAT"));
}
BENCHMARK(BM_Trcpick)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
