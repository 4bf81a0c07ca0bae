#pragma once

// The process-wide slot of a seam to a higher subsystem: the implementation installed at start-up,
// or the seam's own base (no subsystem there) when nothing is installed.

namespace qm {

template <class Seam>
class ServiceSlot {
 public:
  // Not owned; null restores the base.
  static void Install(Seam* services) { Slot() = services; }
  static Seam& Current() {
    static Seam none;
    Seam* installed = Slot();
    return installed ? *installed : none;
  }

 private:
  static Seam*& Slot() {
    static Seam* installed = nullptr;
    return installed;
  }
};

}  // namespace qm
