// A problem of the package as a file: the line, the time parameters and
// both terminal networks, either naming the files that the F3 dialogue
// saves (relative to the problem file) or holding the same values inline.
// The problem is held as the dialogue holds it just before it writes the
// working files -- the matrices, the length, the time step and every
// element value in single precision, as its fields took them in the
// dialogue's units -- so that the working files it gives are the files
// the dialogue writes for the same problem, byte for byte.  The schema is
// in the README ("Problems as files").
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "formats/units.h"
#include "menu/line_matrices.h"
#include "networks/network_table.h"
#include "response/problem.h"

namespace study {

// The line step's outcome.
struct Line {
  enum class Source {
    kModalReport,  // a saved modal report, copied to modan.tmp as it stands
    kMatrices,     // [L] and [C] and the length: matrix.tmp, then the modal analysis
  };
  Source source = Source::kMatrices;
  std::string file;          // the line file the problem names, as it names it ("" inline)
  std::string modal_report;  // kModalReport: the report's bytes
  menu::LineMatrices matrices;
  float length = 0;  // m, as the length field leaves it
};

// The time form's fields.
struct Time {
  float step = 0;  // in the time unit of the problem's units
  int steps = 0;
  int interval = 1;
  bool typed = false;  // typed or edited (the form's ranges apply), not imported unchanged
};

// What an element's form shows of a slot: the values of its row in the
// form's units (counts and node numbers as they are), from which the form
// stores the row again when the slot is (re)typed.
struct SlotForm {
  bool from_file = false;         // imported with the networks: shown as the modify pass shows it
  bool points_from_file = false;  // a waveform or curve imported in the form (edited with its bound)
  bool shown_set = false;         // `shown` holds the form's values
  std::array<float, networks::kRowValues> shown{};
};

// Both networks.
struct Networks {
  networks::NetworkTable table;
  std::array<SlotForm, networks::kSlots> forms{};
  std::string file;      // the networks file the problem names ("" inline)
  std::string imported;  // its bytes: network.tmp while no element is changed
  bool unchanged = false;
};

struct Problem {
  std::string path;      // the problem file
  std::string folder;    // its folder, where the paths it names are taken from
  std::string name;      // its file name without ".toml"
  int n = 0;             // signal conductors
  formats::Units units;  // the dialogue's units (config.dat's defaults unless [units] says)
  Line line;
  Time time;
  Networks networks;
};

// Reads a problem file.  False with a message that names the file, the
// line, the table and the key of what is wrong.
bool load_problem(const std::string& path, Problem& out, std::string& error);

// The same from a text; `path` names it in messages and gives the folder
// of the files it names.
bool parse_problem(std::string_view text, const std::string& path, Problem& out, std::string& error);

// A line file alone, as a problem file's `line` key names it (a saved
// modal report, or a line file with `length_mm`): the line of `out`.
bool load_line_file(const std::string& path, const double* length_mm, Problem& out, std::string& error);

// The working files the dialogue leaves for the programs.
struct WorkingFiles {
  std::string matrix;        // matrix.tmp (kMatrices): the modal analysis runs on it
  std::string modal_report;  // modan.tmp (kModalReport): the saved report
  std::string time;          // time.tmp
  std::string network;       // network.tmp
};
WorkingFiles working_files(const Problem& p);

// The problem as the solver reads it from those files (the line with the
// eight digits of matrix.tmp where the dialogue writes one).  False with a
// message when the solver would refuse it.
bool solver_problem(const Problem& p, response::Problem& out, std::string& error);
bool solver_line(const Problem& p, response::LineData& out, std::string& error);

// The values a sweep varies, named as "end2.conductor2.R" (also L, C, G
// of the elements that have them), "end1.conductor1.emf3.t" (point 3 of
// a generator's EMF: t in s, e in V), "end2.conductor1.curve2.V" (point
// 2 of a nonlinear resistor's curve: V in V, I in A), "line.length_mm"
// and "time.step_s".  All in SI units but the length.
//
// Whether `what` names a value of this problem: false with a message.
bool check_value_name(const Problem& p, std::string_view what, std::string& error);

// Sets the value as the dialogue's form takes it when the user retypes
// it (an imported element or time form is edited, and the rest of its
// fields are taken as the form shows them); false with a message when
// the value is one the form refuses (out of its range, points out of
// order).
bool set_value(Problem& p, std::string_view what, double value, std::string& error);

}  // namespace study
