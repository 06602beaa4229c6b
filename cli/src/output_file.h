// Where a command writes: a file put in place whole when the command has
// succeeded (nothing is left under its name otherwise), or stdout.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "platform/files.h"

namespace cli {

class Output {
 public:
  // `name` empty or "-": standard output.
  explicit Output(const std::string& name);

  bool to_stdout() const { return !file_; }
  // False once a write has failed.
  bool ok() const { return ok_; }
  bool write(std::string_view data);
  // Puts the file in place (flushes stdout); false when that fails.
  bool commit();
  // What failed, in plain words: "cannot write out.csv (No such file or
  // directory)".
  const std::string& failure() const { return failure_; }

 private:
  void fail();

  std::string name_;
  std::unique_ptr<platform::FileReplacement> file_;
  bool ok_ = true;
  std::string failure_;
};

}  // namespace cli
