/*
 * Opens a printed result for a command and turns what can go wrong into a message. The lines are
 * opened first and the PrintedResult is built on them; when opening fails, result_ stays null, so
 * a caller tests ok() before it uses result().
 */
#include "result_input.h"

#include <sys/stat.h>

#include "cli/command.h"
#include "platform/files.h"

namespace cli {

ResultInput::ResultInput(const std::string& name) : name_(name) {
  lines_ = std::make_unique<formats::FileLines>(name);
  if (!lines_->is_open()) {
    const std::string found = platform::resolve_name(name);
    struct stat st;
    // The file's state is looked up only after opening has failed, to choose the wording.
    if (found.empty() || ::stat(found.c_str(), &st) != 0)
      error_ = "there is no file " + name;
    else if (S_ISDIR(st.st_mode))
      error_ = name + " is a folder, not a result";
    else if (!S_ISREG(st.st_mode))
      error_ = name + " is not an ordinary file";
    else
      error_ = name + " cannot be read";
    return;
  }
  // Built on *lines_, which the class declares first and so destroys last.
  result_ = std::make_unique<formats::PrintedResult>(*lines_);
  if (result_->kind() != formats::ResultKind::kResult) error_ = name + " is not a result: " + result_->reason();
}

bool ResultInput::is_named_by(const std::string& output) const {
  if (output.empty() || output == "-") return false;
  const std::string found = platform::resolve_name(name_);
  // When the name resolves to nothing, it is compared as it was given.
  return platform::same_entry(output, found.empty() ? name_ : found);
}

std::string replaces_result(const std::string& output, const std::string& result) {
  return "-o " + output + " would replace the result " + result + " itself: name another file";
}

void ResultInput::warn_accuracy(const char* command) const {
  // The null test makes this silent for a file that never opened.
  if (result_ && !result_->accuracy_note().empty()) warning(command, name_ + ": " + result_->accuracy_note());
}

void ResultInput::warn_cut_short(const char* command) const {
  if (result_ && result_->cut_short()) warning(command, name_ + ": " + result_->cut_note());
}

}  // namespace cli
