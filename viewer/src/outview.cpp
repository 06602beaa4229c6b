#include <cstdio>
#include <memory>
#include <string_view>

#include "platform/files.h"
#include "screen/window.h"
#include "viewer/pager.h"
#include "viewer/viewers.h"

namespace viewer {

namespace {

struct FileCloser {
  void operator()(std::FILE* f) const { std::fclose(f); }
};

}  // namespace

int run_outview(const std::string& name, std::size_t memory_limit) {
  if (name.empty()) return kNoName;
  std::unique_ptr<std::FILE, FileCloser> file(platform::open_for_reading(name, "rb"));
  if (!file) return kNoFile;

  Mouse mouse;
  mouse.probe();
  mouse.hide();
  screen::set_text_mode();
  screen::hide_cursor();

  // The whole screen; nothing is saved under it, the mode set cleared it.
  screen::TextWindow win;
  win.top = 0;
  win.left = 0;
  win.height = platform::kRows;
  win.width = platform::kCols;
  win.attribute = 0x07;
  screen::draw_frame(&win);
  // One column left of where put_title would centre it; a name too long
  // for the top line gets no title.
  const int len = static_cast<int>(name.size());
  if (len / 2 <= platform::kCols / 2) {
    const int col = platform::kCols / 2 - len / 2 - 1;
    screen::write_over(0, col < 0 ? 0 : col, name);
  }

  LineList lines(memory_limit);
  const LoadStatus status = load_lines(file.get(), kOutviewLineChars, lines);
  file.reset();
  if (status == LoadStatus::kFailed) {
    screen::set_text_mode();
    return kNoMemory;
  }
  if (status == LoadStatus::kClipped) screen::write_over(platform::kRows - 1, 3, "FILE CLIPPED");

  Pager pager(&win, lines, ViewerKind::kOutput, mouse);
  pager.first_page();
  key_loop(pager, ViewerKind::kOutput, mouse);

  screen::set_text_mode();
  return kShown;
}

}  // namespace viewer
