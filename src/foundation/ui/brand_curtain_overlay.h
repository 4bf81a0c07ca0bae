#pragma once

// The start and quit curtain: a full-screen panel in the maker's yellow with the maker's logo, on a
// canvas above every other one. It covers the screen while the app loads and slides up out of view;
// at quit it slides down over everything and stays. While shown it takes every pointer hit. The
// routines measure unscaled real time and step once a frame, so slow frames never slow the motion.

#include "engine/core/object.h"
#include "engine/core/routine.h"

namespace eng {
class Canvas;
class RectTransform;
}  // namespace eng

namespace qm {

class BrandCurtainOverlay final : public eng::Component {
 public:
  static constexpr int CurtainSortingOrder = 10000;
  static constexpr std::string_view LogoResource = "Branding/VantoqGamesLogo";

  // Once: builds the curtain under `parent` and hides it.
  void EnsureBuilt(eng::RectTransform* parent);
  void ShowCovering();
  eng::Routine HoldRoutine(double seconds);
  eng::Routine RiseRoutine(double seconds);
  eng::Routine FallRoutine(double seconds);
  eng::Routine HoldAfterFallRoutine(double seconds);

  bool IsBuilt() const { return built; }
  // How far the panel is shifted up, in layout units; 0 covers the screen.
  float PanelOffset() const;
  // At least the reference height, and the canvas's real height on a taller canvas, so the panel
  // always leaves the screen entirely.
  float TravelDistance() const;

 private:
  void SetPanelOffset(float y);

  eng::Canvas* canvas = nullptr;
  eng::RectTransform* curtainRt = nullptr;
  float travelDistance = 0;
  mutable float measuredHeight = 0;
  bool built = false;
};

}  // namespace qm
