// Whole runs of trcmono on one curve of 10^5 and of 10^6 points (no picture
// files, no window): the time of the run and its peak memory, which should
// not grow with the number of points since they are never stored; cat on
// the same LPLOT.DAT as the reference for reading the file.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <system_error>

#include "formats/plot_files.h"

extern char** environ;

namespace {

// Writes CONFIG.DAT (two-colour screen), SPLOT.DAT and LPLOT.DAT of one
// damped ringing curve of `points` points, 1 ps apart, and the two Enter
// keys of a run into `dir`.
void write_files(const std::string& dir, long points) {
  auto write = [&](const char* name, const std::string& text) {
    std::FILE* f = std::fopen((dir + "/" + name).c_str(), "wb");
    if (!f || std::fwrite(text.data(), 1, text.size(), f) != text.size() || std::fclose(f) != 0) std::abort();
  };
  write("CONFIG.DAT", "2\r\n1\r\n");
  write("keys.txt", "\r\r");
  std::string lines;
  formats::ValueRange range;
  for (long k = 0; k < points; ++k) {
    const double x = static_cast<double>(k) / static_cast<double>(points);
    const float v = static_cast<float>(std::exp(-4 * x) * std::sin(60 * x));
    formats::append_point_line(lines, static_cast<float>(k) * 1e-12f, v);
    range.add(v);
  }
  write("LPLOT.DAT", lines);
  formats::PlotHeader h;
  h.curves = 1;
  h.points = static_cast<int>(points);  // beyond 16 bits: trcmono reads 32
  h.tmin = 0;
  h.tmax = static_cast<float>(points - 1) * 1e-12f;
  h.vmin = range.vmin;
  h.vmax = range.vmax;
  if (!formats::write_plot_header(dir + "/SPLOT.DAT", h)) std::abort();
}

// The folder of the files for `points` points.  They are made by a child
// process: a spawned program starts with the peak memory of the process
// that spawns it, which must therefore stay small.
struct Folders {
  std::map<long, std::string> by_points;
  ~Folders() {
    std::error_code ec;
    for (const auto& [points, dir] : by_points) std::filesystem::remove_all(dir, ec);
  }
};

const std::string& work_folder(long points) {
  static Folders folders;
  std::string& dir = folders.by_points[points];
  if (!dir.empty()) return dir;
  dir = (std::filesystem::temp_directory_path() / "trcmono-bench-XXXXXX").string();
  if (!mkdtemp(dir.data())) std::abort();
  const pid_t pid = fork();
  if (pid == 0) {
    write_files(dir, points);
    _exit(0);
  }
  int status = 0;
  if (pid < 0 || waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) std::abort();
  return dir;
}

// Runs `argv` in `dir` with `input` on its standard input, headless and
// without pictures, and returns its peak resident memory in kB.
long run(const char* const* argv, const std::string& dir, const char* input) {
  setenv("SURGE_HEADLESS", "1", 1);
  unsetenv("SURGE_PNG_DIR");
  unsetenv("DISPLAY");
  unsetenv("WAYLAND_DISPLAY");
  std::filesystem::current_path(dir);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, input, O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  pid_t pid;
  if (posix_spawnp(&pid, argv[0], &actions, nullptr, const_cast<char* const*>(argv), environ) != 0) std::abort();
  posix_spawn_file_actions_destroy(&actions);
  int status = 0;
  rusage usage{};
  if (wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) std::abort();
  return usage.ru_maxrss;
}

void BM_Trcmono(benchmark::State& state) {
  const std::string& dir = work_folder(state.range(0));
  const char* argv[] = {SURGE_BIN_DIR "/trcmono", nullptr};
  long peak = 0;
  for (auto _ : state) peak = std::max(peak, run(argv, dir, "keys.txt"));
  state.counters["points"] = static_cast<double>(state.range(0));
  state.counters["peak_kB"] = static_cast<double>(peak);
  state.counters["lplot_MB"] = static_cast<double>(std::filesystem::file_size(dir + "/LPLOT.DAT")) / 1e6;
}
BENCHMARK(BM_Trcmono)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_CatLplot(benchmark::State& state) {
  const std::string& dir = work_folder(state.range(0));
  const char* argv[] = {"cat", "LPLOT.DAT", nullptr};
  long peak = 0;
  for (auto _ : state) peak = std::max(peak, run(argv, dir, "/dev/null"));
  state.counters["peak_kB"] = static_cast<double>(peak);
}
BENCHMARK(BM_CatLplot)->Arg(1000000)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
