#include "graph/plot_launcher.h"

#include <cctype>
#include <string_view>
#include <vector>

#include "formats/file_names.h"
#include "formats/limits.h"
#include "formats/plot_files.h"
#include "formats/result_file.h"
#include "formats/si_number.h"
#include "platform/files.h"
#include "platform/process.h"
#include "plotdata/status_screen.h"
#include "screen/input.h"
#include "screen/window.h"

namespace graph {

namespace {

// The screen, rows and columns from 0.
constexpr std::string_view kTitle = "** PLOTTING WAVEFORMS **";
constexpr int kSummaryRow = 3;
constexpr int kCutRow = 4;
constexpr std::uint8_t kCutAttr = 0x0F;
constexpr int kCurvesRow = 7, kCurvesCol = 29;
constexpr int kPlotterRow = 12, kPlotterCol = 27;
constexpr std::uint8_t kMenuAttr = 0x17;

const std::vector<std::string> kCurveItems = {"      ALL CURVES      ", "    CHOOSE CURVES     "};
const std::vector<std::string> kPlotterItems = {"   COLOUR, INTERACTIVE    ", "   MONOCHROME, ONE PLOT   "};
// The items of the two menus, in order (menu_select counts them from 1).
enum class Curves { kAll = 1, kChosen };
enum class Plotter { kColour = 1, kMonochrome };

constexpr std::string_view kHelp1 = "\x18\x19 move     Enter  choose     Esc  back (from the curves: to the banner)";
constexpr std::string_view kHelp2 = "COLOUR: rescale, title, pen plotter     MONOCHROME: one plot, Hercules or CGA";

// The 39-character reason of an abandoned chain, centred.
std::string reason(const std::string& text) {
  std::string s(static_cast<std::size_t>((39 - static_cast<int>(text.size())) / 2), ' ');
  s += text;
  s.resize(39, ' ');
  return s;
}

// Shows why the chain stops, waits for Enter and says so.
PlotOutcome abandon(const std::string& why) {
  screen::set_text_mode();
  screen::hide_cursor();
  plotdata::abandon_box(reason(why));
  return PlotOutcome::kCannotRun;
}

// Runs one program of the chain; false, after the box, when it cannot start.
bool run_step(const ProgramRunner& run, const char* program) {
  if (run(std::string(program) + ".exe") == 0) return true;
  std::string name(program);
  for (char& c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  abandon("PROGRAM " + name + " CANNOT BE STARTED");
  return false;
}

// The plot files a step is to write anew, removed before it runs, so that
// a step that fails or cannot start leaves none of an earlier plot to be
// taken for this one's.
bool remove_old(std::initializer_list<const char*> names) {
  for (const char* name : names)
    if (!platform::remove_file(name)) {
      std::string upper(name);
      abandon("FILE " + upper + " CANNOT BE REPLACED");
      return false;
    }
  return true;
}

// A time for the screen with the prefix that suits it, "40 ns".
std::string time_text(double t) { return formats::si_screen_text(t, "s"); }

std::string summary(const formats::PlotHeader& h) {
  return std::to_string(h.curves) + " curves of " + std::to_string(h.points) + " points, " + time_text(h.tmin) +
         " to " + time_text(h.tmax);
}

// What the plot leaves out of the result: the printed times that the
// header of lresout.dat announces and the plot files do not hold, and
// why, with the time the data stop at.  trcgen keeps about kMaxPlotPoints
// points per line end and says so only for the moment it works; the
// launcher says it before the user chooses.  Nothing when all are there
// or the header cannot be read.
std::vector<std::string> cut_note(const formats::PlotHeader& h) {
  formats::ResultHeader head;
  {
    formats::FileLines result(formats::kResultFile);
    head = formats::read_result_header(result);
  }
  const int printed = head.printed_times();
  if (!head.ok || h.points >= printed) return {};
  const double last = static_cast<double>(printed - 1) * head.interval * static_cast<double>(head.step);
  std::string line = "Cut short: " + std::to_string(h.points) + " of the " + std::to_string(printed) +
                     " printed times (0 s to " + time_text(last) + ") ";
  if (head.truncated && h.points == head.max_points)
    return {line + "are plotted", "About " + std::to_string(formats::kMaxPlotPoints) +
                                      " points per line end fit: a larger printout interval plots it all"};
  // Read as trcgen read it, to say why it stopped.
  formats::ResultData r;
  {
    formats::FileLines result(formats::kResultFile);
    r = formats::read_result_file(result);
  }
  const std::string at = time_text(h.tmax);
  switch (r.end) {
    case formats::ResultData::End::kBeyondRange:
      return {line + "were read", "lresout.dat holds a voltage out of range at " + at + ": the data end there"};
    case formats::ResultData::End::kUnreadable:
      return {line + "were read", "A line of lresout.dat after " + at + " cannot be read: the data end there"};
    case formats::ResultData::End::kFileEnd:
    case formats::ResultData::End::kBudget:
      break;
  }
  return {line + "were read", "lresout.dat ends after " + at};
}

void paint_screen(const formats::PlotHeader& h, const std::vector<std::string>& note) {
  screen::set_text_mode();
  screen::hide_cursor();
  screen::write_over(1, (platform::kCols - static_cast<int>(kTitle.size())) / 2, kTitle);
  const std::string s = summary(h);
  screen::write_over(kSummaryRow, (platform::kCols - static_cast<int>(s.size())) / 2, s);
  for (std::size_t i = 0; i < note.size(); ++i)
    screen::write_over(kCutRow + static_cast<int>(i), (platform::kCols - static_cast<int>(note[i].size())) / 2, note[i],
                       kCutAttr);
  screen::write_over(22, 0, std::string(platform::kCols, '\xC4'));
  screen::write_over(23, 0, kHelp1);
  screen::write_over(24, 0, kHelp2);
}

struct Choice {
  bool made = false;  // false: Esc in the curves menu
  Curves curves = Curves::kAll;
  Plotter plotter = Plotter::kColour;
};

// The two menus: the curves, then the plotter; Esc in the second goes
// back to the first.
Choice choose(const formats::PlotHeader& h, const std::vector<std::string>& note) {
  paint_screen(h, note);
  Curves curves = Curves::kAll;
  for (;;) {
    screen::ScopedWindow curve_menu(kCurvesRow, kCurvesCol, 4, 24, kMenuAttr);
    screen::draw_frame(curve_menu.get());
    screen::put_title(curve_menu.get(), 7, "Curves:");
    const int curve_item = screen::menu_select(curve_menu.get(), 2, kCurveItems, static_cast<int>(curves));
    if (curve_item == 0) return Choice{};
    curves = static_cast<Curves>(curve_item);
    screen::ScopedWindow plotter_menu(kPlotterRow, kPlotterCol, 4, 28, kMenuAttr);
    screen::draw_frame(plotter_menu.get());
    screen::put_title(plotter_menu.get(), 7, "Plot:");
    const int plotter_item = screen::menu_select(plotter_menu.get(), 2, kPlotterItems);
    if (plotter_item != 0) return Choice{true, curves, static_cast<Plotter>(plotter_item)};
  }
}

void leave_screen() {
  screen::set_text_mode();
  plotdata::close_status_screen();
}

PlotOutcome chain(const ProgramRunner& run) {
  using formats::kPlotFile;
  using formats::kPlotHeaderFile;
  using formats::kPlotNamesFile;
  using formats::kPlotPointsFile;
  if (!remove_old({kPlotHeaderFile, kPlotPointsFile, kPlotFile, kPlotNamesFile}) || !run_step(run, "trcgen"))
    return PlotOutcome::kCannotRun;
  formats::PlotHeader header;
  formats::read_plot_header(kPlotHeaderFile, header);
  if (!something_to_plot()) return PlotOutcome::kNothingToPlot;

  const Choice c = choose(header, cut_note(header));
  if (!c.made) return PlotOutcome::kLeft;
  if (c.curves == Curves::kChosen) {
    if (!remove_old({kPlotHeaderFile, kPlotPointsFile, kPlotNamesFile}) || !run_step(run, "trcpick"))
      return PlotOutcome::kCannotRun;
    if (!something_to_plot()) return PlotOutcome::kNothingToPlot;
  }
  if (!run_step(run, c.plotter == Plotter::kColour ? "trcview" : "trcmono")) return PlotOutcome::kCannotRun;
  return PlotOutcome::kPlotted;
}

}  // namespace

bool something_to_plot() {
  formats::PlotHeader h;
  return formats::read_plot_header(formats::kPlotHeaderFile, h) != formats::ReadStatus::kCannotOpen && h.curves >= 1;
}

PlotOutcome run_plot_chain(const ProgramRunner& run) {
  const PlotOutcome outcome = chain(run);
  leave_screen();
  return outcome;
}

PlotOutcome run_plot_chain() {
  return run_plot_chain([](const std::string& program) { return platform::run_program(program, " "); });
}

}  // namespace graph
