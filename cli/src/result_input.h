// The result a command reads (lresout.dat or a saved .out), opened with a
// message in plain words when it cannot be.
#pragma once

#include <memory>
#include <string>

#include "formats/printed_result.h"

namespace cli {

inline constexpr const char* kDefaultResult = "lresout.dat";

class ResultInput {
 public:
  // Opens and reads the header of `name`.  !ok(): error() holds why it
  // cannot be used ("there is no file x.out", "x.out is not a result:
  // ...").  Found whatever the case of its name, as every reader of the
  // package finds its files.
  explicit ResultInput(const std::string& name);

  bool ok() const { return error_.empty(); }
  const std::string& error() const { return error_; }
  const std::string& name() const { return name_; }
  formats::PrintedResult& result() { return *result_; }
  // Whether writing `output` would replace or remove this result (the
  // same name in the same folder, in any case); false for standard
  // output ("" or "-").
  bool is_named_by(const std::string& output) const;

  // The solver's note of a result it could not make accurate, and the
  // note of a result cut short (after the last block was read), as
  // warnings of `command`.
  void warn_accuracy(const char* command) const;
  void warn_cut_short(const char* command) const;

 private:
  std::string name_;
  std::string error_;
  std::unique_ptr<formats::FileLines> lines_;
  std::unique_ptr<formats::PrintedResult> result_;
};

// The message for an output that would replace the result it is made
// from.
std::string replaces_result(const std::string& output, const std::string& result);

}  // namespace cli
