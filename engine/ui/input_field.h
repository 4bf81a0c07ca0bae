#pragma once

// A single-line text input.
//
// Selecting the field (a press, the event system, or ActivateInputField) starts editing; while
// editing it takes the frame's typed text and keys: Backspace, Delete, Left/Right (with Shift to
// select), Home/End, Ctrl+A/C/X/V (the clipboard; copy and cut do nothing for passwords), Return or
// keypad Enter to submit, Escape to stop. Return and Escape take effect after the frame's Updates,
// so the field still reads as focused during the Update of the frame the key came in.
// Deselecting, disabling or submitting stops editing; text, caret and selection stay.
//
// Positions (caret, selection) count characters (code points). The character limit counts UTF-16
// units, as do the rules that share it. Text set from code goes through the same filter as typing
// (content type, limit, no line breaks). The text component shows the text literally (rich text is
// turned off on it); passwords show one '*' per character. The placeholder shows while the text is
// empty. The field draws its own caret and selection over the text component.

#include <string>
#include <string_view>

#include "engine/core/handle.h"
#include "engine/core/signal.h"
#include "engine/input/input_events.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/selectable.h"

namespace eng {

class UiText;

class InputField final : public Selectable, public IUpdateSelectedHandler, public ISubmitHandler {
 public:
  enum class ContentType { Standard, IntegerNumber, Password, EmailAddress };
  enum class LineType { SingleLine };

  InputField() = default;
  InputField(const InputField& other);
  Component* CloneTo(GameObject& target) const override { return target.AddComponent<InputField>(*this); }

  const std::string& text() const { return text_; }
  // Raises onValueChanged when the (filtered) text differs.
  void SetText(std::string_view text) { Assign(text, true); }
  void SetTextWithoutNotify(std::string_view text) { Assign(text, false); }

  UiText* textComponent() const { return textComponent_.get(); }
  void SetTextComponent(UiText* text);
  Graphic* placeholder() const { return placeholder_.get(); }
  void SetPlaceholder(Graphic* placeholder);
  // The area the text scrolls within; null: the text component's own rectangle.
  RectTransform* textViewport() const { return textViewport_.get(); }
  void SetTextViewport(RectTransform* viewport) { textViewport_ = viewport; }

  ContentType contentType() const { return contentType_; }
  void SetContentType(ContentType type);
  LineType lineType = LineType::SingleLine;
  // In UTF-16 units; 0 means no limit.
  int characterLimit() const { return characterLimit_; }
  void SetCharacterLimit(int limit);

  int caretPosition() const { return caret_; }
  // Moves the caret and collapses the selection; clamped to the text.
  void SetCaretPosition(int position);
  int selectionAnchorPosition() const { return anchor_; }
  int selectionFocusPosition() const { return caret_; }
  void SetSelection(int anchor, int focus);

  // The caret is drawn in caretColor with customCaretColor, else in the text's colour.
  bool customCaretColor = false;
  Color caretColor{0.196f, 0.196f, 0.196f, 1};
  int caretWidth = 1;
  // Off when something else draws the caret (the selection is still drawn).
  bool drawCaret = true;
  // Blinks per second; 0 keeps the caret on.
  float caretBlinkRate = 0.85f;
  Color selectionColor{0.659f, 0.808f, 1, 0.753f};

  bool isFocused() const { return focused_; }
  void ActivateInputField();
  void DeactivateInputField();

  Signal<const std::string&> onValueChanged, onEndEdit, onSubmit, onSelect, onDeselect;

  void OnSelect(BaseEventData& eventData) override;
  void OnDeselect(BaseEventData& eventData) override;
  void OnPointerDown(PointerEventData& eventData) override;
  void OnUpdateSelected(BaseEventData& eventData) override;
  void OnSubmit(BaseEventData& eventData) override;
  void OnDisable() override;
  void LateUpdate() override;
  void RemapReferences(const CloneMap& map) override;

  // ---- engine internals (the caret graphic) ----
  struct CaretShape {
    bool visible = false;
    Rect caret;               // in the text component's local space
    Rect selection;           // empty without a selection
    Color caretColor, selectionColor;
  };
  CaretShape ShapeCaret();

 private:
  void Assign(std::string_view text, bool notify);
  // Replaces the selection with `typed` (filtered); whether anything changed.
  bool Insert(std::string_view typed);
  bool DeleteSelection();
  void Changed(bool notify);
  void UpdateLabel();
  void ScrollCaretIntoView();
  void RestartBlink();
  bool BlinkOn() const;
  int CharacterAt(Vec2 screenPoint);
  // Byte offset of character `index` in `text`.
  static size_t ByteOffset(std::string_view text, int index);
  int length() const;
  std::string Shown() const;
  void HandleKey(KeyCode key);

  std::string text_;
  Handle<UiText> textComponent_;
  Handle<Graphic> placeholder_, caretGraphic_;
  Handle<RectTransform> textViewport_;
  ContentType contentType_ = ContentType::Standard;
  int characterLimit_ = 0;
  int caret_ = 0;
  int anchor_ = 0;
  bool focused_ = false;
  bool submitPending_ = false;
  bool stopPending_ = false;
  double blinkStart_ = 0;
  bool blinkShown_ = true;
};

}  // namespace eng
