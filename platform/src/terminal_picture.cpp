/*
 * Separates a terminal's answers about its graphics abilities from the other bytes it sends. One
 * scan from left to right drops each complete answer after noting what it says, stops at an
 * unfinished one and hands it back in pending, and keeps the rest in order. Nothing is remembered
 * between calls, so the caller has to put pending in front of the next bytes it passes.
 */
#include "platform/terminal_picture.h"

namespace platform {

GraphicsReplies parse_graphics_replies(std::string_view bytes) {
  GraphicsReplies r;
  std::size_t i = 0;
  while (i < bytes.size()) {
    if (bytes[i] != '\x1b') {
      r.other.push_back(bytes[i++]);
      continue;
    }
    const std::string_view rest = bytes.substr(i);
    // Too short to tell whether an answer begins here: wait for more.
    if (rest.size() == 1 || (rest.size() == 2 && (rest[1] == '[' || rest[1] == '_'))) {
      r.pending = std::string(rest);
      return r;
    }
    if (rest.size() >= 3 && rest[1] == '[' && rest[2] == '?') {
      // ESC [ ? Ps ; ... c
      std::size_t j = 3;
      while (j < rest.size() && ((rest[j] >= '0' && rest[j] <= '9') || rest[j] == ';')) ++j;
      if (j == rest.size()) {
        r.pending = std::string(rest);
        return r;
      }
      if (rest[j] == 'c') {
        r.complete = true;
        const std::string_view params = rest.substr(3, j - 3);
        std::size_t p = 0;
        while (p <= params.size()) {
          const std::size_t q = params.find(';', p);
          const std::string_view one = params.substr(p, q == std::string_view::npos ? std::string_view::npos : q - p);
          // Parameters are compared whole: 62;4 sets sixel, while 64 or 14 does not.
          if (one == "4") r.sixel = true;
          if (q == std::string_view::npos) break;
          p = q + 1;
        }
        i += j + 1;
        continue;
      }
    } else if (rest.size() >= 3 && rest[1] == '_' && rest[2] == 'G') {
      // ESC _ G ... ESC \  (the kitty graphics answer)
      const std::size_t end = rest.find("\x1b\\", 3);
      if (end == std::string_view::npos) {
        r.pending = std::string(rest);
        return r;
      }
      const std::string_view body = rest.substr(3, end - 3);
      // An answer without ;OK is still consumed, but leaves kitty as it was.
      if (body.find(";OK") != std::string_view::npos) r.kitty = true;
      i += end + 2;
      continue;
    }
    // An escape that starts neither answer gives up only itself; scanning resumes at the next
    // byte.
    r.other.push_back(bytes[i++]);
  }
  return r;
}

}  // namespace platform
