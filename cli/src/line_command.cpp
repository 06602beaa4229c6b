// surge line GEOMETRY.toml [-o NAME.lcN] [--report]: [L] and [C] of a
// line from its cross-section (fieldsolver/), written as a line file for
// the F3 dialogue's import.

#include <CLI/CLI.hpp>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <memory>
#include <string>

#include "commands.h"
#include "fieldsolver/line_parameters.h"
#include "formats/file_names.h"
#include "formats/geometry_file.h"
#include "formats/matrix_file.h"
#include "formats/modal_report.h"
#include "modan/modal_analysis.h"
#include "output_file.h"
#include "platform/files.h"
#include "platform/process.h"
#include "response/modal.h"

namespace cli {

namespace {

constexpr const char* kName = "line";

struct LineOptions {
  std::string geometry;
  std::string output;
  bool report = false;
};

// The line file's name: the one asked for, its extension added or checked
// against the count of conductors, or the geometry's name in the current
// folder.  Empty with `why` when the name cannot be a line file of n.
std::string output_name(const LineOptions& o, int n, std::string& why) {
  const std::string extension = formats::line_extension(n);
  if (o.output == "-") return o.output;
  // stem() drops the folder as well as the last extension: boards/pair.toml with two signal
  // conductors gives pair.lc2 in the current folder, not in boards.
  if (o.output.empty()) return std::filesystem::path(o.geometry).stem().string() + "." + extension;
  const std::filesystem::path path(o.output);
  const std::string given = path.extension().string();
  // A bare name is completed, not refused: bus for a line of three becomes bus.lc3.
  if (given.empty()) return o.output + "." + extension;
  if (platform::same_name(given, "." + extension)) return o.output;
  why = "the line has " + std::to_string(n) + " signal conductor" + (n == 1 ? "" : "s") + ": its line file ends in ." +
        extension + " (the F3 dialogue lists " + formats::pattern_of(extension) + "), not " + given;
  return {};
}

// Numbers the conductors as the rows of the matrices are numbered: wires first, then traces, with
// one running count. Three wires, the last the reference, and one trace give "1 = [[wire]] 1, 2 =
// [[wire]] 2, 3 = [[trace]] 1".
std::string conductor_names(const formats::CrossSection& s) {
  std::string names;
  // The size is made an int before the reference wire is taken off, so the subtraction is signed
  // and cannot wrap round to a huge count.
  const int wires = static_cast<int>(s.wires.size()) - (s.reference == formats::Reference::kLastWire ? 1 : 0);
  int k = 0;
  auto add = [&](const std::string& what) {
    names += (names.empty() ? "" : ", ") + std::to_string(++k) + " = " + what;
  };
  for (int i = 0; i < wires; ++i) add("[[wire]] " + std::to_string(i + 1));
  for (std::size_t i = 0; i < s.traces.size(); ++i) add("[[trace]] " + std::to_string(i + 1));
  return names;
}

// `stride` is the distance between rows in memory, which may be more than n. Each value is divided
// by `unit` for printing: 2.5e-7 H/m with unit 1e-9 shows as 250. The row label takes 5 characters
// and each column 12, which the heading line repeats so that the numbers stand under their
// conductor.
void append_matrix(std::string& out, const std::string& title, const double* a, int n, int stride, double unit) {
  out += "\n" + title + "\n     ";
  char field[32];
  for (int j = 0; j < n; ++j) {
    std::snprintf(field, sizeof field, "%12d", j + 1);
    out += field;
  }
  out += "\n";
  for (int i = 0; i < n; ++i) {
    std::snprintf(field, sizeof field, "%5d", i + 1);
    out += field;
    for (int j = 0; j < n; ++j) {
      std::snprintf(field, sizeof field, "%12.6g", a[i * stride + j] / unit);
      out += field;
    }
    out += "\n";
  }
}

std::string report(const LineOptions& o, const formats::CrossSection& s, const fieldsolver::LineParameters& p,
                   const response::ModalLine& modes, const std::string& written) {
  const int n = p.n;
  std::string out =
      o.geometry + ": " + std::to_string(n) + " signal conductor" + (n == 1 ? "" : "s") + " (" + conductor_names(s) +
      ")" + (s.reference == formats::Reference::kLastWire ? " against the last [[wire]]" : " over a ground plane") +
      (s.top_plane > 0.0 ? " under a top plane" : "") + "\n";
  char line[160];
  std::snprintf(line, sizeof line,
                "converged: the last of %d refinements changed [L] and [C] by %.1e (below %.0e); %d unknowns\n",
                p.levels, p.change, p.tolerance, p.unknowns);
  out += line;
  append_matrix(out, "[L] (nH/m)", p.l.data(), n, n, 1e-9);
  append_matrix(out, "[C] (pF/m)", p.c.data(), n, n, 1e-12);
  // An exact comparison of all the elements: the extra matrix is printed as soon as one of them
  // differs, and left out when it would only repeat [C].
  if (p.c != p.c0) append_matrix(out, "[C0] without the dielectrics (pF/m)", p.c0.data(), n, n, 1e-12);
  // This matrix has rows kMaxConductors apart, unlike the packed n by n ones above; passing n as
  // the stride would print wrong elements for a smaller line.
  append_matrix(out, "Characteristic impedance matrix (ohm)", modes.zc.data(), n, formats::kMaxConductors, 1.0);
  out += "\nModal velocities (m/s), slowest first\n     ";
  for (int k = 0; k < n; ++k) {
    std::snprintf(line, sizeof line, "%12.6g", modes.velocity[k]);
    out += line;
  }
  out += "\n     ";
  for (int k = 0; k < n; ++k) {
    // The velocity as a fraction of the speed of light: 2e8 m/s prints as 0.6671 c. Ten characters
    // and " c" fill the same 12 columns as the line above.
    std::snprintf(line, sizeof line, "%10.4f c", modes.velocity[k] / 299792458.0);
    out += line;
  }
  out += "\n";
  if (!written.empty()) out += "\nwritten to " + written + "\n";
  return out;
}

int make_line(const LineOptions& o) {
  formats::CrossSection section;
  std::string why;
  if (!formats::read_geometry_file(o.geometry, section, why)) return error(kName, why);
  const int n = section.signal_conductors();
  const std::string name = output_name(o, n, why);
  // An empty name is the sign of a refusal, and `why` then holds the reason. This and the next two
  // checks come before the field is solved, so a bad name costs no waiting.
  if (name.empty()) return error(kName, why);
  if (name == "-" && o.report) return error(kName, "the report and the line file cannot both go to standard output");
  if (name != "-" && platform::same_entry(name, o.geometry))
    return error(kName, "the line file " + name + " would replace the geometry " + o.geometry +
                            " itself: name another file with -o");

  // A fine mesh takes seconds: on a terminal, say which level is solved.
  const bool terminal = platform::stderr_is_terminal();
  // The carriage return writes each level over the last one, and the text goes to stderr so that a
  // line file sent to stdout stays unmixed. Levels arrive counted from 0 and are shown from 1.
  const fieldsolver::LineParameters p = fieldsolver::solve_line(section, [terminal](int level, int unknowns) {
    if (terminal) std::fprintf(stderr, "\rsurge line: refinement %d, %d unknowns ...   ", level + 1, unknowns);
  });
  // Blanks out the progress text and returns to the start of the line, so that a message that
  // follows does not run into its remains.
  if (terminal) std::fprintf(stderr, "\r%60s\r", "");
  if (p.status != fieldsolver::LineStatus::kConverged)
    return error(kName, o.geometry + ": " + fieldsolver::failure_text(p));

  // The modal analysis of the F3 dialogue on the line as written.
  const std::string text = formats::line_file_text(n, p.l.data(), p.c.data());
  const std::string matrix = formats::matrix_file_text(n, p.l.data(), p.c.data(), 1.0);
  const std::string_view view(matrix);
  // The refusal is recognised by its wording: the report is searched for the verdict text. `view`
  // only points into `matrix`, which therefore has to stay alive and unchanged during the call.
  if (modan::modal_report(&view).find(formats::kVerdict) != std::string::npos)
    return error(kName, o.geometry + ": the modal analysis refuses the line computed (" +
                            std::string(formats::heading_text(formats::kNonphysicalHeading)) + ")");
  response::LineData line;
  line.n = n;
  line.length = 1.0;
  // The solver packs its rows n apart, the modal code keeps them kMaxConductors apart, so the
  // elements are moved one by one. With n = 3, row 1, column 2 is read from index 5 and stored at
  // kMaxConductors + 2.
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j) {
      line.l[i * formats::kMaxConductors + j] = p.l[i * n + j];
      line.c[i * formats::kMaxConductors + j] = p.c[i * n + j];
    }
  response::ModalLine modes;
  // Worked out even without --report: a line whose modes cannot be computed ends here, before any
  // line file is written.
  if (!response::compute_modes(line, modes, why)) return error(kName, o.geometry + ": " + why);

  // Opened only after the solver and both modal checks have passed, so a failure in them leaves an
  // earlier line file of this name as it was.
  Output out(name);
  if (!out.ok() || !out.write(text) || !out.commit()) return error(kName, out.failure());
  // Printed after the commit, so "written to" is said only of a file already in place. The name
  // cannot be "-" here, as that was refused together with --report.
  if (o.report) std::cout << report(o, section, p, modes, name) << std::flush;
  return kSuccess;
}

}  // namespace

Run line_command(CLI::App& app) {
  auto o = std::make_shared<LineOptions>();
  app.add_option("GEOMETRY", o->geometry, "the cross-section (.toml): wires, traces, layers")->required();
  app.add_option("-o,--output", o->output,
                 "the line file to write (default: the geometry's name with .lc1 to .lc9 in the current folder; "
                 "- for standard output)")
      ->option_text("NAME.lcN");
  app.add_flag("--report", o->report, "print [L], [C], the characteristic impedance matrix and the modal velocities");
  app.footer(
      "The matrices come from a field solver: the charges on the surfaces of the conductors and on the\n"
      "interfaces of the dielectrics, refined until [L] and [C] change by less than 1e-4 (1e-6 for round\n"
      "wires alone).  The line file holds [L] (H/m), an empty line and [C] (F/m), as the F3 dialogue saves\n"
      "and imports them; its digit is the number of signal conductors: the wires in their order (but the\n"
      "reference wire), then the traces.  See the README for the geometry file.");
  // The returned function keeps the options alive: the parser writes into them after this setup
  // function has ended.
  return [o] { return make_line(*o); };
}

}  // namespace cli
