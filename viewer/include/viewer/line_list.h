// The viewers' copy of a text file: its lines in file order, loaded whole
// so that paging never touches the disk.
#pragma once

#include <cstddef>
#include <cstdio>
#include <deque>
#include <string>
#include <string_view>

namespace viewer {

// Memory the line list of one viewer may take (lines and texts together).
inline constexpr std::size_t kDefaultMemoryLimit = std::size_t{512} << 20;
// Memory load_lines keeps free for the rest of the program when the heap
// runs out under the lines.
inline constexpr std::size_t kLoadingReserve = std::size_t{1} << 20;

// What a line of `chars` characters costs against the limit: its place in
// the list and its text with a terminator.
constexpr std::size_t line_cost(std::size_t chars) { return sizeof(std::string) + chars + 1; }

// The lines, each ending with its line feed, counted from 0.  A deque, so
// that a long file never needs one block of memory for all its lines and
// a line the heap refuses leaves the lines before it as they were.
class LineList {
 public:
  explicit LineList(std::size_t memory_limit = kDefaultMemoryLimit) : limit_(memory_limit) {}
  LineList(const LineList&) = delete;
  LineList& operator=(const LineList&) = delete;

  // Appends a copy of `text` as the new last line; false (and the list
  // unchanged) when the memory limit or the heap refuses it.
  bool append(std::string_view text);

  const std::string& operator[](std::size_t i) const { return lines_[i]; }
  std::size_t size() const { return lines_.size(); }
  bool empty() const { return lines_.empty(); }
  // Memory charged against the limit so far.
  std::size_t bytes() const { return bytes_; }

 private:
  std::deque<std::string> lines_;
  std::size_t bytes_ = 0;
  std::size_t limit_;
};

enum class LoadStatus {
  kComplete,  // every line of the file is in the list
  kClipped,   // memory ran out: the list holds the lines before that point
  kFailed,    // not even the first line could be stored: the list is empty
};

// Reads `file` (opened in binary; a carriage return before a line feed is
// dropped, as a text-mode read did) into `lines`.  A line ends after a line
// feed, after `max_chars` characters (the line feed is then added; a line
// feed that follows at once still belongs to this line), or at the end of
// the file (the line feed is added).  The characters after the last line
// feed therefore form one more line, empty when the file ends with a line
// feed; an empty file gives one empty line.  NUL bytes are dropped.
LoadStatus load_lines(std::FILE* file, std::size_t max_chars, LineList& lines);

}  // namespace viewer
