#include "engine/backend/window_backend.h"

#include <SDL.h>

#include <stdexcept>
#include <string>

#include "engine/backend/draw_list_renderer.h"
#include "engine/backend/sdl_input.h"
#include "engine/core/engine.h"
#include "engine/platform/application.h"
#include "engine/platform/screen.h"

namespace eng {
namespace {
// Without vertical sync the loop waits out the rest of a 60 Hz frame instead of spinning.
constexpr uint64_t kFrameMs = 16;
}  // namespace

WindowBackend::WindowBackend(const BackendOptions& options) : fixedDpi_(options.dpi) {
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) throw std::runtime_error(std::string("SDL video: ") + SDL_GetError());
  window_ = SDL_CreateWindow("Quelmira", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, options.width, options.height,
                             SDL_WINDOW_RESIZABLE);
  if (window_) {
    renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
    if (!renderer_) renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
  }
  if (!renderer_) {
    const std::string error = SDL_GetError();
    if (window_) SDL_DestroyWindow(window_);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    throw std::runtime_error("SDL window: " + error);
  }
  SDL_RendererInfo info{};
  if (SDL_GetRendererInfo(renderer_, &info) == 0) vsync_ = (info.flags & SDL_RENDERER_PRESENTVSYNC) != 0;
  drawer_ = std::make_unique<DrawListRenderer>(renderer_);
  UpdateScreen();
  Application::SetDesktopServices(true);
}

WindowBackend::~WindowBackend() {
  Application::SetDesktopServices(false);
  drawer_.reset();
  SDL_DestroyRenderer(renderer_);
  SDL_DestroyWindow(window_);
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

void WindowBackend::UpdateScreen() {
  int w = 0, h = 0;
  SDL_GetRendererOutputSize(renderer_, &w, &h);
  float dpi = fixedDpi_;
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
  if (Engine* engine = Engine::CurrentOrNull()) engine->BroadcastApplicationFocus(hasFocus);
}

void WindowBackend::PumpEvents() {
  SDL_Event event;
  while (SDL_PollEvent(&event)) {
    if (event.type == SDL_QUIT) {
      Application::Quit();
    } else if (event.type == SDL_WINDOWEVENT) {
      switch (event.window.event) {
        case SDL_WINDOWEVENT_SIZE_CHANGED:
        case SDL_WINDOWEVENT_DISPLAY_CHANGED: UpdateScreen(); break;
        case SDL_WINDOWEVENT_FOCUS_GAINED: FocusChanged(true); break;
        case SDL_WINDOWEVENT_FOCUS_LOST: FocusChanged(false); break;
        case SDL_WINDOWEVENT_CLOSE: Application::Quit(); break;
        default: break;
      }
    } else if (auto input = TranslateInput(event, Screen::width(), Screen::height())) {
      Emit(*input);
    }
  }
}

void WindowBackend::Present(const DrawList& list) {
  drawer_->Draw(list);
  SDL_RenderPresent(renderer_);
  if (!vsync_) {
    const uint64_t elapsed = SDL_GetTicks64() - lastPresentMs_;
    if (elapsed < kFrameMs) SDL_Delay(static_cast<Uint32>(kFrameMs - elapsed));
  }
  lastPresentMs_ = SDL_GetTicks64();
}

}  // namespace eng
