// surge solve PROBLEM.toml [-o DIR]: a problem file run as the F3 dialogue
// runs it (study/run.h).

#include <CLI/CLI.hpp>
#include <memory>
#include <string>

#include "commands.h"
#include "platform/signals.h"
#include "plot_command.h"
#include "report/picture.h"
#include "study/problem.h"
#include "study/run.h"

namespace cli {

namespace {

constexpr const char* kName = "solve";

struct SolveOptions {
  std::string problem;
  std::string output;
  std::string plot;
};

int solve(const SolveOptions& o) {
  // Checked before anything is loaded, so that a wrong picture name does not cost a whole run
  // first.
  if (!o.plot.empty() && !report::format_for(o.plot)) {
    error(kName, "the picture's name must end in .svg, .pdf or .png: " + o.plot);
    return kUsage;
  }
  study::Problem p;
  std::string why;
  if (!study::load_problem(o.problem, p, why)) return error(kName, why);
  const std::string dir = o.output.empty() ? study::default_output(p) : o.output;
  // An interrupt ends the programs of the run; the scratch folder goes
  // with this command's own end.
  const platform::StopOnSignal stop;
  const bool solved = study::solve_problem(p, dir, why);
  // Asked before solved is looked at, so an interrupted run is reported as interrupted and not
  // with the text in why. The status follows the shells' convention: SIGINT is signal 2 and gives
  // 130.
  if (const int sig = platform::StopOnSignal::stop_requested()) {
    error(kName, "interrupted");
    return 128 + sig;
  }
  if (!solved) return error(kName, why);
  if (o.plot.empty()) return kSuccess;
  PlotOptions plot;
  // The picture is drawn from the result file in dir, not from values in memory, so this part must
  // come after a successful solve.
  plot.result = dir + "/lresout.dat";
  plot.output = o.plot;
  plot.title = p.name;
  return draw_plot(plot);
}

}  // namespace

Run solve_command(CLI::App& app) {
  // The parser writes into these fields after this function has returned, and the callable reads
  // them later still. The shared pointer held by the callable keeps them alive; a local
  // SolveOptions would leave the parser with dangling references.
  auto o = std::make_shared<SolveOptions>();
  app.add_option("PROBLEM", o->problem, "the problem file (TOML)")->required();
  app.add_option("-o,--output", o->output, "the folder of the results (default: beside the problem, named after it)")
      ->option_text("DIR");
  app.add_option("--plot", o->plot, "also a picture of every line-end voltage, as surge plot draws it")
      ->option_text("FILE.svg|.pdf|.png");
  app.footer(
      "Runs the modal analysis and the solver on the problem as the F3 dialogue does, in a scratch\n"
      "folder, and writes DIR/lresout.dat (as the dialogue leaves it) and DIR/result.csv (as surge\n"
      "csv writes it); --plot draws the line-end voltages as surge plot does.  The README's\n"
      "\"Problems as files\" gives the problem file's keys.");
  return [o] { return solve(*o); };
}

}  // namespace cli
