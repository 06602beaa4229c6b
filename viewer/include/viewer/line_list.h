// The viewers' copy of a text file: a doubly linked list of lines in file
// order, loaded whole so that paging never touches the disk.
#pragma once

#include <cstddef>
#include <cstdio>
#include <string>
#include <string_view>

namespace viewer {

// One line of the file.  `text` always ends with its line feed.
struct Line {
  Line* prev = nullptr;
  Line* next = nullptr;
  std::string text;
};

// Memory the line list of one viewer may take (nodes and texts together).
inline constexpr std::size_t kDefaultMemoryLimit = std::size_t{512} << 20;
// Memory load_lines keeps free for the rest of the program when the heap
// runs out under the lines.
inline constexpr std::size_t kLoadingReserve = std::size_t{1} << 20;

class LineList {
 public:
  explicit LineList(std::size_t memory_limit = kDefaultMemoryLimit) : limit_(memory_limit) {}
  ~LineList();
  LineList(const LineList&) = delete;
  LineList& operator=(const LineList&) = delete;

  // Appends a copy of `text` as the new last line; false (and the list
  // unchanged) when the memory limit or the heap refuses it.
  bool append(std::string_view text);

  const Line* first() const { return first_; }
  const Line* last() const { return last_; }
  std::size_t size() const { return count_; }
  bool empty() const { return count_ == 0; }
  // Memory charged against the limit so far.
  std::size_t bytes() const { return bytes_; }

 private:
  Line* first_ = nullptr;
  Line* last_ = nullptr;
  std::size_t count_ = 0;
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
