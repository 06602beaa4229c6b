#include "graphics/sdl_window.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <poll.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "graphics/graphics.h"
#include "platform/cp437.h"
#include "platform/keys.h"

namespace graphics {

namespace {

struct SdlKey {
  SDL_Keycode sym;
  platform::Key key;
};
constexpr SdlKey kSdlKeys[] = {
    {SDLK_F1, platform::keys::kF1},        {SDLK_F2, platform::keys::kF2},
    {SDLK_F3, platform::keys::kF3},        {SDLK_F4, platform::keys::kF4},
    {SDLK_F5, platform::keys::kF5},        {SDLK_F6, platform::keys::kF6},
    {SDLK_F7, platform::keys::kF7},        {SDLK_F8, platform::keys::kF8},
    {SDLK_F9, platform::keys::kF9},        {SDLK_F10, platform::keys::kF10},
    {SDLK_F11, platform::keys::kF11},      {SDLK_F12, platform::keys::kF12},
    {SDLK_UP, platform::keys::kUp},        {SDLK_DOWN, platform::keys::kDown},
    {SDLK_LEFT, platform::keys::kLeft},    {SDLK_RIGHT, platform::keys::kRight},
    {SDLK_HOME, platform::keys::kHome},    {SDLK_END, platform::keys::kEnd},
    {SDLK_PAGEUP, platform::keys::kPgUp},  {SDLK_PAGEDOWN, platform::keys::kPgDn},
    {SDLK_INSERT, platform::keys::kIns},   {SDLK_DELETE, platform::keys::kDel},
    {SDLK_RETURN, platform::keys::kEnter}, {SDLK_KP_ENTER, platform::keys::kEnter},
    {SDLK_ESCAPE, platform::keys::kEsc},   {SDLK_BACKSPACE, platform::keys::kBackspace},
    {SDLK_TAB, platform::keys::kTab},
};

// The frame's pixels in the palette's colours, as the texture takes them.
void to_argb(const Framebuffer& fb, std::vector<std::uint32_t>& out) {
  std::uint32_t colours[16];
  for (int i = 0; i < 16; ++i) {
    const Rgb& c = fb.palette[static_cast<std::size_t>(i)];
    colours[i] = 0xFF000000u | static_cast<std::uint32_t>(c.r) << 16 | static_cast<std::uint32_t>(c.g) << 8 | c.b;
  }
  out.resize(fb.pixels.size());
  for (std::size_t i = 0; i < fb.pixels.size(); ++i) out[i] = colours[fb.pixels[i] & 15];
}

}  // namespace

platform::Key bios_key_for_sdl(int sdl_keycode, int sdl_modifiers) {
  if (sdl_keycode == SDLK_TAB && (sdl_modifiers & KMOD_SHIFT)) return platform::keys::kShiftTab;
  for (const SdlKey& k : kSdlKeys)
    if (k.sym == sdl_keycode) return k.key;
  // Control letters come as no text: the terminal's control codes.
  if ((sdl_modifiers & KMOD_CTRL) && sdl_keycode >= SDLK_a && sdl_keycode <= SDLK_z) {
    return platform::ctrl_key(static_cast<char>(sdl_keycode));
  }
  return 0;
}

void bios_keys_for_text(const char* utf8, std::deque<platform::Key>& into) {
  for (const unsigned char* p = reinterpret_cast<const unsigned char*>(utf8); *p;) {
    int more = *p >= 0xF0 ? 3 : *p >= 0xE0 ? 2 : *p >= 0xC0 ? 1 : 0;
    char32_t cp = more ? *p & (0x3F >> more) : *p;
    ++p;
    while (more-- > 0 && (*p & 0xC0) == 0x80) cp = cp << 6 | (*p++ & 0x3F);
    const int ch = platform::cp437::from_unicode(cp);
    if (ch < 0) continue;
    into.push_back(static_cast<platform::Key>(ch < 0x80 ? platform::key_for_char(static_cast<char>(ch)) : ch));
  }
}

struct SdlWindow::State {
  std::string title;
  std::string error;
  bool video = false;  // the video subsystem is ours to quit
  SDL_Window* window = nullptr;
  SDL_Renderer* renderer = nullptr;
  SDL_Texture* texture = nullptr;
  int tex_w = 0, tex_h = 0;
  std::uint64_t uploaded = 0;
  bool have_upload = false;
  bool dirty = true;
  bool close_requested = false;
  std::deque<platform::Key> keys;
  std::vector<std::uint32_t> argb;
  // Where the picture lies in the renderer's output, and the mouse over
  // it: the buttons down, those pressed since the last look, the wheel.
  SDL_Rect shown{0, 0, 0, 0};
  platform::MouseState pointer;
  int pressed = 0;
  int wheel = 0;
  int left_presses = 0, press_x = 0, press_y = 0;

  bool start_video();
  void pump();
  void point_at(int window_x, int window_y);
  void draw();
  void destroy();
};

bool SdlWindow::State::start_video() {
  if (video) return true;
  const char* x = std::getenv("DISPLAY");
  const char* w = std::getenv("WAYLAND_DISPLAY");
  if (!(x && *x) && !(w && *w)) {
    error = "no display is reachable (DISPLAY is not set)";
    return false;
  }
  // The terminal console keeps its own signal handlers.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");
  // The software renderer's picture goes to the window through X11 itself.
  // Left to itself SDL would put it on a GL texture, destroying the window
  // it has just created and making another one with GL (a new X window of
  // another id), and would start a software GL with a thread a core.
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    error = std::string("the window cannot be opened: ") + SDL_GetError();
    return false;
  }
  const char* driver = SDL_GetCurrentVideoDriver();
  const std::string name = driver ? driver : "";
  if (name != "x11" && name != "wayland") {
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    error = "no desktop video driver (SDL chose " + (name.empty() ? std::string("none") : name) + ")";
    return false;
  }
  video = true;
  return true;
}

void SdlWindow::State::pump() {
  SDL_Event e;
  while (SDL_PollEvent(&e)) {
    switch (e.type) {
      case SDL_QUIT:
        close_requested = true;
        break;
      case SDL_WINDOWEVENT:
        if (e.window.event == SDL_WINDOWEVENT_CLOSE) close_requested = true;
        if (e.window.event == SDL_WINDOWEVENT_EXPOSED || e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED ||
            e.window.event == SDL_WINDOWEVENT_RESIZED || e.window.event == SDL_WINDOWEVENT_SHOWN)
          dirty = true;
        break;
      case SDL_KEYDOWN:
        if (const platform::Key k = bios_key_for_sdl(e.key.keysym.sym, e.key.keysym.mod)) keys.push_back(k);
        break;
      case SDL_TEXTINPUT:
        if (!(SDL_GetModState() & (KMOD_CTRL | KMOD_ALT))) bios_keys_for_text(e.text.text, keys);
        break;
      case SDL_MOUSEMOTION:
        point_at(e.motion.x, e.motion.y);
        break;
      case SDL_MOUSEBUTTONDOWN:
      case SDL_MOUSEBUTTONUP: {
        point_at(e.button.x, e.button.y);
        const int bit = e.button.button == SDL_BUTTON_LEFT     ? 1
                        : e.button.button == SDL_BUTTON_RIGHT  ? 2
                        : e.button.button == SDL_BUTTON_MIDDLE ? 4
                                                               : 0;
        if (e.type == SDL_MOUSEBUTTONDOWN) {
          pointer.buttons |= bit;
          pressed |= bit;
          if (bit == 1) {
            ++left_presses;
            press_x = pointer.x;
            press_y = pointer.y;
          }
        } else {
          pointer.buttons &= ~bit;
        }
        break;
      }
      case SDL_MOUSEWHEEL: {
        // SDL's y grows away from the user; the driver counts towards.
        const int y = e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -e.wheel.y : e.wheel.y;
        wheel -= y;
        break;
      }
      default:
        break;
    }
  }
}

void SdlWindow::State::draw() {
  int w = 0, h = 0;
  SDL_GetRendererOutputSize(renderer, &w, &h);
  SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
  SDL_RenderClear(renderer);
  // The largest 4:3 rectangle in the middle of the window.
  SDL_Rect dst;
  if (static_cast<long>(w) * 3 > static_cast<long>(h) * 4) {
    dst.h = h;
    dst.w = h * 4 / 3;
  } else {
    dst.w = w;
    dst.h = w * 3 / 4;
  }
  dst.x = (w - dst.w) / 2;
  dst.y = (h - dst.h) / 2;
  shown = dst;
  SDL_RenderCopy(renderer, texture, nullptr, &dst);
  SDL_RenderPresent(renderer);
  dirty = false;
}

// The frame's pixel under the window's point (x, y), the nearest one of
// the picture where the point lies in the black bars.
void SdlWindow::State::point_at(int window_x, int window_y) {
  if (!window || !renderer || shown.w <= 0 || shown.h <= 0 || tex_w <= 0 || tex_h <= 0) return;
  int ww = 0, wh = 0, ow = 0, oh = 0;
  SDL_GetWindowSize(window, &ww, &wh);
  SDL_GetRendererOutputSize(renderer, &ow, &oh);
  // The renderer's output may have more pixels than the window has points.
  const double ox = ww > 0 ? static_cast<double>(window_x) * ow / ww : window_x;
  const double oy = wh > 0 ? static_cast<double>(window_y) * oh / wh : window_y;
  pointer.x = std::clamp(static_cast<int>((ox - shown.x) * tex_w / shown.w), 0, tex_w - 1);
  pointer.y = std::clamp(static_cast<int>((oy - shown.y) * tex_h / shown.h), 0, tex_h - 1);
}

void SdlWindow::State::destroy() {
  if (texture) SDL_DestroyTexture(texture);
  if (renderer) SDL_DestroyRenderer(renderer);
  if (window) SDL_DestroyWindow(window);
  texture = nullptr;
  renderer = nullptr;
  window = nullptr;
  tex_w = tex_h = 0;
  have_upload = false;
}

SdlWindow::SdlWindow(std::string title) : s_(std::make_unique<State>()) { s_->title = std::move(title); }

SdlWindow::~SdlWindow() {
  s_->destroy();
  if (s_->video) SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

bool SdlWindow::open(const GraphicsFrame& frame) {
  State& s = *s_;
  s.error.clear();
  if (!s.start_video()) return false;
  if (!s.window) {
    // 4:3, as large as 960 x 720 where the desktop has room for it.
    int w = 960, h = 720;
    SDL_Rect usable;
    if (SDL_GetDisplayUsableBounds(0, &usable) == 0 && usable.w > 0 && usable.h > 0) {
      const int fit_h = std::min(h, usable.h * 9 / 10), fit_w = std::min(w, usable.w * 9 / 10);
      h = std::min(fit_h, fit_w * 3 / 4);
      w = h * 4 / 3;
    }
    s.window = SDL_CreateWindow(s.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h,
                                SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    // Scaling one picture needs no GPU: the software renderer works the
    // same on every desktop and over a forwarded X connection, where GL
    // drivers may not.
    if (s.window) s.renderer = SDL_CreateRenderer(s.window, -1, SDL_RENDERER_SOFTWARE);
    if (!s.renderer) {
      s.error = std::string("the window cannot be opened: ") + SDL_GetError();
      s.destroy();
      return false;
    }
    SDL_StartTextInput();
  }
  s.close_requested = false;
  s.keys.clear();
  s.pointer = platform::MouseState{};
  s.pressed = 0;
  s.wheel = 0;
  s.left_presses = 0;
  s.dirty = true;
  s.have_upload = false;
  show(frame);
  return true;
}

void SdlWindow::show(const GraphicsFrame& frame) {
  State& s = *s_;
  if (!s.window || !frame.info) return;
  s.pump();
  const Framebuffer& fb = frame.pixels;
  if (!s.texture || s.tex_w != fb.width || s.tex_h != fb.height) {
    if (s.texture) SDL_DestroyTexture(s.texture);
    s.texture =
        SDL_CreateTexture(s.renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, fb.width, fb.height);
    if (!s.texture) return;
    s.tex_w = fb.width;
    s.tex_h = fb.height;
    s.have_upload = false;
  }
  if (!s.have_upload || s.uploaded != frame.version) {
    to_argb(fb, s.argb);
    SDL_UpdateTexture(s.texture, nullptr, s.argb.data(), fb.width * 4);
    s.uploaded = frame.version;
    s.have_upload = true;
    s.dirty = true;
  }
  if (s.dirty) s.draw();
}

void SdlWindow::close() {
  State& s = *s_;
  if (!s.window) return;
  s.pump();
  SDL_StopTextInput();
  s.destroy();
  // What the desktop still had for the window goes with it.
  SDL_PumpEvents();
  SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
}

void SdlWindow::take_keys(std::deque<platform::Key>& into, platform::Key close_key) {
  State& s = *s_;
  if (!s.window) {
    for (platform::Key k : s.keys) into.push_back(k);
    s.keys.clear();
    return;
  }
  s.pump();
  for (platform::Key k : s.keys) into.push_back(k);
  s.keys.clear();
  if (s.close_requested) into.push_back(close_key);
  s.close_requested = false;
}

// Waits on the X connection itself.  SDL_WaitEventTimeout would do, but
// it wakes itself through a second connection with an event sent to the
// window, which can reach the server after the window is gone and then
// ends the program with Xlib's error exit.
void SdlWindow::wait(int ms) {
  State& s = *s_;
  if (!s.window) return;
  s.pump();
  if (!s.keys.empty() || s.close_requested || s.dirty) return;
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (SDL_GetWindowWMInfo(s.window, &info) && info.subsystem == SDL_SYSWM_X11) {
    struct pollfd p {};
    p.fd = ConnectionNumber(info.info.x11.display);
    p.events = POLLIN;
    ::poll(&p, 1, ms);
  } else {
    ::poll(nullptr, 0, std::min(ms, 10));
  }
}

bool SdlWindow::mouse(platform::MouseState& state) {
  State& s = *s_;
  if (!s.window) return false;
  s.pump();
  state = s.pointer;
  state.buttons |= s.pressed;  // a click shorter than one look still counts once
  state.wheel = s.wheel;
  state.presses = s.left_presses;
  state.press_x = s.press_x;
  state.press_y = s.press_y;
  s.pressed = 0;
  s.wheel = 0;
  s.left_presses = 0;
  return true;
}

const std::string& SdlWindow::error() const { return s_->error; }

unsigned long SdlWindow::x11_window() const {
  if (!s_->window) return 0;
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(s_->window, &info) || info.subsystem != SDL_SYSWM_X11) return 0;
  return static_cast<unsigned long>(info.info.x11.window);
}

}  // namespace graphics
