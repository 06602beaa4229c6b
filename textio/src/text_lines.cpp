/*
 * Turns line feeds into CR LF, cuts a text into lines and strips blanks from its ends. The views
 * handed back point into the caller's text, which must outlive them.
 */
#include "textio/text_lines.h"

namespace textio {

std::string dos_lines(std::string_view text) {
  std::string out;
  out.reserve(text.size() + text.size() / 8);
  for (char c : text) {
    if (c == '\n') out.push_back('\r');
    out.push_back(c);
  }
  return out;
}

std::vector<std::string_view> split_lines(std::string_view text) {
  std::vector<std::string_view> out;
  std::size_t start = 0;
  // A closing line feed adds no empty line: "a\n" gives one line, "a\n\nb" three, the middle one
  // empty.
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    std::string_view l = text.substr(start, end - start);
    if (!l.empty() && l.back() == '\r') l.remove_suffix(1);
    out.push_back(l);
    start = end + 1;
  }
  return out;
}

namespace {
bool blank(char c) { return c == ' ' || c == '\t'; }
}  // namespace

std::string_view trim_end(std::string_view s) {
  while (!s.empty() && blank(s.back())) s.remove_suffix(1);
  return s;
}

std::string_view trim(std::string_view s) {
  while (!s.empty() && blank(s.front())) s.remove_prefix(1);
  return trim_end(s);
}

}  // namespace textio
