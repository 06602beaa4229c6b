// Number forms of the package's files.
#pragma once

#include <string>

namespace textio {

// "%12.8e" as the old C runtime wrote it: eight decimals and a
// three-digit exponent, e.g. 5.00000000e+001, -2.00000000e-011.
// Pass a float to get the single-precision rounding (9.99999972e-010).
std::string format_e8(double value);

// "% 12.8e": the same with a blank in front of a non-negative value.
std::string format_e8_space(double value);

// "% 12.8e" of the shortest decimal that reads back as the same float:
// a value typed as 250 nH/m and held in single precision is written as
// 2.50000000e-007, not as its binary neighbour 2.49999999e-007.
std::string format_e8_space_decimal(float value);

// The shortest decimal that reads back as `value`, as a double: 0.3f gives
// 0.3, not 0.30000001192092896.  For writing typed values in SI units.
double float_decimal(float value);

// "%.4E" with at least two exponent digits, no padding: "1.2500E-07",
// "-5.0000E+01".  The numbers in the text of the solver's report and
// messages.
std::string format_e4_plain(double value);

// Any printf exponent form ("%.4E", "%12.8e", ...) with the exponent
// widened to `exp_digits` digits (glibc writes at least two).
std::string format_exp(const char* printf_format, double value, int exp_digits);

// The free-form numeric print of the plot files: at most seven significant
// digits in fixed notation, or with the letter E and a signed exponent of
// at least two digits when the decimal exponent is below -4 or above 6
// (as "%.7G"); the sign position is a blank when the value is not negative
// and one blank follows.  0 is " 0 ", 1e-9 is " 1E-09 ", -2.5 is "-2.5 ",
// 12345678 is " 1.234568E+07 ", and -0 is " 0 ".  A value that is not a
// number or infinite comes out as " NAN " or "-INF ": writers of files
// that must stay readable check their values first.
std::string format_free7(double value);
// The same appended to `out`, for writers of many numbers.
void append_free7(std::string& out, double value);
// The same written from `out`, which has room for kFree7Size characters;
// the end of what was written.
inline constexpr std::size_t kFree7Size = 24;
char* write_free7(char* out, double value);

}  // namespace textio
