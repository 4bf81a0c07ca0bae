/*
 * Opens an SDL window and joins it to the engine: PumpEvents carries SDL's events in, Present
 * carries draw lists out. Window events update Screen, focus or the close request, while input
 * goes through TranslateInput to the input sink. `shown_` links the two directions, as events that
 * may spoil or resize the picture make it forget the last list, so that the next Present draws
 * even an equal one. Destruction runs in the reverse order of construction, since the drawer needs
 * the renderer and the renderer the window.
 */
#include "engine/backend/window_backend.h"

#include <SDL.h>

#include <cmath>
#include <stdexcept>
#include <string>

#include "engine/backend/draw_list_renderer.h"
#include "engine/backend/present_gate.h"
#include "engine/backend/sdl_input.h"
#include "engine/core/engine.h"
#include "engine/platform/application.h"
#include "engine/platform/screen.h"

namespace eng {
namespace {

// A little faster than the display, so a present that does wait for it never waits twice.
constexpr double kPaceMargin = 0.95;

double DisplayRefreshRate(SDL_Window* window) {
  SDL_DisplayMode mode{};
  const int display = SDL_GetWindowDisplayIndex(window);
  // SDL reports a rate of 0 when it is unknown; that would divide by zero in PacerFor, so 60
  // stands in.
  if (display >= 0 && SDL_GetCurrentDisplayMode(display, &mode) == 0 && mode.refresh_rate > 0) return mode.refresh_rate;
  return 60;
}

double SteadySeconds() {
  return static_cast<double>(SDL_GetPerformanceCounter()) / static_cast<double>(SDL_GetPerformanceFrequency());
}

// Rounds up to whole milliseconds: at 60 Hz the interval is 0.95 / 60 s, about 15.83 ms, and
// cutting that to 15 would wake too early.
void SleepSeconds(double seconds) { SDL_Delay(static_cast<Uint32>(std::ceil(seconds * 1000))); }

FramePacer PacerFor(double refreshRate) { return FramePacer(kPaceMargin / refreshRate, SteadySeconds, SleepSeconds); }

}  // namespace

WindowBackend::WindowBackend(const BackendOptions& options)
    : fixedDpi_(options.dpi), pacer_(PacerFor(60)) {
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) throw std::runtime_error(std::string("SDL video: ") + SDL_GetError());
  // Without a display SDL falls back to drivers that show nothing; a game nobody sees would run on
  // for ever. Only a driver the user asked for by name is taken.
  const char* asked = SDL_getenv("SDL_VIDEODRIVER");
  if (IsWindowlessVideoDriver(SDL_GetCurrentVideoDriver()) && !(asked && *asked)) {
    // The name is copied while the subsystem is up; after the quit SDL has no current driver to
    // ask.
    const std::string driver = SDL_GetCurrentVideoDriver();
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    throw std::runtime_error("no display to open a window on (SDL found only its \"" + driver +
                             "\" video driver); run with --headless, or set SDL_VIDEODRIVER=" + driver +
                             " to use that driver anyway");
  }
  window_ = SDL_CreateWindow("Quelmira", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, options.width, options.height,
                             SDL_WINDOW_RESIZABLE);
  if (window_) {
    renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
    if (!renderer_) renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
  }
  if (!renderer_) {
    // Saved before the clean-up calls, which may replace SDL's error text. The destructor does not
    // run when a constructor throws, so the window and subsystem are released here.
    const std::string error = SDL_GetError();
    if (window_) SDL_DestroyWindow(window_);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    throw std::runtime_error("SDL window: " + error);
  }
  // A reported vertical sync may not block (hidden windows, some drivers), so frames are paced by the
  // clock as well.
  pacer_ = PacerFor(DisplayRefreshRate(window_));
  drawer_ = std::make_unique<DrawListRenderer>(renderer_);
  UpdateScreen();
  Application::SetDesktopServices(true);
}

WindowBackend::~WindowBackend() {
  Application::SetDesktopServices(false);
  // The drawer was built on the renderer, so it goes first.
  drawer_.reset();
  SDL_DestroyRenderer(renderer_);
  SDL_DestroyWindow(window_);
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

void WindowBackend::UpdateScreen() {
  int w = 0, h = 0;
  SDL_GetRendererOutputSize(renderer_, &w, &h);
  float dpi = fixedDpi_;
  // A negative option asks for the display's own DPI; 0 is kept if SDL cannot tell.
  if (dpi < 0) {
    dpi = 0;
    float diagonal = 0;
    if (SDL_GetDisplayDPI(SDL_GetWindowDisplayIndex(window_), &diagonal, nullptr, nullptr) == 0) dpi = diagonal;
  }
  Screen::Set(w, h, dpi);
}

void WindowBackend::FocusChanged(bool hasFocus) {
  RawInputEvent event;
  event.type = hasFocus ? RawInputEvent::Type::FocusGained : RawInputEvent::Type::FocusLost;
  Emit(event);
  // The window can exist without an engine; then only the input sink hears of the change.
  if (Engine* engine = Engine::CurrentOrNull()) engine->BroadcastApplicationFocus(hasFocus);
}

void WindowBackend::PumpEvents() {
  SDL_Event event;
  while (SDL_PollEvent(&event)) {
    if (event.type == SDL_QUIT) {
      Application::RequestClose();
    } else if (event.type == SDL_KEYDOWN && event.key.keysym.scancode == SDL_SCANCODE_AC_BACK) {
      Application::RequestBack();
    } else if (event.type == SDL_WINDOWEVENT) {
      switch (event.window.event) {
        case SDL_WINDOWEVENT_SIZE_CHANGED:
        case SDL_WINDOWEVENT_DISPLAY_CHANGED:
          // Runs at once, so touches later in the same queue are scaled to the new size.
          UpdateScreen();
          shown_.Forget();
          break;
        case SDL_WINDOWEVENT_EXPOSED:
        case SDL_WINDOWEVENT_RESTORED: shown_.Forget(); break;
        case SDL_WINDOWEVENT_FOCUS_GAINED: FocusChanged(true); break;
        case SDL_WINDOWEVENT_FOCUS_LOST: FocusChanged(false); break;
        case SDL_WINDOWEVENT_CLOSE: Application::RequestClose(); break;
        default: break;
      }
    } else if (auto input = TranslateInput(event, Screen::width(), Screen::height())) {
      Emit(*input);
    }
  }
}

void WindowBackend::Present(const DrawList& list) {
  // The window keeps showing the last picture, so an unchanged frame is neither drawn nor presented.
  if (shown_.Changed(list)) {
    drawer_->Draw(list);
    SDL_RenderPresent(renderer_);
    ++presentedFrames_;
  }
  // Waits on skipped frames too, or an unchanging picture would let the loop spin without pause.
  pacer_.Wait();
}

}  // namespace eng
