/*
 * Runs trim and trim_end over one table of inputs, where only trim may take blanks off the front
 * of a text. Failures print the input in quotes, so blanks at its ends show.
 */
#include "textio/text_lines.h"

#include <gtest/gtest.h>

namespace {

TEST(TextLines, TrimTakesBlanksAndTabsOffTheEnds) {
  const struct {
    const char* text;
    const char* both;
    const char* end;
  } cases[] = {
      {"", "", ""},
      {" \t ", "", ""},
      {"  MATRIX [L] (H/m)\t", "MATRIX [L] (H/m)", "  MATRIX [L] (H/m)"},
      {"a b", "a b", "a b"},
      {"\r\n x \r\n", "\r\n x \r\n", "\r\n x \r\n"},  // line ends are no blanks
  };
  for (const auto& c : cases) {
    EXPECT_EQ(textio::trim(c.text), c.both) << '"' << c.text << '"';
    EXPECT_EQ(textio::trim_end(c.text), c.end) << '"' << c.text << '"';
  }
}

}  // namespace
