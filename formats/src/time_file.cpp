/*
 * Puts the time step before the two counts, which are right-aligned in seven columns and share one
 * buffer.
 */
#include "formats/time_file.h"

#include <cstdio>

#include "textio/number_format.h"

namespace formats {

std::string time_file_text(double step_seconds, int steps, int interval) {
  char counts[32];
  std::snprintf(counts, sizeof counts, "%7d\r\n%7d\r\n", steps, interval);
  return textio::format_e8(step_seconds) + "\r\n" + counts;
}

}  // namespace formats
