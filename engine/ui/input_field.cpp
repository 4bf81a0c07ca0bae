/*
 * Keeps one line of UTF-8 text with a caret and an anchor, and turns events into edits of those
 * three. Each frame's input goes to Insert or HandleKey; an edit then passes through Changed,
 * which refreshes the label and can notify listeners. Submitting and stopping are only flagged
 * while keys are read and take effect in LateUpdate. The caret graphic holds no state of its own:
 * when drawn, it asks the field for its shape, so a change to text, caret, focus or blink must
 * mark it dirty. Caret and anchor are character indexes within the text and become byte offsets
 * only where a string is cut or measured.
 */
#include "engine/ui/input_field.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "engine/core/time.h"
#include "engine/input/input.h"
#include "engine/platform/clipboard.h"
#include "engine/text/utf8.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_text.h"

namespace eng {
namespace {

bool IsAsciiAlnum(unsigned char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// Leaves out '@' and '.', which have position rules of their own in Insert.
constexpr std::string_view kEmailSpecials = "!#$%&'*+-/=?^_`{|}~";

// Draws the field's selection and caret over its text component.
class InputCaret final : public Graphic {
 public:
  explicit InputCaret(InputField* owner) : owner_(owner) {}
  // The field makes its own caret; copies leave it out.
  Component* CloneTo(GameObject&) const override { return nullptr; }

 protected:
  // Works in the text component's space, not the caret object's own. Without an owner or a text
  // component it adds no quads.
  void Populate(QuadSink& sink) override {
    InputField* field = owner_.get();
    UiText* text = field ? field->textComponent() : nullptr;
    if (!text) return;
    const InputField::CaretShape shape = field->ShapeCaret();
    const RectTransform* rect = text->rectTransform();
    // Corners can swap under a negative scale, so they are sorted again: x from 0 to 10 scaled by
    // -1 gives 0 and -10, which becomes -10 to 0.
    auto toCanvas = [&](const Rect& r) {
      const Vec2 a = rect->TransformPoint(r.min()), b = rect->TransformPoint(r.max());
      return Rect::MinMax(std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y));
    };
    if (shape.selection.width > 0) sink.Add(nullptr, {}, toCanvas(shape.selection), shape.selectionColor * fadeColor());
    if (shape.visible) sink.Add(nullptr, {}, toCanvas(shape.caret), shape.caretColor * fadeColor());
  }

 private:
  Handle<InputField> owner_;
};

}  // namespace

// Focus, pending flags, blink state and the caret graphic start at their defaults, so a copy is
// not being edited and makes its own caret when first activated.
InputField::InputField(const InputField& other)
    : Selectable(other),
      customCaretColor(other.customCaretColor),
      caretColor(other.caretColor),
      caretWidth(other.caretWidth),
      caretBlinkRate(other.caretBlinkRate),
      selectionColor(other.selectionColor),
      text_(other.text_),
      textComponent_(other.textComponent_),
      placeholder_(other.placeholder_),
      textViewport_(other.textViewport_),
      contentType_(other.contentType_),
      characterLimit_(other.characterLimit_),
      caret_(other.caret_),
      anchor_(other.anchor_) {}

void InputField::RemapReferences(const CloneMap& map) {
  Selectable::RemapReferences(map);
  map.Remap(textComponent_);
  map.Remap(placeholder_);
  map.Remap(textViewport_);
}

// ---- text ----

size_t InputField::ByteOffset(std::string_view text, int index) {
  return utf8::Advance(text, 0, static_cast<size_t>(std::max(0, index)));
}

int InputField::length() const { return static_cast<int>(utf8::Count(text_)); }

std::string InputField::Shown() const {
  return contentType_ == ContentType::Password ? std::string(static_cast<size_t>(length()), '*') : text_;
}

// Leaves caret and anchor together at the start of the removed range, whichever of them came
// first.
bool InputField::DeleteSelection() {
  if (anchor_ == caret_) return false;
  const int from = std::min(anchor_, caret_), to = std::max(anchor_, caret_);
  const size_t a = ByteOffset(text_, from), b = ByteOffset(text_, to);
  text_.erase(a, b - a);
  caret_ = anchor_ = from;
  return true;
}

// Filters character by character, so a rejected one is skipped and the rest still go in. The
// selection goes first, and that alone counts as a change even if nothing typed is accepted.
bool InputField::Insert(std::string_view typed) {
  bool changed = DeleteSelection();
  for (size_t i = 0; i < typed.size();) {
    const size_t step = utf8::StepLength(typed, i);
    const std::string_view ch = typed.substr(i, step);
    i += step;
    const auto c = static_cast<unsigned char>(ch[0]);
    if (step == 1 && (c < 0x20 || c == 0x7F)) continue;  // line breaks, tabs and other controls
    const size_t at = ByteOffset(text_, caret_);
    switch (contentType_) {
      case ContentType::Standard:
      case ContentType::Password:
        break;
      case ContentType::IntegerNumber: {
        // Nothing may go in front of a leading minus: with "-5" and the caret at 0 both digits and
        // a second minus are refused, while at 1 a digit is accepted.
        const bool minusFirst = !text_.empty() && text_[0] == '-';
        const bool digit = c >= '0' && c <= '9' && !(caret_ == 0 && minusFirst);
        const bool minus = c == '-' && caret_ == 0 && !minusFirst;
        if (step != 1 || !(digit || minus)) continue;
        break;
      }
      case ContentType::EmailAddress: {
        bool ok = step == 1 && (IsAsciiAlnum(c) || kEmailSpecials.find(static_cast<char>(c)) != std::string_view::npos);
        if (step == 1 && c == '@') ok = text_.find('@') == std::string::npos;
        // Checks both neighbours so that two dots never meet: in "a.b" a dot is refused at 1 and
        // at 2 but accepted at 3.
        if (step == 1 && c == '.') ok = (at == 0 || text_[at - 1] != '.') && (at >= text_.size() || text_[at] != '.');
        if (!ok) continue;
        break;
      }
    }
    // A character outside the basic plane costs two units but moves the caret by one. With limit 3
    // and "ab" such a character is skipped, yet a following "c" still fits.
    if (characterLimit_ > 0 && static_cast<int>(utf8::Utf16Units(text_) + utf8::Utf16Units(ch)) > characterLimit_) continue;
    text_.insert(at, ch);
    ++caret_;
    changed = true;
  }
  anchor_ = caret_;
  return changed;
}

void InputField::Assign(std::string_view text, bool notify) {
  const std::string old = text_;
  const int caret = caret_, anchor = anchor_;
  // Emptying the text and both positions first makes Insert filter the new text as if typed into
  // an empty field. The old positions are then restored, cut to the new length: caret 5 becomes 2
  // when the text is now "12".
  text_.clear();
  caret_ = anchor_ = 0;
  Insert(text);
  caret_ = std::min(caret, length());
  anchor_ = std::min(anchor, length());
  if (text_ != old) {
    Changed(notify);
  } else {
    UpdateLabel();
  }
}

// The label is brought up to date before listeners run, so they see text and display in agreement.
void InputField::Changed(bool notify) {
  UpdateLabel();
  RestartBlink();
  if (notify) onValueChanged.Emit(text_);
}

void InputField::SetTextComponent(UiText* text) {
  textComponent_ = text;
  if (text) text->SetRichText(false);
  UpdateLabel();
}

void InputField::SetPlaceholder(Graphic* placeholder) {
  placeholder_ = placeholder;
  UpdateLabel();
}

void InputField::SetContentType(ContentType type) {
  contentType_ = type;
  UpdateLabel();
}

void InputField::SetCharacterLimit(int limit) { characterLimit_ = std::max(0, limit); }

void InputField::SetCaretPosition(int position) { SetSelection(position, position); }

// The anchor may lie after the focus; code that needs a range sorts the two.
void InputField::SetSelection(int anchor, int focus) {
  anchor_ = std::clamp(anchor, 0, length());
  caret_ = std::clamp(focus, 0, length());
  RestartBlink();
  UpdateLabel();
}

// The text component must receive the new string before scrolling, because the scroll is worked
// out from caret positions measured on it.
void InputField::UpdateLabel() {
  if (UiText* text = textComponent()) text->SetText(Shown());
  if (Graphic* placeholder = placeholder_.get()) placeholder->SetEnabled(text_.empty());
  ScrollCaretIntoView();
  if (Graphic* caret = caretGraphic_.get()) caret->SetVerticesDirty();
}

// Moves the text just far enough to bring the caret inside the viewport, whose edges are first
// converted to the text's local space. With the right edge at 100 and the caret at 130, the scroll
// grows by 30.
void InputField::ScrollCaretIntoView() {
  UiText* text = textComponent();
  if (!text) return;
  const RectTransform* rect = text->rectTransform();
  const RectTransform* view = textViewport_ ? textViewport_.get() : rect;
  const Rect area = view->worldRect();
  const float left = rect->InverseTransformPoint(area.min()).x, right = rect->InverseTransformPoint(area.max()).x;
  const std::string shown = Shown();
  float scroll = text->horizontalScroll();
  const float caretX = text->CaretAt(ByteOffset(shown, caret_)).x;
  if (caretX > right) {
    scroll += caretX - right;
  } else if (caretX < left) {
    scroll -= left - caretX;
  }
  // No empty space after the end of the text while some is hidden at the start.
  const float end = text->CaretAt(shown.size()).x + (text->horizontalScroll() - scroll);
  if (end < right) scroll -= right - end;
  text->SetHorizontalScroll(std::max(0.0f, scroll));
}

// ---- focus ----

void InputField::ActivateInputField() {
  if (focused_ || !IsActive() || !IsInteractable()) return;
  // Set before Select() below, so that if selecting leads back here through OnSelect, the nested
  // call returns at once.
  focused_ = true;
  submitPending_ = stopPending_ = false;
  if (!caretGraphic_) {
    if (UiText* text = textComponent()) {
      // Made once, on first activation, and stretched over the text. It takes no rays, so it
      // cannot catch presses meant for what lies under it.
      RectTransform* rect = CreateUiObject("Caret", text);
      rect->SetAnchorMin({0, 0});
      rect->SetAnchorMax({1, 1});
      rect->SetSizeDelta({0, 0});
      auto* caret = rect->gameObject()->AddComponent<InputCaret>(this);
      caret->SetRaycastTarget(false);
      caretGraphic_ = caret;
    }
  }
  if (EventSystem* system = EventSystem::current(); system && system->currentSelectedGameObject() != gameObject()) Select();
  RestartBlink();
  UpdateLabel();
}

// Focus is cleared before onEndEdit is raised, so a listener that calls this again has no effect
// and the signal fires once per edit.
void InputField::DeactivateInputField() {
  if (!focused_) return;
  focused_ = false;
  submitPending_ = stopPending_ = false;
  if (Graphic* caret = caretGraphic_.get()) caret->SetVerticesDirty();
  onEndEdit.Emit(text_);
}

void InputField::OnSelect(BaseEventData& eventData) {
  Selectable::OnSelect(eventData);
  onSelect.Emit(text_);
  ActivateInputField();
}

void InputField::OnDeselect(BaseEventData& eventData) {
  Selectable::OnDeselect(eventData);
  DeactivateInputField();
  onDeselect.Emit(text_);
}

// Submitting ends editing without deselecting, so a later submit event on the still selected field
// starts it again.
void InputField::OnSubmit(BaseEventData&) { ActivateInputField(); }

void InputField::OnDisable() {
  Selectable::OnDisable();
  DeactivateInputField();
}

void InputField::OnPointerDown(PointerEventData& eventData) {
  Selectable::OnPointerDown(eventData);
  ActivateInputField();
  // Activation is refused on an inactive or non-interactable field, and the press must then leave
  // the caret alone.
  if (!focused_) return;
  SetCaretPosition(CharacterAt(eventData.position));
}

// Finds the caret stop nearest to the point, including the one after the last character. With
// stops at 0, 10 and 20, x = 14 gives 1; a tie at 15 also gives 1, since only a strictly smaller
// distance wins.
int InputField::CharacterAt(Vec2 screenPoint) {
  UiText* text = textComponent();
  if (!text) return length();
  const float x = text->rectTransform()->InverseTransformPoint(screenPoint).x;
  const std::string shown = Shown();
  int best = 0;
  float bestDistance = INFINITY;
  for (int k = 0, n = length(); k <= n; ++k) {
    const float d = std::fabs(text->CaretAt(ByteOffset(shown, k)).x - x);
    if (d < bestDistance) {
      bestDistance = d;
      best = k;
    }
  }
  return best;
}

// ---- keys ----

void InputField::HandleKey(KeyCode key) {
  const bool ctrl = Input::GetKey(KeyCode::LeftControl) || Input::GetKey(KeyCode::RightControl);
  const bool shift = Input::GetKey(KeyCode::LeftShift) || Input::GetKey(KeyCode::RightShift);
  auto moveTo = [&](int position) {
    caret_ = std::clamp(position, 0, length());
    if (!shift) anchor_ = caret_;
    RestartBlink();
    UpdateLabel();
  };
  auto selected = [&] {
    const size_t a = ByteOffset(text_, std::min(anchor_, caret_)), b = ByteOffset(text_, std::max(anchor_, caret_));
    return text_.substr(a, b - a);
  };
  switch (key) {
    case KeyCode::Backspace:
      if (!DeleteSelection()) {
        if (caret_ == 0) return;
        // Selects the one character before the caret so that DeleteSelection can remove it; Delete
        // does the same with the one after.
        anchor_ = caret_ - 1;
        DeleteSelection();
      }
      Changed(true);
      return;
    case KeyCode::Delete:
      if (!DeleteSelection()) {
        if (caret_ >= length()) return;
        anchor_ = caret_ + 1;
        DeleteSelection();
      }
      Changed(true);
      return;
    case KeyCode::LeftArrow:
      // Without Shift, an arrow first collapses a selection to its edge: anchor 2 and caret 5 go
      // to 2 on Left and to 5 on Right. With Shift, Left moves only the caret, to 4. Steps past
      // either end are clamped in moveTo.
      moveTo(!shift && anchor_ != caret_ ? std::min(anchor_, caret_) : caret_ - 1);
      return;
    case KeyCode::RightArrow:
      moveTo(!shift && anchor_ != caret_ ? std::max(anchor_, caret_) : caret_ + 1);
      return;
    case KeyCode::Home:
      moveTo(0);
      return;
    case KeyCode::End:
      moveTo(length());
      return;
    case KeyCode::Return:
    case KeyCode::KeypadEnter:
      submitPending_ = true;
      return;
    case KeyCode::Escape:
      stopPending_ = true;
      return;
    default:
      break;
  }
  if (!ctrl) return;
  if (key == KeyCode::A) {
    anchor_ = 0;
    caret_ = length();
    UpdateLabel();
  } else if (key == KeyCode::C && contentType_ != ContentType::Password) {
    if (anchor_ != caret_) Clipboard::SetText(selected());
  } else if (key == KeyCode::X && contentType_ != ContentType::Password) {
    if (anchor_ == caret_) return;
    Clipboard::SetText(selected());
    DeleteSelection();
    Changed(true);
  } else if (key == KeyCode::V) {
    if (Insert(Clipboard::GetText())) Changed(true);
  }
}

void InputField::OnUpdateSelected(BaseEventData&) {
  if (!focused_) return;
  for (const RawInputEvent& e : Input::frameEvents()) {
    // Checked again for each event, because a listener called by an earlier one may have ended
    // editing. Return and Escape leave the focus on, so events after them in the same frame still
    // apply.
    if (!focused_) return;
    if (e.type == RawInputEvent::Type::Text) {
      if (Insert(e.text)) Changed(true);
    } else if (e.type == RawInputEvent::Type::KeyDown) {
      HandleKey(e.key);
    }
  }
}

void InputField::LateUpdate() {
  // A submit wins over a stop from the same frame, and onSubmit comes before the onEndEdit that
  // deactivating raises.
  if (submitPending_) {
    submitPending_ = false;
    onSubmit.Emit(text_);
    DeactivateInputField();
  } else if (stopPending_) {
    DeactivateInputField();
  }
  if (!focused_) return;
  const bool on = BlinkOn();
  // Redraws only when the blink changes phase, not every frame.
  if (on != blinkShown_) {
    blinkShown_ = on;
    if (Graphic* caret = caretGraphic_.get()) caret->SetVerticesDirty();
  }
}

// ---- caret ----

void InputField::RestartBlink() {
  blinkStart_ = Time::unscaledTime();
  blinkShown_ = true;
  if (Graphic* caret = caretGraphic_.get()) caret->SetVerticesDirty();
}

// Shown for the first half of each period, counted from the last restart: at 0.85 blinks per
// second a period is about 1.18 s, with the caret on for 0.59 s.
bool InputField::BlinkOn() const {
  if (caretBlinkRate <= 0) return true;
  const double period = 1.0 / caretBlinkRate;
  return std::fmod(Time::unscaledTime() - blinkStart_, period) < period / 2;
}

// An unfocused field yields an empty shape, which hides caret and selection though both positions
// are kept. With a selection the caret is hidden, and the selected range takes its height from the
// caret, as there is only one line.
InputField::CaretShape InputField::ShapeCaret() {
  CaretShape shape;
  UiText* text = textComponent();
  if (!text || !focused_) return shape;
  const std::string shown = Shown();
  const UiText::Caret caret = text->CaretAt(ByteOffset(shown, caret_));
  const float width = static_cast<float>(std::max(1, caretWidth));
  shape.caret = {caret.x, caret.top - caret.height, width, caret.height};
  shape.visible = drawCaret && anchor_ == caret_ && BlinkOn();
  if (anchor_ != caret_) {
    const float other = text->CaretAt(ByteOffset(shown, anchor_)).x;
    shape.selection = Rect::MinMax(std::min(other, caret.x), caret.top - caret.height, std::max(other, caret.x), caret.top);
  }
  shape.caretColor = customCaretColor ? caretColor : text->color();
  shape.selectionColor = selectionColor;
  return shape;
}

}  // namespace eng
