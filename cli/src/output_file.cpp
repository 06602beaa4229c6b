/*
 * Sends a command's text to a FileReplacement, or to stdout when file_ is null. The first failure
 * sticks: ok_ turns false, later calls return false without writing, and the message is not
 * replaced. errno is zeroed before each operation, so fail() adds a system reason only when that
 * operation set one.
 */
#include "output_file.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace cli {

Output::Output(const std::string& name) : name_(name) {
  if (name.empty() || name == "-") return;
  errno = 0;
  file_ = std::make_unique<platform::FileReplacement>(name);
  if (!file_->ok()) fail();
}

void Output::fail() {
  if (!ok_) return;
  ok_ = false;
  const int e = errno;
  failure_ = "cannot write " + (file_ ? name_ : std::string("to standard output"));
  if (e != 0) failure_ += std::string(" (") + std::strerror(e) + ")";
}

bool Output::write(std::string_view data) {
  if (!ok_) return false;
  errno = 0;
  const bool written =
      file_ ? file_->write(data.data(), data.size()) : std::fwrite(data.data(), 1, data.size(), stdout) == data.size();
  if (!written) fail();
  return ok_;
}

bool Output::commit() {
  if (!ok_) return false;
  errno = 0;
  if (!(file_ ? file_->commit(platform::Durability::kUnsynced) : std::fflush(stdout) == 0)) fail();
  return ok_;
}

}  // namespace cli
