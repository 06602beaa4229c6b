// Key codes of characters as a US keyboard produces them.
#include "platform/keys.h"

#include <cctype>

namespace platform {

// Turns a character into a key code with the scan code in the high byte and the character itself
// in the low byte. A few control characters have fixed answers. Others are reduced to the
// unshifted character of their key and looked up, so 'A' finds 'a' at 0x1E and gives 0x1E41. A
// character without a table entry keeps a zero high byte.
Key key_for_char(char ch) {
  // Scan codes of a US keyboard, indexed by the unshifted character.
  static constexpr struct {
    char c;
    std::uint8_t scan;
  } table[] = {
      {'1', 0x02}, {'2', 0x03}, {'3', 0x04},  {'4', 0x05}, {'5', 0x06},  {'6', 0x07}, {'7', 0x08}, {'8', 0x09},
      {'9', 0x0A}, {'0', 0x0B}, {'-', 0x0C},  {'=', 0x0D}, {'q', 0x10},  {'w', 0x11}, {'e', 0x12}, {'r', 0x13},
      {'t', 0x14}, {'y', 0x15}, {'u', 0x16},  {'i', 0x17}, {'o', 0x18},  {'p', 0x19}, {'[', 0x1A}, {']', 0x1B},
      {'a', 0x1E}, {'s', 0x1F}, {'d', 0x20},  {'f', 0x21}, {'g', 0x22},  {'h', 0x23}, {'j', 0x24}, {'k', 0x25},
      {'l', 0x26}, {';', 0x27}, {'\'', 0x28}, {'`', 0x29}, {'\\', 0x2B}, {'z', 0x2C}, {'x', 0x2D}, {'c', 0x2E},
      {'v', 0x2F}, {'b', 0x30}, {'n', 0x31},  {'m', 0x32}, {',', 0x33},  {'.', 0x34}, {'/', 0x35}, {' ', 0x39},
  };
  // Paired by position, so both strings must keep the same length and order: '!' maps to '1' and
  // gives 0x0221.
  static constexpr char shifted[] = "!@#$%^&*()_+{}:\"~|<>?";
  static constexpr char unshifted[] = "1234567890-=[];'`\\,./";
  const unsigned char u = static_cast<unsigned char>(ch);
  if (ch == '\r' || ch == '\n') return 0x1C0D;
  if (ch == '\t') return 0x0F09;
  if (ch == '\b') return 0x0E08;
  if (ch == 27) return 0x011B;
  char base = static_cast<char>(std::tolower(u));
  for (int i = 0; shifted[i]; ++i)
    if (shifted[i] == ch) base = unshifted[i];
  for (const auto& e : table)
    if (e.c == base) return static_cast<Key>(e.scan << 8 | u);
  return static_cast<Key>(u);
}

}  // namespace platform
