#include "formats/printed_result.h"

#include <cstring>

#include "textio/text_lines.h"

namespace formats {

namespace {

bool digit(char c) { return c >= '0' && c <= '9'; }

// The length of the number at the start of `s`: [sign] digits [. digits]
// [E|D [sign] digits] with at least one digit before the exponent; 0 when
// there is none.  `d_exponent` is set when its exponent letter is D.
std::size_t number_length(std::string_view s, bool& d_exponent) {
  std::size_t i = 0;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
  std::size_t digits = 0;
  while (i < s.size() && digit(s[i])) ++i, ++digits;
  if (i < s.size() && s[i] == '.') {
    ++i;
    while (i < s.size() && digit(s[i])) ++i, ++digits;
  }
  if (digits == 0) return 0;
  if (i < s.size() && (s[i] == 'E' || s[i] == 'e' || s[i] == 'D' || s[i] == 'd')) {
    if (s[i] == 'D' || s[i] == 'd') d_exponent = true;
    ++i;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
    const std::size_t first = i;
    while (i < s.size() && digit(s[i])) ++i;
    if (i == first) return 0;
  }
  return i;
}

// The one number that `field` holds between blanks, or an empty view.
std::string_view number_in(std::string_view field, bool& d_exponent) {
  std::size_t start = 0;
  while (start < field.size() && field[start] == ' ') ++start;
  field.remove_prefix(start);
  const std::size_t n = number_length(field, d_exponent);
  for (std::size_t k = n; k < field.size(); ++k)
    if (field[k] != ' ') return {};
  return field.substr(0, n);
}

bool contains(std::string_view line, std::string_view key) { return line.find(key) != std::string_view::npos; }

}  // namespace

double PrintedBlock::value(int k) const {
  const std::string_view f = field(k);
  return column_value(f, 1, static_cast<int>(f.size()));
}

// The lines of the result as read_result_header takes them, counted, with
// the reason of a report that computed nothing gathered on the way.
class PrintedResult::Watch : public ResultLines {
 public:
  explicit Watch(PrintedResult& r) : r_(r) {}
  Next next(std::string_view& line) override {
    if (!r_.read_line(line)) return Next::kEnd;
    if (in_reason_) {
      const std::string_view t = textio::trim(line);
      if (!t.empty() && r_.reason_.size() < 1000) r_.reason_ += (r_.reason_.empty() ? "" : " ") + std::string(t);
    } else if (contains(line, kNotComputedKey)) {
      in_reason_ = true;
      not_computed_ = true;
    }
    return Next::kLine;
  }
  bool not_computed() const { return not_computed_; }

 private:
  PrintedResult& r_;
  bool in_reason_ = false;
  bool not_computed_ = false;
};

bool PrintedResult::read_line(std::string_view& line) {
  if (lines_.next(line) != ResultLines::Next::kLine) return false;
  ++line_number_;
  return true;
}

PrintedResult::PrintedResult(ResultLines& lines) : lines_(lines) {
  Watch watch(*this);
  header_ = read_result_header(watch);
  if (!header_.ok) {
    if (watch.not_computed()) {
      kind_ = ResultKind::kNotComputed;
      reason_ = "the solver computed nothing" + (reason_.empty() ? std::string() : ": " + reason_);
    } else {
      kind_ = ResultKind::kNotAResult;
      reason_ = "it lacks the solver's header lines (\"" + std::string(kConductorsKey) + "\", \"" +
                std::string(kTimeStepKey) + "\", \"" + std::string(kPrintoutKey) + "\") or their values";
    }
    return;
  }
  // The solver's notes, up to the first printed time.
  std::string_view line;
  int note_lines = 0;
  while (read_line(line)) {
    if (contains(line, kVoltagesKey)) {
      pending_ = true;
      break;
    }
    if (note_lines == 0 && contains(line, kAccuracyKey)) note_lines = kAccuracyLines;
    if (note_lines > 0) {
      --note_lines;
      if (!accuracy_.empty()) accuracy_ += ' ';
      accuracy_ += textio::trim(line);
    }
  }
  if (read_block(first_)) {
    kind_ = ResultKind::kResult;
    first_given_ = false;
  } else {
    reason_ = "it holds no whole printed time";
  }
}

bool PrintedResult::take_fields(std::string_view line, int first, PrintedBlock& block) {
  const int n = header_.n;
  for (int j = 0; j < n; ++j) {
    const std::size_t start = static_cast<std::size_t>(kValueWidth) * static_cast<std::size_t>(j);
    if (start >= line.size()) return false;
    const std::string_view f = number_in(line.substr(start, kValueWidth), block.d_exponent_);
    if (f.empty()) return false;
    const int k = first + j;
    std::memcpy(block.text_[k].data(), f.data(), f.size());
    block.size_[k] = static_cast<std::uint8_t>(f.size());
  }
  return true;
}

bool PrintedResult::read_block(PrintedBlock& block) {
  if (!pending_) return false;
  pending_ = false;
  const int n = header_.n;
  block.fields_ = 1 + 4 * n;
  block.d_exponent_ = false;
  std::string_view line;
  // Any failure leaves the line where it happened in broken_line_.
  auto broken = [&] {
    broken_line_ = line_number_;
    return false;
  };
  // The time: the number after the key on the next line.
  if (!read_line(line)) return broken();
  const std::size_t key = line.find(kTimeKey);
  if (key == std::string_view::npos) return broken();
  std::string_view rest = textio::trim(line.substr(key + kTimeKey.size()));
  const std::string_view time = number_in(rest.substr(0, rest.find(' ')), block.d_exponent_);
  if (time.empty() || time.size() > PrintedBlock::kMaxText) return broken();
  std::memcpy(block.text_[0].data(), time.data(), time.size());
  block.size_[0] = static_cast<std::uint8_t>(time.size());
  // The voltages, kEnd1Offset lines after the opening line.
  for (int skip = 2; skip < kEnd1Offset; ++skip)
    if (!read_line(line)) return broken();
  for (int end = 0; end < 2; ++end)
    if (!read_line(line) || !take_fields(line, 1 + end * n, block)) return broken();
  // The currents: their heading, then kCurrentsEnd1Offset lines on.
  for (;;) {
    if (!read_line(line) || contains(line, kVoltagesKey)) return broken();
    if (contains(line, kCurrentsKey)) break;
  }
  for (int skip = 1; skip < kCurrentsEnd1Offset; ++skip)
    if (!read_line(line)) return broken();
  for (int end = 0; end < 2; ++end)
    if (!read_line(line) || !take_fields(line, 1 + (2 + end) * n, block)) return broken();
  ++blocks_;
  last_time_.assign(block.field(0));  // (the line it came from is gone by now)
  // On to the opening line of the next printed time.
  while (read_line(line))
    if (contains(line, kVoltagesKey)) {
      pending_ = true;
      break;
    }
  return true;
}

bool PrintedResult::next(PrintedBlock& block) {
  if (kind_ != ResultKind::kResult) return false;
  if (!first_given_) {
    first_given_ = true;
    block = first_;
    return true;
  }
  return read_block(block);
}

bool PrintedResult::cut_short() const { return kind_ == ResultKind::kResult && blocks_ < header_.printed_times(); }

std::string PrintedResult::cut_note() const {
  std::string note = "the result is cut short: it holds " + std::to_string(blocks_) + " of the " +
                     std::to_string(header_.printed_times()) +
                     " printed times its header announces, up to t = " + last_time_ + " s";
  if (broken_line_ > 0) note += "; line " + std::to_string(broken_line_) + " does not continue a whole printed time";
  return note;
}

}  // namespace formats
