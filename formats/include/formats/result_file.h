// lresout.dat, the solver's report, as the plot chain reads it.  The file
// is written for people; the plot-data program takes only these texts and
// fixed columns from it (columns count from 1):
//
//   the first line that contains "LINE HAS": N in columns 23..25;
//   the next line with "TIME STEP": the time step in columns 12..21 and
//     the number of steps in columns 41..46;
//   the next line with "PRINTOUT MADE": the printout interval in 27..31;
//   one block per printed time, in time order from time 0, opened by a
//     line with "LINE VOLTAGES (V)": the third line after it holds the
//     voltages of line end 1, the fourth those of line end 2, conductor j
//     in the twelve columns 12j-11..12j.
//
// Every other line is free for the solver to word as it likes.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace formats {

// Columns a..b of a line, counted from 1.
struct Columns {
  int first;
  int last;
};

inline constexpr std::string_view kConductorsKey = "LINE HAS";
inline constexpr Columns kConductorsColumns{23, 25};
inline constexpr std::string_view kTimeStepKey = "TIME STEP";
inline constexpr Columns kTimeStepColumns{12, 21};
inline constexpr Columns kStepsColumns{41, 46};
inline constexpr std::string_view kPrintoutKey = "PRINTOUT MADE";
inline constexpr Columns kIntervalColumns{27, 31};
inline constexpr std::string_view kVoltagesKey = "LINE VOLTAGES (V)";
// Lines from a block's opening line to the voltages of line end 1 (end 2
// follows on the next line).
inline constexpr int kEnd1Offset = 3;
// Width of one conductor's field in a voltage line.
inline constexpr int kValueWidth = 12;

// The three header lines as the solver writes them, without line ends:
// " TRANSMISSION LINE HAS  3 SIGNAL CONDUCTORS",
// " TIME STEP 1.0000E-10 s  NUMBER OF STEPS   100",
// " PRINTOUT MADE AFTER EVERY    5 STEPS".
std::string conductors_line(int n);
std::string time_step_line(double step, long steps);
std::string printout_line(long interval);

// The number that the text in columns a..b spells, read as the plot chain
// reads a field: leading blanks skipped, [sign] digits [. digits] and an
// exponent only after a capital E or D, reading stops at the first
// character that cannot continue the number; 0 when there is none.
double column_value(std::string_view line, int a, int b);
// The same rounded to the nearest integer, halves to even (held within
// the range of long).
long column_int(std::string_view line, int a, int b);

// What the plot-data program takes from lresout.dat.
struct ResultData {
  bool ok = false;         // false: the header or the blocks cannot be used
  bool truncated = false;  // more points than kMaxPlotPoints: max_points was cut
  int n = 0;               // signal conductors
  float step = 0;          // solver time step (s)
  int steps = 0;           // solver steps S
  int interval = 0;        // printout interval p
  int max_points = 0;      // the points kept per curve, S / p + 1 or less
  // blocks[k][e * n + j]: line end e (0, 1), conductor j (0-based), the
  // k-th block; a block cut short by the end of the file keeps 0 for the
  // values it lacks.
  std::vector<std::vector<float>> blocks;
  // The time of block k, k p dt.
  float time(std::size_t k) const { return static_cast<float>(k) * (interval * step); }
};

// Reads the header and the blocks (at most max_points of them).  Not ok
// when a header line is missing, N is below 1, a count is beyond 16 bits,
// the printout interval is 0, no point fits, or fewer than two blocks were
// found.  `between_blocks`, when given, is called after each block (the
// plot-data program blinks its working box from there).
ResultData read_result_file(std::string_view text, const std::function<void()>& between_blocks = {});

}  // namespace formats
