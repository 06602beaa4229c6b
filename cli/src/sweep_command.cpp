// surge sweep SWEEP.toml [-o DIR] [-j N] [--shard K/N], and
// surge sweep merge -o DIR SHARD_DIR...: many runs of a problem
// (study/sweep.h).

#include <CLI/CLI.hpp>
#include <memory>
#include <string>
#include <vector>

#include "commands.h"
#include "platform/process.h"
#include "study/sweep.h"

namespace cli {

namespace {

constexpr const char* kName = "sweep";

struct SweepCommandOptions {
  std::string sweep;
  std::string output;
  // 0 stands for "not given". The range check on --jobs starts at 1 and applies to given values,
  // so a user cannot enter 0.
  int jobs = 0;
  std::string shard;
  CLI::App* merge = nullptr;
  std::string merge_output;
  std::vector<std::string> shards;
};

// The two-word command name makes the message start with "surge sweep merge: ", as the user typed
// it.
int merge(const SweepCommandOptions& o) {
  std::string why;
  if (!study::merge_shards(o.shards, o.merge_output, why)) return error("sweep merge", why);
  return kSuccess;
}

int sweep(const SweepCommandOptions& o) {
  // run() sees only that sweep was parsed, since merge is nested below it, so the choice between
  // the two is made here. It must come first: a merge has no sweep file, and the next test would
  // refuse it.
  if (o.merge->parsed()) return merge(o);
  // SWEEP cannot be marked as required in the parser, because "surge sweep merge" goes without it.
  if (o.sweep.empty()) {
    error(kName, "no sweep file given; 'surge sweep --help' says how");
    return kUsage;
  }
  study::SweepOptions options;
  std::string why;
  if (!o.shard.empty() && !study::parse_shard(o.shard, options.shard, why)) {
    error(kName, why);
    return kUsage;
  }
  study::Sweep s;
  if (!study::load_sweep(o.sweep, s, why)) return error(kName, why);
  options.output = o.output;
  options.jobs = o.jobs;
  options.progress = platform::stderr_is_terminal();
  const study::SweepOutcome out = study::run_sweep(s, options);
  // The order matters: an error of the sweep as a whole comes first, then an interruption, and
  // failed cases are reported only for a sweep that ran to its end.
  if (!out.error.empty()) return error(kName, out.error);
  // Gives "1 case" but "12 cases"; with 3 failures the message below reads "3 of 12 cases failed".
  const std::string cases = std::to_string(out.cases) + " case" + (out.cases == 1 ? "" : "s");
  if (out.stopped) {
    error(kName,
          "interrupted: the cases done are kept in " + out.output + "; the same command goes on with the others");
    // 128 + 2, the status shells give a program ended by SIGINT.
    return 130;
  }
  if (out.failed > 0)
    return error(kName, std::to_string(out.failed) + " of " + cases + " failed; their rows in " + out.output +
                            "/summary.csv say why");
  return kSuccess;
}

}  // namespace

Run sweep_command(CLI::App& app) {
  auto o = std::make_shared<SweepCommandOptions>();
  app.add_option("SWEEP", o->sweep, "the sweep file (TOML)");
  app.add_option("-o,--output", o->output,
                 "the sweep's folder (default: beside the sweep file, named after it and the shard)")
      ->option_text("DIR");
  app.add_option("-j,--jobs", o->jobs, "cases run at once (default: every core)")
      ->option_text("N")
      ->check(CLI::Range(1, 4096));
  app.add_option("--shard", o->shard, "run every N-th case from the K-th (for several machines)")->option_text("K/N");
  o->merge = app.add_subcommand("merge", "Join the summaries of a sweep's shards into the summary of a single run");
  // merge has its own -o with its own variable. Here it is required, while for a plain sweep it
  // may be left out and run_sweep() gets an empty string.
  o->merge->add_option("-o,--output", o->merge_output, "the folder of the joined summary")
      ->option_text("DIR")
      ->required();
  o->merge->add_option("SHARD_DIR", o->shards, "the folders of the shards")->required();
  app.footer(
      "Every combination of the [[vary]] tables' values is a case, run in DIR/case-NNNN as surge\n"
      "solve runs a problem; DIR/summary.csv holds one row per case: the values, and the peak of\n"
      "every line-end voltage with its time.  A case done before is not run again, so an\n"
      "interrupted sweep goes on where it stopped.  The README's \"Sweeps\" tells the keys and how to\n"
      "spread a sweep over machines with GNU parallel or a Slurm job array.");
  return [o] { return sweep(*o); };
}

}  // namespace cli
