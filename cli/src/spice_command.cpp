// surge spice LINE [-o FILE] [--name NAME] [--length-mm L], and
// surge spice PROBLEM.toml --deck [-o FILE]: the line as a SPICE
// subcircuit, a problem as a SPICE deck (spice/netlist.h).

#include <CLI/CLI.hpp>
#include <filesystem>
#include <memory>
#include <string>

#include "commands.h"
#include "output_file.h"
#include "platform/files.h"
#include "spice/netlist.h"
#include "study/problem.h"

namespace cli {

namespace {

constexpr const char* kName = "spice";

struct SpiceOptions {
  std::string input;
  std::string output;
  std::string name;
  double length_mm = 0;
  // The parser's own record of --length-mm: its count() tells an option that was given from the
  // default 0 in length_mm. spice() dereferences it, so spice_command() must set it first.
  CLI::Option* length = nullptr;
  bool deck = false;
};

// Goes by the extension alone and does not open the file: "a/line.toml" gives ".toml", and a name
// without a dot gives an empty extension, which is no match.
bool is_problem(const std::string& path) {
  const std::string e = std::filesystem::path(path).extension().string();
  return platform::same_name(e, ".toml");
}

// Loads either kind of input into the same study::Problem, builds the whole netlist in text, and
// only then opens the output. A failure on the way therefore leaves the output file untouched.
int spice(const SpiceOptions& o) {
  std::string why, text;
  study::Problem p;
  const bool problem = is_problem(o.input);
  if (o.deck && !problem) return error(kName, "--deck writes a problem file's deck: " + o.input + " is no .toml");
  if (problem && o.length->count() > 0)
    return error(kName, "--length-mm is for a line file; the problem file " + o.input + " gives its line");
  // Both loaders fill p and why, so one test serves both. A null length tells load_line_file()
  // that none was given on the command line.
  if (problem ? !study::load_problem(o.input, p, why)
              : !study::load_line_file(o.input, o.length->count() > 0 ? &o.length_mm : nullptr, p, why))
    return error(kName, why);
  const std::string name = spice::subcircuit_name(o.name.empty() ? p.name : o.name);
  if (o.deck) {
    response::Problem solver;
    if (!study::solver_problem(p, solver, why)) return error(kName, why);
    spice::DeckOptions options;
    options.title = p.name + ": the problem " + o.input + " as a SPICE deck";
    options.name = name;
    if (!spice::write_deck(solver, options, text, why)) return error(kName, why);
  } else {
    response::LineData line;
    if (!study::solver_line(p, line, why) || !spice::write_subcircuit(line, name, text, why)) return error(kName, why);
  }
  Output out(o.output);
  // The short circuit keeps the order: commit() is reached only after a complete write, and
  // whichever step fails, failure() supplies the message.
  if (!out.ok() || !out.write(text) || !out.commit()) return error(kName, out.failure());
  return kSuccess;
}

}  // namespace

Run spice_command(CLI::App& app) {
  auto o = std::make_shared<SpiceOptions>();
  app.add_option("LINE", o->input,
                 "a saved modal report (.ev1 to .ev9), a line file (.lc1 to .lc9, with --length-mm) or a "
                 "problem file (.toml)")
      ->required();
  app.add_option("-o,--output", o->output, "the file to write (standard output when not given)")->option_text("FILE");
  app.add_option("--name", o->name, "the subcircuit's name (default: the file's name)");
  // The returned option is kept for spice()'s count() tests. PositiveNumber refuses zero and
  // negative lengths while parsing, before spice() is called.
  o->length = app.add_option("--length-mm", o->length_mm, "the line's length, for a line file")
                  ->option_text("L")
                  ->check(CLI::PositiveNumber);
  app.add_flag("--deck", o->deck, "the whole problem as a deck: networks, generators, nonlinear resistors");
  app.footer(
      "The subcircuit is the solver's model of the line: one lossless T element per mode and linear\n"
      "controlled sources, for ngspice, Xyce and the other SPICE simulators, 1 to 9 conductors.\n"
      "Pins: end 1 conductors 1..N, end 2 conductors 1..N, the reference conductor.");
  return [o] { return spice(*o); };
}

}  // namespace cli
