/*
 * Holds the table of graphics modes, the rules for which adapter accepts which mode, and the
 * device that owns the current picture. The device keeps one frame (pixels, palette, text marks
 * and a version number), a viewport and the text state to return to. Entering a mode builds a
 * fresh frame. After that, drawing calls change the frame and raise its version, so a reader can
 * tell that something may have changed. The free functions at the end fetch the device from the
 * platform console and forward to it. Without an active device, drawing calls do nothing.
 */
#include "graphics/graphics.h"

#include <algorithm>
#include <cctype>

namespace graphics {

namespace {

// Hercules graphics has no video BIOS mode; the video memory shows it as 8.
const ModeInfo kModes[] = {
    {GraphicsMode::kHercules, "Hercules 720 x 348", 720, 348, 2, 25, 80, 9, 14, &font_8x14(), 0x08},
    {GraphicsMode::kVga2, "VGA 640 x 480", 640, 480, 2, 30, 80, 8, 16, &font_8x16(), 0x11},
    {GraphicsMode::kEga16, "EGA 640 x 350", 640, 350, 16, 25, 80, 8, 14, &font_8x14(), 0x10},
    {GraphicsMode::kCga2, "CGA 640 x 200", 640, 200, 2, 25, 80, 8, 8, &font_8x8(), 0x06},
    {GraphicsMode::kVga16, "VGA 640 x 480 16 colours", 640, 480, 16, 30, 80, 8, 16, &font_8x16(), 0x12},
};

// One table serves both directions: parse_adapter searches it by name and adapter_name by value.
// The names must be in lower case, because parse_adapter lowers its input before comparing.
struct AdapterName {
  const char* name;
  Adapter adapter;
};
constexpr AdapterName kAdapters[] = {
    {"vga", Adapter::kVga},           {"ega", Adapter::kEga},   {"cga", Adapter::kCga},
    {"hercules", Adapter::kHercules}, {"none", Adapter::kNone}, {"vga16", Adapter::kVga16},
};

// has_console() is asked first, so console() is reached only when there is one. Callers must
// expect null.
GraphicsDevice* device() {
  if (!platform::has_console()) return nullptr;
  return platform::console().graphics();
}

// Narrows device() to one that is in a graphics mode, so the drawing wrappers need a single null
// test.
GraphicsDevice* active_device() {
  GraphicsDevice* d = device();
  return d && d->active() ? d : nullptr;
}

}  // namespace

// The enumerator's number is the index into kModes, so the table rows must stay in the order of
// the enumerators. There is no range check.
const ModeInfo& mode_info(GraphicsMode mode) { return kModes[static_cast<int>(mode)]; }

// A VGA also takes the EGA and CGA modes, and an EGA takes the CGA mode. Only kVga16 takes the
// 16-colour VGA mode, and the Hercules mode belongs to its own adapter alone.
bool adapter_accepts(Adapter adapter, GraphicsMode mode) {
  switch (adapter) {
    case Adapter::kVga:
      return mode != GraphicsMode::kHercules && mode != GraphicsMode::kVga16;
    case Adapter::kVga16:
      return mode != GraphicsMode::kHercules;
    case Adapter::kEga:
      return mode == GraphicsMode::kEga16 || mode == GraphicsMode::kCga2;
    case Adapter::kCga:
      return mode == GraphicsMode::kCga2;
    case Adapter::kHercules:
      return mode == GraphicsMode::kHercules;
    case Adapter::kNone:
      return false;
  }
  // Reached only by a value that matches none of the cases.
  return false;
}

// Ignores case, so "VGA16" finds "vga16". On failure out keeps its old value.
bool parse_adapter(std::string_view name, Adapter& out) {
  std::string lower;
  // The cast to unsigned char is needed because std::tolower is undefined for negative values
  // other than EOF.
  for (char c : name) lower.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
  for (const AdapterName& a : kAdapters)
    if (lower == a.name) {
      out = a.adapter;
      return true;
    }
  return false;
}

const char* adapter_name(Adapter adapter) {
  for (const AdapterName& a : kAdapters)
    if (a.adapter == adapter) return a.name;
  return "?";
}

// --- GraphicsDevice -------------------------------------------------------

bool GraphicsDevice::enter(GraphicsMode mode, platform::VideoState& text) {
  // Refuse before anything is changed, so a rejected mode leaves the current screen as it was.
  if (!adapter_accepts(adapter_, mode)) return false;
  // Save only when coming from text. When one graphics mode follows another, text already holds a
  // graphics mode number, and saving it would lose the state that leave() must restore.
  if (!active_) saved_ = text;
  const ModeInfo& info = mode_info(mode);
  frame_.info = &info;
  frame_.pixels = Framebuffer(info.width, info.height);
  if (info.colours == 16) {
    frame_.pixels.palette = kEgaPalette;
  } else {
    // Two-colour modes start with black at 0 and white at 1. The other entries are black until
    // set_palette changes them.
    frame_.pixels.palette = {};
    frame_.pixels.palette[1] = Rgb{255, 255, 255};
  }
  frame_.text.assign(static_cast<std::size_t>(info.text_rows) * info.text_cols, TextMark{});
  ++frame_.version;
  viewport_ = full_viewport(frame_.pixels);
  text.mode = info.video_mode;
  active_ = true;
  return true;
}

// Does nothing when inactive, so a second call can't write an old saved state over newer text
// settings.
void GraphicsDevice::leave(platform::VideoState& text) {
  if (!active_) return;
  active_ = false;
  text = saved_;
}

// Turns a pixel rectangle into cells and forgets the characters there. A cell that is only partly
// touched counts: with cells 8 wide, right = 8 also unmarks column 1.
void GraphicsDevice::unmark(int left, int top, int right, int bottom) {
  const ModeInfo& info = *frame_.info;
  const int r0 = std::max(0, top / info.cell_height), r1 = std::min(info.text_rows - 1, bottom / info.cell_height);
  const int c0 = std::max(0, left / info.cell_width), c1 = std::min(info.text_cols - 1, right / info.cell_width);
  for (int r = r0; r <= r1; ++r)
    for (int c = c0; c <= c1; ++c) frame_.text[static_cast<std::size_t>(r) * info.text_cols + c] = TextMark{};
}

// Blanks pixels and text marks together so that they keep agreeing. Palette and viewport stay.
void GraphicsDevice::clear() {
  if (!active_) return;
  std::fill(frame_.pixels.pixels.begin(), frame_.pixels.pixels.end(), 0);
  std::fill(frame_.text.begin(), frame_.text.end(), TextMark{});
  ++frame_.version;
}

void GraphicsDevice::set_palette(int index, Rgb colour) {
  // The limit is the palette's 16 entries, whatever number of colours the mode has.
  if (!active_ || index < 0 || index > 15) return;
  frame_.pixels.palette[static_cast<std::size_t>(index)] = colour;
  ++frame_.version;
}

void GraphicsDevice::set_viewport(int left, int top, int right, int bottom, bool clip) {
  if (!active_) return;
  viewport_ = Viewport{left, top, right, bottom, clip};
}

void GraphicsDevice::clear_viewport() {
  if (!active_) return;
  const Framebuffer& fb = frame_.pixels;
  const int l = std::max(viewport_.left, 0), t = std::max(viewport_.top, 0);
  const int r = std::min(viewport_.right, fb.width - 1), b = std::min(viewport_.bottom, fb.height - 1);
  // An empty rectangle must stop here, because division rounds towards zero. With right = -5 and
  // cells 8 wide, -5 / 8 is 0, and unmark would wipe column 0.
  if (l > r || t > b) return;
  fill_rect(frame_.pixels, l, t, r, b, 0);
  unmark(l, t, r, b);
  ++frame_.version;
}

void GraphicsDevice::put_pixel(int x, int y, int colour) {
  if (!active_) return;
  plot_pixel(frame_.pixels, viewport_, x, y, colour_of(colour));
  ++frame_.version;
}

int GraphicsDevice::get_pixel(int x, int y) const {
  if (!active_) return 0;
  // Added in long long so that large coordinates can't overflow. The viewport only moves the
  // origin here: its clip flag is ignored, and pixels outside the framebuffer read as 0.
  const long long ax = static_cast<long long>(viewport_.left) + x, ay = static_cast<long long>(viewport_.top) + y;
  if (ax < 0 || ay < 0 || ax >= frame_.pixels.width || ay >= frame_.pixels.height) return 0;
  return frame_.pixels.at(static_cast<int>(ax), static_cast<int>(ay));
}

void GraphicsDevice::line(int x1, int y1, int x2, int y2, int colour, std::uint16_t pattern) {
  if (!active_) return;
  draw_line(frame_.pixels, viewport_, x1, y1, x2, y2, colour_of(colour), pattern);
  ++frame_.version;
}

// Row and column count cells of the whole screen, not of the viewport. Text doesn't wrap: "HELLO"
// at column -2 shows "LLO" from column 0, and whatever passes the right edge is dropped.
void GraphicsDevice::text(int row, int col, std::string_view bytes, int colour) {
  if (!active_) return;
  const ModeInfo& info = *frame_.info;
  if (row < 0 || row >= info.text_rows) return;
  const std::uint8_t c = colour_of(colour);
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    const long long column = static_cast<long long>(col) + static_cast<long long>(i);
    if (column < 0) continue;
    if (column >= info.text_cols) break;
    const int cc = static_cast<int>(column);
    const auto ch = static_cast<std::uint8_t>(bytes[i]);
    draw_glyph(frame_.pixels, *info.font, info.cell_width, cc * info.cell_width, row * info.cell_height, ch, c);
    // The mark records the character and colour behind the pixels just drawn. It lasts until the
    // cell is cleared, overwritten by other text or replaced by a new mode.
    frame_.text[static_cast<std::size_t>(row) * info.text_cols + cc] = TextMark{ch, c, true};
  }
  ++frame_.version;
}

// --- The program's side -----------------------------------------------------

bool set_graphics_mode(GraphicsMode mode) {
  GraphicsDevice* d = device();
  if (!d) return false;
  return d->enter(mode, platform::console().video());
}

void return_to_text_mode() {
  if (GraphicsDevice* d = device()) d->leave(platform::console().video());
}

bool in_graphics_mode() { return active_device() != nullptr; }

Adapter current_adapter() {
  const GraphicsDevice* d = device();
  return d ? d->adapter() : Adapter::kNone;
}

const ModeInfo& current_graphics_mode() {
  // Outside graphics mode this answers with the kVga2 entry, so callers always get a valid
  // reference.
  GraphicsDevice* d = active_device();
  return d ? *d->frame().info : mode_info(GraphicsMode::kVga2);
}

void clear_graphics() {
  if (GraphicsDevice* d = active_device()) d->clear();
}

void set_palette(int index, Rgb colour) {
  if (GraphicsDevice* d = active_device()) d->set_palette(index, colour);
}

void set_viewport(int left, int top, int right, int bottom, bool clip) {
  if (GraphicsDevice* d = active_device()) d->set_viewport(left, top, right, bottom, clip);
}

void clear_viewport() {
  if (GraphicsDevice* d = active_device()) d->clear_viewport();
}

void put_pixel(int x, int y, int colour) {
  if (GraphicsDevice* d = active_device()) d->put_pixel(x, y, colour);
}

int get_pixel(int x, int y) {
  GraphicsDevice* d = active_device();
  return d ? d->get_pixel(x, y) : 0;
}

void draw_line(int x1, int y1, int x2, int y2, int colour, std::uint16_t pattern) {
  if (GraphicsDevice* d = active_device()) d->line(x1, y1, x2, y2, colour, pattern);
}

void draw_text(int row, int col, std::string_view text, int colour) {
  if (GraphicsDevice* d = active_device()) d->text(row, col, text, colour);
}

void set_close_key(platform::Key key) {
  // Uses device() rather than active_device(), so the key can be set before a graphics mode is
  // entered.
  if (GraphicsDevice* d = device()) d->set_close_key(key);
}

}  // namespace graphics
