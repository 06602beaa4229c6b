/*
 * Reads numbers out of a text held as a view, moving one position forward through it. The public
 * readers share read_token, which skips separators, cuts out the next token and either passes it
 * to parse_real or gathers integer digits itself. parse_real checks the token's shape first, then
 * tries the cheap exact_decimal, then from_chars, and last strtod. The position moves past a token
 * only once it has been read, so after kBad current_item can still show the offending text.
 */
#include "textio/number_reader.h"

#include <cerrno>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "exact_powers.h"

namespace textio {

namespace {

bool is_line_end(char c) { return c == '\n' || c == '\r'; }
bool is_separator(char c) {
  return c == ' ' || c == '\t' || c == ',' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}
bool is_digit(char c) { return c >= '0' && c <= '9'; }

// A token of the shape [sign] digits [. digits] [E|D [sign] digits]: its
// first digits as an integer, their count, the decimals among them and
// the exponent, for exact_decimal.
struct Shape {
  std::uint64_t m = 0;
  int digits = 0, decimals = 0;
  long exponent = 0;
  bool negative = false;
};

// Checks the shape of `t`; false for anything else.
bool shape_of(std::string_view t, Shape& sh) {
  std::size_t i = 0;
  auto take = [&](char c) {
    // Nineteen decimal digits fit in 64 bits. Further ones are only counted, which leaves m
    // incomplete, but exact_decimal refuses such counts.
    if (sh.digits < 19) sh.m = sh.m * 10 + static_cast<unsigned>(c - '0');
    ++sh.digits;
  };
  if (i < t.size() && (t[i] == '+' || t[i] == '-')) sh.negative = t[i++] == '-';
  while (i < t.size() && is_digit(t[i])) take(t[i++]);
  if (i < t.size() && t[i] == '.') {
    ++i;
    while (i < t.size() && is_digit(t[i])) take(t[i++]), ++sh.decimals;
  }
  if (sh.digits == 0) return false;
  if (i < t.size() && (t[i] == 'e' || t[i] == 'E' || t[i] == 'd' || t[i] == 'D')) {
    ++i;
    bool minus = false;
    if (i < t.size() && (t[i] == '+' || t[i] == '-')) minus = t[i++] == '-';
    const std::size_t first = i;
    // The exponent stops growing at six digits, so a long run of digits cannot overflow it.
    for (; i < t.size() && is_digit(t[i]); ++i)
      if (sh.exponent < 100000) sh.exponent = sh.exponent * 10 + (t[i] - '0');
    if (i == first) return false;
    if (minus) sh.exponent = -sh.exponent;
  }
  return i == t.size();
}

}  // namespace

bool exact_decimal(std::uint64_t m, int digits, long scale, double& value) {
  using detail::kExactPow10;
  using detail::kMaxExactPower;
  // An integer of 15 digits and the powers up to 10^22 are exact doubles, so only the one
  // operation rounds. A negative scale divides because 10^-k is not exact: 2.5e-8 arrives as m =
  // 25 and scale = -9, and gives 25 / 1e9.
  if (digits > 15 || scale < -kMaxExactPower || scale > kMaxExactPower) return false;
  value = scale >= 0 ? static_cast<double>(m) * kExactPow10[scale] : static_cast<double>(m) / kExactPow10[-scale];
  return true;
}

bool parse_real(std::string_view token, double& value) {
  Shape sh;
  // A token that passes has at least one digit, so token[0] below exists.
  if (token.size() > 4096 || !shape_of(token, sh)) return false;
  double v = 0;
  if (exact_decimal(sh.m, sh.digits, sh.exponent - sh.decimals, v)) {
    value = sh.negative ? -v : v;
    return true;
  }
  // Otherwise from_chars (exact) on the token without its sign and with
  // D as E; a value beyond double goes to strtod, whose rules decide.
  std::string s(token.substr(token[0] == '+' || token[0] == '-' ? 1 : 0));
  for (char& c : s)
    if (c == 'd' || c == 'D') c = 'e';
  const auto [ptr, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  if (ec == std::errc() && ptr == s.data() + s.size()) {
    value = sh.negative ? -v : v;
    return true;
  }
  // strtod sets errno on a range error but never clears it.
  errno = 0;
  v = std::strtod(s.c_str(), nullptr);
  if (!std::isfinite(v)) return false;
  if (errno == ERANGE && std::fabs(v) > 1.0) return false;  // overflow; underflow reads as 0 or subnormal
  value = sh.negative ? -v : v;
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
      // Tested before multiplying, so v * 10 + d cannot exceed LONG_MAX. The magnitude of LONG_MIN
      // is one too large and gives kBad.
      if (v > (LONG_MAX - d) / 10) return ReadStatus::kBad;
      v = v * 10 + d;
    }
    *integer = neg ? -v : v;
  }
  // The separator after the token stays unread, so next_on_line still meets the line end there.
  pos_ = end;
  return ReadStatus::kOk;
}

ReadStatus NumberReader::next(double& value) { return read_token(&value, nullptr, false); }
ReadStatus NumberReader::next_int(long& value) { return read_token(nullptr, &value, false); }
ReadStatus NumberReader::next_on_line(double& value) { return read_token(&value, nullptr, true); }

// Only LF ends the search, so CR LF is passed as one line end.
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
