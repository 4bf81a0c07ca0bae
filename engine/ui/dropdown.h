#pragma once

// A dropdown: a caption showing the chosen option and, when opened, a list of the options.
//
// The list is a copy of the inactive template (which must hold a Toggle with the item label below
// it): one copy of the template's item per option, stacked downwards from the item's place, the
// content sized to fit and the list shortened when the options need less than the template's
// height (longer lists scroll when the template has a scroll view). The list draws above
// everything (its own canvas, sorting order 30000) and flips above the dropdown when it would leave
// the screen at the bottom. A transparent full-screen blocker just below it closes the list on a
// tap outside; choosing an item sets the value and closes it.

#include <string>
#include <vector>

#include "engine/core/handle.h"
#include "engine/core/signal.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/selectable.h"
#include "engine/ui/ui_text.h"

namespace eng {

class Dropdown final : public Selectable, public IPointerClickHandler, public ISubmitHandler {
 public:
  struct OptionData {
    std::string text;
  };
  static constexpr int kListSortingOrder = 30000;

  Dropdown() = default;
  Dropdown(const Dropdown& other);
  Component* CloneTo(GameObject& target) const override { return target.AddComponent<Dropdown>(*this); }

  RectTransform* templateRect() const { return template_.get(); }
  void SetTemplate(RectTransform* rect) { template_ = rect; }
  UiText* captionText() const { return caption_.get(); }
  void SetCaptionText(UiText* text);
  UiText* itemText() const { return itemText_.get(); }
  void SetItemText(UiText* text) { itemText_ = text; }

  const std::vector<OptionData>& options() const { return options_; }
  void SetOptions(std::vector<OptionData> options);
  void AddOptions(const std::vector<std::string>& texts);
  void ClearOptions();

  int value() const { return value_; }
  // Clamped to the options; raises onValueChanged when the value changes.
  void SetValue(int value) { Set(value, true); }
  void SetValueWithoutNotify(int value) { Set(value, false); }
  // Shows the current option's text in the caption.
  void RefreshShownValue();

  void Show();
  void Hide();
  bool IsExpanded() const { return static_cast<bool>(list_); }

  Signal<int> onValueChanged;

  void OnPointerClick(PointerEventData& eventData) override;
  void OnSubmit(BaseEventData& eventData) override;
  void OnDisable() override;
  void OnDestroy() override;
  void RemapReferences(const CloneMap& map) override;

 private:
  void Set(int value, bool notify);
  void Choose(int index);

  Handle<RectTransform> template_;
  Handle<UiText> caption_, itemText_;
  std::vector<OptionData> options_;
  int value_ = 0;
  Handle<GameObject> list_, blocker_;
};

}  // namespace eng
