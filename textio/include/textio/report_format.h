// The 12-character number field of the modal report.
#pragma once

#include <string>

namespace textio {

// One number of the modal report: right-aligned in 12 characters, one
// non-zero digit before the point, four decimals, E, the exponent's sign
// and two exponent digits ("  1.2500E-07", " -3.1000E-11"); zero, of
// either sign, is "  0.0000E+00".  An exponent beyond 99 keeps all its
// digits ("-1.0000E-100" still fits the field).  A value that is not a
// number or infinite is written as "NaN", "Infinity" or "-Infinity",
// right-aligned.
std::string format_e4(double value);

}  // namespace textio
