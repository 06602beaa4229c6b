// The terminal's answers to the graphics query.
#include "platform/terminal_picture.h"

#include <gtest/gtest.h>

namespace platform {
namespace {

TEST(GraphicsReplies, SixelsKittyAndTypedKeysAreToldApart) {
  struct Case {
    const char* bytes;
    bool complete, sixel, kitty;
    // Bytes that belong to no reply, kept in order: in "a\x1b[A\x1b[?6;4c" the letter and the
    // arrow key stay here, while the reply after them is taken out.
    const char* other;
    const char* pending;
  };
  // Sixel needs 4 as a whole parameter: ?62;4;22 has it, while ?64;14;44 only contains the digit.
  // A kitty error still leaves the answer complete, with kitty false.
  const Case cases[] = {
      {"\x1b[?62;4;22c", true, true, false, "", ""},
      {"\x1b[?1;2c", true, false, false, "", ""},
      {"\x1b[?64;14;44c", true, false, false, "", ""},
      {"\x1b_Gi=31;OK\x1b\\\x1b[?62;22c", true, false, true, "", ""},
      {"\x1b_Gi=31;ENOTSUPPORTED:\x1b\\\x1b[?62c", true, false, false, "", ""},
      {"a\x1b[A\x1b[?6;4c", true, true, false, "a\x1b[A", ""},
      {"\x1b[?62;4", false, false, false, "", "\x1b[?62;4"},
      {"\x1b_Gi=31;O", false, false, false, "", "\x1b_Gi=31;O"},
      {"x\x1b", false, false, false, "x", "\x1b"},
      {"\x1b[", false, false, false, "", "\x1b["},
      {"\x1bOP", false, false, false, "\x1bOP", ""},
  };
  for (const Case& c : cases) {
    const GraphicsReplies r = parse_graphics_replies(c.bytes);
    // Starting one byte in drops the leading ESC of most rows from the failure message.
    EXPECT_EQ(r.complete, c.complete) << c.bytes + 1;
    EXPECT_EQ(r.sixel, c.sixel) << c.bytes + 1;
    EXPECT_EQ(r.kitty, c.kitty) << c.bytes + 1;
    EXPECT_EQ(r.other, c.other) << c.bytes + 1;
    EXPECT_EQ(r.pending, c.pending) << c.bytes + 1;
  }
}

}  // namespace
}  // namespace platform
