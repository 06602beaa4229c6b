// The banner screen: the notice lines, the title box and the function-key
// bar, painted afresh from a newly set text mode before every key.
#include "menu/main_menu.h"

#include "formats/file_names.h"
#include "menu/compute_driver.h"
#include "menu/file_box.h"
#include "platform/keys.h"
#include "platform/process.h"
#include "screen/input.h"
#include "screen/window.h"

namespace menu {

namespace {

namespace keys = platform::keys;

constexpr std::string_view kNotice = "SURGE - transient analysis of lossless multiconductor lines       Version 1.0";
constexpr std::string_view kRelease = "                                                  Release of 22 December 2026";
constexpr std::string_view kCredits = "Written by the SURGE developers; free to use and to share.";
// Starting in column 1, 77 characters end in column 77, inside the 80 columns; the credits start
// in column 11 and end in column 68. Changing a text means changing its length here.
static_assert(kNotice.size() == 77);
static_assert(kRelease.size() == 77);
static_assert(kCredits.size() == 58);

constexpr std::string_view kTitle = "      SURGE ANALYSIS OF COUPLED MULTIWIRE CONDUCTOR SYSTEMS ";
static_assert(kTitle.size() == 60);

// Key names in grey, function names bright white on blue.
struct KeyLabel {
  std::string_view key;
  std::string_view function;
};
// The gaps between the entries are part of the key strings. The whole bar takes 74 characters of
// the 80 in its window, so longer labels have six columns to grow into.
constexpr KeyLabel kKeyBar[] = {
    {" F1 ", "HELP"},   {"   F3 ", "COMPUTE"},        {"   F5 ", "OUTPUT"},
    {"   F7 ", "PLOT"}, {"        F9 ", "CONFIGURE"}, {"   F10 ", "EXIT"},
};
constexpr std::uint8_t kKeyAttr = 0x07;
constexpr std::uint8_t kFunctionAttr = 0x1F;

// Handed back to main_menu() so that both windows stay open while it waits for a key.
struct BannerWindows {
  screen::ScopedWindow box;
  screen::ScopedWindow bar;
  // The key bar was opened last, so it goes first.
  void close() {
    bar.close();
    box.close();
  }
};

BannerWindows paint_banner(bool folder_writable) {
  // Comes first, so that whatever a child program or a menu left behind is gone before the
  // banner's text is written.
  screen::set_text_mode();
  screen::hide_cursor();
  screen::put_text(0, 1, kNotice);
  screen::put_text(1, 1, kRelease);
  screen::put_text(5, 11, kCredits);
  if (!folder_writable) screen::put_text(17, 23, kFolderNotWritable);

  BannerWindows w;
  w.box = screen::ScopedWindow(11, 9, 3, 63, 0x17);
  screen::window_print(w.box.get(), kTitle, 0x17);
  screen::draw_frame(w.box.get());

  w.bar = screen::ScopedWindow(22, 0, 3, 80, kKeyAttr);
  // The prints follow one another in the window, so the order of the table is the order on screen.
  for (const KeyLabel& label : kKeyBar) {
    screen::window_print(w.bar.get(), label.key, kKeyAttr);
    screen::window_print(w.bar.get(), label.function, kFunctionAttr);
  }
  return w;
}

}  // namespace

std::string_view banner_notice() { return kNotice; }
std::string_view banner_release() { return kRelease; }
std::string_view banner_credits() { return kCredits; }

BannerActions default_banner_actions() {
  BannerActions a;
  a.run_program = [](const std::string& program, const std::string& argument) {
    return platform::run_program(program, argument);
  };
  a.compute = [] { compute_driver(); };
  a.output = [] { output_menu(); };
  a.work_folder_writable = [] { return work_folder_writable(); };
  return a;
}

void main_menu() { main_menu(default_banner_actions()); }

void main_menu(const BannerActions& actions) {
  // An action left empty makes its key do nothing but repaint the banner; calling an empty
  // std::function would throw.
  auto launch = [&](const char* program, const char* argument) {
    if (actions.run_program) actions.run_program(program, argument);
  };
  for (;;) {
    // Asked again on each pass, so the notice follows a folder that changes while a child program
    // runs. With no function set, the left side is true and the right side is not called.
    BannerWindows windows = paint_banner(!actions.work_folder_writable || actions.work_folder_writable());
    const platform::Key key = screen::read_key();
    // Closed before the switch, so no banner window is open while an action runs or when F10
    // returns.
    windows.close();
    switch (key) {
      case keys::kF1:
        launch("helpview.exe", formats::kHelpFile);
        break;
      case keys::kF3:
        screen::clear_screen();
        if (actions.compute) actions.compute();
        break;
      case keys::kF5:
        screen::clear_screen();
        if (actions.output) actions.output();
        break;
      case keys::kF7:
        screen::clear_screen();
        launch("graph.exe", " ");
        break;
      case keys::kF9:
        launch("config.exe", " ");
        break;
      case keys::kF10:
        screen::clear_screen();
        screen::block_cursor();
        screen::normal_cursor();
        screen::set_text_mode();
        return;
      // Any other key falls through to the next pass, which paints the banner again.
      default:
        break;
    }
  }
}

}  // namespace menu
