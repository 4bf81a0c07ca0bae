#pragma once

// How long the curtain holds, rises and falls at start and at quit, in real seconds.

namespace qm {

struct AppConstants {
  static constexpr double SplashHoldSeconds = 2.5;
  static constexpr double SplashRiseSeconds = 2.0;
  static constexpr double QuitSplashFallSeconds = 1.5;
  static constexpr double QuitCurtainHoldSeconds = 2.0;
};

}  // namespace qm
