// Helpers of the modan tests: fixture files, temporary folders and runs
// of the real program.
#pragma once

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace modan_test {

inline std::string read_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

inline void write_file(const std::filesystem::path& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
}

inline std::string fixture(const std::string& name) {
  const std::filesystem::path p = std::filesystem::path(MODAN_TEST_DATA) / name;
  EXPECT_TRUE(std::filesystem::exists(p)) << p;
  return read_file(p);
}

// Lines joined with CR LF, each line ended.
inline std::string crlf(const std::vector<std::string>& lines) {
  std::string s;
  for (const auto& l : lines) s += l + "\r\n";
  return s;
}

// A fresh folder, removed at the end of the test.
class TempDir {
 public:
  TempDir() {
    std::string tmpl = (std::filesystem::temp_directory_path() / "modan-test-XXXXXX").string();
    if (mkdtemp(tmpl.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    path_ = tmpl;
  }
  ~TempDir() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

// Runs build/bin/modan with `dir` as the current directory and no
// arguments; returns its exit code (-1 when it did not end normally).  A
// run still going after `limit_seconds` (0: no limit) is killed; with
// `memory_kib` its address space is limited to that (ulimit -v).
inline int run_modan_in(const std::filesystem::path& dir, unsigned limit_seconds = 0, rlim_t memory_kib = 0) {
  const std::string program = std::string(SURGE_BIN_DIR) + "/modan";
  const pid_t pid = fork();
  if (pid == 0) {
    if (chdir(dir.c_str()) != 0) _exit(126);
    if (limit_seconds > 0) alarm(limit_seconds);
    const rlimit memory{memory_kib * 1024, memory_kib * 1024};
    if (memory_kib > 0 && setrlimit(RLIMIT_AS, &memory) != 0) _exit(126);
    execl(program.c_str(), "modan", static_cast<char*>(nullptr));
    _exit(127);
  }
  int status = 0;
  if (pid < 0 || waitpid(pid, &status, 0) != pid) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace modan_test
