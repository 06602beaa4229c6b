// surge plot [RESULT] -o FILE.svg|.pdf|.png: a report picture of a
// result's curves (report/picture.h).

#include "plot_command.h"

#include <CLI/CLI.hpp>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "commands.h"
#include "formats/result_curves.h"
#include "formats/si_number.h"
#include "report/picture.h"
#include "result_input.h"

namespace cli {

namespace {

constexpr const char* kName = "plot";

// Splits at the first x or X: "800x600" gives 800 and 600, while "800x600x2" fails because "600x2"
// is not all digits. `width` may already be changed when the height is refused, so the values
// count only on true.
bool parse_size(const std::string& text, int& width, int& height) {
  const std::size_t x = text.find_first_of("xX");
  if (x == std::string::npos) return false;
  auto whole = [](std::string_view s, int& v) {
    // Only digits pass, so signs, spaces and decimals are refused. Five digits at most keep the
    // number within 99999, which stoi can take without throwing.
    if (s.empty() || s.size() > 5 || s.find_first_not_of("0123456789") != std::string_view::npos) return false;
    v = std::stoi(std::string(s));
    return v >= report::kMinSize && v <= report::kMaxSize;
  };
  return whole(std::string_view(text).substr(0, x), width) && whole(std::string_view(text).substr(x + 1), height);
}

// The curves the options name, in the order given; every voltage by
// default.  False with a message for a name the result has not.
bool chosen_curves(const PlotOptions& o, int n, std::vector<formats::CurveId>& ids, std::string& error) {
  if (o.curves.empty()) {
    // The first 2n places in the curve order are the voltages, n at each line end; 9 conductors
    // give 18 curves.
    for (int k = 0; k < 2 * n; ++k) ids.push_back(formats::curve_at(k, n));
    return true;
  }
  for (const std::string& key : o.curves) {
    formats::CurveId id;
    if (!formats::parse_curve_key(key, n, id)) {
      error = "there is no curve '" + key + "' in a result of " + std::to_string(n) + " conductor" +
              (n == 1 ? "" : "s") + ": its curves are v1_end1 .. v" + std::to_string(n) + "_end2 and i1_end1 .. i" +
              std::to_string(n) + "_end2";
      return false;
    }
    // Names are not checked for repeats: one given twice is drawn twice.
    ids.push_back(id);
  }
  return true;
}

}  // namespace

int draw_plot(const PlotOptions& o) {
  const std::optional<report::Format> format = report::format_for(o.output);
  // What the command line itself gets wrong is a usage error.
  auto usage = [](const std::string& message) {
    // error() is called for its message alone; its kFailure is dropped so that the command ends
    // with kUsage.
    error(kName, message);
    return kUsage;
  };
  if (!format) return usage("the picture's name must end in .svg, .pdf or .png: " + o.output);
  report::Picture picture;
  if (!parse_size(o.size, picture.width, picture.height))
    return usage("--size " + o.size + ": give the width and height in pixels as WxH, each " +
                 std::to_string(report::kMinSize) + " to " + std::to_string(report::kMaxSize));
  // Infinite limits stand for options not given: they pass the comparisons below, and the clamping
  // at the end turns them into the first and last printed times.
  double from = -INFINITY, to = INFINITY;
  // The tuples hold pointers, so although each is copied by the loop, the parsed time lands in
  // `from` or `to` itself.
  for (auto [option, text, value] : {std::tuple{"--from", &o.from, &from}, std::tuple{"--to", &o.to, &to}})
    if (!text->empty() && !formats::parse_si_number(*text, "s", *value))
      return usage(std::string(option) + " " + *text + ": not a time (write it as 2n, 15ns, 1.5e-9 or 0)");
  if (from >= to) return usage("--from " + o.from + " is not before --to " + o.to);

  // The result is opened only after the options have been checked, so a mistake in the command
  // line gives kUsage even when the file is missing too.
  ResultInput input(o.result);
  if (!input.ok()) return error(kName, input.error());
  if (input.is_named_by(o.output)) return error(kName, replaces_result(o.output, input.name()));
  formats::PrintedResult& result = input.result();
  const int n = result.conductors();
  std::vector<formats::CurveId> ids;
  std::string message;
  if (!chosen_curves(o, n, ids, message)) return error(kName, message);
  input.warn_accuracy(kName);

  // One empty curve for each id, in the same order, so that index c below means the same curve in
  // both lists.
  for (const formats::CurveId& id : ids)
    picture.curves.push_back({formats::curve_label(id),
                              id.kind == formats::CurveKind::kVoltage ? report::Axis::kVoltage : report::Axis::kCurrent,
                              {},
                              {}});
  formats::PrintedBlock block;
  while (result.next(block)) {
    // Value 0 of a block is its time, which is why the curves are read from 1 + their index. Each
    // block adds one point to every curve.
    const double t = block.value(0);
    for (std::size_t c = 0; c < ids.size(); ++c) {
      picture.curves[c].t.push_back(t);
      picture.curves[c].y.push_back(block.value(1 + formats::curve_index(ids[c], n)));
    }
  }
  input.warn_cut_short(kName);
  // All curves were given the same times, so the first one speaks for them all.
  const std::vector<double>& times = picture.curves.front().t;
  const double first = times.front(), last = times.back();
  if (first == last)
    return error(kName, "the result holds a single printed time (t = " + formats::si_text(first, "s") +
                            "): a picture needs two or more");
  // Touching the end is not enough: for a result from 0 to 10 ns, --from 10n is refused, since no
  // stretch of time would be left to draw.
  if (from >= last || to <= first)
    return error(kName, "the result's printed times run from " + formats::si_text(first, "s") + " to " +
                            formats::si_text(last, "s") + ": there is nothing to draw between --from and --to");
  // Limits beyond the result are pulled in: 5n to 20n on a result ending at 10 ns draws 5 to 10
  // ns. The curves keep all their points; only the range handed to the picture is narrowed.
  picture.time = report::Range{std::max(from, first), std::min(to, last)};
  picture.title = o.title;
  std::string failure;
  if (!report::write_picture(picture, o.output, failure)) return error(kName, failure);
  return kSuccess;
}

Run plot_command(CLI::App& app) {
  auto o = std::make_shared<PlotOptions>();
  app.add_option("RESULT", o->result, "the result to draw: lresout.dat or a saved .out")->capture_default_str();
  app.add_option("-o,--output", o->output, "the picture to write: its extension .svg, .pdf or .png says which")
      ->required()
      ->option_text("FILE");
  // The comma splits one argument into several entries, so chosen_curves() gets single names.
  app.add_option("--curves", o->curves, "the curves to draw, such as v2_end1,v2_end2,i1_end1 (default: every voltage)")
      ->delimiter(',')
      ->option_text("LIST");
  app.add_option("--title", o->title, "the picture's title")->option_text("TEXT");
  app.add_option("--from", o->from, "the first time to draw, such as 2n or 15ns (default: the first printed)")
      ->option_text("TIME");
  app.add_option("--to", o->to, "the last time to draw (default: the last printed)")->option_text("TIME");
  // The default shown is read from the options themselves, so the help follows the size that
  // report::Picture starts with.
  app.add_option("--size", o->size, "the picture's width and height in pixels (default: " + o->size + ")")
      ->option_text("WxH");
  app.footer(
      "Every curve in its own colour and line style, named in the legend (\"v2 end 1\"); the voltages\n"
      "against the left axis, the currents against the right one.  SVG and PDF keep the text as text.");
  return [o] { return draw_plot(*o); };
}

}  // namespace cli
