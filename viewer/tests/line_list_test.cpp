/*
 * Checks how a stream of bytes becomes a list of display lines: where it is split, what becomes of
 * CR, LF and NUL, and when a memory limit stops the loading. load() puts a text into a temporary
 * file and runs load_lines() on it, and texts() copies the resulting list so that whole lists can
 * be compared. The expected texts include the line feed that ends each stored line.
 */
#include "viewer/line_list.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace viewer {
namespace {

std::vector<std::string> texts(const LineList& lines) {
  std::vector<std::string> out;
  for (std::size_t i = 0; i < lines.size(); ++i) out.push_back(lines[i]);
  return out;
}

// Loads `content` from a real file through the same path the viewers use.
LoadStatus load(const std::string& content, std::size_t max_chars, LineList& lines) {
  std::FILE* f = std::tmpfile();
  EXPECT_NE(f, nullptr);
  std::fwrite(content.data(), 1, content.size(), f);
  // Writing has left the position at the end of the file; without this the loader would find
  // nothing to read.
  std::rewind(f);
  const LoadStatus status = load_lines(f, max_chars, lines);
  std::fclose(f);
  return status;
}

std::string xs(std::size_t n) { return std::string(n, 'x'); }

struct LoadCase {
  const char* what;
  std::string content;
  std::size_t max_chars;
  std::vector<std::string> expected;
};

TEST(LoadLines, SplitsAndEndsLinesByTheRules) {
  // max_chars counts the characters before the line feed. A line end right after a full line
  // belongs to that line: 127 x, a line feed and b give two lines, with no empty one between.
  const std::vector<LoadCase> cases = {
      {"ends with a line feed: one more, empty line", "a\nb\n", 127, {"a\n", "b\n", "\n"}},
      {"no final line feed: one is added", "a\nb", 127, {"a\n", "b\n"}},
      {"empty file: one empty line", "", 127, {"\n"}},
      {"300 characters: 127, 127 and 46", xs(300) + "\n", 127, {xs(127) + "\n", xs(127) + "\n", xs(46) + "\n", "\n"}},
      {"127 characters and a line feed stay one line", xs(127) + "\nb", 127, {xs(127) + "\n", "b\n"}},
      {"127 characters at the end of the file", xs(127), 127, {xs(127) + "\n"}},
      {"128 characters", xs(128), 127, {xs(127) + "\n", "x\n"}},
      {"CR LF reads as LF", "a\r\nb\r\n", 127, {"a\n", "b\n", "\n"}},
      {"a lone CR is kept", "a\rb\n", 127, {"a\rb\n", "\n"}},
      {"NUL bytes are dropped", std::string("a\0b\n", 4), 127, {"ab\n", "\n"}},
      {"help lines split after 511", xs(600), 511, {xs(511) + "\n", xs(89) + "\n"}},
      {"CR LF counts as one line end at the split", xs(127) + "\r\nz", 127, {xs(127) + "\n", "z\n"}},
  };
  for (const LoadCase& c : cases) {
    LineList lines;
    EXPECT_EQ(load(c.content, c.max_chars, lines), LoadStatus::kComplete) << c.what;
    EXPECT_EQ(texts(lines), c.expected) << c.what;
  }
}

TEST(LoadLines, CrLfAcrossTheReadBufferBoundary) {
  // The reader fills 64 KiB at a time: put the CR on the last byte of the
  // first fill, once inside a line and once exactly at a line split.
  const std::size_t fill = 1 << 16;
  {
    LineList lines;
    // The CR is byte 65535 counted from 0, so its LF arrives only with the second fill.
    load(xs(fill - 1) + "\r\nz", 1 << 20, lines);
    EXPECT_EQ(texts(lines), (std::vector<std::string>{xs(fill - 1) + "\n", "z\n"}));
  }
  {
    LineList lines;
    load(xs(fill - 1) + "\r\nz", fill - 1, lines);
    EXPECT_EQ(texts(lines), (std::vector<std::string>{xs(fill - 1) + "\n", "z\n"}));
  }
  {
    LineList lines;
    // The line is already full when the CR comes, and the z after it shows that it ends no line,
    // so it opens the next one.
    load(xs(fill - 1) + "\rz", fill - 1, lines);
    EXPECT_EQ(texts(lines), (std::vector<std::string>{xs(fill - 1) + "\n", "\rz\n"}));
  }
}

TEST(LoadLines, MemoryLimitClipsOrFails) {
  const std::size_t per_line = line_cost(3);  // "ab\n"
  {
    // Exactly two lines fit: the limit itself may be reached, and the third line clips the list.
    LineList lines(2 * per_line);
    EXPECT_EQ(load("ab\ncd\nef\ngh\n", 127, lines), LoadStatus::kClipped);
    EXPECT_EQ(texts(lines), (std::vector<std::string>{"ab\n", "cd\n"}));
    EXPECT_EQ(lines.bytes(), 2 * per_line);
  }
  {
    // One byte too little for the first line: with nothing loaded the result is kFailed, not
    // kClipped.
    LineList lines(per_line - 1);
    EXPECT_EQ(load("ab\ncd\n", 127, lines), LoadStatus::kFailed);
    EXPECT_TRUE(lines.empty());
  }
}

}  // namespace
}  // namespace viewer
