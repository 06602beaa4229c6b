// Run time of the modal analysis for nine conductors: the whole program
// (MATRIX.TMP to modan.dat in a temporary folder), the analysis in
// process, and the generalized eigen-solver alone.
#include <benchmark/benchmark.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include "formats/file_names.h"
#include "modan/eigen.h"
#include "modan/modal_analysis.h"
#include "textio/number_format.h"

namespace {

// A nine-conductor line as menu writes it: 500 nH/m and 200 pF/m on the
// diagonal, coupling falling off with the distance between conductors.
std::string nine_conductor_file() {
  std::string s = "9\r\n\r\n";
  for (int block = 0; block < 2; ++block) {
    for (int i = 0; i < 9; ++i) {
      for (int j = 0; j < 9; ++j) {
        const int d = i > j ? i - j : j - i;
        // The test for d == 0 comes first, so the division never sees zero. At distance 2 the
        // coupling is 1e-7 / 4 = 2.5e-8 H/m in the first block and -2e-11 / 4 = -5e-12 F/m in the
        // second.
        const double v = block == 0 ? (d == 0 ? 5e-7 : 1e-7 / (d * d)) : (d == 0 ? 2e-10 : -2e-11 / (d * d));
        s += (j ? " " : "") + textio::format_e8_space(static_cast<float>(v));
      }
      s += "\r\n";
    }
    s += "\r\n";
  }
  return s + "  1.50000000\r\n";
}

void BM_ModanProgram(benchmark::State& state) {
  std::string dir = (std::filesystem::temp_directory_path() / "modan-bench-XXXXXX").string();
  // mkdtemp replaces the XXXXXX inside dir itself, so from here on dir names the real folder.
  if (mkdtemp(dir.data()) == nullptr) {
    state.SkipWithError("mkdtemp failed");
    return;
  }
  // The unnamed stream closes at the end of this statement, so the file is complete before a child
  // reads it.
  std::ofstream(std::filesystem::path(dir) / formats::kMatrixFile, std::ios::binary) << nine_conductor_file();
  const std::string program = std::string(SURGE_BIN_DIR) + "/modan";
  for (auto _ : state) {
    const pid_t pid = fork();
    if (pid == 0) {
      // modan works in its current directory, so only the child moves there. _exit keeps a failed
      // child from running the exit handlers and flushing the buffers copied from the parent.
      if (chdir(dir.c_str()) != 0) _exit(126);
      execl(program.c_str(), "modan", static_cast<char*>(nullptr));
      _exit(127);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
      state.SkipWithError("modan did not run");
      // Leaves the loop rather than the function, so that the folder is still removed.
      break;
    }
  }
  std::filesystem::remove_all(dir);
}
BENCHMARK(BM_ModanProgram)->Unit(benchmark::kMillisecond);

void BM_ModalReport(benchmark::State& state) {
  const std::string text = nine_conductor_file();
  const std::string_view view(text);
  for (auto _ : state) benchmark::DoNotOptimize(modan::modal_report(&view));
}
BENCHMARK(BM_ModalReport)->Unit(benchmark::kMicrosecond);

void BM_SolveGeneralizedEigen(benchmark::State& state) {
  double b0[81], a0[81];
  for (int j = 0; j < 9; ++j) {
    for (int i = 0; i < 9; ++i) {
      const int d = i > j ? i - j : j - i;
      b0[j * 9 + i] = d == 0 ? 20.0 : -2.0 / (d * d);
      // Diagonally dominant, hence positive definite as the solver requires: in the middle row the
      // other elements sum to about 2.28, below 4.
      a0[j * 9 + i] = d == 0 ? 4.0 : 0.8 / (d * d);
    }
  }
  for (auto _ : state) {
    double b[81], a[81], w[9], v[81];
    // The solver overwrites both matrices, so each pass needs fresh copies; the copying is part of
    // the measured time.
    std::copy(b0, b0 + 81, b);
    std::copy(a0, a0 + 81, a);
    benchmark::DoNotOptimize(modan::solve_generalized_eigen(9, b, a, w, v));
    benchmark::DoNotOptimize(v);
  }
}
BENCHMARK(BM_SolveGeneralizedEigen)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
