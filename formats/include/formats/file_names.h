// The names of the package's files.  Working files live in the current
// directory under these names and are found whatever the case of the name
// on disk; a saved copy carries the extension of its kind (the line and
// network kinds followed by the number of conductors).
#pragma once

#include <string>
#include <string_view>

namespace formats {

// The characters of a file name that the user types (before its
// extension): letters, digits, '$' and '_'.
constexpr bool is_file_name_char(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '$' || c == '_';
}
// True when every character of `name` is one of them (empty is valid).
constexpr bool valid_file_name(std::string_view name) {
  for (char c : name)
    if (!is_file_name_char(c)) return false;
  return true;
}

// --- problem files, written by menu ---------------------------------------
inline constexpr const char* kConfigFile = "config.dat";    // units and display (config)
inline constexpr const char* kLineFile = "lc.tmp";          // [L] and [C] as typed
inline constexpr const char* kMatrixFile = "matrix.tmp";    // N, [L], [C], length for modan
inline constexpr const char* kModalReport = "modan.dat";    // modan's report
inline constexpr const char* kModalCopy = "modan.tmp";      // the report the solver reads
inline constexpr const char* kTimeFile = "time.tmp";        // step, steps, printout interval
inline constexpr const char* kNetworkFile = "network.tmp";  // both terminal networks
inline constexpr const char* kWaveformFile = "emf.tmp";     // a generator waveform
inline constexpr const char* kCurveFile = "nlr.tmp";        // a nonlinear-resistor curve

// --- results ----------------------------------------------------------------
inline constexpr const char* kResultFile = "lresout.dat";  // written by response
inline constexpr const char* kHelpFile = "help.dat";

// --- plot files, written by trcgen and trcpick ------------------------------
inline constexpr const char* kPlotFile = "PLOT.DAT";         // every curve, with a count line
inline constexpr const char* kPlotPointsFile = "LPLOT.DAT";  // the points to draw
inline constexpr const char* kPlotHeaderFile = "SPLOT.DAT";  // counts and ranges of LPLOT.DAT
inline constexpr const char* kPlotNamesFile = "NPLOT.DAT";   // which result curves LPLOT.DAT holds

// --- extensions of saved copies ----------------------------------------------
inline constexpr const char* kTimeExtension = "tim";
inline constexpr const char* kWaveformExtension = "emf";
inline constexpr const char* kCurveExtension = "nlr";
inline constexpr const char* kResultExtension = "out";
inline constexpr const char* kPlotterExtension = "plt";

// "lc3", "ev3", "nw3" for a line of three conductors.
inline std::string line_extension(int n) { return "lc" + std::to_string(n); }
inline std::string modal_extension(int n) { return "ev" + std::to_string(n); }
inline std::string network_extension(int n) { return "nw" + std::to_string(n); }

// "*.tim" for "tim": the pattern that lists the saved copies of a kind.
inline std::string pattern_of(const std::string& extension) { return "*." + extension; }

}  // namespace formats
