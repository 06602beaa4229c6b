/*
 * Solves one line problem by running up to two external programs, modan and then response, in a
 * folder where they exchange files under fixed names. solve_problem makes a scratch folder, lets
 * run_in_folder put the input there and run the programs, then writes the solver's text and a CSV
 * made from it to the output folder. read_peaks works apart from that: it scans a result file for
 * the largest voltages. Errors travel as text, in RunOutcome or an error string, and each step
 * returns at the first one that stops it.
 */
#include "study/run.h"

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "formats/file_names.h"
#include "formats/modal_report.h"
#include "formats/printed_result.h"
#include "formats/result_csv.h"
#include "formats/result_curves.h"
#include "platform/files.h"
#include "platform/process.h"
#include "platform/signals.h"
#include "response/run.h"

namespace study {

namespace fs = std::filesystem;

namespace {

bool write_file(const std::string& path, const std::string& text) { return platform::write_work_file(path, text); }

bool read_file(const std::string& path, std::string& text) { return platform::read_whole_file(path, text); }

std::string in(const std::string& folder, const char* name) { return (fs::path(folder) / name).string(); }

std::string start_failure(const char* program, const platform::ProgramExit& e) {
  if (e.error == platform::kErrFileNotFound)
    return std::string("the program ") + program + " is not beside " + platform::executable_dir() +
           "/surge (a build or install of the package holds both)";
  return std::string("the program ") + program + " could not be started (error " + std::to_string(e.error) + ")";
}

// The lines of a modal report that say why the line is refused.
std::string report_failure(const std::string& report) {
  // Stays empty when no line matches, which run_in_folder takes as "not refused"; several matching
  // lines are joined with "; ".
  std::string why;
  std::size_t pos = 0;
  while (pos < report.size()) {
    std::size_t end = report.find('\n', pos);
    // A last line without a newline ends at the end of the text; pos then becomes size + 1, which
    // ends the loop.
    if (end == std::string::npos) end = report.size();
    std::string line = report.substr(pos, end - pos);
    while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.pop_back();
    std::size_t start = line.find_first_not_of(' ');
    if (start != std::string::npos) {
      line.erase(0, start);
      for (std::string_view word : formats::kFailureWords)
        if (line.find(word) != std::string::npos) {
          why += (why.empty() ? "" : "; ") + line;
          // A line holding two of the words is still added once.
          break;
        }
    }
    pos = end + 1;
  }
  return why;
}

}  // namespace

RunOutcome run_in_folder(const WorkingFiles& files, const std::string& folder) {
  RunOutcome out;
  // Returns a copy of out, so flags set before the call, such as stopped or lasting, go along with
  // the message.
  const auto fail = [&](const std::string& why) {
    out.error = why;
    return out;
  };
  const auto signalled = [&](const char* program, const platform::ProgramExit& e) {
    // Tells a program that died while a stop was being asked for from one that died on its own.
    out.stopped = platform::StopOnSignal::stop_requested() != 0;
    return fail(std::string(program) + " was ended by signal " + std::to_string(e.signal) + " (" + strsignal(e.signal) +
                ")");
  };
  // A matrix means modan must first compute the modal report; without one, the report supplied in
  // files is used as it is. Both branches leave it under kModalCopy before response starts.
  const bool matrices = !files.matrix.empty();
  std::string modal_failure;
  if (matrices) {
    if (!write_file(in(folder, formats::kMatrixFile), files.matrix))
      return fail("cannot write " + in(folder, formats::kMatrixFile));
    const platform::ProgramExit e = platform::run_program_in(folder, "modan");
    if (e.error) return fail(start_failure("modan", e));
    if (e.signal) return signalled("modan", e);
    std::string report;
    if (!read_file(in(folder, formats::kModalReport), report))
      return fail("the modal analysis wrote no report " + std::string(formats::kModalReport));
    if (!write_file(in(folder, formats::kModalCopy), report))
      return fail("cannot write " + in(folder, formats::kModalCopy));
    // A refusal does not end the run here: it is kept and reported only if response also exits
    // with a nonzero code.
    modal_failure = report_failure(report);
  } else if (!write_file(in(folder, formats::kModalCopy), files.modal_report)) {
    return fail("cannot write " + in(folder, formats::kModalCopy));
  }
  if (!write_file(in(folder, formats::kTimeFile), files.time))
    return fail("cannot write " + in(folder, formats::kTimeFile));
  if (!write_file(in(folder, formats::kNetworkFile), files.network))
    return fail("cannot write " + in(folder, formats::kNetworkFile));

  // All input files must be in the folder by now. The exit is read in order: error (never
  // started), signal, then the exit code.
  const platform::ProgramExit e = platform::run_program_in(folder, "response");
  if (e.error) return fail(start_failure("response", e));
  if (e.signal) return signalled("response", e);
  if (e.code == 0) {
    out.ok = true;
    return out;
  }
  // The solver says why in lresout.dat; the modal analysis said it first
  // when it refused the line.  A refused problem is refused again; a run
  // that could not be carried through (memory, a full disk) may go
  // through another time.
  out.lasting = e.code == response::kBadInput;
  if (!modal_failure.empty()) return fail("the modal analysis refused the line: " + modal_failure);
  // Read only to explain the failure; if the solver gave no reason, the message holds just the
  // exit code.
  formats::FileLines lines(in(folder, formats::kResultFile));
  if (!lines.is_open())
    return fail("the solver ended with exit code " + std::to_string(e.code) + " and wrote no result");
  formats::PrintedResult result(lines);
  return fail("the solver ended with exit code " + std::to_string(e.code) +
              (result.reason().empty() ? std::string() : ": " + result.reason()));
}

bool read_peaks(const std::string& result_file, Peaks& out, std::string& error) {
  formats::FileLines lines(result_file);
  if (!lines.is_open()) {
    error = "there is no result " + result_file;
    return false;
  }
  formats::PrintedResult result(lines);
  if (result.kind() != formats::ResultKind::kResult) {
    error = result_file + " is not a result: " + result.reason();
    return false;
  }
  const int n = result.conductors();
  // Two entries per conductor: with n = 2, entries 0 to 3 take fields 1 to 4 of each block, field
  // 0 being the time.
  out.value.assign(static_cast<std::size_t>(2 * n), "");
  out.time.assign(static_cast<std::size_t>(2 * n), "");
  // Starting below zero lets a first value of 0 count, so a curve that is zero throughout still
  // gets a value and a time.
  std::vector<double> largest(static_cast<std::size_t>(2 * n), -1);
  // The voltages are the first 2N fields after the time, in curve order.
  formats::PrintedBlock block;
  while (result.next(block)) {
    for (int c = 0; c < 2 * n; ++c) {
      const std::string_view f = block.field(1 + c);
      double v = 0;
      // from_chars does not know a D exponent and would stop at the letter, reading 1.5D+03 as
      // 1.5, so the block converts such fields itself.
      if (block.d_exponent())
        v = block.value(1 + c);
      else
        std::from_chars(f.data(), f.data() + f.size(), v);
      v = std::fabs(v);
      // Strictly greater keeps the earliest time when a peak recurs. The magnitude is compared,
      // but the printed text is stored, sign included: after 3.0, a -5.0 replaces it as "-5.0".
      if (v > largest[static_cast<std::size_t>(c)]) {
        largest[static_cast<std::size_t>(c)] = v;
        out.value[static_cast<std::size_t>(c)] = std::string(f);
        out.time[static_cast<std::size_t>(c)] = std::string(block.time());
      }
    }
  }
  // Known only once the blocks have been read, so out may already hold peaks of the part that was
  // there; they count only when true is returned.
  if (result.cut_short()) {
    error = result_file + ": " + result.cut_note();
    return false;
  }
  return true;
}

// A problem file runs/a.txt with the name case1 gives runs/case1.
std::string default_output(const Problem& p) { return (fs::path(p.path).parent_path() / p.name).string(); }

bool solve_problem(const Problem& p, const std::string& dir, std::string& error) {
  std::error_code ec;
  fs::create_directories(dir, ec);
  // The folder's existence decides, not the error code of the creation, so a folder that was
  // already there is accepted.
  if (!fs::is_directory(dir, ec)) {
    error = "cannot make the folder " + dir;
    return false;
  }
  // A scratch folder of the run's own inside the output folder, so that
  // the result is moved into place and never copied.
  std::string scratch = (fs::path(dir) / ".surge-solve-XXXXXX").string();
  // mkdtemp replaces the X's in the string itself, so scratch holds the real folder name from here
  // on.
  if (::mkdtemp(scratch.data()) == nullptr) {
    error = "cannot make a scratch folder in " + dir + " (" + std::strerror(errno) + ")";
    return false;
  }
  // Declared only after the folder exists; its destructor deletes the folder with all its files on
  // every return below, so anything to be kept must be read or written out before then.
  struct Remove {
    std::string path;
    ~Remove() {
      std::error_code e;
      fs::remove_all(path, e);
    }
  } remove{scratch};

  const RunOutcome run = run_in_folder(working_files(p), scratch);
  const std::string result = in(dir, formats::kResultFile);
  const std::string made = in(scratch, formats::kResultFile);
  std::string text;
  // What the solver wrote goes to the output folder, a result or the
  // solver's message; an earlier result there never stands for this run.
  const bool written = read_file(made, text);
  if (written ? !platform::write_whole_file(result, text) : !platform::remove_file(result)) {
    error = "cannot write " + result;
    return false;
  }
  if (!run.ok) {
    error = run.error + (written ? " (" + result + " says so too)" : "");
    // An earlier CSV would otherwise stay beside the failed run and look like its result.
    platform::remove_file(in(dir, "result.csv"));
    return false;
  }
  // The CSV is built from the text already in memory, the same text that was written to the output
  // folder.
  formats::TextLines lines(text);
  formats::PrintedResult printed(lines);
  if (printed.kind() != formats::ResultKind::kResult) {
    error = result + " is not a result: " + printed.reason();
    return false;
  }
  std::string csv = formats::csv_header(printed.conductors());
  formats::PrintedBlock block;
  while (printed.next(block)) formats::append_csv_row(csv, block);
  if (!platform::write_whole_file(in(dir, "result.csv"), csv)) {
    error = "cannot write " + in(dir, "result.csv");
    return false;
  }
  return true;
}

}  // namespace study
