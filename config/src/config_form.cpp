#include "config/config_form.h"

#include <algorithm>
#include <cstdint>
#include <string_view>

#include "formats/file_names.h"
#include "platform/files.h"
#include "screen/input.h"
#include "screen/window.h"

namespace config {

namespace {

using formats::kConfigValues;
using formats::Quantity;

// What each line configures, in file order.
constexpr std::string_view kLineNames[kConfigValues] = {
    "Display of the monochrome plot",
    "Pen plotter",
    "Inductance of inductors",
    "Capacitance of capacitors",
    "Time: time step, generator",
    "Line length",
    "Current: nonlinear resistor",
    "Voltage: generator, nonlinear R",
    "Resistance",
    "Conductance",
};

constexpr int kTwoColour = 1;  // 2 means the same to the monochrome plotter
constexpr int kHercules = 3;
constexpr int kNoPlotter = 1;
constexpr int kPlotterOnCom1 = 2;

// The screen, rows and columns from 0.
constexpr int kFormTop = 4, kFormLeft = 9, kFormWidth = 62;
// Item numbers start at 1, so the ten values are items 1 to 10 and ACCEPT is 11. With two frame
// rows the form is 13 high and fills rows 4 to 16.
constexpr int kAcceptItem = kConfigValues + 1;
constexpr int kFormHeight = kAcceptItem + 2;
constexpr int kInner = kFormWidth - 2;
constexpr int kNameWidth = 33;
// Mirrors the layout built in form_line: a blank, two digits, two blanks, then the name. That
// gives 38, or screen column 9 + 1 + 38 = 48; change both together.
constexpr int kValueColumn = 1 + 2 + 2 + kNameWidth;  // within a line
constexpr std::uint8_t kFormAttr = 0x17;
constexpr int kStatusRow = 2;
constexpr int kExitRow = 18, kExitCol = 33;

constexpr std::string_view kTitle = "** CONFIGURATION **";
constexpr std::string_view kAccept = "ACCEPT: WRITE CONFIG.DAT";
constexpr std::string_view kHelp1 =
    "\x18\x19 move     Enter  change the value or ACCEPT     Esc  leave without writing";
constexpr std::string_view kHelp2 = "Mouse: click a line to move the bar onto it, the right button chooses";

// Valid for index 2 to 9 only; a smaller one would wrap to a huge subscript.
const formats::UnitTable& table_of(int index) { return formats::kUnitTables[static_cast<std::size_t>(index - 2)]; }

// The selector counts from 1, as stored in the file, and must lie within the table's count.
std::string unit_label(int index, int selector) {
  const formats::UnitPrefix p = table_of(index).columns[static_cast<std::size_t>(selector - 1)];
  return std::string("(") + static_cast<char>(p.character) +
         formats::kUnitSymbols[static_cast<std::size_t>(index - 2)] + ")";
}

std::string padded(std::string_view text, int width) {
  std::string s(text.substr(0, static_cast<std::size_t>(width)));
  s.resize(static_cast<std::size_t>(width), ' ');
  return s;
}

// The text must fit in the width, because a negative number of blanks would convert to a huge
// size. An odd spare column goes to the right.
std::string centred(std::string_view text, int width) {
  return padded(
      std::string(static_cast<std::size_t>((width - static_cast<int>(text.size())) / 2), ' ') + std::string(text),
      width);
}

// Padding to the full row wipes out whatever a longer earlier message left there; an empty text
// blanks the row.
void show_status(std::string_view text) { screen::write_over(kStatusRow, 0, centred(text, platform::kCols)); }

// What the form says about the file it starts from.
std::string_view start_notice(const formats::ConfigRecord& record, const ConfigValues& values) {
  if (!record.found) return "NO CONFIG.DAT YET: THE DEFAULTS ARE SHOWN";
  // A replaced value differs from the one read, so comparing the two arrays finds invalid entries.
  // The count catches missing ones.
  bool as_read = record.count == kConfigValues;
  for (int i = 0; i < kConfigValues && as_read; ++i)
    as_read = record.values[static_cast<std::size_t>(i)] == values[static_cast<std::size_t>(i)];
  return as_read ? std::string_view() : "SOME VALUES OF CONFIG.DAT MISSING OR INVALID: THEIR DEFAULTS ARE SHOWN";
}

// The small menu of the values of line `index`, over the value column of
// its line with the current value on that line.  The value chosen, or
// `current` for Esc.
long choose_value(int index, long current) {
  const std::vector<Choice> choices = choices_of(index);
  const std::string shown = label_of(index, current);
  int width = 0, first = 1;
  for (std::size_t k = 0; k < choices.size(); ++k) {
    width = std::max(width, static_cast<int>(choices[k].label.size()));
    if (choices[k].label == shown) first = static_cast<int>(k) + 1;
  }
  std::vector<std::string> items;
  for (const Choice& c : choices) items.push_back(" " + padded(c.label, width) + " ");
  const int height = static_cast<int>(choices.size()) + 2;
  // Two frame columns plus the blank on each side of a label.
  const int box_width = width + 4;
  // The current value on the line's row and the labels in the value
  // column where that fits; else the box moves up, down or left as far
  // as it must to keep a blank between its frame and the form's.
  const int line_row = kFormTop + 1 + index;
  // Item number first lands on row top + first, hence the subtraction. For the last line (row 14)
  // with two choices on the first, 14 - 1 = 13 is pulled up to 15 - 4 = 11. The clamp needs its
  // lower bound, 6, not to exceed the upper, so a list can hold at most seven choices.
  const int top = std::clamp(line_row - first, kFormTop + 2, kFormTop + kFormHeight - 2 - height);
  // Normally column 46, which puts labels at 48. The 20-character display label makes a box of 24,
  // so it shifts to 69 - 24 = 45.
  const int left = std::min(kFormLeft + kValueColumn - 1, kFormLeft + kFormWidth - 2 - box_width);
  screen::ScopedWindow box(top, left, height, box_width, kFormAttr);
  if (!box) return current;
  screen::draw_frame(box.get());
  const int k = screen::menu_select(box.get(), static_cast<int>(items.size()), items, first);
  if (k == 0) return current;
  const Choice& picked = choices[static_cast<std::size_t>(k - 1)];
  // Two values that show alike (two-colour 1 and 2) are the same choice.
  return picked.label == shown ? current : picked.value;
}

std::vector<std::string> form_items(const ConfigValues& values) {
  std::vector<std::string> items;
  for (int i = 0; i < kConfigValues; ++i) items.push_back(form_line(i, values[static_cast<std::size_t>(i)], kInner));
  items.push_back(centred(kAccept, kInner));
  return items;
}

void paint_screen() {
  screen::set_text_mode();
  screen::hide_cursor();
  screen::write_over(1, (platform::kCols - static_cast<int>(kTitle.size())) / 2, kTitle);
  screen::write_over(22, 0, std::string(platform::kCols, '\xC4'));
  screen::write_over(23, 0, kHelp1);
  screen::write_over(24, 0, kHelp2);
}

void leave_screen() {
  screen::clear_screen();
  screen::move_cursor(0, 0);
  screen::normal_cursor();
}

}  // namespace

std::vector<Choice> choices_of(int index) {
  if (index == 0) return {{kTwoColour, "two-colour 640 x 200"}, {kHercules, "Hercules 720 x 348"}};
  if (index == 1) return {{kNoPlotter, "none"}, {kPlotterOnCom1, "on COM1 (serial port)"}};
  std::vector<Choice> out;
  for (int s = 1; s <= table_of(index).count; ++s) out.push_back({s, unit_label(index, s)});
  return out;
}

std::string label_of(int index, long value) {
  // Value 2 is not in the list but must still get a label, otherwise form_values would reject it
  // and replace it with the default.
  if (index == 0 && value == 2) return label_of(0, kTwoColour);
  for (const Choice& c : choices_of(index))
    if (c.value == value) return c.label;
  return {};
}

ConfigValues form_values(const formats::ConfigRecord& record) {
  ConfigValues v{};
  for (int i = 0; i < kConfigValues; ++i) {
    const long read = record.values[static_cast<std::size_t>(i)];
    // An empty label doubles as the validity test, so every offered choice needs a non-empty one.
    const bool held = i < record.count && !label_of(i, read).empty();
    // The first two lines are settled before table_of is reached, which has no table for them.
    long fallback = i == 0   ? formats::kDefaultDisplay
                    : i == 1 ? formats::kDefaultPlotter
                             : table_of(i).default_selector;
    v[static_cast<std::size_t>(i)] = held ? read : fallback;
  }
  return v;
}

std::string form_line(int index, long value, int width) {
  std::string number = std::to_string(index + 1);
  if (number.size() < 2) number.insert(0, " ");
  return padded(" " + number + "  " + padded(kLineNames[index], kNameWidth) + label_of(index, value), width);
}

int configure() {
  const formats::ConfigRecord record = formats::read_config();
  ConfigValues values = form_values(record);
  // Taken after defaults are filled in, so leaving a form that merely shows defaults counts as
  // unchanged.
  const ConfigValues initial = values;

  paint_screen();
  show_status(start_notice(record, values));
  screen::ScopedWindow form(kFormTop, kFormLeft, kFormHeight, kFormWidth, kFormAttr);
  screen::draw_frame(form.get());
  screen::put_title(form.get(), 7, " CONFIG.DAT ");

  int current = 1;
  for (;;) {
    const int chosen = screen::menu_select(form.get(), kAcceptItem, form_items(values), current);
    if (chosen == 0) {
      // The question appears only when something differs from the start; a value changed and then
      // changed back does not count.
      if (values == initial || screen::ask_yes_no(kExitRow, kExitCol, "Exit?") != screen::Answer::kNo) {
        form.close();
        leave_screen();
        return 0;
      }
      continue;
    }
    current = chosen;
    if (chosen == kAcceptItem) {
      formats::ConfigRecord out;
      out.values = values;
      // When writing fails the edits stay in values, so the user can try ACCEPT again or leave
      // with Esc.
      if (platform::write_whole_file(formats::kConfigFile, formats::config_text(out))) {
        form.close();
        leave_screen();
        return 1;
      }
      screen::beep();
      screen::beep();
      show_status("** CANNOT WRITE CONFIG.DAT **");
      continue;
    }
    values[static_cast<std::size_t>(chosen - 1)] =
        choose_value(chosen - 1, values[static_cast<std::size_t>(chosen - 1)]);
  }
}

}  // namespace config
