// The 12-character number fields of the reports, and the time of a
// result block.
#pragma once

#include <string>

#include "textio/field_digits.h"

namespace textio {

// One number of the modal report: right-aligned in 12 characters, one
// non-zero digit before the point, four decimals, E, the exponent's sign
// and two exponent digits ("  1.2500E-07", " -3.1000E-11"); zero, of
// either sign, is "  0.0000E+00".  An exponent beyond 99 keeps all its
// digits ("-1.0000E-100" still fits the field).  A value that is not a
// number or infinite is written as "NaN", "Infinity" or "-Infinity",
// right-aligned.
std::string format_e4(double value);

// The same field as the solver's result blocks write it, side by side
// without a separator: it always starts with a blank, so a magnitude below
// 1e-99 (and a value that is not a number) is written as zero, and one of
// 9.99995e99 or more with three decimals ("  1.000E+100").  Written into
// out[0..11], no terminator.  The blocks hold up to millions of fields, so
// the usual case is done by integer digits; values near a rounding tie go
// to printf.
void put_result_field(char* out, double value);
std::string result_field(double value);
// `count` such fields side by side from out on; returns their end.
inline char* put_result_fields(char* out, const double* values, int count) {
  for (int j = 0; j < count; ++j, out += 12) detail::put_result_field(out, values[j]);
  return out;
}

// A value >= 0 as "%.5E" with at least two exponent digits
// ("1.00000E-11"), written at out (at most 12 characters, no terminator);
// returns the end.
char* put_e5(char* out, double value);

}  // namespace textio
