#include "formats/result_file.h"

#include <algorithm>
#include <cfloat>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "formats/limits.h"
#include "platform/files.h"
#include "textio/number_format.h"
#include "textio/number_reader.h"

namespace formats {

namespace {

bool digit(char c) { return c >= '0' && c <= '9'; }
bool exponent_letter(char c) { return c == 'E' || c == 'D' || c == 'e' || c == 'd'; }

long round_half_even(double v) {
  if (std::isnan(v)) return 0;
  if (v >= static_cast<double>(LONG_MAX)) return LONG_MAX;
  if (v <= static_cast<double>(LONG_MIN)) return LONG_MIN;
  return static_cast<long>(std::nearbyint(v));
}

bool fits_16_bits(long v) { return v >= INT16_MIN && v <= INT16_MAX; }

// `value` right-aligned in columns c of `line`, which is first padded
// with blanks up to them.
std::string& put_field(std::string& line, Columns c, const std::string& value) {
  const std::size_t width = static_cast<std::size_t>(c.last - c.first + 1);
  line.resize(std::max(line.size(), static_cast<std::size_t>(c.first - 1)), ' ');
  if (value.size() < width) line.append(width - value.size(), ' ');
  return line += value;
}

bool fits_single(double v) { return std::fabs(v) <= FLT_MAX; }

constexpr std::size_t kPiece = 64 * 1024;

// The line [start, end) of `text` without a carriage return at its end.
std::string_view line_of(std::string_view text, std::size_t start, std::size_t end) {
  std::string_view l = text.substr(start, end - start);
  if (!l.empty() && l.back() == '\r') l.remove_suffix(1);
  return l;
}

// Reads on to the next line that contains `key`: kLine when found, else
// the end of the file or a line that cannot be read.
ResultLines::Next seek_line(ResultLines& lines, std::string_view key, std::string_view& line) {
  for (;;) {
    const ResultLines::Next r = lines.next(line);
    if (r != ResultLines::Next::kLine) return r;
    if (line.find(key) != std::string_view::npos) return r;
  }
}
bool find_line(ResultLines& lines, std::string_view key, std::string_view& line) {
  return seek_line(lines, key, line) == ResultLines::Next::kLine;
}

}  // namespace

ResultLines::Next TextLines::next(std::string_view& line) {
  if (pos_ >= text_.size()) return Next::kEnd;
  std::size_t end = text_.find('\n', pos_);
  if (end == std::string_view::npos) end = text_.size();
  if (end - pos_ > kMaxResultLine) {
    pos_ = text_.size();
    return Next::kUnreadable;
  }
  line = line_of(text_, pos_, end);
  pos_ = end + 1;
  return Next::kLine;
}

FileLines::FileLines(const std::string& name, std::function<void()> between_pieces)
    : file_(platform::open_for_reading(name, "rb")), between_pieces_(std::move(between_pieces)) {}

FileLines::~FileLines() {
  if (file_) std::fclose(file_);
}

ResultLines::Next FileLines::next(std::string_view& line) {
  if (failed_ || !file_) return Next::kUnreadable;
  for (;;) {
    const void* nl =
        scan_ < buffer_.size() ? std::memchr(buffer_.data() + scan_, '\n', buffer_.size() - scan_) : nullptr;
    const std::size_t end = nl ? static_cast<const char*>(nl) - buffer_.data() : buffer_.size();
    if (end - pos_ > kMaxResultLine) {
      failed_ = true;
      return Next::kUnreadable;
    }
    if (nl || (eof_ && pos_ < buffer_.size())) {
      line = line_of(buffer_, pos_, end);
      pos_ = scan_ = nl ? end + 1 : end;
      return Next::kLine;
    }
    if (eof_) return Next::kEnd;
    // Keep the start of the line and read the next piece after it.
    buffer_.erase(0, pos_);
    scan_ = buffer_.size();
    pos_ = 0;
    buffer_.resize(scan_ + kPiece);
    const std::size_t got = std::fread(buffer_.data() + scan_, 1, kPiece, file_);
    buffer_.resize(scan_ + got);
    if (got < kPiece) {
      eof_ = true;
      if (std::ferror(file_)) {
        failed_ = true;
        return Next::kUnreadable;
      }
    }
    if (between_pieces_) between_pieces_();
  }
}

std::string conductors_line(int n) {
  std::string line = " TRANSMISSION " + std::string(kConductorsKey);
  return put_field(line, kConductorsColumns, std::to_string(n)) + " SIGNAL CONDUCTORS";
}

std::string time_step_line(double step, long steps) {
  std::string line = " " + std::string(kTimeStepKey);
  put_field(line, kTimeStepColumns, textio::format_e4_plain(step)) += " s  NUMBER OF STEPS";
  return put_field(line, kStepsColumns, std::to_string(steps));
}

std::string printout_line(long interval) {
  std::string line = " " + std::string(kPrintoutKey) + " AFTER EVERY";
  return put_field(line, kIntervalColumns, std::to_string(interval)) + " STEPS";
}

double column_value(std::string_view line, int a, int b) {
  if (a < 1 || b < a || a > static_cast<int>(line.size())) return 0;
  std::string_view f = line.substr(a - 1, std::min<std::size_t>(b - a + 1, line.size() - (a - 1)));
  std::size_t i = 0;
  while (i < f.size() && f[i] == ' ') ++i;
  // Longest prefix that spells a number: [sign] digits [. digits] [E|D [sign] digits].
  // The digits are gathered on the way for textio::exact_decimal.
  std::size_t j = i;
  const bool negative = j < f.size() && f[j] == '-';
  if (j < f.size() && (f[j] == '+' || f[j] == '-')) ++j;
  const std::size_t mantissa = j;
  std::uint64_t m = 0;
  int digits = 0, decimals = 0;
  auto take = [&](char c) {
    if (digits < 16) m = m * 10 + static_cast<unsigned>(c - '0');
    ++digits;
  };
  while (j < f.size() && digit(f[j])) take(f[j++]);
  if (j < f.size() && f[j] == '.') {
    ++j;
    while (j < f.size() && digit(f[j])) take(f[j++]), ++decimals;
  }
  if (digits == 0) return 0;
  // E or D opens an exponent, in either case: the solver writes E, a
  // hand-made or converted file may well have e.
  std::size_t end = j;
  int exponent = 0;
  bool wide_exponent = false;
  if (j < f.size() && exponent_letter(f[j])) {
    std::size_t k = j + 1;
    const bool minus = k < f.size() && f[k] == '-';
    if (k < f.size() && (f[k] == '+' || f[k] == '-')) ++k;
    const std::size_t first = k;
    for (; k < f.size() && digit(f[k]); ++k) {
      if (exponent > 1000)
        wide_exponent = true;
      else
        exponent = exponent * 10 + (f[k] - '0');
    }
    if (k > first)
      end = k;
    else
      exponent = 0;
    if (minus) exponent = -exponent;
  }
  double v = 0;
  if (!wide_exponent && textio::exact_decimal(m, digits, exponent - decimals, v)) return negative ? -v : v;
  // Otherwise the number without its sign, its exponent letter as E,
  // through from_chars; values beyond double go to strtod, which gives
  // infinity or 0 for them.
  std::string text(f.substr(mantissa, end - mantissa));
  if (j < end) text[j - mantissa] = 'E';
  const auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
  if (ec != std::errc() || ptr != text.data() + text.size()) v = std::strtod(text.c_str(), nullptr);
  return negative ? -v : v;
}

long column_int(std::string_view line, int a, int b) { return round_half_even(column_value(line, a, b)); }

ResultData read_result_file(std::string_view text, const std::function<void()>& between_blocks) {
  TextLines lines(text);
  return read_result_file(lines, between_blocks);
}

ResultHeader read_result_header(ResultLines& lines) {
  ResultHeader d;
  std::string_view line;
  auto field = [&](Columns c) { return column_value(line, c.first, c.last); };
  auto count = [&](Columns c) { return column_int(line, c.first, c.last); };

  if (!find_line(lines, kConductorsKey, line)) return d;
  const long n = count(kConductorsColumns);
  if (!find_line(lines, kTimeStepKey, line)) return d;
  const double step = field(kTimeStepColumns);
  const long steps = count(kStepsColumns);
  if (!find_line(lines, kPrintoutKey, line)) return d;
  const long interval = count(kIntervalColumns);
  if (!fits_16_bits(n) || !fits_16_bits(steps) || !fits_16_bits(interval)) return d;
  d.n = static_cast<int>(n);
  d.steps = static_cast<int>(steps);
  d.interval = static_cast<int>(interval);
  if (d.interval < 1 || d.n < 1 || d.n > kMaxConductors) return d;
  if (!(step > 0) || !fits_single(step)) return d;
  d.step = static_cast<float>(step);
  if (!(d.step > 0)) return d;  // below the smallest single
  long pmax = round_half_even(static_cast<double>(d.steps) / d.interval + 1);
  if (static_cast<long>(d.n) * pmax > kMaxPlotPoints) {
    pmax = round_half_even(static_cast<double>(kMaxPlotPoints) / d.n);
    d.truncated = true;
  }
  if (pmax < 1) return d;
  d.max_points = static_cast<int>(pmax);
  // The last time a point can have stays a number.
  if (!std::isfinite(static_cast<float>(d.max_points - 1) * (d.interval * d.step))) return d;
  d.ok = true;
  return d;
}

ResultData read_result_file(ResultLines& lines, const std::function<void()>& between_blocks) {
  ResultData d;
  static_cast<ResultHeader&>(d) = read_result_header(lines);
  if (!d.ok) return d;
  d.ok = false;
  const long pmax = d.max_points;
  std::string_view line;

  // The voltages of one line end, in order; false at one beyond single
  // precision, which ends the reading.
  auto values = [&](float* out) {
    for (int j = 0; j < d.n; ++j) {
      const double v = column_value(line, kValueWidth * j + 1, kValueWidth * (j + 1));
      if (!fits_single(v)) return false;
      out[j] = static_cast<float>(v);
    }
    return true;
  };
  using End = ResultData::End;
  auto stopped = [](ResultLines::Next r) { return r == ResultLines::Next::kEnd ? End::kFileEnd : End::kUnreadable; };
  for (;;) {
    const ResultLines::Next found = seek_line(lines, kVoltagesKey, line);
    if (found != ResultLines::Next::kLine) {
      d.end = stopped(found);
      break;
    }
    if (static_cast<long>(d.blocks.size()) + 1 > pmax) {
      d.end = End::kBudget;
      break;
    }
    d.blocks.emplace_back(static_cast<std::size_t>(2 * d.n), 0.0f);
    std::vector<float>& blk = d.blocks.back();
    // The lines between the opening line and end 1 are skipped; then the
    // voltages of end 1 and of end 2.
    ResultLines::Next r = ResultLines::Next::kLine;
    for (int skip = 1; r == ResultLines::Next::kLine && skip < kEnd1Offset; ++skip) r = lines.next(line);
    bool in_range = true;
    for (int e = 0; e < 2 && in_range && r == ResultLines::Next::kLine; ++e) {
      r = lines.next(line);
      in_range = r != ResultLines::Next::kLine || values(blk.data() + e * d.n);
    }
    if (r != ResultLines::Next::kLine || !in_range) {
      d.end = in_range ? stopped(r) : End::kBeyondRange;
      break;
    }
    if (between_blocks) between_blocks();
  }
  d.ok = d.blocks.size() > 1;
  return d;
}

}  // namespace formats
