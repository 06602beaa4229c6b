// The configuration program's form: the ten values of config.dat, each
// shown as the package shows it (the display of the plotters, the pen
// plotter, and the eight units with their prefixes as the forms write
// them), changed through highlight-bar menus and written back whole.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "formats/config_file.h"

namespace config {

using ConfigValues = std::array<long, formats::kConfigValues>;

// One value a line of the form can take, and how the form shows it.
struct Choice {
  long value;
  std::string label;  // code page 437
};

// The values line `index` (0..9, in file order) offers.
std::vector<Choice> choices_of(int index);
// What line `index` shows for `value`; empty for a value it does not offer.
std::string label_of(int index, long value);

// The values the form starts from: the record's where the line offers
// them, each line's default elsewhere (also for the lines a short or
// missing file does not hold).
ConfigValues form_values(const formats::ConfigRecord& record);

// The text of line `index` of the form, `width` characters: its number,
// what it configures and the value.
std::string form_line(int index, long value, int width);

// The whole form on the current console, started from config.dat of the
// current directory.  1 when config.dat was written, 0 when the user left
// with Esc and nothing was written.
int configure();

}  // namespace config
