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
// The whole result, as surge csv and surge plot read it (printed_result.h),
// also takes the time of each block from the line after its opening line
// (the number after "TIME"), and the currents from the block's line with
// "LINE CURRENTS (A)": two lines after it those of line end 1, then those
// of line end 2, in the same columns.  A result whose accuracy the solver
// could not reach says so in a header line with "ACCURACY LIMITED" and the
// line after it; a report of a run that computed nothing holds "THE
// RESPONSE WAS NOT COMPUTED:" and the reason in the lines after it.
//
// Every other line is free for the solver to word as it likes.
#pragma once

#include <cstddef>
#include <cstdio>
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
// The line after the opening line: the time of the block.
inline constexpr std::string_view kTimeKey = "TIME";
inline constexpr std::string_view kCurrentsKey = "LINE CURRENTS (A)";
// Lines from the currents' heading to the currents of line end 1.
inline constexpr int kCurrentsEnd1Offset = 2;
// A header line of a result the solver marks, and the report of a run
// that computed nothing.
inline constexpr std::string_view kAccuracyKey = "ACCURACY LIMITED";
inline constexpr int kAccuracyLines = 2;  // the line with the key and the one after it
inline constexpr std::string_view kNotComputedKey = "THE RESPONSE WAS NOT COMPUTED:";

// The three header lines as the solver writes them, without line ends:
// " TRANSMISSION LINE HAS  3 SIGNAL CONDUCTORS",
// " TIME STEP 1.0000E-10 s  NUMBER OF STEPS   100",
// " PRINTOUT MADE AFTER EVERY    5 STEPS".
std::string conductors_line(int n);
std::string time_step_line(double step, long steps);
std::string printout_line(long interval);

// The number that the text in columns a..b spells, read as the plot chain
// reads a field: leading blanks skipped, [sign] digits [. digits] and an
// exponent after E or D (either case), reading stops at the first
// character that cannot continue the number; 0 when there is none.
double column_value(std::string_view line, int a, int b);
// The same rounded to the nearest integer, halves to even (held within
// the range of long).
long column_int(std::string_view line, int a, int b);

// The longest line a result file may hold: a longer one cannot be read,
// which ends the reading as the end of the file does.  The solver's lines
// are about a hundred characters; the limit keeps a file without line
// ends from being held whole.
inline constexpr std::size_t kMaxResultLine = 64 * 1024;

// The lines of a result file one at a time, without their line ends (a
// line feed, and a carriage return before it).
class ResultLines {
 public:
  enum class Next { kLine, kEnd, kUnreadable };
  virtual ~ResultLines() = default;
  // The next line, valid until the next call.
  virtual Next next(std::string_view& line) = 0;
};

// The lines of a text in memory.
class TextLines : public ResultLines {
 public:
  explicit TextLines(std::string_view text) : text_(text) {}
  Next next(std::string_view& line) override;

 private:
  std::string_view text_;
  std::size_t pos_ = 0;
};

// The lines of a file, found whatever the case of its name and read in
// pieces of 64 kB: memory stays small whatever the size of the file, and
// nothing is read beyond the line the reader stops at.  `between_pieces`,
// when given, is called after each piece (a long search keeps a working
// box blinking).
class FileLines : public ResultLines {
 public:
  explicit FileLines(const std::string& name, std::function<void()> between_pieces = {});
  ~FileLines();
  FileLines(const FileLines&) = delete;
  FileLines& operator=(const FileLines&) = delete;

  // False when the file is missing, not an ordinary file or not readable.
  bool is_open() const { return file_ != nullptr; }
  Next next(std::string_view& line) override;

 private:
  std::FILE* file_ = nullptr;
  std::function<void()> between_pieces_;
  std::string buffer_;
  std::size_t pos_ = 0;   // start of the next line in buffer_
  std::size_t scan_ = 0;  // where the search for its line end goes on
  bool eof_ = false;
  bool failed_ = false;
};

// The header of lresout.dat as the plot-data program takes it.
struct ResultHeader {
  bool ok = false;         // false: the header cannot be used
  bool truncated = false;  // more points than kMaxPlotPoints: max_points was cut
  int n = 0;               // signal conductors
  float step = 0;          // solver time step (s)
  int steps = 0;           // solver steps S
  int interval = 0;        // printout interval p
  int max_points = 0;      // the points kept per curve, S / p + 1 or less
  // The printed times the header announces, one at time 0 and one after
  // every printout interval: S / p + 1 (0 for a header without them).
  int printed_times() const { return steps >= 0 && interval > 0 ? steps / interval + 1 : 0; }
};

// What the plot-data program takes from lresout.dat: the header and the
// blocks; ok only when both can be used.
struct ResultData : ResultHeader {
  // blocks[k][e * n + j]: line end e (0, 1), conductor j (0-based), the
  // k-th block; a block cut short by the end of the file keeps 0 for the
  // values it lacks.
  std::vector<std::vector<float>> blocks;
  // Why the reading of the blocks stopped.
  enum class End {
    kBudget,       // at a block beyond max_points
    kFileEnd,      // at the end of the file
    kUnreadable,   // at a line that cannot be read
    kBeyondRange,  // at a voltage beyond single precision, in the last block
  };
  End end = End::kFileEnd;
  // The time of block k, k p dt.
  float time(std::size_t k) const { return static_cast<float>(k) * (interval * step); }
};

// Reads the three header lines, leaving `lines` after the last of them.
// Not ok when a header line is missing or cannot be read, N is below 1 or
// above 9, a count is beyond 16 bits, the printout interval is below 1,
// the time step is not a positive number within single precision (or the
// times of the points would leave it), or no point fits.
ResultHeader read_result_header(ResultLines& lines);

// Reads the header and the blocks (at most max_points of them).  Not ok
// when the header is not, or when fewer than two blocks were found.  A
// line that cannot be read or a voltage beyond single precision ends the
// reading of the blocks: the values before it are kept, that block
// counts with 0 for the rest.  `between_blocks`, when given, is called
// after each block (the plot-data program blinks its working box from
// there).
ResultData read_result_file(ResultLines& lines, const std::function<void()>& between_blocks = {});
ResultData read_result_file(std::string_view text, const std::function<void()>& between_blocks = {});

}  // namespace formats
