#pragma once

// Builds dialogs in code: the frame (overlay canvas, panel root, scroll areas, inset lists), the
// controls that go inside (labels, buttons, integer field, percent slider, text field, dropdown,
// radio rows) and the re-application of fresh metrics after a screen-size change, which finds the
// controls again by the object names used here.
//
// Builders that take a keyboard scope register their control with it (focus ring included).

#include <functional>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>

#include "engine/text/rich_text.h"
#include "engine/ui/ui_math.h"
#include "src/foundation/ui/dialog_layout_metrics.h"

namespace eng {
class Button;
class Canvas;
class Component;
class Dropdown;
class InputField;
class RectTransform;
class ScrollRect;
class Selectable;
class Slider;
class Toggle;
class ToggleGroup;
class UiText;
}  // namespace eng

namespace qm {

class KolvuDialogInputScope;

class KolvuUgUiDialogScaffold {
 public:
  static constexpr float DialogScrollWheelSensitivity = 50;

  struct ScrollAreaResult {
    eng::RectTransform* ScrollRoot = nullptr;
    eng::ScrollRect* ScrollRect = nullptr;
    eng::RectTransform* Content = nullptr;
  };
  struct InsetScrollListResult {
    eng::RectTransform* Root = nullptr;
    eng::RectTransform* Content = nullptr;
    eng::ScrollRect* ScrollRect = nullptr;
  };
  struct RadioRowResult {
    eng::RectTransform* Row = nullptr;
    eng::Toggle* Toggle = nullptr;
    eng::UiText* Label = nullptr;
  };

  // ---- frame ----
  static eng::Canvas* EnsureOverlayCanvas(eng::Component* host, int sortingOrder);
  static eng::RectTransform* CreatePanelRoot(eng::RectTransform* canvasTransform, std::string name);
  static KolvuDialogInputScope* EnsureInputScope(eng::RectTransform* root);
  static ScrollAreaResult CreateScrollArea(eng::RectTransform* parent, const DialogLayoutMetrics& metrics, std::string name,
                                           bool useSettingsPadding, KolvuDialogInputScope* scope);
  static InsetScrollListResult CreateInsetScrollList(eng::RectTransform* parent, std::string name,
                                                     const DialogLayoutMetrics& metrics, KolvuDialogInputScope* scope);
  static void SetInsetScrollListHeight(const InsetScrollListResult& list, float height);
  static void RegisterScrollRect(KolvuDialogInputScope* scope, eng::ScrollRect* scrollRect);
  static void ApplyDialogMetrics(eng::RectTransform* content, const DialogLayoutMetrics& metrics);
  static void ApplyOverlayPanelMetrics(eng::RectTransform* panel, const DialogLayoutMetrics& metrics);
  static eng::RectTransform* CreateVerticalSection(eng::RectTransform* parent, std::string name,
                                                   const DialogLayoutMetrics& metrics, eng::TextAnchor childAlignment);

  // ---- controls ----
  // Alignment: MiddleCenter (centre), MiddleLeft or MiddleRight (on the text midline).
  static eng::UiText* CreateLabel(eng::RectTransform* parent, std::string name, const DialogLayoutMetrics& metrics,
                                  eng::FontStyle fontStyle, eng::TextAnchor alignment);
  static eng::UiText* CreateTitle(eng::RectTransform* parent, std::string name, std::string_view text,
                                  const DialogLayoutMetrics& metrics);
  static eng::UiText* CreateDimLabel(eng::RectTransform* parent, std::string name, std::string_view text,
                                     const DialogLayoutMetrics& metrics);
  static eng::UiText* CreateRadioSizedLabel(eng::RectTransform* parent, std::string name, std::string_view text,
                                            const DialogLayoutMetrics& metrics);
  static eng::Button* CreateActionButton(eng::RectTransform* parent, std::string name, std::string_view labelText,
                                         std::function<void()> onClick, const DialogLayoutMetrics& metrics,
                                         KolvuDialogInputScope* scope);
  // The label text is the name.
  static eng::Button* CreateActionButton(eng::RectTransform* parent, std::string name, std::function<void()> onClick,
                                         const DialogLayoutMetrics& metrics, KolvuDialogInputScope* scope);
  static void SetButtonLabel(eng::Button* button, std::string_view text);
  static void RegisterFocusable(KolvuDialogInputScope* scope, eng::Selectable* control);
  static std::pair<eng::UiText*, eng::InputField*> CreateIntegerField(
      eng::RectTransform* parent, std::string rowName, const DialogLayoutMetrics& metrics,
      std::function<void(const std::string&)> onEndEdit, KolvuDialogInputScope* scope);
  static std::tuple<eng::UiText*, eng::Slider*, eng::UiText*> CreatePercentSlider(
      eng::RectTransform* parent, std::string rowName, const DialogLayoutMetrics& metrics,
      std::function<void(float)> onValueChanged, KolvuDialogInputScope* scope);
  static eng::InputField* CreateTextFieldRow(eng::RectTransform* parent, std::string name,
                                             const DialogLayoutMetrics& metrics, KolvuDialogInputScope* scope);
  static eng::Dropdown* CreateDropdown(eng::RectTransform* parent, std::string objectName,
                                       const DialogLayoutMetrics& metrics, std::function<void(int)> onValueChanged,
                                       eng::RectTransform*& templateRect, KolvuDialogInputScope* scope);
  static void ApplyDropdownLayout(eng::Dropdown* dropdown, eng::RectTransform* templateRect, int optionCount,
                                  const DialogLayoutMetrics& metrics);
  static RadioRowResult CreateRadioRow(eng::RectTransform* parent, std::string name, std::string_view labelText,
                                       eng::ToggleGroup* group, const DialogLayoutMetrics& metrics,
                                       KolvuDialogInputScope* scope);
  static void ApplyRadioInteractable(const RadioRowResult& row, bool interactable);
};

class KolvuOverlayWidgets {
 public:
  static constexpr float ScrollBarWidth = 12;
  static constexpr float BodyPadding = 8;
  static constexpr float BodyHeightWeight = 8;
  // Width share of the canvas a body is measured at before its overlay was ever laid out.
  static constexpr float UnlaidBodyWidthFraction = 0.82f;

  static eng::UiText* CreateScrollableBody(eng::RectTransform* layoutParent, const DialogLayoutMetrics& metrics,
                                           KolvuDialogInputScope* scope);
  static eng::UiText* CreateScrollableBody(eng::RectTransform* layoutParent, float minHeight, float heightWeight,
                                           const DialogLayoutMetrics& metrics, KolvuDialogInputScope* scope);
  // Re-measures the body after its text changed.
  static void RefreshScrollableBody(eng::UiText* label, bool resetToTop);
  // Every child of the row with a label gets the text of its name read as a key ("_" for ".").
  static void RefreshOverlayButtonLabels(eng::RectTransform* buttonRow, DialogLayoutMetrics metrics);
};

}  // namespace qm
