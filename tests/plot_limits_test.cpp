// The plot programs at the edges of the machine: twenty plot chains at
// once in folders of their own, and trcgen, trcview and trcmono with their
// address space limited (ulimit -v) from the least they can start with
// upwards.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "testing/run_program.h"
#include "testing/temp_folder.h"

namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif

// Every file under `dir`, by its path below it, and what it holds.
std::map<std::string, std::string> files_under(const std::string& dir) {
  std::map<std::string, std::string> out;
  for (const auto& e : std::filesystem::recursive_directory_iterator(dir))
    if (e.is_regular_file()) {
      std::ifstream in(e.path(), std::ios::binary);
      out[std::filesystem::relative(e.path(), dir).string()] =
          std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
  return out;
}

// scripts/example-outputs runs the whole chain on the four shipped
// examples: modan, response, trcgen, trcview on three adapters with its
// HP-GL, trcmono, trcpick and trcview again, their PNG frames.  Twenty of
// them at once make every file that one alone makes, byte for byte.
TEST(PlotChains, TwentyAtOnceInFoldersOfTheirOwnGiveTheSameFiles) {
  constexpr int kChains = 20;
  surge_testing::TempFolder work("surge-chains");
  std::vector<surge_testing::RunResult> results(kChains);
  std::vector<std::thread> chains;
  for (int i = 0; i < kChains; ++i)
    chains.emplace_back([&, i] {
      results[static_cast<std::size_t>(i)] = surge_testing::run(
          {SURGE_SOURCE_DIR "/scripts/example-outputs", SURGE_BIN_DIR, work.file("chain" + std::to_string(i))},
          {.dir = "", .input = "", .settings = {}, .with_errors = true});
    });
  for (std::thread& t : chains) t.join();
  for (int i = 0; i < kChains; ++i) ASSERT_EQ(results[static_cast<std::size_t>(i)].status, 0) << i;

  const auto first = files_under(work.file("chain0"));
  for (const char* made : {"ribbon/all-SPLOT.DAT", "ribbon/all-NPLOT.DAT", "ribbon/pick.plt", "bus/all-vga.plt",
                           "coupled/trcview-pick/trcview-0001.png", "matched/trcmono-all/trcmono-0001.png"})
    EXPECT_TRUE(first.count(made)) << made;
  ASSERT_GT(first.size(), 100u);
  for (int i = 1; i < kChains; ++i) {
    const auto other = files_under(work.file("chain" + std::to_string(i)));
    EXPECT_EQ(other.size(), first.size()) << "chain " << i;
    for (const auto& [name, text] : first) {
      const auto it = other.find(name);
      EXPECT_TRUE(it != other.end() && it->second == text) << "chain " << i << ": " << name;
    }
  }
}

// How a run under a limit ended.
enum class Outcome {
  kNotStarted,   // the loader, the C runtime or a library's start-up could not have its memory
  kDone,         // the program ran to its end
  kOutOfMemory,  // "PROGRAM: there is not enough memory to go on" and exit code 1
  kOther,        // anything else: a crash in the program, a wrong code
};

struct Program {
  const char* name;
  std::vector<std::string> settings;
  const char* keys;
};

class UnderALimit : public ::testing::TestWithParam<int> {
 protected:
  void SetUp() override {
    if (kSanitized) GTEST_SKIP() << "the sanitizers' shadow memory does not fit a small address space";
    // The ribbon cable's result and its plot files.
    const std::string data = SURGE_SOURCE_DIR "/data/";
    std::filesystem::copy_file(data + "ribbon.ev3", work.file("modan.tmp"));
    std::filesystem::copy_file(data + "ribbon.tim", work.file("time.tmp"));
    std::filesystem::copy_file(data + "ribbon.nw3", work.file("network.tmp"));
    surge_testing::RunOptions in_work;
    in_work.dir = work.path();
    for (const char* p : {"response", "trcgen"})
      ASSERT_EQ(surge_testing::run({surge_testing::built_program(p)}, in_work).status, 0);
    work.write("CONFIG.DAT", "2\r\n1\r\n");
  }

  Outcome run_under(const Program& p, unsigned long kib, std::string* said = nullptr) {
    surge_testing::RunOptions o;
    o.dir = work.path();
    o.input = p.keys;
    o.settings = p.settings;
    o.settings.push_back("SURGE_HEADLESS=1");
    o.memory_kib = kib;
    o.with_errors = true;
    const surge_testing::RunResult r = surge_testing::run({surge_testing::built_program(p.name)}, o);
    if (said) *said = r.output;
    const std::string message = std::string(p.name) + ": there is not enough memory to go on";
    // A line of the program's own, or of the package's platform layer.
    auto line_starts = [&](const std::string& prefix) {
      for (std::size_t at = 0; at < r.output.size();) {
        if (r.output.compare(at, prefix.size(), prefix) == 0) return true;
        const std::size_t end = r.output.find('\n', at);
        if (end == std::string::npos) break;
        at = end + 1;
      }
      return false;
    };
    const bool ours = line_starts(std::string(p.name) + ": ") || line_starts("surge: ");
    if (r.status == 0) return Outcome::kDone;
    if (r.status == 1 && r.output.find(message) != std::string::npos) return Outcome::kOutOfMemory;
    // The loader's "error while loading shared libraries" (127), a crash
    // or abort in the C runtime's or a library's start-up: before main,
    // where nothing of the program has run and said a word.
    if ((r.status == 127 || r.status > 128) && !ours) return Outcome::kNotStarted;
    return Outcome::kOther;
  }

  surge_testing::TempFolder work;
};

const Program kPrograms[] = {
    {"trcgen", {}, "\r"},
    {"trcview", {"SURGE_ADAPTER=vga", "SURGE_PNG_DIR=png"}, "\x1b[21~"},
    {"trcmono", {"SURGE_PNG_DIR=png"}, "\r\r"},
};

INSTANTIATE_TEST_SUITE_P(Programs, UnderALimit, ::testing::Values(0, 1, 2),
                         [](const auto& test) { return std::string(kPrograms[test.param].name); });

// From the least limit the program can start under (found by halving) and
// on for 4 MB: each run ends, or says that memory ran out and ends with
// exit code 1 -- at least one of them so -- and none crashes.
TEST_P(UnderALimit, EndsOrSaysThatMemoryRanOut) {
  const Program& p = kPrograms[GetParam()];
  unsigned long low = 256, high = 1 << 20;  // KiB: cannot start, can
  ASSERT_EQ(run_under(p, high), Outcome::kDone);
  ASSERT_EQ(run_under(p, low), Outcome::kNotStarted);
  while (high - low > 8) {
    const unsigned long mid = (low + high) / 2;
    const Outcome o = run_under(p, mid);
    ASSERT_NE(o, Outcome::kOther) << mid << " KiB";
    (o == Outcome::kNotStarted ? low : high) = mid;
  }
  int out_of_memory = 0;
  for (unsigned long kib = high; kib <= high + 4096; kib += 64) {
    std::string said;
    const Outcome o = run_under(p, kib, &said);
    EXPECT_TRUE(o == Outcome::kDone || o == Outcome::kOutOfMemory) << kib << " KiB: " << said;
    out_of_memory += o == Outcome::kOutOfMemory;
  }
  EXPECT_GT(out_of_memory, 0) << "no limit from " << high << " KiB on made memory run out in the program";
}

}  // namespace
