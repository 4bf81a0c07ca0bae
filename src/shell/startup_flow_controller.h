#pragma once

// The start-up sequence. The curtain covers the screen while the saved settings and games load
// and a silent session restore runs; then the first-run steps (language, device agreement,
// anonymous identity), a link that opened the app, the tutorial at first start, and finally the
// play screen with the first game. Its overlay blocks game input until the sequence ends. It also
// builds the curtain that the quit lets fall. Every wait yields at least one frame, so a step whose
// service answers at once never spins within a frame.

#include <memory>
#include <string_view>

#include "engine/core/object.h"
#include "engine/core/routine.h"
#include "src/foundation/online_services.h"

namespace eng {
class RectTransform;
class UiText;
}  // namespace eng

namespace qm {

class BrandCurtainOverlay;
class DispatcherScript;
class LanguageSelectionOverlayPresenter;

class StartupFlowController final : public eng::Component {
 public:
  static constexpr int CanvasSortingOrder = 200;
  static constexpr double ProbeSeconds = 2.5;

  // Starts localisation, builds and shows the overlay and builds the curtain.
  void Init(DispatcherScript& disp);
  StartupFlowController();
  ~StartupFlowController() override;
  void Run();
  bool IsBlockingGameInput() const;
  BrandCurtainOverlay* BrandCurtain() const { return brandCurtain; }
  LanguageSelectionOverlayPresenter* LanguageSelection() const { return languageSelectionPresenter.get(); }
  void SetStatus(std::string_view text);
  void RefreshLocalizedLabels();
  eng::Routine ShowAccountAgreementIfNeeded();

 private:
  void BuildUiIfNeeded();
  eng::Routine RunStartupFlow();
  eng::Routine LoadAndSyncRoutine(std::shared_ptr<bool> loadDone);
  eng::Routine RunLanguageSelection();
  eng::Routine RunAnonymousIdentityRoutine();
  eng::Routine RefreshAnonymousProfileRoutine(bool* purged);
  eng::Routine ResolveUrlShortIntoPendingRoutine();
  eng::Routine RunFirstStartTutorial();
  eng::Routine FinishStartupRoutine();
  eng::Routine WaitUntilOnline();
  void RevealUpperMenu();
  void ApplyVolumes();

  DispatcherScript* disp = nullptr;
  eng::GameObject* overlayRoot = nullptr;
  eng::RectTransform* overlayRootRt = nullptr;
  eng::UiText* statusLabel = nullptr;
  BrandCurtainOverlay* brandCurtain = nullptr;
  std::unique_ptr<LanguageSelectionOverlayPresenter> languageSelectionPresenter;
  std::unique_ptr<IDeviceAgreementPresenter> deviceAgreementPresenter;
  std::unique_ptr<IOnlineRequiredPresenter> onlineRequiredPresenter;
  std::unique_ptr<IAnonymousNamePresenter> anonymousNamePresenter;
  bool uiBuilt = false;
};

}  // namespace qm
