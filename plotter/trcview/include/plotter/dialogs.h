// The two dialogs of trcview on the bottom rows of the plot screen: F3
// chooses the automatic scale or takes four typed limits, F5 takes a title.
// Both mark the key bar hidden when they start, so that it comes back
// after them, and open the exit prompt on Escape.
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "plotter/plot_model.h"
#include "plotter/plot_screen.h"

namespace plotter {

inline constexpr int kFieldWidth = 15;
inline constexpr int kFieldShown = 14;  // characters of a field the form shows

// The manual scale form: four fields (lower and upper time, lower and
// upper value), the current field (1..4), the cursor position in it
// (1..15), whether it has been typed into, whether the cursor cell is free
// (false once the 15th position has been typed), and the new limits.
struct ScaleForm {
  std::array<std::string, 4> fields;
  int field = 1;
  int position = 1;
  bool typed = false;
  bool cell_free = true;
  std::array<float, 4> limits{};
};

// The shortest decimal text that reads back as `value` in single
// precision, with a blank in front unless the value is negative: fixed
// (" 2.5", "-1.5", " 0") or with E and a signed two-digit exponent when that
// is shorter (" 4E-08", " 1E+06").  Never longer than 14 characters: a
// value of nine digits that would be longer in either form is written
// with a whole mantissa (" 117549435E-46").
std::string shortest_text(float value);

// The value of a field: its blanks ignored, an SI prefix letter after the
// number taken ("20n" is 2e-8), 0 for text that is not a number; beyond
// single precision the largest single of its sign.
float field_value(std::string_view text);

// F3.  Done: the working scale holds the file limits (automatic) or the
// typed ones, and the screen has been cleared for the redraw.  Abandoned:
// the working scale is as it was.
DialogEnd scale_dialog(PlotScreen& screen, PlotLimits& working, const PlotLimits& file_limits);

// F5.  Done: `title` (76 characters) is the edited one and stands on row 1.
// Abandoned: `title` is as it was.
DialogEnd title_dialog(PlotScreen& screen, std::string& title);

}  // namespace plotter
