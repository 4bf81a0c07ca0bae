/*
 * Keeps a dropdown's value and caption in step and runs its popup list. A click or submit opens
 * the list by cloning the template and then its item once per option; a row's toggle leads to
 * Choose, which sets the value and closes the list. The list_ and blocker_ handles are the open
 * state: Show does nothing while list_ is set, and Hide destroys both objects and clears the
 * handles. Disabling or destroying the dropdown goes through Hide, since the popup's callbacks
 * capture this.
 */
#include "engine/ui/dropdown.h"

#include <algorithm>

#include "engine/core/log.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_text.h"

namespace eng {

// The open list, the blocker and the subscribers of onValueChanged are not copied, so a copy
// starts closed. Its handles still name the source's objects until RemapReferences runs.
Dropdown::Dropdown(const Dropdown& other)
    : Selectable(other),
      template_(other.template_),
      caption_(other.caption_),
      itemText_(other.itemText_),
      options_(other.options_),
      value_(other.value_) {}

void Dropdown::RemapReferences(const CloneMap& map) {
  Selectable::RemapReferences(map);
  map.Remap(template_);
  map.Remap(caption_);
  map.Remap(itemText_);
}

void Dropdown::SetCaptionText(UiText* text) {
  caption_ = text;
  RefreshShownValue();
}

void Dropdown::SetOptions(std::vector<OptionData> options) {
  options_ = std::move(options);
  RefreshShownValue();
}

void Dropdown::AddOptions(const std::vector<std::string>& texts) {
  for (const std::string& text : texts) options_.push_back({text});
  RefreshShownValue();
}

void Dropdown::ClearOptions() {
  options_.clear();
  // Reset directly, so clearing the options does not raise onValueChanged.
  value_ = 0;
  RefreshShownValue();
}

void Dropdown::Set(int value, bool notify) {
  // Must precede the clamp, whose upper bound would be -1 with no options. With three options, a
  // value of 7 becomes 2.
  if (options_.empty()) return;
  value = std::clamp(value, 0, static_cast<int>(options_.size()) - 1);
  if (value == value_) return;
  value_ = value;
  RefreshShownValue();
  if (notify) onValueChanged.Emit(value_);
}

void Dropdown::RefreshShownValue() {
  UiText* caption = caption_.get();
  if (!caption) return;
  const bool valid = value_ >= 0 && value_ < static_cast<int>(options_.size());
  caption->SetText(valid ? options_[static_cast<size_t>(value_)].text : std::string());
}

void Dropdown::OnPointerClick(PointerEventData&) { Show(); }
void Dropdown::OnSubmit(BaseEventData&) { Show(); }
void Dropdown::OnDisable() {
  Selectable::OnDisable();
  Hide();
}
void Dropdown::OnDestroy() { Hide(); }

void Dropdown::Show() {
  if (!IsActive() || !IsInteractable() || list_) return;
  RectTransform* templ = template_.get();
  UiText* itemText = itemText_.get();
  Toggle* item = itemText ? itemText->GetComponentInParent<Toggle>(true) : nullptr;
  if (!templ || !item || item->gameObject() == templ->gameObject() || !item->gameObject()->IsChildOf(templ->gameObject())) {
    Log::Warning("Dropdown '" + name() + "': the template needs a Toggle item holding the item text");
    return;
  }
  // The canvas and raycaster go on the template, so each clone carries them and later openings
  // reuse them. A canvas that overrides sorting needs its own raycaster to receive pointers.
  auto* listCanvas = templ->gameObject()->GetOrAddComponent<Canvas>();
  listCanvas->SetOverrideSorting(true);
  listCanvas->SetSortingOrder(kListSortingOrder);
  templ->gameObject()->GetOrAddComponent<GraphicRaycaster>();

  CloneMap map;
  GameObject* list = CloneUiObject(*templ->gameObject(), templ->gameObject()->parent(), &map);
  list->SetName("Dropdown List");
  list_ = list;
  // The map leads from the template's objects to their copies in the new list. Rows are cloned
  // from the copied item, so the template keeps its single item.
  Toggle* prototype = map.Find(item);
  UiText* prototypeText = map.Find(itemText);
  RectTransform* prototypeRect = prototype->GetComponent<RectTransform>();
  RectTransform* content = prototypeRect->parentRect();
  list->SetActive(true);

  const float itemHeight = prototypeRect->rect().height;
  const Vec2 start = prototypeRect->anchoredPosition();
  for (size_t i = 0; i < options_.size(); ++i) {
    CloneMap itemMap;
    GameObject* row = CloneUiObject(*prototype->gameObject(), content->gameObject(), &itemMap);
    row->SetName("Item " + std::to_string(i) + ": " + options_[i].text);
    row->SetActive(true);
    itemMap.Find(prototypeText)->SetText(options_[i].text);
    Toggle* toggle = itemMap.Find(prototype);
    // Set silently and before the subscription below, so marking the current row does not count as
    // a choice.
    toggle->SetIsOnWithoutNotify(static_cast<int>(i) == value_);
    const int index = static_cast<int>(i);
    // The toggle's new state is ignored: tapping the row that is already on turns it off, but
    // still chooses it and closes the list.
    toggle->OwnSubscription(toggle->onValueChanged.Connect([this, index](bool) { Choose(index); }));
    row->GetComponent<RectTransform>()->SetAnchoredPosition({start.x, start.y - static_cast<float>(i) * itemHeight});
  }
  prototype->gameObject()->SetActive(false);

  RectTransform* listRect = list->GetComponent<RectTransform>();
  // Rows plus the gap above the first one: three rows of 20 starting at y -4 need 64.
  content->SetSizeWithCurrentAnchors(Axis::Vertical, static_cast<float>(options_.size()) * itemHeight + std::max(0.0f, -start.y));
  const float extra = listRect->rect().height - content->rect().height;
  if (extra > 0) listRect->SetSizeWithCurrentAnchors(Axis::Vertical, listRect->rect().height - extra);

  // Off the bottom of the screen: open upwards instead.
  Canvas* root = listRect->canvas() ? listRect->canvas()->rootCanvas() : nullptr;
  if (root && listRect->worldRect().yMin() < root->rectTransform()->worldRect().yMin()) {
    const Vec2 amin = listRect->anchorMin(), amax = listRect->anchorMax(), pivot = listRect->pivot();
    const Vec2 pos = listRect->anchoredPosition();
    // Mirrors the list vertically within its parent. Minimum and maximum swap because 1 - y
    // reverses their order: anchors at 0 with pivot 1 become anchors at 1 with pivot 0.
    listRect->SetAnchorMin({amin.x, 1 - amax.y});
    listRect->SetAnchorMax({amax.x, 1 - amin.y});
    listRect->SetPivot({pivot.x, 1 - pivot.y});
    listRect->SetAnchoredPosition({pos.x, -pos.y});
  }

  if (root) {
    RectTransform* blocker = CreateUiObject("Blocker", root);
    blocker->SetAnchorMin({0, 0});
    blocker->SetAnchorMax({1, 1});
    blocker->SetSizeDelta({0, 0});
    auto* blockerCanvas = blocker->gameObject()->AddComponent<Canvas>();
    blockerCanvas->SetOverrideSorting(true);
    blockerCanvas->SetSortingOrder(kListSortingOrder - 1);
    blocker->gameObject()->AddComponent<GraphicRaycaster>();
    blocker->gameObject()->AddComponent<UiImage>()->SetColor({0, 0, 0, 0});
    auto* close = blocker->gameObject()->AddComponent<Button>();
    close->OwnSubscription(close->onClick.Connect([this] { Hide(); }));
    blocker_ = blocker->gameObject();
  }
}

void Dropdown::Choose(int index) {
  // Listeners run before the list is closed. Choosing the current value again raises nothing but
  // still closes it.
  SetValue(index);
  Hide();
}

void Dropdown::Hide() {
  Destroy(list_.get());
  Destroy(blocker_.get());
  list_.Reset();
  blocker_.Reset();
}

}  // namespace eng
