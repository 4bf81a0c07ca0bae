#pragma once

namespace qm {

class AppLifecycle {
 public:
  // Asks the platform to end the application after the current frame.
  static void Quit();
};

}  // namespace qm
