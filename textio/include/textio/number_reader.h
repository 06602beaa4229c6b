// The free-form number reader shared by every reader of the package:
// blanks, tabs, commas and line ends separate numbers; a number is
// [sign] digits [. digits] [E|e|D|d [sign] digits] of any width.
// It never crashes or hangs, whatever the input.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace textio {

enum class ReadStatus {
  kOk,   // a number was read
  kEnd,  // no more numbers (end of text, or of the line for the *_on_line forms)
  kBad,  // the next item is not a number, or out of range (NaN, Inf, overflow)
};

class NumberReader {
 public:
  explicit NumberReader(std::string_view text) : text_(text) {}

  // Next number anywhere ahead (line ends are separators).
  ReadStatus next(double& value);
  // Next integer: [sign] digits within the range of long.
  ReadStatus next_int(long& value);

  // The same, but only on the current line: at a line end they return kEnd
  // and leave the position at the line end.
  ReadStatus next_on_line(double& value);

  // Moves to the first character of the next line (no-op at end of text).
  void skip_line();
  // True when only separators remain.
  bool only_separators_left() const;
  std::size_t position() const { return pos_; }
  // The item at the position after a kBad (for messages), at most 20 chars.
  std::string current_item() const;

 private:
  ReadStatus read_token(double* real, long* integer, bool stop_at_line_end);
  std::string_view text_;
  std::size_t pos_ = 0;
};

// Parses one whole token as a real; false when it is not a number.
bool parse_real(std::string_view token, double& value);

// m x 10^scale, where m holds the number's first `digits` digits, when
// that is exact to compute in one correctly rounded operation (at most
// 15 digits, |scale| <= 22): the exact reading of the decimal, as
// from_chars would give it, without its parsing.  False otherwise.
bool exact_decimal(std::uint64_t m, int digits, long scale, double& value);

}  // namespace textio
