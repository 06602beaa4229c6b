// The network definition screen: import or define both networks node by
// node, accept or modify them, and hand them to the solver in network.tmp.
#include "networks/network_dialog.h"

#include <string>

#include "menu/file_box.h"
#include "networks/element_editor.h"
#include "platform/files.h"
#include "screen/input.h"
#include "screen/window.h"

namespace networks {

using screen::Answer;

namespace {

constexpr std::string_view kStatusBlank = "                                ";
constexpr std::string_view kStatusImporting = "     ** IMPORTING NETWORK **    ";
constexpr std::string_view kStatusModifying = "    ** MODIFYING ELEMENTS **    ";

void status(std::string_view text) { menu::show_status(text); }

// The element editor on one slot until an element is stored (true) or the
// user declines "Repeat?" after an Esc (false).
bool define_slot(int slot, int n, NetworkTable& table, EditMode mode, const formats::Units& units) {
  menu::RefusalNote refusal;  // an interconnection refused: said until the slot is done
  for (;;) {
    screen::hide_cursor();
    const ElementEnd result = edit_element(slot, n, table, mode, units, &refusal);
    if (result == ElementEnd::kStored) return true;
    if (result == ElementEnd::kRefused) continue;
    if (screen::ask_yes_no(10, 32, "Repeat?") != Answer::kYes) return false;
  }
}

bool all_defined(int n, const NetworkTable& table) {
  for (int i = 1; i <= 2 * n; ++i)
    if (!is_element_kind(table.slot(i).kind)) return false;
  return true;
}

void show_marker(int slot, int n, std::string_view mark) {
  const int row = conductor_row(node_of(slot, n));
  screen::move_cursor(row, network_of(slot, n) == 1 ? 0 : 79);
  screen::write_text(mark);
}

// Reads the chosen import file into a cleared table and shows what it
// holds; false when it can no longer be read.
bool import_networks(const std::string& name, int n, NetworkTable& table, const formats::Units& units) {
  std::string text;
  if (name.empty() || !platform::read_whole_file(name, text)) return false;
  table.clear();
  textio::NumberReader reader(text);
  for (int i = 1; i <= 2 * n; ++i) {
    const bool complete = read_network_record(reader, table.slot(i));
    show_summary(i, n, table, units);
    if (!complete) break;
  }
  return true;
}

}  // namespace

int write_networks(int n, const NetworkTable& table) {
  status(kStatusBlank);
  if (!write_network_file(n, table)) {
    menu::report_file_failure(menu::cannot_write_status(kNetworkFile));
    return 0;
  }
  const Answer save = screen::ask_yes_no(12, 33, "Save?");
  if (save == Answer::kEsc) return 0;
  if (save == Answer::kNo) return 1;
  std::string failure;
  if (menu::save_as(17, 27, kNetworkFile, formats::network_extension(n), &failure)) return 1;
  if (!failure.empty()) status(failure);
  return 0;
}

int network_dialogue(int n, const formats::Units& units) {
  if (n < 1 || n > kMaxConductors) {
    screen::beep();
    return 0;
  }
  NetworkTable table;
  table.clear();
  draw_network_layout(n);

  bool imported = false;
  std::string import_name;
  for (;;) {
    const Answer import = screen::ask_yes_no(10, 32, "Import?");
    if (import == Answer::kEsc) return 0;
    if (import == Answer::kNo) {
      for (int i = 1; i <= 2 * n; ++i)
        if (!define_slot(i, n, table, EditMode::kNew, units)) return 0;
      break;
    }
    status(kStatusImporting);
    std::string listed;
    if (menu::pick_file(8, 33, 0x17, formats::pattern_of(formats::network_extension(n)), listed) == 0) continue;
    std::string name = listed;
    while (!name.empty() && name.back() == ' ') name.pop_back();
    if (!import_networks(name, n, table, units)) continue;  // gone since it was listed
    imported = true;
    import_name = name;
    break;
  }

  for (;;) {
    const Answer ok = screen::ask_yes_no(4, 33, "Is it OK?");
    if (ok == Answer::kEsc) return 0;
    if (ok == Answer::kYes && all_defined(n, table)) {
      status(kStatusBlank);
      if (!imported) return write_networks(n, table);
      if (menu::copy_file(import_name, kNetworkFile)) return 1;
      menu::report_file_failure(menu::copy_failure_status(import_name, kNetworkFile));
      return 0;
    }
    // A slot the import left without an element cannot be handed on: the
    // modification pass lets the user give it one.
    if (ok == Answer::kYes) screen::beep();

    status(kStatusModifying);
    for (int i = 1; i <= 2 * n; ++i) {
      show_marker(i, n, network_of(i, n) == 1 ? "\x10" : "\x11");
      const Answer modify = screen::ask_yes_no(4, 33, "Modify?");
      if (modify == Answer::kEsc) return 0;
      if (modify == Answer::kYes && !define_slot(i, n, table, EditMode::kModify, units)) return 0;
      show_marker(i, n, " ");
    }
    imported = false;  // from now on written from the table
  }
}

int define_networks(int n, const formats::Units& units) { return network_dialogue(n, units); }

}  // namespace networks
