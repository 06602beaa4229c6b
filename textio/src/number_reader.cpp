#include "textio/number_reader.h"

#include <cerrno>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdlib>

namespace textio {

namespace {

bool is_line_end(char c) { return c == '\n' || c == '\r'; }
bool is_separator(char c) { return c == ' ' || c == '\t' || c == ',' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }
bool is_digit(char c) { return c >= '0' && c <= '9'; }

// Checks the shape [sign] digits [. digits] [E|D [sign] digits] and copies
// the token into `out` with D turned into E; false for anything else.
bool normalise(std::string_view t, std::string& out) {
  out.clear();
  std::size_t i = 0;
  if (i < t.size() && (t[i] == '+' || t[i] == '-')) out.push_back(t[i++]);
  std::size_t mant = 0;
  while (i < t.size() && is_digit(t[i])) {
    out.push_back(t[i++]);
    ++mant;
  }
  if (i < t.size() && t[i] == '.') {
    out.push_back(t[i++]);
    while (i < t.size() && is_digit(t[i])) {
      out.push_back(t[i++]);
      ++mant;
    }
  }
  if (mant == 0) return false;
  if (i < t.size() && (t[i] == 'e' || t[i] == 'E' || t[i] == 'd' || t[i] == 'D')) {
    out.push_back('e');
    ++i;
    if (i < t.size() && (t[i] == '+' || t[i] == '-')) out.push_back(t[i++]);
    std::size_t exp = 0;
    while (i < t.size() && is_digit(t[i])) {
      out.push_back(t[i++]);
      ++exp;
    }
    if (exp == 0) return false;
  }
  return i == t.size();
}

}  // namespace

bool parse_real(std::string_view token, double& value) {
  std::string s;
  if (token.size() > 4096 || !normalise(token, s)) return false;
  // from_chars is exact and several times faster than strtod; it takes no
  // '+', and leaves a value beyond double to strtod, whose rules decide.
  const char* first = s.data() + (s[0] == '+' ? 1 : 0);
  double v = 0;
  const auto [ptr, ec] = std::from_chars(first, s.data() + s.size(), v);
  if (ec == std::errc() && ptr == s.data() + s.size()) {
    value = v;
    return true;
  }
  errno = 0;
  char* end = nullptr;
  v = std::strtod(s.c_str(), &end);
  if (end != s.c_str() + s.size() || !std::isfinite(v)) return false;
  if (errno == ERANGE && std::fabs(v) > 1.0) return false;  // overflow; underflow reads as 0 or subnormal
  value = v;
  return true;
}

ReadStatus NumberReader::read_token(double* real, long* integer, bool stop_at_line_end) {
  while (pos_ < text_.size() && is_separator(text_[pos_])) {
    if (stop_at_line_end && is_line_end(text_[pos_])) return ReadStatus::kEnd;
    ++pos_;
  }
  if (pos_ >= text_.size()) return ReadStatus::kEnd;
  std::size_t start = pos_, end = pos_;
  while (end < text_.size() && !is_separator(text_[end])) ++end;
  std::string_view tok = text_.substr(start, end - start);
  if (real) {
    double v;
    if (!parse_real(tok, v)) return ReadStatus::kBad;
    *real = v;
  } else {
    std::size_t i = 0;
    bool neg = false;
    if (i < tok.size() && (tok[i] == '+' || tok[i] == '-')) neg = tok[i++] == '-';
    if (i == tok.size()) return ReadStatus::kBad;
    long v = 0;
    for (; i < tok.size(); ++i) {
      if (!is_digit(tok[i])) return ReadStatus::kBad;
      int d = tok[i] - '0';
      if (v > (LONG_MAX - d) / 10) return ReadStatus::kBad;
      v = v * 10 + d;
    }
    *integer = neg ? -v : v;
  }
  pos_ = end;
  return ReadStatus::kOk;
}

ReadStatus NumberReader::next(double& value) { return read_token(&value, nullptr, false); }
ReadStatus NumberReader::next_int(long& value) { return read_token(nullptr, &value, false); }
ReadStatus NumberReader::next_on_line(double& value) { return read_token(&value, nullptr, true); }

void NumberReader::skip_line() {
  while (pos_ < text_.size() && text_[pos_] != '\n') ++pos_;
  if (pos_ < text_.size()) ++pos_;
}

bool NumberReader::only_separators_left() const {
  for (std::size_t i = pos_; i < text_.size(); ++i)
    if (!is_separator(text_[i])) return false;
  return true;
}

std::string NumberReader::current_item() const {
  std::size_t i = pos_;
  while (i < text_.size() && is_separator(text_[i])) ++i;
  std::string s;
  while (i < text_.size() && !is_separator(text_[i]) && s.size() < 20) s.push_back(text_[i++]);
  return s;
}

}  // namespace textio
