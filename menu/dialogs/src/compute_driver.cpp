#include "menu/compute_driver.h"

#include "dialog_support.h"
#include "formats/file_names.h"
#include "formats/units.h"
#include "menu/define_line.h"
#include "menu/define_time.h"
#include "menu/file_box.h"
#include "menu/line_matrices.h"
#include "networks/network_dialog.h"
#include "platform/files.h"
#include "platform/process.h"

namespace menu {

using screen::Answer;

screen::ScopedWindow open_working_box() { return screen::open_working_box(20, 1); }

namespace {

using screen::put_text;

// Runs `step` until it succeeds; after an abandoned pass "Exit?" decides:
// NO runs it again from its beginning, YES or Esc gives up.
template <typename Step>
bool until_done(Step step) {
  while (!step())
    if (screen::ask_yes_no(8, 33, "Exit?") != Answer::kNo) return false;
  return true;
}

// Runs the solver on the problem files.  The result of an earlier problem
// is removed first, so that a solver that cannot start, fails or cannot
// write leaves no result rather than an old one shown as this one's.
void run_solver() {
  screen::block_cursor();
  put_text(0, 22, "** COMPUTING TIME-DOMAIN RESPONSE **");
  put_text(1, 22, std::string(36, ' '));
  screen::hide_cursor();
  platform::remove_file(formats::kResultFile);
  {
    const screen::ScopedWindow box = open_working_box();
    platform::run_program("response.exe", " ");
  }
  screen::clear_screen();
}

}  // namespace

void compute_driver() {
  const formats::Units u = formats::read_units();
  int n = 0;
  if (!ask_conductor_count(n)) return;
  if (!until_done([&] { return define_line(n, u[formats::Quantity::kLength]) == 1; })) return;
  if (!until_done([&] { return define_time(u[formats::Quantity::kTime]) == 1; })) return;
  if (!until_done([&] { return networks::define_networks(n, u) == 1; })) return;
  run_solver();
}

// A failure of LIST or SAVE is told on the status line, in place of the
// heading, and the choice comes back.
void output_menu() {
  put_text(1, 32, "** OUTPUT FILE **");
  for (;;) {
    screen::ScopedWindow win(10, 33, 4, 16, 0x17);
    screen::hide_cursor();
    screen::draw_frame(win.get());
    screen::put_title(win.get(), 7, "Choice:");
    const int choice = screen::menu_select(win.get(), 2, {"     LIST     ", "     SAVE     "});
    win.close();
    if (choice == 0) return;
    if (choice == 1) {
      // The viewer ends without a word when it cannot read the file.
      if (!can_read_file(formats::kResultFile)) {
        report_file_failure(cannot_read_status(formats::kResultFile));
        continue;
      }
      platform::run_program("outview.exe", formats::kResultFile);
      put_text(1, 32, "** OUTPUT FILE **");
      continue;
    }
    screen::clear_screen();
    put_text(1, 32, "** SAVE LRESOUT **");
    std::string failure;
    if (save_as(10, 27, formats::kResultFile, formats::kResultExtension, &failure) || failure.empty()) return;
    screen::clear_screen();
    show_status(failure);
  }
}

}  // namespace menu
