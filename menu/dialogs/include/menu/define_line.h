// The line definition of the F3 dialogue: a saved modal report, or the
// matrices, the length and a run of the modal analysis.
#pragma once

#include <string>

#include "formats/units.h"
#include "menu/line_matrices.h"

namespace menu {

// The range of the typed line length, in the displayed unit.
inline constexpr double kLengthLower = 1e-6;
inline constexpr double kLengthUpper = 1e7;

// 1 when the line is defined (modan.tmp holds its modal report), 0 when
// the user abandoned it with Esc.
int define_line(int n, const formats::UnitPrefix& length_unit);

// matrix.tmp for the modal analysis: n, [L], [C] in SI units, the length
// in metres ("%12.8f"), with empty lines between and CR LF line ends.
std::string matrix_file_text(const LineMatrices& m, int n, float length);

}  // namespace menu
