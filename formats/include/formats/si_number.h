// Numbers as engineers type them on a command line or in a field: a
// number, then an optional SI prefix (the package's prefixes of units.h,
// the micro sign as "u", "µ" or "μ" in UTF-8), then the unit when given
// ("2n", "15ns", "15 ns", "1.5e-9", "2.5us", "-80m", "1.5k").  And the
// prefixes as text for people, in UTF-8.
#pragma once

#include <string>
#include <string_view>

namespace formats {

// The value that `text` spells, in SI units; `unit` ("s", "V"; empty for
// none) may follow the prefix or the number.  False for anything else
// and for a value that is not finite.
bool parse_si_number(std::string_view text, std::string_view unit, double& value);

// The exponent of the prefix that shows `magnitude` with one to three
// digits before the point: a multiple of 3 within the package's prefixes
// (f to T, the nearest of them beyond); 0 for 0 and for a value that is
// not finite.
int engineering_exponent(double magnitude);

// The prefix of 10^exponent in UTF-8 ("n", "µ", "" for 0); empty also for
// an exponent without one.
std::string si_prefix_text(int exponent);

// A value for people, to four significant digits with the prefix that
// suits it and the unit: "40 ns", "1.5 µs", "-12.35 mV", "0 s".
std::string si_text(double value, std::string_view unit);

// The same for the text screen and the graphics text, in code page 437
// (the micro sign 0xE6): "12.35 ns", "1.5 \xE6s".
std::string si_screen_text(double value, std::string_view unit);

// Whether `c`, a code page 437 character typed after a number, is one of
// the prefixes parse_si_number takes (the micro sign 0xE6 and "u" too).
bool is_si_prefix_char(char c);

}  // namespace formats
