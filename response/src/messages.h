// Numbers in the solver's messages: "%.4E" with two exponent digits.
#pragma once

#include <string>

#include "textio/number_format.h"

namespace response {

inline std::string message_number(double v) { return textio::format_exp("%.4E", v, 2); }

}  // namespace response
