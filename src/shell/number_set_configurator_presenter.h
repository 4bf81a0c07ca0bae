#pragma once

// A small modal dialog that composes a number-set code from dropdowns: a kind (the integers with
// their sign variants, a cyclic group, or a direct sum of two or three cyclic groups) and up to
// three moduli, with a live preview of the code and its name. Apply hands the code to the caller;
// the dialog itself changes nothing. It registers no keyboard scope, so keys keep acting on the
// screen below it.

#include <functional>
#include <string>

#include "engine/core/handle.h"
#include "src/foundation/ui/dialog_layout_metrics.h"

namespace eng {
class Dropdown;
class GameObject;
class RectTransform;
class UiText;
class Button;
}  // namespace eng

namespace qm {

class DispatcherScript;

class NumberSetConfiguratorLayout {
 public:
  static constexpr float PanelAnchorMinX = 0.05f;
  static constexpr float PanelAnchorMaxX = 0.95f;
  static constexpr float DropdownTemplateMaxScreenFraction = 0.45f;

  static void ApplyPanelAnchors(eng::RectTransform* panel);
  static float DropdownHeight(const DialogLayoutMetrics& metrics);
  static float DropdownItemHeight(const DialogLayoutMetrics& metrics);
  static float DropdownTemplateHeight(const DialogLayoutMetrics& metrics, int optionCount);
};

class NumberSetConfiguratorPresenter {
 public:
  enum class Kind : int { Integers = 0, Cyclic = 1, Permutation = 2, DirectSum2 = 3, DirectSum3 = 4 };

  static constexpr const char* RootName = "NumberSetConfigurator_v3";
  static constexpr int MinModulus = 2;
  static constexpr int MaxModulus = 16;

  explicit NumberSetConfiguratorPresenter(DispatcherScript* disp) : disp(disp) {}

  void Show(const std::string& currentCode, std::function<void(const std::string&)> applied,
            eng::RectTransform* parentOverride);
  void Hide();
  bool IsShown() const;
  std::string BuildCode() const;
  // Texts from the language in use: title, kinds and buttons.
  void RefreshLocalizedLabels();

  Kind CurrentKind() const { return kind; }
  eng::GameObject* Root() const { return root.get(); }
  eng::Dropdown* KindDropdown() const { return kindDropdown; }
  eng::Dropdown* ParamDropdown(int index) const;
  eng::UiText* PreviewLabel() const { return previewLabel; }
  eng::Button* ApplyButton() const { return applyButton; }
  eng::Button* CloseButton() const { return closeButton; }

 private:
  void EnsureBuilt(eng::RectTransform* parentOverride);
  void Forget();
  void SeedFromCode(const std::string& code);
  void ClampParamsForKind();
  void RefreshParamVisibility();
  void RefreshPreview();
  void ApplyLayoutMetrics();
  float MinimalYXRatioPercent() const;
  void OnKindChanged(int index);
  void OnParamChanged(int which, int index);
  void OnApply();

  DispatcherScript* disp = nullptr;
  eng::Handle<eng::GameObject> root;
  eng::RectTransform* panelRt = nullptr;
  DialogLayoutMetrics dialogMetrics;
  eng::UiText* titleLabel = nullptr;
  eng::Dropdown* kindDropdown = nullptr;
  eng::Dropdown* param1Dropdown = nullptr;
  eng::Dropdown* param2Dropdown = nullptr;
  eng::Dropdown* param3Dropdown = nullptr;
  eng::RectTransform* kindDropdownTemplateRt = nullptr;
  eng::RectTransform* param1DropdownTemplateRt = nullptr;
  eng::RectTransform* param2DropdownTemplateRt = nullptr;
  eng::RectTransform* param3DropdownTemplateRt = nullptr;
  eng::UiText* previewLabel = nullptr;
  eng::Button* applyButton = nullptr;
  eng::Button* closeButton = nullptr;
  Kind kind = Kind::Integers;
  int param1 = 5;
  int param2 = 5;
  int param3 = 5;
  int integerIndex = 0;
  std::function<void(const std::string&)> onApplied;
};

}  // namespace qm
