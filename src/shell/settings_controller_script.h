#pragma once

// The settings screen: a full-screen scrolling form over the process-wide settings. Every control
// writes straight into the live settings, so a new language or volume takes effect while the
// screen is open. Opening takes a baseline of the persisted settings; Save (enabled only while
// something differs from it) stores them and returns to the play screen, and leaving any other way
// puts the baseline back. A source or target bound that the game could not use as typed (outside
// what the number set and representation allow, or a minimum above its maximum) is refused with
// a message under its field and keeps Save from storing anything.

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "engine/core/handle.h"
#include "engine/core/object.h"
#include "engine/core/signal.h"
#include "src/foundation/game_settings_player_prefs.h"
#include "src/foundation/ui/dialog_layout_metrics.h"

namespace eng {
class Button;
class Dropdown;
class InputField;
class RectTransform;
class Slider;
class UiText;
}  // namespace eng

namespace qm {

class DispatcherScript;
class NumberSetConfiguratorPresenter;

class SettingsControllerScript final : public eng::Component {
 public:
  static constexpr int CanvasSortingOrder = 100;
  static constexpr std::string_view ContentRootName = "VirtualScreenSettingsContent";

  // The four source and target bounds, in the order of the form.
  enum ValueField { MinSource = 0, MaxSource = 1, MinTarget = 2, MaxTarget = 3 };

  SettingsControllerScript();
  ~SettingsControllerScript() override;

  void Init(DispatcherScript& disp);
  void ApplyLocalizedLabels();
  void SaveChanges();
  void CancelChanges();
  void ResetToDefaults();
  void OnNumberSetButtonClicked();
  void LeaveToGame(bool committed);
  bool HasUnsavedChanges() const;
  GameSettingsPlayerPrefs CaptureDraftFromUi() const;
  static int32_t ParseInputInt(const eng::InputField* field, int32_t fallback);

  // The message under a bound's field; empty while its value is accepted.
  std::string ValueFieldMessage(ValueField field) const;

  eng::Dropdown* LanguageDropdown() const { return languageDropdown; }
  eng::Dropdown* GameLevelDropdown() const { return gameLevelDropdown; }
  eng::Dropdown* NumberRepresentationDropdown() const { return numberRepresentationDropdown; }
  eng::Dropdown* HighlightDisabledCellsDropdown() const { return highlightDisabledCellsDropdown; }
  eng::Dropdown* RequireTargetNumberDropdown() const { return requireTargetNumberDropdown; }
  eng::Dropdown* BaselessCellsDropdown() const { return baselessCellsDropdown; }
  eng::Dropdown* ContradictingCellsDropdown() const { return contradictingCellsDropdown; }
  eng::Dropdown* ShareFormatDropdown() const { return shareFormatDropdown; }
  eng::Slider* BackgroundMusicVolumeSlider() const { return backgroundMusicVolumeSlider; }
  eng::Slider* SoundEffectsVolumeSlider() const { return soundEffectsVolumeSlider; }
  eng::InputField* ValueInput(ValueField field) const { return valueInputs[field]; }
  eng::Button* NumberSetButton() const { return numberSetButton; }
  eng::Button* ResetButton() const { return resetButton; }
  eng::Button* SaveButton() const { return saveButton; }
  eng::Button* CancelButton() const { return cancelButton; }
  NumberSetConfiguratorPresenter* NumberSetConfigurator() const { return numberSetConfigurator.get(); }
  eng::RectTransform* ScrollContent() const { return scrollContent; }

  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

 private:
  void BuildUi();
  void RefreshDropdownOptionLabels();
  void SyncUiFromGameSettings();
  void RefreshSaveButton();
  void RefreshFiniteSetDependentControls();
  void RefreshNumberSetButtonLabel();
  bool IsFiniteNumberSet() const;
  void ApplyVirtualScreenLayout();
  void OnThemeChanged();
  void ApplyDraftFromUiToSettings();
  void DiscardUnsavedChanges();
  void ApplyVolumesFromSettings();
  // Shows each bound's message; true when every bound is accepted.
  bool CheckValueFields();
  std::optional<std::string> ValueFieldProblem(ValueField field) const;
  bool Ready() const;

  void OnLanguageChanged(int index);
  void OnRepresentationChanged(int index);
  void OnShareFormatChanged(int index);
  void OnVolumeChanged(bool music, float value);
  void OnValueEditEnded();
  void OnNumberSetApplied(const std::string& code);

  // A handle: the screen outlives the dispatcher when the scene is torn down.
  eng::Handle<DispatcherScript> disp;
  eng::RectTransform* contentRoot = nullptr;
  eng::RectTransform* scrollContent = nullptr;
  eng::UiText* titleLabel = nullptr;
  eng::UiText* languageLabel = nullptr;
  eng::Dropdown* languageDropdown = nullptr;
  eng::RectTransform* languageDropdownTemplateRt = nullptr;
  eng::UiText* backgroundMusicVolumeLabel = nullptr;
  eng::Slider* backgroundMusicVolumeSlider = nullptr;
  eng::UiText* backgroundMusicVolumeValueLabel = nullptr;
  eng::UiText* soundEffectsVolumeLabel = nullptr;
  eng::Slider* soundEffectsVolumeSlider = nullptr;
  eng::UiText* soundEffectsVolumeValueLabel = nullptr;
  eng::UiText* gameLevelLabel = nullptr;
  eng::Dropdown* gameLevelDropdown = nullptr;
  eng::RectTransform* gameLevelDropdownTemplateRt = nullptr;
  eng::UiText* numberSignModeLabel = nullptr;
  eng::Button* numberSetButton = nullptr;
  std::unique_ptr<NumberSetConfiguratorPresenter> numberSetConfigurator;
  eng::UiText* numberRepresentationLabel = nullptr;
  eng::Dropdown* numberRepresentationDropdown = nullptr;
  eng::RectTransform* numberRepresentationDropdownTemplateRt = nullptr;
  eng::UiText* highlightDisabledCellsLabel = nullptr;
  eng::Dropdown* highlightDisabledCellsDropdown = nullptr;
  eng::RectTransform* highlightDisabledCellsDropdownTemplateRt = nullptr;
  eng::UiText* requireTargetNumberLabel = nullptr;
  eng::Dropdown* requireTargetNumberDropdown = nullptr;
  eng::RectTransform* requireTargetNumberDropdownTemplateRt = nullptr;
  eng::UiText* baselessCellsLabel = nullptr;
  eng::Dropdown* baselessCellsDropdown = nullptr;
  eng::RectTransform* baselessCellsDropdownTemplateRt = nullptr;
  eng::UiText* contradictingCellsLabel = nullptr;
  eng::Dropdown* contradictingCellsDropdown = nullptr;
  eng::RectTransform* contradictingCellsDropdownTemplateRt = nullptr;
  eng::UiText* shareFormatLabel = nullptr;
  eng::Dropdown* shareFormatDropdown = nullptr;
  eng::RectTransform* shareFormatDropdownTemplateRt = nullptr;
  // Min source, max source, min target, max target.
  std::array<eng::UiText*, 4> valueLabels{};
  std::array<eng::InputField*, 4> valueInputs{};
  std::array<eng::UiText*, 4> valueMessages{};
  eng::Button* resetButton = nullptr;
  eng::Button* saveButton = nullptr;
  eng::Button* cancelButton = nullptr;
  bool uiBuilt = false;
  bool suppressDropdownCallback = false;
  bool suppressUiCallback = false;
  bool commitOnClose = false;
  DialogLayoutMetrics dialogMetrics;
  std::optional<GameSettingsPlayerPrefs> baselinePrefs;
  eng::Subscription themeSubscription;
};

}  // namespace qm
