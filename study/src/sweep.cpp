/*
 * Runs a parameter study. A TOML sweep file is expanded into every combination of its varied
 * values, each case runs in its own folder on a pool of threads, and the peaks go into one CSV
 * summary. load_sweep checks all cases before anything runs, and case_problem rebuilds the problem
 * of one case when it is needed. run_sweep fingerprints the working files of each case and takes
 * over a folder whose marker carries the same fingerprint, so a stopped sweep goes on where it
 * was. merge_shards joins the summaries of shards that finished, told apart by the sweep
 * fingerprint in their shard files.
 */
#include "study/sweep.h"

#include <toml++/toml.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <filesystem>
#include <map>
#include <mutex>
#include <thread>

#include "formats/file_names.h"
#include "platform/files.h"
#include "platform/process.h"
#include "platform/signals.h"
#include "study/run.h"
#include "values.h"

namespace study {

namespace fs = std::filesystem;

namespace {

// Later runs and merge_shards look for these names in folders already on disk, so after a
// renaming, finished cases and shards are no longer found.
constexpr const char* kSummaryFile = "summary.csv";
constexpr const char* kShardFile = "sweep-shard.txt";
constexpr const char* kCaseMarker = "case.done";
// More cases than this is a mistake in the sweep file (a count too many).
constexpr std::size_t kMostCases = 1000000;

// FNV-1a, 64 bits: the fingerprint of a case's working files and of a
// whole sweep.
struct Hash {
  std::uint64_t h = 1469598103934665603ull;
  // The separator after each text keeps neighbours apart: "ab" then "c" must not hash like "a"
  // then "bc". Bytes are taken as unsigned so the result does not depend on the sign of char.
  void add(std::string_view s) {
    for (unsigned char c : s) {
      h ^= c;
      h *= 1099511628211ull;
    }
    add_separator();
  }
  void add_separator() {
    h ^= 0xff;
    h *= 1099511628211ull;
  }
  // Sixteen digits, padded with zeros, and the closing null fill the 17 bytes exactly.
  std::string hex() const {
    char buf[17];
    std::snprintf(buf, sizeof buf, "%016llx", static_cast<unsigned long long>(h));
    return buf;
  }
};

// A change in which texts are hashed, or in their order, makes the marker of every case done
// before stale, and all of them run again.
std::string input_hash(const WorkingFiles& w) {
  Hash h;
  h.add(w.matrix);
  h.add(w.modal_report);
  h.add(w.time);
  h.add(w.network);
  return h.hex();
}

// Quotes a field only if it holds a comma, a quote or a line end, and doubles the quotes inside:
// 5" pipe becomes "5"" pipe".
std::string csv_field(std::string_view s) {
  if (s.find_first_of(",\"\r\n") == std::string_view::npos) return std::string(s);
  std::string q = "\"";
  for (char c : s) q += c == '"' ? std::string("\"\"") : std::string(1, c);
  return q + "\"";
}

// The column order must match case_row: the case, the varied values, a peak and its time for each
// curve, the error. Curves go by end, then by conductor; for n = 2 they are v1_end1, v2_end1,
// v1_end2, v2_end2.
std::string header_row(const Sweep& s) {
  std::string h = "case";
  for (const Vary& v : s.vary) h += "," + csv_field(v.what);
  for (int e = 1; e <= 2; ++e)
    for (int j = 1; j <= s.problem.n; ++j) {
      const std::string v = "v" + std::to_string(j) + "_end" + std::to_string(e);
      h += ",peak_" + v + "_V,tpeak_" + v + "_s";
    }
  return h + ",error\n";
}

// Null peaks give two empty fields for each curve, so the error stays in its column: case 1 with
// the value 5 and n = 1 gives "1,5,,,,,". run_sweep also hashes this empty form of the row into
// the sweep's fingerprint.
std::string case_row(const Sweep& s, std::size_t index, const Peaks* peaks, const std::string& error) {
  std::string r = std::to_string(index + 1);
  for (double v : s.cases[index]) r += "," + format_value(v);
  const std::size_t curves = static_cast<std::size_t>(2 * s.problem.n);
  for (std::size_t c = 0; c < curves; ++c)
    r += peaks ? "," + peaks->value[c] + "," + peaks->time[c] : std::string(",,");
  return r + "," + csv_field(error) + "\n";
}

// The marker a done case leaves last in its folder: the fingerprint of
// the working files it ran on, the size of its result, its summary row.
struct Marker {
  std::string input;
  long long result_size = -1;  // -1: a failed case, which needs none
  // Kept with its line end; parse_marker refuses a row without one as cut short.
  std::string row;
};

// The row goes last because a quoted error in it may hold line ends; parse_marker takes all that
// follows "row " as the row.
std::string marker_text(const Marker& m) {
  return "input " + m.input + "\nresult " + std::to_string(m.result_size) + "\nrow " + m.row;
}

bool parse_marker(const std::string& text, Marker& m) {
  const std::size_t a = text.find('\n'), b = a == std::string::npos ? a : text.find('\n', a + 1);
  // If the first line end is missing, b is npos as well, so a + 1 and b + 1 are used only when
  // both line ends were found.
  if (b == std::string::npos || !text.starts_with("input ") || text.compare(a + 1, 7, "result ") != 0 ||
      text.compare(b + 1, 4, "row ") != 0)
    return false;
  m.input = text.substr(6, a - 6);
  // The 8 skips the line end and the seven characters of "result "; atoll stops at the next line
  // end.
  m.result_size = std::atoll(text.c_str() + a + 8);
  m.row = text.substr(b + 5);
  return !m.row.empty() && m.row.back() == '\n';
}

// The row of a case done before with these very working files, whose
// result is still there whole; empty otherwise.
std::string done_row(const std::string& folder, const std::string& input) {
  std::string text;
  Marker m;
  if (!platform::read_whole_file((fs::path(folder) / kCaseMarker).string(), text) || !parse_marker(text, m) ||
      m.input != input)
    return {};
  // A failed case has -1 here and skips the check of the result file, so its recorded failure is
  // taken over and not run again.
  if (m.result_size >= 0) {
    std::error_code ec;
    const auto size = fs::file_size(fs::path(folder) / formats::kResultFile, ec);
    if (ec || static_cast<long long>(size) != m.result_size) return {};
  }
  return m.row;
}

// run_sweep compares this text byte for byte, and merge_shards scans it with sscanf and writes the
// same layout itself. A change here must be made there too.
std::string shard_text(const std::string& fingerprint, std::size_t cases, const Shard& shard) {
  return "surge sweep shard\nsweep " + fingerprint + "\ncases " + std::to_string(cases) + "\nshard " +
         std::to_string(shard.index) + "/" + std::to_string(shard.count) + "\n";
}

std::string format_significant(double v, int digits) {
  char buf[40];
  std::snprintf(buf, sizeof buf, "%.*g", digits, v);
  return buf;
}

// A bare file name has no parent path; "." then stands for the current folder.
std::string folder_of(const std::string& path) {
  const std::string f = fs::path(path).parent_path().string();
  return f.empty() ? "." : f;
}

// Fills the Sweep it was given, by reference, and writes the message of the first failure into the
// caller's string. s_.path must be set before load, since messages name it and a relative problem
// path starts from its folder.
class SweepLoader {
 public:
  SweepLoader(Sweep& s, std::string& error) : s_(s), error_(error) {}

  // Returns false so that a caller can report and leave in one statement. Without a node, or a
  // position for it, the line number is left out. A message reads like "a.toml:7: [[vary]] 1
  // count: missing ...".
  bool fail(const toml::node* at, const std::string& table, const std::string& key, const std::string& message) {
    error_ = s_.path;
    if (at && at->source().begin.line > 0) error_ += ":" + std::to_string(at->source().begin.line);
    error_ += ": " + (table.empty() ? "" : table + " ") + (key.empty() ? "" : key + ": ") + message;
    return false;
  }

  bool load(std::string_view text) {
    toml::table root;
    try {
      root = toml::parse(text, s_.path);
    } catch (const toml::parse_error& e) {
      error_ =
          s_.path + ":" + std::to_string(e.source().begin.line) + ": not a TOML file: " + std::string(e.description());
      return false;
    }
    // An unknown key is an error, not ignored, so a misspelt one cannot quietly change what the
    // sweep does.
    for (const auto& [k, v] : root)
      if (k.str() != "problem" && k.str() != "vary")
        return fail(&v, "", std::string(k.str()), "unknown key (known: problem, vary)");
    const toml::node* problem = root.get("problem");
    const auto name = problem ? problem->value<std::string>() : std::nullopt;
    if (!name) return fail(problem, "", "problem", "missing: the problem file the cases vary (\"ribbon.toml\")");
    const fs::path p(*name);
    const std::string path = p.is_absolute() ? *name : (fs::path(folder_of(s_.path)) / p).string();
    std::string why;
    // The problem must be loaded before the vary tables, because table() checks each name against
    // its networks and its line.
    if (!load_problem(path, s_.problem, why)) return fail(problem, "", "problem", why);
    const toml::node* vary = root.get("vary");
    const toml::array* tables = vary ? vary->as_array() : nullptr;
    if (!tables || tables->empty() || !tables->is_array_of_tables())
      return fail(vary, "", "vary", "missing: one [[vary]] table or more, each with what and its values");
    std::size_t total = 1;
    for (std::size_t i = 0; i < tables->size(); ++i) {
      if (!table((*(*tables)[i].as_table()), i + 1)) return false;
      // The limit is tested after each table, so the product is at most kMostCases before every
      // multiplication, and combine() never builds a longer list.
      total *= s_.vary.back().values.size();
      if (total > kMostCases)
        return fail(&(*tables)[i], "[[vary]] " + std::to_string(i + 1), "",
                    "the sweep would have more than " + std::to_string(kMostCases) + " cases");
    }
    combine();
    return check_cases();
  }

 private:
  // Reads one [[vary]] table and appends it to s_.vary only when all of it is good. The index is
  // 1-based and serves the messages.
  bool table(const toml::table& t, std::size_t index) {
    const std::string name = "[[vary]] " + std::to_string(index);
    for (const auto& [k, v] : t) {
      const std::string_view key = k.str();
      if (key != "what" && key != "values" && key != "from" && key != "to" && key != "count" && key != "scale")
        return fail(&v, name, std::string(key), "unknown key (known: what, values, from, to, count, scale)");
    }
    Vary v;
    v.line = static_cast<int>(t.source().begin.line);
    const auto what = t.get("what") ? t.get("what")->value<std::string>() : std::nullopt;
    if (!what) return fail(&t, name, "what", "missing: the value to vary (\"end2.conductor2.R\")");
    v.what = *what;
    std::string why;
    if (!check_value_name(s_.problem, v.what, why)) return fail(t.get("what"), name, "what", why);
    // Two tables of one name would set the same value twice in each case, and the later one would
    // win.
    for (const Vary& other : s_.vary)
      if (other.what == v.what) return fail(t.get("what"), name, "what", "\"" + v.what + "\" is varied twice");
    const toml::node* values = t.get("values");
    // Scale counts as part of a range, so values together with scale alone is refused too.
    const bool range = t.get("from") || t.get("to") || t.get("count") || t.get("scale");
    if (values && range) return fail(values, name, "values", "give either values or from, to and count, not both");
    if (values) {
      const toml::array* a = values->as_array();
      if (!a || a->empty()) return fail(values, name, "values", "not a list of one number or more");
      for (std::size_t i = 0; i < a->size(); ++i) {
        const auto x = (*a)[i].value<double>();
        // Whole numbers pass as well as fractions. TOML also allows inf and nan, which are refused
        // here.
        if (!x || !(*a)[i].is_number() || !std::isfinite(*x))
          return fail(&(*a)[i], name, "values[" + std::to_string(i + 1) + "]", "not a number");
        v.values.push_back(*x);
      }
    } else {
      double from = 0, to = 0;
      if (!number(t, name, "from", from) || !number(t, name, "to", to)) return false;
      const toml::node* count = t.get("count");
      // value_exact takes only a TOML integer, so a count of 5.0 is refused. The upper limit is
      // checked here, before the loop below fills the list.
      const auto c = count ? count->value_exact<int64_t>() : std::nullopt;
      if (!c || *c < 1 || static_cast<std::size_t>(*c) > kMostCases)
        return fail(count ? count : &t, name, "count", "missing or not a whole number of 1 or more");
      std::string scale = "lin";
      if (const toml::node* sc = t.get("scale")) {
        const auto s = sc->value<std::string>();
        if (!s || (*s != "lin" && *s != "log")) return fail(sc, name, "scale", "\"lin\" or \"log\"");
        scale = *s;
      }
      // With both ends of one sign, to / from is positive and the power below is a real number;
      // negative ranges work as well.
      if (scale == "log" && !(from > 0 && to > 0) && !(from < 0 && to < 0))
        return fail(t.get("from"), name, "from", "a log scale needs from and to of the same sign, not 0");
      for (int64_t i = 0; i < *c; ++i) {
        // The fraction of the way from the first value to the last; a count of 1 would otherwise
        // divide by zero.
        const double f = *c == 1 ? 0.0 : static_cast<double>(i) / static_cast<double>(*c - 1);
        // From 1 to 100 with a count of 3, f is 0, 0.5 and 1: lin gives 1, 50.5, 100 and log gives
        // 1, 10, 100.
        double x = scale == "lin" ? from + (to - from) * f : from * std::pow(to / from, f);
        // Twelve digits: 1e-09, not the 9.999999999999999e-10 of the power.
        x = std::strtod(format_significant(x, 12).c_str(), nullptr);
        // The last value is the one typed, free of the power's error and of the rounding to twelve
        // digits.
        if (i == *c - 1) x = to;
        v.values.push_back(x);
      }
    }
    s_.vary.push_back(std::move(v));
    return true;
  }

  // Reads a finite number that must be there. A missing key is reported at the table's line and a
  // wrong one at its own; v is set only on success.
  bool number(const toml::table& t, const std::string& name, const char* key, double& v) {
    const toml::node* n = t.get(key);
    const auto x = n ? n->value<double>() : std::nullopt;
    if (!x || !n->is_number() || !std::isfinite(*x))
      return fail(n ? n : &t, name, key, n ? "not a number" : "missing (values, or from, to and count)");
    v = *x;
    return true;
  }

  // Counts through the tables like an odometer, the last one fastest: tables of 2 and 3 values
  // give six cases, (1,1), (1,2), (1,3), (2,1) and so on. Case numbers, folder names and shards
  // all follow this order. Each table must hold a value or more, which table() ensures.
  void combine() {
    std::vector<std::size_t> at(s_.vary.size(), 0);
    for (;;) {
      std::vector<double> c;
      for (std::size_t t = 0; t < s_.vary.size(); ++t) c.push_back(s_.vary[t].values[at[t]]);
      s_.cases.push_back(std::move(c));
      // A position that reaches the end of its table goes back to 0 and the carry moves to the
      // table before it. When t gets to 0 the first table has run out too, and all combinations
      // are made.
      std::size_t t = s_.vary.size();
      while (t > 0 && ++at[t - 1] == s_.vary[t - 1].values.size()) at[--t] = 0;
      if (t == 0) return;
    }
  }

  // Every case set up as it will run: a value its form refuses stops the
  // sweep here, naming the table and the value.
  bool check_cases() {
    for (std::size_t c = 0; c < s_.cases.size(); ++c) {
      Problem p = s_.problem;
      // The values go into a fresh copy of the problem in table order, as in case_problem. Each is
      // checked against the slot as the earlier ones left it, so the two loops must keep the same
      // order.
      for (std::size_t t = 0; t < s_.vary.size(); ++t) {
        std::string why;
        if (!set_value(p, s_.vary[t].what, s_.cases[c][t], why)) {
          const std::vector<double>& values = s_.vary[t].values;
          // A case holds values, not positions, so the place in the table is searched for. The
          // case has exact copies, so comparing doubles for equality finds it.
          const std::size_t at =
              static_cast<std::size_t>(std::find(values.begin(), values.end(), s_.cases[c][t]) - values.begin());
          // With a single table the value's number is the case number already, so the case is
          // named only when there are more tables.
          error_ = s_.path + (s_.vary[t].line > 0 ? ":" + std::to_string(s_.vary[t].line) : "") + ": [[vary]] " +
                   std::to_string(t + 1) + " values[" + std::to_string(at + 1) + "]: " + why +
                   (s_.vary.size() > 1 ? " (case " + std::to_string(c + 1) + ")" : "");
          return false;
        }
      }
    }
    return true;
  }

  Sweep& s_;
  std::string& error_;
};

}  // namespace

// Works on a local Sweep and moves it out at the end, so out is unchanged when loading fails.
bool load_sweep(const std::string& path, Sweep& out, std::string& error) {
  Sweep s;
  s.path = path;
  std::string base = fs::path(path).filename().string();
  // A file called just ".toml" keeps its name, since cutting it would leave the sweep without one.
  if (base.size() > 5 && platform::same_name(base.substr(base.size() - 5), ".toml")) base.resize(base.size() - 5);
  s.name = base;
  std::string text;
  std::error_code ec;
  if (!fs::is_regular_file(path, ec) || !platform::read_whole_file(path, text)) {
    error = "there is no sweep file " + path;
    return false;
  }
  SweepLoader loader(s, error);
  if (!loader.load(text)) return false;
  out = std::move(s);
  return true;
}

// The index is 0-based and must be below s.cases.size(). out is set only when every value was
// taken.
bool case_problem(const Sweep& s, std::size_t index, Problem& out, std::string& error) {
  Problem p = s.problem;
  for (std::size_t t = 0; t < s.vary.size(); ++t)
    if (!set_value(p, s.vary[t].what, s.cases[index][t], error)) return false;
  out = std::move(p);
  return true;
}

bool parse_shard(std::string_view text, Shard& out, std::string& error) {
  const std::size_t slash = text.find('/');
  // Takes digits only, without sign or space. Six at most keep the number at 999999 or less, so v
  // cannot overflow.
  const auto whole = [](std::string_view s, int& v) {
    if (s.empty() || s.size() > 6) return false;
    v = 0;
    for (char c : s) {
      if (c < '0' || c > '9') return false;
      v = v * 10 + (c - '0');
    }
    return true;
  };
  Shard s;
  // The text is cut at the first slash, so "1/2/3" fails on the second one, which is no digit.
  // "5/4" and "0/4" pass here and are refused by the range test below.
  if (slash == std::string_view::npos || !whole(text.substr(0, slash), s.index) ||
      !whole(text.substr(slash + 1), s.count) || s.count < 1) {
    error = "--shard " + std::string(text) + ": not K/N (the K-th of N shards, 1 <= K <= N)";
    return false;
  }
  if (s.index < 1 || s.index > s.count) {
    error = "--shard " + std::string(text) + ": shard " + std::to_string(s.index) + " is beyond 1 to " +
            std::to_string(s.count);
    return false;
  }
  out = s;
  return true;
}

// The folder lies beside the sweep file. Shard 2 of 4 of a sweep named ribbon goes to
// ribbon-2-of-4, so shards do not share a folder.
std::string default_sweep_output(const Sweep& s, const Shard& shard) {
  std::string name = s.name;
  if (shard.count > 1) name += "-" + std::to_string(shard.index) + "-of-" + std::to_string(shard.count);
  return (fs::path(s.path).parent_path() / name).string();
}

// Four digits, and one more for each power of ten from 10000 cases on, so that names sort in case
// order: index 0 of 12 is case-0001, index 0 of 10000 is case-00001.
std::string case_folder_name(std::size_t index, std::size_t total) {
  int width = 4;
  for (std::size_t t = total; t >= 10000; t /= 10) ++width;
  char buf[32];
  std::snprintf(buf, sizeof buf, "case-%0*zu", width, index + 1);
  return buf;
}

namespace {

// The progress bar, redrawn on stderr's line.
void draw_progress(std::size_t done, std::size_t total, std::size_t failed, double seconds, std::size_t run) {
  constexpr int kWidth = 30;
  // An empty total draws a full bar and avoids dividing by zero. The fraction is cut, not rounded:
  // 10 of 40 gives 7 signs, then the arrow and 22 blanks.
  const int filled = total ? static_cast<int>(static_cast<double>(done) / static_cast<double>(total) * kWidth) : kWidth;
  std::string bar(static_cast<std::size_t>(filled), '=');
  if (filled < kWidth) bar += '>' + std::string(static_cast<std::size_t>(kWidth - filled - 1), ' ');
  char line[160];
  // The rate counts only the cases run now; those taken over from earlier runs take next to no
  // time and would inflate it.
  std::snprintf(line, sizeof line, "\r%zu/%zu cases [%s] %zu failed, %.1f cases/s ", done, total, bar.c_str(), failed,
                seconds > 0 ? static_cast<double>(run) / seconds : 0.0);
  std::fputs(line, stderr);
  std::fflush(stderr);
}

}  // namespace

SweepOutcome run_sweep(const Sweep& s, const SweepOptions& options) {
  SweepOutcome out;
  out.output = options.output.empty() ? default_sweep_output(s, options.shard) : options.output;
  std::error_code ec;
  fs::create_directories(out.output, ec);
  // The error code above is not looked at: what counts is that the folder is there now, made just
  // now or before.
  if (!fs::is_directory(out.output, ec)) {
    out.error = "cannot make the folder " + out.output;
    return out;
  }
  // The cases of the shard, the fingerprints of their working files, and
  // the sweep's over every case (the same in every shard).  The files
  // themselves are made again by the case's worker when it runs: kept
  // for every case, they would take gigabytes for a long sweep of a
  // large line.
  const std::size_t total = s.cases.size();
  const auto files_of = [&s](std::size_t c, WorkingFiles& files, std::string& error) {
    Problem p;
    if (!case_problem(s, c, p, error)) return false;
    files = working_files(p);
    return true;
  };
  std::vector<std::size_t> mine;
  std::vector<std::string> inputs(total);
  Hash whole;
  // Header, values and working files of all cases go in, not just this shard's, so shards of one
  // sweep get the same fingerprint and a changed sweep another.
  whole.add(header_row(s));
  for (std::size_t c = 0; c < total; ++c) {
    WorkingFiles files;
    if (!files_of(c, files, out.error)) return out;
    inputs[c] = input_hash(files);
    whole.add(case_row(s, c, nullptr, ""));
    whole.add(inputs[c]);
    // Cases are dealt out in turn: with 7 cases, shard 2 of 3 gets c = 1 and 4, which are cases 2
    // and 5.
    if (c % static_cast<std::size_t>(options.shard.count) == static_cast<std::size_t>(options.shard.index - 1))
      mine.push_back(c);
  }
  out.cases = mine.size();
  // A summary left in the folder by another sweep, or by this one before
  // it was changed, never stands for this one: it goes before any case
  // runs, and this run writes its own once every case has its row.
  const std::string summary_path = (fs::path(out.output) / kSummaryFile).string();
  const std::string shard_path = (fs::path(out.output) / kShardFile).string();
  const std::string shard_file = shard_text(whole.hex(), total, options.shard);
  std::string before;
  // The same text means the same sweep cut the same way, so its summary may stay until this run
  // replaces it.
  if (!(platform::read_whole_file(shard_path, before) && before == shard_file) &&
      !(platform::remove_file(summary_path) && platform::remove_file(shard_path))) {
    out.error = "cannot remove the summary of another sweep, " + summary_path;
    return out;
  }

  std::vector<std::string> rows(total);
  std::vector<char> failed(total, 0);
  std::atomic<std::size_t> next{0}, done{0}, run{0}, failures{0};
  std::mutex m;
  std::condition_variable finished;
  std::string fatal;
  const platform::StopOnSignal stop;
  const auto start = std::chrono::steady_clock::now();

  // The body of each worker: take the next case, take over its row or run it, store the row. It
  // ends when the cases run out, at a stop request, or once any worker has set fatal.
  const auto work = [&] {
    for (;;) {
      if (platform::StopOnSignal::stop_requested()) return;
      {
        // fatal is a plain string shared by the workers, so it is read under the lock. The lock is
        // not held while a case runs.
        const std::lock_guard<std::mutex> lock(m);
        if (!fatal.empty()) return;
      }
      // The atomic step gives each place in mine to one worker only. At the end each worker may
      // draw one number beyond the list, which the next line catches.
      const std::size_t k = next++;
      if (k >= mine.size()) return;
      const std::size_t c = mine[k];
      const std::string folder = (fs::path(out.output) / case_folder_name(c, total)).string();
      std::string row = done_row(folder, inputs[c]);
      if (row.empty()) {
        std::error_code e;
        // What an unfinished run left must go first, since create_directory returns false for a
        // folder that exists and that counts as a failure here.
        fs::remove_all(folder, e);
        if (!fs::create_directory(folder, e)) {
          const std::lock_guard<std::mutex> lock(m);
          fatal = "cannot make the folder " + folder;
          return;
        }
        WorkingFiles files;
        std::string unset;
        if (!files_of(c, files, unset)) {
          const std::lock_guard<std::mutex> lock(m);
          fatal = unset;
          return;
        }
        const RunOutcome r = run_in_folder(files, folder);
        // A case whose run an interrupt cut is run again next time; one
        // whose programs had run to their end when it came is kept.
        if (r.stopped || (!r.ok && platform::StopOnSignal::stop_requested())) return;
        Marker marker;
        marker.input = inputs[c];
        Peaks peaks;
        std::string why = r.error;
        bool lasting = true;
        if (r.ok && read_peaks((fs::path(folder) / formats::kResultFile).string(), peaks, why)) {
          marker.result_size = static_cast<long long>(fs::file_size(fs::path(folder) / formats::kResultFile, e));
          marker.row = case_row(s, c, &peaks, "");
        } else {
          marker.row = case_row(s, c, nullptr, why.empty() ? "the run failed" : why);
          // If r.ok is true here, the run ended but its result could not be read. That is not
          // taken as lasting: the row goes into this summary, but no marker is left and the case
          // runs again next time.
          lasting = !r.ok && r.lasting;
        }
        // The marker is written last, whole under its name: a case stopped
        // before it is run again, and so is a case whose failure may not
        // last (a program that could not start or was killed, a full disk).
        const fs::path part = fs::path(folder) / "case.part";
        // The comma runs the rename, which sets e, and then tests e. A marker that cannot be
        // written stops the whole sweep.
        if (lasting && (!platform::write_work_file(part.string(), marker_text(marker)) ||
                        (fs::rename(part, fs::path(folder) / kCaseMarker, e), e))) {
          const std::lock_guard<std::mutex> lock(m);
          fatal = "cannot write " + (fs::path(folder) / kCaseMarker).string();
          return;
        }
        row = marker.row;
        ++run;
      }
      // A failed case's row ends in its error; a done one in an empty field.
      const bool bad = row.size() < 2 || row[row.size() - 2] != ',';
      {
        const std::lock_guard<std::mutex> lock(m);
        rows[c] = std::move(row);
        failed[c] = bad;
      }
      if (bad) ++failures;
      // Raised only after the row is stored, so done equal to mine.size() means that every row is
      // there.
      ++done;
      finished.notify_one();
    }
  };

  const int jobs = options.jobs > 0 ? options.jobs : platform::available_cores();
  std::vector<std::thread> workers;
  // No more threads than cases; an empty shard starts none and still writes a summary with only a
  // header.
  for (int j = 0; j < jobs && static_cast<std::size_t>(j) < mine.size(); ++j) workers.emplace_back(work);
  if (options.progress) {
    std::unique_lock<std::mutex> lock(m);
    while (done < mine.size() && !platform::StopOnSignal::stop_requested() && fatal.empty()) {
      // The time limit is needed: a worker that stops on a signal or sets fatal notifies nobody,
      // and the loop must still notice. The wait releases the lock so that workers can store their
      // rows.
      finished.wait_for(lock, std::chrono::milliseconds(100));
      const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
      draw_progress(done, mine.size(), failures, seconds, run);
    }
  }
  // After the joins no worker is left, so rows and fatal are read below without the lock.
  for (std::thread& t : workers) t.join();
  if (options.progress) {
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    draw_progress(done, mine.size(), failures, seconds, run);
    std::fputs("\n", stderr);
  }
  out.run = run;
  out.failed = failures;
  if (!fatal.empty()) {
    out.error = fatal;
    return out;
  }
  // No summary is written for a part of the cases. The markers of the finished ones stay, and the
  // next run takes them over.
  if (platform::StopOnSignal::stop_requested() || done < mine.size()) {
    out.stopped = true;
    out.cases = mine.size();
    return out;
  }
  std::string summary = header_row(s);
  for (std::size_t c : mine) summary += rows[c];
  // The shard file goes last because merge_shards takes it as the sign of a finished shard.
  if (!platform::write_whole_file(summary_path, summary) || !platform::write_whole_file(shard_path, shard_file)) {
    out.error = "cannot write " + summary_path;
    return out;
  }
  out.complete = true;
  return out;
}

bool merge_shards(const std::vector<std::string>& shard_folders, const std::string& output, std::string& error) {
  if (shard_folders.empty()) {
    error = "no shard folders to merge";
    return false;
  }
  std::string fingerprint, header;
  std::size_t total = 0;
  int count = 0;
  // Sorted by case number, so the joined summary is in case order whatever the order of the
  // folders.
  std::map<std::size_t, std::string> rows;
  std::map<int, std::string> seen;  // shard index -> folder
  for (const std::string& folder : shard_folders) {
    std::error_code same;
    // An output folder that does not exist yet makes equivalent return false with an error code,
    // which is the usual case and passes.
    if (fs::equivalent(output, folder, same)) {
      error = "the joined summary would replace the shard's own in " + folder + ": give another folder with -o";
      return false;
    }
    std::string text, summary;
    const std::string manifest = (fs::path(folder) / kShardFile).string();
    if (!platform::read_whole_file(manifest, text)) {
      error = folder + " holds no finished shard of a sweep (no " + kShardFile + ")";
      return false;
    }
    char hash[40] = {};
    unsigned long long cases = 0;
    int k = 0, n = 0;
    // The width 39 leaves room for the closing null in hash. All four values must be read for the
    // file to count.
    if (std::sscanf(text.c_str(), "surge sweep shard\nsweep %39s\ncases %llu\nshard %d/%d", hash, &cases, &k, &n) !=
        4) {
      error = manifest + " is not a sweep's shard file";
      return false;
    }
    // The first folder sets the fingerprint, the case total and the shard count that every later
    // one must match.
    if (fingerprint.empty()) {
      fingerprint = hash;
      total = cases;
      count = n;
    } else if (fingerprint != hash || total != cases || count != n) {
      error = folder + " is a shard of another sweep than " + shard_folders.front() +
              " (or of the same sweep changed, or cut into another number of shards)";
      return false;
    }
    // The same folder given twice passes; its rows just replace themselves.
    if (seen.count(k) && seen[k] != folder) {
      error = folder + " and " + seen[k] + " are both shard " + std::to_string(k) + "/" + std::to_string(n);
      return false;
    }
    seen[k] = folder;
    if (!platform::read_whole_file((fs::path(folder) / kSummaryFile).string(), summary)) {
      error = "there is no " + std::string(kSummaryFile) + " in " + folder;
      return false;
    }
    const std::size_t eol = summary.find('\n');
    if (eol == std::string::npos) {
      error = (fs::path(folder) / kSummaryFile).string() + " holds no header";
      return false;
    }
    if (header.empty()) header = summary.substr(0, eol + 1);
    if (summary.compare(0, eol + 1, header) != 0) {
      error = (fs::path(folder) / kSummaryFile).string() + " has other columns than the other shards";
      return false;
    }
    for (std::size_t pos = eol + 1; pos < summary.size();) {
      std::size_t end = pos;
      // A quoted error may hold line ends.
      bool quoted = false;
      while (end < summary.size() && (quoted || summary[end] != '\n')) {
        // A doubled quote inside a field switches the state twice and leaves it as it was, so only
        // a line end outside quotes ends the row.
        if (summary[end] == '"') quoted = !quoted;
        ++end;
      }
      const std::string row = summary.substr(pos, end + 1 - pos);
      // The number stops at the first comma. Text that is no number gives 0, which the test below
      // refuses.
      const std::size_t c = static_cast<std::size_t>(std::strtoull(row.c_str(), nullptr, 10));
      if (c < 1 || c > total) {
        error = (fs::path(folder) / kSummaryFile).string() + " holds a row of no case of the sweep";
        return false;
      }
      rows[c] = row;
      pos = end + 1;
    }
  }
  std::string missing;
  std::size_t lacking = 0;
  // All missing cases are counted, but only the first five are named.
  for (std::size_t c = 1; c <= total; ++c)
    if (!rows.count(c) && ++lacking <= 5) missing += (missing.empty() ? "" : ", ") + std::to_string(c);
  if (lacking) {
    std::string shards;
    for (int k = 1; k <= count; ++k)
      if (!seen.count(k)) shards += (shards.empty() ? "" : ", ") + std::to_string(k) + "/" + std::to_string(count);
    error = std::to_string(lacking) + " of the " + std::to_string(total) + " cases are in no shard given (case " +
            missing + (lacking > 5 ? ", ..." : "") + ")" + (shards.empty() ? "" : "; missing shards " + shards);
    return false;
  }
  std::error_code ec;
  fs::create_directories(output, ec);
  std::string summary = header;
  for (const auto& [c, row] : rows) summary += row;
  // The joined folder gets a shard file as well, marked 1/1 in the text shard_text would give. An
  // unsplit run of the same sweep there then accepts the summary as its own.
  if (!platform::write_whole_file((fs::path(output) / kSummaryFile).string(), summary) ||
      !platform::write_whole_file(
          (fs::path(output) / kShardFile).string(),
          "surge sweep shard\nsweep " + fingerprint + "\ncases " + std::to_string(total) + "\nshard 1/1\n")) {
    error = "cannot write " + (fs::path(output) / kSummaryFile).string();
    return false;
  }
  return true;
}

}  // namespace study
