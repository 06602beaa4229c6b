#include "textio/report_format.h"

#include <cmath>
#include <cstdio>

namespace textio {

std::string format_e4(double value) {
  char buf[40];
  if (std::isnan(value)) {
    std::snprintf(buf, sizeof buf, "%12s", "NaN");
  } else if (std::isinf(value)) {
    std::snprintf(buf, sizeof buf, "%12s", value > 0 ? "Infinity" : "-Infinity");
  } else if (value == 0.0) {
    std::snprintf(buf, sizeof buf, "%12s", "0.0000E+00");
  } else {
    // glibc writes at least two exponent digits, exactly the field's form.
    std::snprintf(buf, sizeof buf, "%12.4E", value);
  }
  return buf;
}

}  // namespace textio
