/*
 * Runs the plot viewer from reading the setup to giving back the text screen. run_trcview() reads
 * the setup, picks a screen, opens the point store and draws the plot once; a load failure on the
 * way ends in stop(). key_loop() then offers each key to the measuring keys first, and only
 * afterwards to the exit prompt, the picture or the function keys. They share one PlotState, so a
 * new scale or title lasts beyond its dialog.
 */
#include "plotter/trcview.h"

#include "plotter/dialogs.h"
#include "plotter/instrument.h"
#include "plotter/pen_plotter.h"
#include "plotter/view_picture.h"
#include "screen/input.h"
#include "screen/window.h"

namespace plotter {

namespace {

constexpr int kF1Scan = scan_code(platform::keys::kF1);
constexpr int kF3Scan = scan_code(platform::keys::kF3);
constexpr int kF5Scan = scan_code(platform::keys::kF5);
constexpr int kF7Scan = scan_code(platform::keys::kF7);
constexpr int kF10Scan = scan_code(platform::keys::kF10);

void stop(const PlotScreen& screen, LoadFailure failure) {
  screen.error_box(failure_message(failure));
  screen.finish();
}

}  // namespace

void key_loop(PlotScreen& screen, PlotState& state) {
  screen.toggle_key_bar();
  for (;;) {
    const platform::Key k = next_key(screen, state);
    if (measuring_key(screen, state, k)) continue;
    DialogEnd end = DialogEnd::kDone;
    if (key_char(k) == kEscChar) {
      if (screen.exit_prompt()) return;
      screen.toggle_key_bar();
      // toggle_key_bar() wipes the first 65 columns of row R-1, where the read-out stands, so the
      // read-out must be drawn after it.
      show_readout(screen, state);
      continue;
    }
    if (key_char(k) == 'S' || key_char(k) == 's') {
      // A picture of the view, beside the original's keys.
      if (picture_dialog(screen, state) == DialogEnd::kExit) return;
      screen.toggle_key_bar();
      show_readout(screen, state);
      continue;
    }
    if (!is_extended(k)) continue;
    switch (scan_code(k)) {
      case kF1Scan:
        screen.toggle_key_bar();
        show_readout(screen, state);
        continue;
      case kF3Scan: {
        // Taken before draw_plot() can change the scale. It goes on the history only if the new
        // scale differs, so an unchanged view adds no step back.
        const PlotScale before = state.scale;
        end = scale_dialog(screen, state.working, state.setup.file_limits);
        if (end == DialogEnd::kDone) {
          // Loaded, the points come from the store and the scale falls
          // back on the file limits: a redraw cannot fail.
          if (const LoadFailure f = draw_plot(screen, state); f != LoadFailure::kNone) {
            // run_trcview() calls finish() once the loop returns, so stop() here would finish the
            // screen twice.
            screen.error_box(failure_message(f));
            return;
          }
          if (!(state.scale == before)) state.measure.history.push(before);
          draw_measurements(screen, state);
        }
        break;
      }
      case kF5Scan:
        end = title_dialog(screen, state.title);
        break;
      case kF7Scan:
        end = plot_on_pen_plotter(screen, state.scale, state.store, state.title, state.setup.settings);
        break;
      case kF10Scan:
        return;
      default:
        continue;
    }
    if (end == DialogEnd::kExit) return;
    screen.toggle_key_bar();
    show_readout(screen, state);
  }
}

void run_trcview() {
  screen::set_text_mode();
  PlotState state;
  if (const LoadFailure f = read_plot_setup(state.setup); f != LoadFailure::kNone) {
    // No mode has been selected yet, so the message goes to a default PlotScreen.
    stop(PlotScreen(), f);
    return;
  }
  PlotScreen screen = PlotScreen::select();
  if (!state.store.open(state.setup)) {
    stop(screen, LoadFailure::kPointFile);
    return;
  }
  state.working = state.setup.file_limits;
  if (const LoadFailure f = draw_plot(screen, state); f != LoadFailure::kNone) {
    stop(screen, f);
    return;
  }
  key_loop(screen, state);
  screen.finish();
}

}  // namespace plotter
