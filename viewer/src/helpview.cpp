#include <cstdio>
#include <memory>

#include "platform/console.h"
#include "screen/boxes.h"
#include "screen/input.h"
#include "screen/window.h"
#include "viewer/data_file.h"
#include "viewer/pager.h"
#include "viewer/viewers.h"

namespace viewer {

namespace {

struct FileCloser {
  void operator()(std::FILE* f) const { std::fclose(f); }
};

// The cursor shape the caller had; the viewer hides the cursor meanwhile.
class CursorShapeKeeper {
 public:
  CursorShapeKeeper() : start_(platform::console().video().cursor_start), end_(platform::console().video().cursor_end) {
    screen::hide_cursor();
  }
  ~CursorShapeKeeper() { platform::set_cursor_shape(start_, end_); }
  CursorShapeKeeper(const CursorShapeKeeper&) = delete;
  CursorShapeKeeper& operator=(const CursorShapeKeeper&) = delete;

 private:
  int start_;
  int end_;
};

// The window that saves the screen beneath it and gives it back on every
// way out; the pointer is kept off the screen while cells are copied.
class ScreenWindow {
 public:
  ScreenWindow(Mouse& mouse, int row, int col, int height, int width) : mouse_(mouse) {
    with_pointer_hidden([&] { win_ = screen::ScopedWindow(row, col, height, width, 0x07); });
  }
  ~ScreenWindow() {
    if (win_) with_pointer_hidden([&] { win_.close(); });
  }
  ScreenWindow(const ScreenWindow&) = delete;
  ScreenWindow& operator=(const ScreenWindow&) = delete;
  screen::TextWindow* get() const { return win_.get(); }

 private:
  template <class F>
  void with_pointer_hidden(F f) {
    const bool shown = mouse_.shown();
    mouse_.hide();
    f();
    if (shown) mouse_.show();
  }
  Mouse& mouse_;
  screen::ScopedWindow win_;
};

// Shown before the mouse is probed, so no pointer is in the way.
void missing_file_box(const std::string& name) {
  const screen::ScopedWindow box = screen::open_message_box(
      10, 20, 4, 40, 0x07, {"ERROR: NO " + name + "  FILE", "Press any key to continue..."}, 0x07);
  if (!box) return;
  screen::read_key();
}

}  // namespace

int run_helpview(const std::string& name, std::size_t memory_limit) {
  if (name.empty()) return kNoName;
  CursorShapeKeeper cursor;
  Mouse mouse;
  std::unique_ptr<std::FILE, FileCloser> file(open_data_file(name));
  if (!file) {
    missing_file_box(name);
    return kNoFile;
  }

  mouse.probe();
  mouse.hide();
  ScreenWindow win(mouse, 0, 0, platform::kRows, platform::kCols);
  if (!win.get()) return kNoMemory;
  screen::draw_frame(win.get());
  screen::put_title(win.get(), 0x07, name);

  LineList lines(memory_limit);
  const LoadStatus status = load_lines(file.get(), kHelpviewLineChars, lines);
  file.reset();
  if (status != LoadStatus::kComplete) return kNoMemory;

  Pager pager(win.get(), lines, ViewerKind::kHelp, mouse);
  pager.first_page();
  key_loop(pager, ViewerKind::kHelp, mouse);
  return kShown;
}

}  // namespace viewer
