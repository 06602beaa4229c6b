// Everything the screen routines keep from one call to the next, in one
// place: the window stack, the mouse as the menus see it, and the three
// numbered field buffers.  There is one context per program, as there is
// one screen; a test that installs a fresh console starts from a fresh
// context with reset_context().
#pragma once

#include <string>

#include "screen/mouse.h"
#include "screen/window.h"

namespace screen {

struct ScreenContext {
  // The most recently opened window still open; each links to the one
  // below it.
  TextWindow* top_window = nullptr;
  // Probed by the first menu_select, then kept for the rest of the run.
  Mouse mouse;
  // The scratch buffers of field_buffer(1..3).
  std::string field_buffers[3];
};

ScreenContext& context();

// Forgets the whole context: windows still open are freed without writing
// to the screen (it may belong to a console that is gone), the next menu
// probes the mouse again, the field buffers are empty.
void reset_context();

}  // namespace screen
