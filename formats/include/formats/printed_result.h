// The whole of a result (lresout.dat or a saved copy) as the solver
// printed it: the header, the solver's notes, and at every printed time
// the time, the voltages and the currents as their texts, for tools that
// pass the numbers on exactly as printed (surge csv) or read them
// (surge plot).  The layout is the one of result_file.h.
//
//   formats::FileLines lines(name);
//   formats::PrintedResult result(lines);
//   if (result.kind() != formats::ResultKind::kResult) ...   // reason()
//   formats::PrintedBlock block;
//   while (result.next(block)) ... block.field(k) ...
//   if (result.cut_short()) ...                                 // cut_note()
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "formats/limits.h"
#include "formats/result_curves.h"
#include "formats/result_file.h"

namespace formats {

// One printed time: its fields in the printed order, blanks trimmed.
// Field 0 is the time; field 1 + curve_index(id, n) is curve id.
class PrintedBlock {
 public:
  static constexpr int kMaxFields = 1 + 4 * kMaxConductors;
  // The longest text of a field.
  static constexpr std::size_t kMaxText = 23;

  int fields() const { return fields_; }
  std::string_view field(int k) const { return {text_[k].data(), size_[k]}; }
  // The slot of field k, kMaxText + 1 characters starting with its text.
  const char* slot(int k) const { return text_[k].data(); }
  std::string_view time() const { return field(0); }
  // The number that field k spells.
  double value(int k) const;
  // Whether an exponent is written with D (or d) in some field.
  bool d_exponent() const { return d_exponent_; }

 private:
  friend class PrintedResult;
  int fields_ = 0;
  bool d_exponent_ = false;
  // A field's text at the start of its slot (which is longer than any
  // text, so that it can be copied whole).
  std::array<std::array<char, kMaxText + 1>, kMaxFields> text_{};
  std::array<std::uint8_t, kMaxFields> size_{};
};

enum class ResultKind {
  kResult,       // a header and at least one whole printed time
  kNotComputed,  // the solver's report of a run that computed nothing
  kNotAResult,   // anything else
};

class PrintedResult {
 public:
  // Reads the header and the solver's notes up to the first printed time.
  explicit PrintedResult(ResultLines& lines);

  ResultKind kind() const { return kind_; }
  // Why the file is not a result, in plain words (the solver's own reason
  // for a run that computed nothing).
  const std::string& reason() const { return reason_; }
  const ResultHeader& header() const { return header_; }
  int conductors() const { return header_.n; }
  // The solver's note of a result whose accuracy it could not reach, its
  // lines joined; empty for a result that is not marked.
  const std::string& accuracy_note() const { return accuracy_; }

  // The next whole printed time; false at the end of the file or at the
  // first printed time that is not whole (a short line, a field that is
  // no number), where the reading ends.  The first one was already read
  // by the constructor, so that kind() can say whether there is one.
  bool next(PrintedBlock& block);
  // Printed times read so far.
  long blocks() const { return blocks_; }

  // After the last next(): whether the result holds fewer printed times
  // than its header announces (S / p + 1), and what it holds, in plain
  // words.
  bool cut_short() const;
  std::string cut_note() const;

 private:
  class Watch;
  bool read_line(std::string_view& line);
  bool read_block(PrintedBlock& block);
  bool take_fields(std::string_view line, int first, PrintedBlock& block);

  ResultLines& lines_;
  ResultKind kind_ = ResultKind::kNotAResult;
  std::string reason_;
  ResultHeader header_;
  std::string accuracy_;
  long line_number_ = 0;
  long blocks_ = 0;
  bool pending_ = false;   // the opening line of the next block has been read
  long broken_line_ = 0;   // the line where a printed time stopped being whole
  std::string last_time_;  // of the last whole printed time
  PrintedBlock first_;     // the first printed time, read by the constructor
  bool first_given_ = false;
};

}  // namespace formats
