#include "viewer/line_list.h"

#include <memory>
#include <new>

namespace viewer {

bool LineList::append(std::string_view text) {
  const std::size_t cost = line_cost(text.size());
  if (cost > limit_ || bytes_ > limit_ - cost) return false;
  try {
    lines_.emplace_back(text);  // on bad_alloc the deque is as it was
  } catch (const std::bad_alloc&) {
    return false;
  }
  bytes_ += cost;
  return true;
}

namespace {

// Buffered byte source with one byte of look-ahead and the text-mode
// translation of CR LF into LF.
class TextReader {
 public:
  explicit TextReader(std::FILE* file) : file_(file) {}

  int get() {
    int c = raw();
    if (c == '\r' && peek_raw() == '\n') c = raw();
    return c;
  }

  int peek() {
    const int c = peek_raw();
    if (c != '\r') return c;
    // A CR LF pair reads as LF: look one byte further.
    if (pos_ + 1 < len_) return buf_[pos_ + 1] == '\n' ? '\n' : '\r';
    // The pair straddles the buffer end: move the CR to the front and refill.
    buf_[0] = '\r';
    len_ = 1 + std::fread(buf_ + 1, 1, sizeof buf_ - 1, file_);
    pos_ = 0;
    return len_ > 1 && buf_[1] == '\n' ? '\n' : '\r';
  }

 private:
  bool fill() {
    if (pos_ < len_) return true;
    len_ = std::fread(buf_, 1, sizeof buf_, file_);
    pos_ = 0;
    return len_ > 0;
  }
  int raw() { return fill() ? buf_[pos_++] : EOF; }
  int peek_raw() { return fill() ? buf_[pos_] : EOF; }

  std::FILE* file_;
  unsigned char buf_[1 << 16];
  std::size_t pos_ = 0;
  std::size_t len_ = 0;
};

}  // namespace

LoadStatus load_lines(std::FILE* file, std::size_t max_chars, LineList& lines) {
  // Memory held back while the lines take what there is, and given back
  // when they are in, so that a file clipped for want of memory still
  // leaves the viewer room to show it and to end.
  std::unique_ptr<char[]> reserve(new (std::nothrow) char[kLoadingReserve]);
  if (!reserve) return LoadStatus::kFailed;
  const auto stopped = [&] { return lines.empty() ? LoadStatus::kFailed : LoadStatus::kClipped; };
  try {
    TextReader in(file);
    std::string text;
    text.reserve(max_chars + 1);
    bool at_end = false;
    while (!at_end) {
      text.clear();
      for (;;) {
        if (text.size() >= max_chars) {
          const int next = in.peek();
          if (next == '\n') in.get();
          if (next == EOF) at_end = true;
          text.push_back('\n');
          break;
        }
        const int c = in.get();
        if (c == EOF) {
          text.push_back('\n');
          at_end = true;
          break;
        }
        if (c == 0) continue;
        text.push_back(static_cast<char>(c));
        if (c == '\n') break;
      }
      if (!lines.append(text)) return stopped();
    }
  } catch (const std::bad_alloc&) {
    return stopped();
  }
  return LoadStatus::kComplete;
}

}  // namespace viewer
