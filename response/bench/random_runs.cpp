// The solver on a set of problem folders (those of random_problems): each
// run as the package's menu starts it, in a folder of its own, timed as a
// whole process (CPU: user + system), and what its report says: the
// internal steps and whether the run ended ACCURACY LIMITED, with the bound
// it printed.  With REFERENCES (a folder of NNN.bin files written by
// `converged -w` for the problems NNN), the deviation of each printed
// result beyond the rounding of its print, as a share of the peak of its
// kind, and for a marked run whether its bound covers the deviation.
//
// Usage: random_runs PROBLEMS [REFERENCES]
// One line per problem, then the totals.
#include <dirent.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "formats/file_names.h"
#include "formats/result_file.h"
#include "support/problem_files.h"
#include "testing/temp_folder.h"

using namespace response_test;

namespace {

const std::string kResponse = SURGE_BIN_DIR "/response";

// The CPU seconds of one run of the solver in the current folder.
double run_solver() {
  std::remove(formats::kResultFile);
  std::fflush(nullptr);
  const pid_t pid = fork();
  if (pid == 0) {
    if (std::freopen("/dev/null", "w", stdout) == nullptr) _exit(126);
    execl(kResponse.c_str(), kResponse.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  int status = 0;
  rusage usage{};
  wait4(pid, &status, 0, &usage);
  return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
         1e-6 * static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec);
}

int conductors(const std::string& text) {
  const std::size_t at = text.find("NUMBER OF SIGNAL CONDUCTORS");
  return at == std::string::npos ? 0 : std::atoi(text.c_str() + at + 27);
}

// The printed voltages and currents of an lresout.dat, block by block:
// those of end 1, of end 2, then the currents of each end.
std::vector<double> printed_values(const std::string& text, int n) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
    start = end + 1;
  }
  std::vector<double> values;
  for (std::size_t i = 0; i + 8 < lines.size(); ++i) {
    if (lines[i].find(formats::kVoltagesKey) == std::string::npos) continue;
    for (std::size_t row : {i + 3, i + 4, i + 7, i + 8})
      for (int j = 0; j < n; ++j) values.push_back(formats::column_value(lines[row], 12 * j + 1, 12 * j + 12));
  }
  return values;
}

// The largest difference beyond half a unit in the fifth printed digit,
// as a share of the peak of its kind (voltages, currents), of the larger
// of the two; -1 when the values do not match in number.
double deviation(const std::vector<double>& got, const std::vector<double>& ref, int n) {
  if (got.size() != ref.size() || n == 0) return -1;
  const std::size_t row = 4 * static_cast<std::size_t>(n);
  double peak[2] = {0, 0}, worst[2] = {0, 0};
  for (std::size_t i = 0; i < ref.size(); ++i) {
    const int kind = i % row < 2 * static_cast<std::size_t>(n) ? 0 : 1;
    peak[kind] = std::max(peak[kind], std::fabs(ref[i]));
    const double rounding = ref[i] == 0 ? 0 : 0.5 * std::pow(10.0, std::floor(std::log10(std::fabs(ref[i]))) - 4);
    worst[kind] = std::max(worst[kind], std::fabs(got[i] - ref[i]) - rounding);
  }
  double d = 0;
  for (int k = 0; k < 2; ++k)
    if (peak[k] > 0) d = std::max(d, worst[k] / peak[k]);
  return d;
}

std::vector<std::string> entries(const std::string& folder) {
  std::vector<std::string> names;
  if (DIR* d = opendir(folder.c_str())) {
    while (const dirent* e = readdir(d))
      if (e->d_name[0] != '.') names.push_back(e->d_name);
    closedir(d);
  }
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: random_runs PROBLEMS [REFERENCES]\n");
    return 2;
  }
  // The folders as absolute paths: the runs go on in a folder of their own.
  auto absolute = [](const char* path) {
    char* full = realpath(path, nullptr);
    std::string s = full ? full : path;
    std::free(full);
    return s;
  };
  const std::string problems = absolute(argv[1]), references = argc > 2 ? absolute(argv[2]) : "";
  surge_testing::TempWorkFolder dir;
  int count = 0, marked = 0, compared = 0, beyond = 0, uncovered = 0;
  double cpu = 0, worst_unmarked = 0;
  std::printf("problem     cpu s  substeps  marked bound  deviation\n");
  for (const std::string& name : entries(problems)) {
    const std::string from = problems + "/" + name;
    const std::string modal = read_file(from + "/modan.tmp");
    if (modal.empty()) continue;
    for (const char* f : {formats::kModalCopy, formats::kTimeFile, formats::kNetworkFile, formats::kMatrixFile})
      std::remove(f);
    write_file(formats::kModalCopy, modal);
    write_file(formats::kTimeFile, read_file(from + "/time.tmp"));
    write_file(formats::kNetworkFile, read_file(from + "/network.tmp"));
    const std::string matrix = read_file(from + "/matrix.tmp");
    if (!matrix.empty()) write_file(formats::kMatrixFile, matrix);
    const double seconds = run_solver();
    const std::string text = read_file(formats::kResultFile);
    ++count;
    cpu += seconds;
    const std::size_t per = text.find(" PER TIME STEP");
    const long substeps = per == std::string::npos ? 0 : std::atol(text.c_str() + text.rfind(", ", per) + 2);
    double bound = 0;
    const std::size_t key = text.find(formats::kAccuracyKey);
    if (key != std::string::npos) {
      ++marked;
      const std::size_t up = text.find(" UP TO ", key);
      bound = up == std::string::npos ? -1 : std::atof(text.c_str() + up + 7) / 100;
    }
    std::string measured = "-";
    if (!references.empty()) {
      const std::string bytes = read_file(references + "/" + name + ".bin");
      if (bytes.size() > sizeof(double)) {
        std::vector<double> ref((bytes.size() - sizeof(double)) / sizeof(double));
        std::memcpy(ref.data(), bytes.data() + sizeof(double), ref.size() * sizeof(double));
        const int n = conductors(text);
        const double d = deviation(printed_values(text, n), ref, n);
        char buffer[64];
        std::snprintf(buffer, sizeof buffer, "%.2e", d);
        measured = buffer;
        ++compared;
        if (key == std::string::npos) {
          worst_unmarked = std::max(worst_unmarked, d);
          if (d > 1.5e-5) ++beyond;
        } else if (bound >= 0 && d > bound) {
          ++uncovered;
          measured += " (beyond the bound)";
        }
      }
    }
    std::printf("%-8s %8.3f  %8ld  %6s %.1e  %s\n", name.c_str(), seconds, substeps,
                key == std::string::npos ? "" : "yes", bound, measured.c_str());
    std::fflush(stdout);
  }
  std::printf("%d problems, %d marked ACCURACY LIMITED, CPU %.2f s in all\n", count, marked, cpu);
  if (compared > 0)
    std::printf(
        "against %d references: worst unmarked deviation beyond the printed rounding %.2e of the peak, %d above "
        "1.5e-5; "
        "%d marked runs beyond their bound\n",
        compared, worst_unmarked, beyond, uncovered);
  return 0;
}
