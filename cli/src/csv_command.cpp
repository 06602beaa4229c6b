// surge csv [RESULT] [-o FILE]: a result as CSV (formats/result_csv.h).

#include <CLI/CLI.hpp>
#include <memory>
#include <string>

#include "commands.h"
#include "formats/result_csv.h"
#include "output_file.h"
#include "result_input.h"

namespace cli {

namespace {

constexpr const char* kName = "csv";

struct CsvOptions {
  std::string result = kDefaultResult;
  std::string output;
};

int write_csv(const CsvOptions& o) {
  ResultInput input(o.result);
  if (!input.ok()) return error(kName, input.error());
  // Compared before the Output below is made, so a name that leads back to the result is turned
  // down while nothing has been opened for writing.
  if (input.is_named_by(o.output)) return error(kName, replaces_result(o.output, input.name()));
  input.warn_accuracy(kName);
  Output out(o.output);
  if (!out.ok()) return error(kName, out.failure());
  formats::PrintedResult& result = input.result();
  // Rows gathered into pieces of about a megabyte.
  constexpr std::size_t kPiece = 1 << 20;
  // The header starts the same buffer as the rows, so a result without a single block still gives
  // a CSV with its header row.
  std::string text = formats::csv_header(result.conductors());
  text.reserve(kPiece + 1024);
  formats::PrintedBlock block;
  while (result.next(block)) {
    formats::append_csv_row(text, block);
    // Tested after the row is added, so a piece can pass kPiece by part of a row. The 1024 spare
    // bytes reserved above take that overshoot; a longer row only makes the string grow.
    if (text.size() >= kPiece) {
      if (!out.write(text)) return error(kName, out.failure());
      text.clear();
    }
  }
  if (!out.write(text) || !out.commit()) return error(kName, out.failure());
  input.warn_cut_short(kName);
  return kSuccess;
}

}  // namespace

Run csv_command(CLI::App& app) {
  auto o = std::make_shared<CsvOptions>();
  app.add_option("RESULT", o->result, "the result to convert: lresout.dat or a saved .out")->capture_default_str();
  app.add_option("-o,--output", o->output, "the CSV file to write (standard output when not given)")
      ->option_text("FILE");
  app.footer(
      "One header row, then one row per printed time: t_s, the voltages v<j>_end<e>_V of line end 1\n"
      "conductors 1..N and of line end 2, then the currents i<j>_end<e>_A in the same order;\n"
      "the numbers exactly as the result prints them.");
  // The parser fills the fields of *o after this function has returned, so the returned function
  // shares ownership of it.
  return [o] { return write_csv(*o); };
}

}  // namespace cli
