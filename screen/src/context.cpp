// The screen context and the mouse driver.
#include "screen/context.h"

namespace screen {

namespace {
// One static context holds the state shared between calls: reset_context frees and replaces it,
// and Mouse tracks whether the pointer is shown.
ScreenContext g_context;
}  // namespace

ScreenContext& context() { return g_context; }

void reset_context() {
  for (TextWindow* w = g_context.top_window; w;) {
    // The link is read before the delete, since it lives inside the window being freed.
    TextWindow* below = w->below;
    delete w;
    w = below;
  }
  g_context = ScreenContext{};
}

void Mouse::probe() {
  probed_ = true;
  shown_ = false;
  present_ = platform::console().mouse_reset();
  if (!present_) return;
  platform::console().mouse_show();
  shown_ = true;
  platform::console().mouse_text_pointer(0xFFFF, 0x7700);
}

void Mouse::show() {
  if (present_ && !shown_) {
    platform::console().mouse_show();
    shown_ = true;
  }
}

void Mouse::hide() {
  if (present_ && shown_) {
    platform::console().mouse_hide();
    shown_ = false;
  }
}

}  // namespace screen
