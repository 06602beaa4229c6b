// Load time and memory of the viewers' line list for a 100,000-line file,
// and a whole outview run over it (load, first page, End, Esc).
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/keys.h"
#include "testing/memory_console.h"
#include "viewer/line_list.h"
#include "viewer/viewers.h"

namespace {

constexpr int kLines = 100000;

// A result-report-like file: numbered rows of numbers, CR LF line ends.
const std::string& sample_file() {
  // The static initializer writes the file on the first call only, and both benchmarks then share
  // it. They call this before their timing loops, so the writing is not measured.
  static const std::string path = [] {
    std::string name = "/tmp/viewer-bench-XXXXXX";
    // mkstemp fills in the X's in place, so name is the real path only from here on.
    const int fd = mkstemp(name.data());
    std::FILE* f = fdopen(fd, "wb");
    for (int i = 0; i < kLines; ++i)
      std::fprintf(f, "%8d  %15.8e  %15.8e  %15.8e\r\n", i, i * 1e-9, 0.5 + i * 1e-3, -0.25 * i);
    std::fclose(f);
    return name;
  }();
  return path;
}

std::size_t heap_in_use() { return mallinfo2().uordblks; }

void BM_LoadLines(benchmark::State& state) {
  const std::string& path = sample_file();
  std::size_t heap = 0, charged = 0, count = 0;
  for (auto _ : state) {
    const std::size_t before = heap_in_use();
    std::FILE* f = std::fopen(path.c_str(), "rb");
    viewer::LineList lines;
    viewer::load_lines(f, viewer::kOutviewLineChars, lines);
    std::fclose(f);
    // Read after fclose has released the stream's buffer and while lines is still alive, so the
    // difference is what the list itself holds.
    heap = heap_in_use() - before;
    charged = lines.bytes();
    // One more than kLines: the empty piece after the last line feed counts as a line.
    count = lines.size();
    benchmark::DoNotOptimize(lines[lines.size() - 1]);
  }
  state.counters["lines"] = static_cast<double>(count);
  state.counters["heap_bytes"] = static_cast<double>(heap);
  state.counters["heap_bytes_per_line"] = static_cast<double>(heap) / static_cast<double>(count);
  state.counters["charged_bytes"] = static_cast<double>(charged);
}
BENCHMARK(BM_LoadLines)->Unit(benchmark::kMillisecond);

void BM_OutviewRun(benchmark::State& state) {
  const std::string& path = sample_file();
  for (auto _ : state) {
    platform::MemoryConsole con;
    con.set_mouse_present(false);
    platform::set_console(&con);
    // The keys are queued before the run, so the key loop finds one waiting each time. Esc has to
    // come last, as it alone ends the loop.
    con.push_keys({platform::keys::kEnd, platform::keys::kHome, platform::keys::kEsc});
    const int status = viewer::run_outview(path);
    // Detached before con goes out of scope at the end of the iteration; otherwise the global
    // console would point to a dead object.
    platform::set_console(nullptr);
    if (status != viewer::kShown) {
      state.SkipWithError("outview did not show the file");
      break;
    }
  }
}
BENCHMARK(BM_OutviewRun)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
