/*
 * Writes the time step, step count and interval with CRLF line ends, and reads them back in that
 * order.
 */
#include "formats/time_file.h"

#include <cstdio>

#include "textio/number_format.h"
#include "textio/number_reader.h"

namespace formats {

std::string time_file_text(double step_seconds, int steps, int interval) {
  char counts[32];
  std::snprintf(counts, sizeof counts, "%7d\r\n%7d\r\n", steps, interval);
  return textio::format_e8(step_seconds) + "\r\n" + counts;
}

TimeValues read_time_values(std::string_view text) {
  textio::NumberReader reader(text);
  TimeValues v;
  if (reader.next(v.step) != textio::ReadStatus::kOk) return TimeValues{};
  v.count = 1;
  // A bad item ends the reading: count tells how many values before it hold, and the failed one is
  // reset to 0.
  if (reader.next_int(v.steps) != textio::ReadStatus::kOk) {
    v.steps = 0;
    return v;
  }
  v.count = 2;
  if (reader.next_int(v.interval) != textio::ReadStatus::kOk) {
    v.interval = 0;
    return v;
  }
  v.count = 3;
  return v;
}

}  // namespace formats
