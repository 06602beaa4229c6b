// A fresh temporary folder for a test, and the current directory moved
// into a folder for a while.  The one home of both for every test.
#pragma once

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <system_error>

namespace surge_testing {

// A fresh folder under the system's temporary folder, removed with
// everything in it at the end.
class TempFolder {
 public:
  explicit TempFolder(const std::string& prefix = "surge-test") {
    std::string tmpl = (std::filesystem::temp_directory_path() / (prefix + "-XXXXXX")).string();
    if (::mkdtemp(tmpl.data()) == nullptr) throw std::runtime_error("cannot make a temporary folder");
    path_ = tmpl;
  }
  ~TempFolder() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  const std::string& path() const { return path_; }
  std::string file(const std::string& name) const { return path_ + "/" + name; }
  // Writes a file of the folder, bytes as given.
  void write(const std::string& name, const std::string& data) const {
    std::ofstream(file(name), std::ios::binary) << data;
  }
  // A file of the folder; empty when missing.
  std::string read(const std::string& name) const {
    std::ifstream in(file(name), std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
  }
  bool exists(const std::string& name) const { return std::filesystem::exists(file(name)); }

 private:
  std::string path_;
};

// Makes `dir` the current directory until the end of the scope.
class InFolder {
 public:
  explicit InFolder(const std::string& dir) : old_(std::filesystem::current_path()) {
    std::filesystem::current_path(dir);
  }
  ~InFolder() {
    std::error_code ec;
    std::filesystem::current_path(old_, ec);
  }
  InFolder(const InFolder&) = delete;
  InFolder& operator=(const InFolder&) = delete;

 private:
  std::filesystem::path old_;
};

// A temporary folder that is the current directory for its lifetime.
class TempWorkFolder {
 public:
  explicit TempWorkFolder(const std::string& prefix = "surge-test") : folder_(prefix), in_(folder_.path()) {}
  const TempFolder& folder() const { return folder_; }
  const std::string& path() const { return folder_.path(); }

 private:
  TempFolder folder_;
  InFolder in_;
};

}  // namespace surge_testing
