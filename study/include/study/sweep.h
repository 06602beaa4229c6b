// A sweep: a base problem and the values to vary in it, every
// combination one case.  The cases run in parallel, each in a folder of
// its own under the sweep's folder, which keeps its working files and
// its result; a case done before is not run again, so a sweep that was
// stopped goes on where it stopped.  summary.csv holds one row per case
// in case order: `case`, each varied value, the peak and its time of
// every line-end voltage, and the error of a case that failed.  A shard
// K/N runs every N-th case from the K-th; the summaries of all shards
// merge into the one a single run writes, byte for byte.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "study/problem.h"

namespace study {

struct Vary {
  std::string what;            // a value of the problem, as set_value names it
  std::vector<double> values;  // in the order they are taken
  int line = 0;                // of its table in the sweep file
};

struct Sweep {
  std::string path;  // the sweep file
  std::string name;  // its file name without ".toml"
  Problem problem;   // the base problem
  std::vector<Vary> vary;
  // Every case's values, one per table of `vary`: the combinations with
  // the last table's values changing fastest.
  std::vector<std::vector<double>> cases;
};

// Reads a sweep file and its base problem, and checks every case: a
// value the problem cannot take, in any case, is refused here with a
// message naming the [[vary]] table and key, before anything runs.
bool load_sweep(const std::string& path, Sweep& out, std::string& error);

// The problem of case `index` (0-based).
bool case_problem(const Sweep& s, std::size_t index, Problem& out, std::string& error);

// A shard: every `count`-th case from the `index`-th (1-based); 1/1 is
// every case.
struct Shard {
  int index = 1;
  int count = 1;
};
// "K/N" with 1 <= K <= N; false with a message otherwise.
bool parse_shard(std::string_view text, Shard& out, std::string& error);

struct SweepOptions {
  std::string output;  // the sweep's folder; empty: default_sweep_output
  int jobs = 0;        // cases at once; 0: every core this process may use
  Shard shard;
  bool progress = false;  // draw a progress bar on stderr
};

// The folder of a sweep when none is given: beside the sweep file, named
// after it, and after the shard when it is one (ribbon-sweep,
// ribbon-sweep-2-of-4).
std::string default_sweep_output(const Sweep& s, const Shard& shard);

struct SweepOutcome {
  bool complete = false;  // every case of the shard has its row: summary.csv is written
  bool stopped = false;   // an interrupt ended it first
  std::size_t cases = 0;  // of the shard
  std::size_t failed = 0;
  std::size_t run = 0;  // run now (the others were done before)
  std::string error;    // why it could not go on (a folder that cannot be written ...)
  std::string output;   // the folder
};

SweepOutcome run_sweep(const Sweep& s, const SweepOptions& options);

// Joins the summaries of the shards' folders into `output`/summary.csv,
// the file one run of the whole sweep writes.  False with a message when
// the folders are not shards of one sweep or a case is missing.
bool merge_shards(const std::vector<std::string>& shard_folders, const std::string& output, std::string& error);

// The name of case `index`'s folder among `total`: case-0001 ...
std::string case_folder_name(std::size_t index, std::size_t total);

}  // namespace study
