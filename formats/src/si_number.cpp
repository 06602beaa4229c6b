/*
 * Converts between doubles and text with an SI prefix, such as 4e-8 and "40 ns". Parsing accepts
 * several spellings of micro; writing picks a power of a thousand within the range of kSiPrefixes.
 * The micro sign is UTF-8 in si_text and a single byte in si_screen_text.
 */
#include "formats/si_number.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "formats/units.h"

namespace formats {

namespace {

constexpr std::string_view kMicroUtf8 = "\u00b5";    // the micro sign
constexpr std::string_view kGreekMuUtf8 = "\u03bc";  // what some keyboards give for it

}  // namespace

bool parse_si_number(std::string_view text, std::string_view unit, double& value) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  // from_chars takes no '+'.
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  double v = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v, std::chars_format::general);
  // from_chars also reads "inf" and "nan", which are refused here, with value still untouched.
  if (ec != std::errc() || !std::isfinite(v)) return false;
  std::string_view rest(end, static_cast<std::size_t>(text.data() + text.size() - end));
  // "40 ns", as si_text writes it.
  while (!rest.empty() && rest.front() == ' ') rest.remove_prefix(1);
  // The unit goes before the prefix is looked up, so with unit "m" the text "5 m" gives 5 and "5
  // mm" gives 5e-3.
  if (!unit.empty() && rest.ends_with(unit)) rest.remove_suffix(unit.size());
  double scale = 1;
  if (!rest.empty()) {
    if (rest == "u" || rest == kMicroUtf8 || rest == kGreekMuUtf8) {
      scale = 1e-6;
    } else {
      const UnitPrefix* found = nullptr;
      for (const UnitPrefix& p : kSiPrefixes)
        if (p.character != ' ' && p.character != kMicroSign && rest.size() == 1 &&
            rest[0] == static_cast<char>(p.character))
          found = &p;
      if (!found) return false;
      scale = found->scale;
    }
  }
  // The product can overflow, so value may hold infinity when the result is false.
  value = v * scale;
  return std::isfinite(value);
}

std::string si_prefix_text(int exponent) {
  const UnitPrefix* p = si_prefix(exponent);
  if (!p || p->character == ' ') return "";
  if (p->character == kMicroSign) return std::string(kMicroUtf8);
  return std::string(1, static_cast<char>(p->character));
}

int engineering_exponent(double magnitude) {
  // The negated test also catches NaN; zero gets exponent 0 and so no prefix.
  if (!(magnitude > 0) || !std::isfinite(magnitude)) return 0;
  // For 4e-8 the logarithm is about -7.4, floored to -8; -8 / 3 floors to -3 and the exponent is
  // -9. The added 1e-9 keeps an exact power of ten from dropping a step when its logarithm comes
  // out slightly low.
  const int e3 = 3 * static_cast<int>(std::floor(std::floor(std::log10(magnitude) + 1e-9) / 3));
  return std::clamp(e3, kSiPrefixes.front().exponent, kSiPrefixes.back().exponent);
}

std::string si_text(double value, std::string_view unit) {
  int e3 = engineering_exponent(std::fabs(value));
  char buf[48];
  std::snprintf(buf, sizeof buf, "%.4g ", value / std::pow(10.0, e3));
  // Four digits can round up to the next prefix: 999.99997 ps is 1 ns.
  if (std::fabs(std::strtod(buf, nullptr)) >= 1000 && e3 < kSiPrefixes.back().exponent) {
    e3 += 3;
    std::snprintf(buf, sizeof buf, "%.4g ", value / std::pow(10.0, e3));
  }
  return buf + si_prefix_text(e3) + std::string(unit);
}

std::string si_screen_text(double value, std::string_view unit) {
  std::string text = si_text(value, unit);
  if (const std::size_t at = text.find(kMicroUtf8); at != std::string::npos)
    text.replace(at, kMicroUtf8.size(), 1, static_cast<char>(kMicroSign));
  return text;
}

bool is_si_prefix_char(char c) {
  if (c == 'u') return true;
  for (const UnitPrefix& p : kSiPrefixes)
    if (p.character != ' ' && static_cast<char>(p.character) == c) return true;
  return false;
}

}  // namespace formats
