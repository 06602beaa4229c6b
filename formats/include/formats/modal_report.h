// The modal report that modan writes (modan.dat, copied to modan.tmp for
// the solver and saved as *.ev<n>): lines of text with CR LF ends, every
// real number in a 12-character field (textio::format_e4).  These are the
// lines another program looks for; each heading begins with one blank.
//
// The solver takes N, [L], [C] and the length from the input section and
// refuses a report that ends in kVerdict.  The report echoes [L], [C] and
// the length with five significant digits only.  When the line was typed
// in this F3 dialogue rather than imported from a saved report, menu has
// also left it in matrix.tmp with eight digits, and the solver takes [L],
// [C] and the length from there instead, but only when matrix.tmp
// describes the same line as the report to the report's five digits: after
// an import, matrix.tmp is whatever an earlier dialogue left behind.
#pragma once

#include <array>
#include <string_view>

namespace formats {

inline constexpr std::string_view kModalTitle = " CHARACTERISTICS OF TRANSMISSION LINE";

// The input section.  N follows its label right-aligned in 3 columns, the
// length its label in a number field and " m".
inline constexpr std::string_view kConductorsLabel = " NUMBER OF SIGNAL CONDUCTORS";
inline constexpr std::string_view kLMatrixHeading = " MATRIX [L] (H/m)";
inline constexpr std::string_view kCMatrixHeading = " MATRIX [C] (F/m)";
inline constexpr std::string_view kNonphysicalHeading = " NONPHYSICAL MATRIX [L] OR [C]";
inline constexpr std::string_view kLengthLabel = " LINE LENGTH";

// The modal quantities.
inline constexpr std::string_view kParametersTitle = " TRANSMISSION LINE CHARACTERISTIC PARAMETERS";
inline constexpr std::string_view kModalVoltageHeading = " MODAL VOLTAGE MATRIX (V)";
inline constexpr std::string_view kModalCurrentHeading = " MODAL CURRENT MATRIX (A)";
inline constexpr std::string_view kVelocitiesHeading = " MODAL VELOCITIES (m/s)";
inline constexpr std::string_view kImpedanceHeading = " CHARACTERISTIC IMPEDANCE MATRIX (\xEA)";
inline constexpr std::string_view kPropagationHeading = " MODAL PROPAGATION TIMES (s)";

// The end of a run that found the line unusable (a message line, after
// "EXECUTION TERMINATED" when the run stopped early).
inline constexpr std::string_view kTerminated = "EXECUTION TERMINATED";
inline constexpr std::string_view kVerdict = "RESPONSE CANNOT BE EVALUATED";

// Words that open or fill every message that says why: a reader that
// refuses the report repeats the lines holding one of them.
inline constexpr std::array<std::string_view, 7> kFailureWords = {
    "NONPHYSICAL",           "NONPOSITIVE",          "SINGULAR",   "OVERFLOW",
    "COULD NOT BE COMPUTED", "ERROR OR END OF FILE", "CANNOT READ"};

// A heading as a reader finds it: its text without the leading blank.
constexpr std::string_view heading_text(std::string_view heading) {
  return heading.substr(heading.find_first_not_of(' '));
}

}  // namespace formats
