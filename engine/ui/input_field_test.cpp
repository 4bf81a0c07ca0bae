/*
 * Drives an InputField through scripted taps, keystrokes and typed text, then checks its text,
 * caret, selection, focus, clipboard effects and events. The fixture builds one field under an
 * event system, and its helpers append raw input to a script and step the engine, so input is
 * handled within real frames. Handlers connected in the constructor append each notification to
 * one shared log, which shows both which events fired and in what order. That log keeps growing
 * during a test, so a test clears it before a step whose events it compares on their own.
 */
#include "engine/ui/input_field.h"

#include <string>
#include <vector>

#include "engine/input/input.h"
#include "engine/platform/clipboard.h"
#include "engine/ui/ui_text.h"
#include "testing/engine/ui_testing.h"

namespace eng::test {
namespace {

// Reads the field's focus during Update, as a keyboard hub would.
class FocusWatcher : public Component {
 public:
  explicit FocusWatcher(InputField* field) : field_(field) {}
  // Adds one entry per Update, so the length of the list counts frames and each index is a frame
  // since the last clear.
  void Update() override { seen.push_back(field_->isFocused()); }
  std::vector<bool> seen;

 private:
  InputField* field_;
};

class InputFieldTest : public UiTest {
 protected:
  // Builds background, then a masked text area inside it, then the placeholder and the text as
  // siblings inside that area. The field is told about each part separately, because creating the
  // hierarchy alone does not link them.
  InputFieldTest() {
    GameObject* es = GameObject::Create("EventSystem");
    system = es->AddComponent<EventSystem>();
    es->AddComponent<StandaloneInputModule>();
    UiImage* background = Solid("Field", canvasRect, {400, 60}, {100, 100});
    field = background->gameObject()->AddComponent<InputField>();
    field->SetTargetGraphic(background);
    RectTransform* area = Stretch(CreateUiObject("TextArea", background));
    area->gameObject()->AddComponent<RectMask2D>();
    placeholder = Stretch(CreateUiObject("Placeholder", area))->gameObject()->AddComponent<UiText>();
    placeholder->SetText("Name…");
    text = Stretch(CreateUiObject("Text", area))->gameObject()->AddComponent<UiText>();
    // One unwrapped line is what lets a long text run past the area and scroll sideways, which the
    // scrolling test relies on.
    text->SetWordWrap(false);
    text->SetFontSize(30);
    field->SetTextComponent(text);
    field->SetPlaceholder(placeholder);
    field->SetTextViewport(area);
    // The three handlers share one list with a prefix per event, so a single comparison checks
    // kind, text and order together.
    subs.push_back(field->onValueChanged.Connect([this](const std::string& t) { events.push_back("change:" + t); }));
    subs.push_back(field->onEndEdit.Connect([this](const std::string& t) { events.push_back("end:" + t); }));
    subs.push_back(field->onSubmit.Connect([this](const std::string& t) { events.push_back("submit:" + t); }));
    h.Step();
  }
  void Focus() {
    input.script().Tap(background()->worldRect().center());
    h.StepFrames(3);
    ASSERT_TRUE(field->isFocused());
  }
  RectTransform* background() const { return field->GetComponent<RectTransform>(); }
  // Spreads a key press over three frames: modifiers go down in the first, the key in the second,
  // and all are released in the third. With 10 scripted frames already, Ctrl falls on 10, the key
  // on 11 and the releases on 12. Without a modifier the first frame carries no event, and tests
  // that look at single frames depend on this spacing.
  void Key(KeyCode key, bool ctrl = false, bool shift = false) {
    InputScript& s = input.script();
    const int f = s.frames();
    RawInputEvent e;
    auto at = [&](int frame, RawInputEvent::Type type, KeyCode k) {
      e.type = type;
      e.key = k;
      s.At(frame, e);
    };
    if (ctrl) at(f, RawInputEvent::Type::KeyDown, KeyCode::LeftControl);
    if (shift) at(f, RawInputEvent::Type::KeyDown, KeyCode::LeftShift);
    at(f + 1, RawInputEvent::Type::KeyDown, key);
    at(f + 2, RawInputEvent::Type::KeyUp, key);
    if (ctrl) at(f + 2, RawInputEvent::Type::KeyUp, KeyCode::LeftControl);
    if (shift) at(f + 2, RawInputEvent::Type::KeyUp, KeyCode::LeftShift);
    h.StepFrames(3);
  }
  // The frame count is read after the text has been scripted, and one more frame is stepped beyond
  // it.
  void Type(std::string_view typed) {
    input.script().Type(typed);
    h.StepFrames(input.script().frames() + 1);
  }

  InputSystem input{h.engine()};
  EventSystem* system;
  InputField* field;
  UiText* text;
  UiText* placeholder;
  std::vector<std::string> events;
  std::vector<Subscription> subs;
};

TEST_F(InputFieldTest, ContentTypesFilterTypedAndSetText) {
  struct Case {
    InputField::ContentType type;
    const char* input;
    const char* text;
    const char* shown;
  };
  // Each row gives the input, the text kept and the text displayed. A minus survives only at the
  // front of an integer, an address loses its repeated dot, second @, space and accented letter,
  // and a password shows four stars for four characters although é takes two bytes in UTF-8.
  const Case cases[] = {
      {InputField::ContentType::Standard, "a-1 b\t\nc", "a-1 bc", "a-1 bc"},
      {InputField::ContentType::IntegerNumber, "-12-3x4", "-1234", "-1234"},
      {InputField::ContentType::Password, "pw1é", "pw1é", "****"},
      {InputField::ContentType::EmailAddress, "a..b@c@d é", "a.b@cd", "a.b@cd"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.input);
    // The type is set before the text so that the new filter is the one applied to it.
    field->SetContentType(c.type);
    field->SetTextWithoutNotify(c.input);
    EXPECT_EQ(field->text(), c.text);
    EXPECT_EQ(text->text(), c.shown);
  }
  // Typing goes through the same filter.
  field->SetContentType(InputField::ContentType::IntegerNumber);
  field->SetTextWithoutNotify("");
  Focus();
  Type("4a-2");
  EXPECT_EQ(field->text(), "42");
  // The log was never cleared, so this also proves that the silent setters above raised nothing.
  // The rejected "a" and "-" raise no change event either.
  EXPECT_EQ(events, (std::vector<std::string>{"change:4", "change:42"}));
}

TEST_F(InputFieldTest, TheCharacterLimitCountsUtf16Units) {
  field->SetCharacterLimit(5);
  Focus();
  // The units add up as a=1, b=2, emoji=4, c=5, so the limit of 5 is reached and "d" is dropped.
  Type("ab\xF0\x9F\x98\x80" "cd");  // the emoji takes two units
  EXPECT_EQ(field->text(), "ab\xF0\x9F\x98\x80" "c");
  // The caret counts the emoji as one position, unlike the limit, so four characters give 4 and
  // not 5.
  EXPECT_EQ(field->caretPosition(), 4);
  field->SetText("abcdefgh");
  EXPECT_EQ(field->text(), "abcde");
}

TEST_F(InputFieldTest, EditingKeysSelectionAndClipboard) {
  Focus();
  Type("hello");
  // From the end of "hello", two steps left put the caret at 3. Backspace then removes the "l"
  // before it, leaving the caret at 2, and Delete removes the "l" after it.
  Key(KeyCode::LeftArrow);
  Key(KeyCode::LeftArrow);
  Key(KeyCode::Backspace);
  EXPECT_EQ(field->text(), "helo");
  Key(KeyCode::Delete);
  EXPECT_EQ(field->text(), "heo");
  Key(KeyCode::Home);
  Key(KeyCode::RightArrow, false, true);  // select "h"
  EXPECT_EQ(field->selectionAnchorPosition(), 0);
  EXPECT_EQ(field->selectionFocusPosition(), 1);
  Key(KeyCode::X, true);
  EXPECT_EQ(field->text(), "eo");
  EXPECT_EQ(Clipboard::GetText(), "h");
  Key(KeyCode::End);
  Key(KeyCode::V, true);
  EXPECT_EQ(field->text(), "eoh");
  Key(KeyCode::A, true);
  Key(KeyCode::C, true);
  EXPECT_EQ(Clipboard::GetText(), "eoh");
  Type("Z");  // replaces the selection
  EXPECT_EQ(field->text(), "Z");

  // Passwords are not copied out.
  field->SetContentType(InputField::ContentType::Password);
  // A known value is placed first, so finding it unchanged shows that the copy wrote nothing.
  Clipboard::SetText("kept");
  Key(KeyCode::A, true);
  Key(KeyCode::C, true);
  EXPECT_EQ(Clipboard::GetText(), "kept");
}

TEST_F(InputFieldTest, ReturnSubmitsAfterTheFramesUpdates) {
  auto* watcher = GameObject::Create("Watcher")->AddComponent<FocusWatcher>(field);
  Focus();
  Type("Ada");
  events.clear();
  watcher->seen.clear();
  // The first recorded frame is idle, the second carries Return, and in the third editing is over,
  // hence two true entries and one false.
  Key(KeyCode::Return);
  // Focused during the Updates of the Return frame, done by the next.
  EXPECT_EQ(watcher->seen, (std::vector<bool>{true, true, false}));
  EXPECT_EQ(events, (std::vector<std::string>{"submit:Ada", "end:Ada"}));
  // Submitting ends editing but leaves the object selected.
  EXPECT_EQ(system->currentSelectedGameObject(), field->gameObject());

  // Escape ends editing without a submit; the text stays.
  Focus();
  events.clear();
  Key(KeyCode::Escape);
  EXPECT_FALSE(field->isFocused());
  EXPECT_EQ(events, (std::vector<std::string>{"end:Ada"}));

  // Deselecting (a tap elsewhere) ends editing too; deactivating keeps text and caret.
  Focus();
  events.clear();
  input.script().Tap({1000, 100});
  h.StepFrames(3);
  EXPECT_EQ(events, (std::vector<std::string>{"end:Ada"}));
  field->gameObject()->SetActive(false);
  field->gameObject()->SetActive(true);
  EXPECT_EQ(field->text(), "Ada");
  EXPECT_EQ(field->caretPosition(), 3);
}

TEST_F(InputFieldTest, PlaceholderCaretBlinkAndScrolling) {
  EXPECT_TRUE(placeholder->enabled());
  field->caretBlinkRate = 1;  // on for 0.5 s, off for 0.5 s
  Focus();
  Type("x");
  EXPECT_FALSE(placeholder->enabled());
  EXPECT_TRUE(field->ShapeCaret().visible);
  // The two steps reach about 0.6 s, inside the off half. Another 0.5 s gives about 1.1 s, inside
  // the next on half.
  h.Step(0.3);
  h.Step(0.3);
  EXPECT_FALSE(field->ShapeCaret().visible);
  h.Step(0.5);
  EXPECT_TRUE(field->ShapeCaret().visible);
  field->drawCaret = false;  // something else draws it
  EXPECT_FALSE(field->ShapeCaret().visible);
  field->drawCaret = true;
  field->SetSelection(0, 1);
  EXPECT_FALSE(field->ShapeCaret().visible);  // a selection shows instead
  EXPECT_GT(field->ShapeCaret().selection.width, 0);

  // A long text scrolls so the caret stays inside the field.
  field->SetCaretPosition(1);
  // The caret was just set behind the "x", which also drops the selection, so typing appends
  // instead of replacing.
  Type("abcdefghijklmnopqrstuvwxyz0123456789");
  EXPECT_GT(text->horizontalScroll(), 0);
  const InputField::CaretShape shape = field->ShapeCaret();
  const Rect area = text->rectTransform()->rect();
  // The small tolerance absorbs float rounding when the caret sits exactly on the edge.
  EXPECT_LE(shape.caret.x, area.xMax() + 0.01f);
  EXPECT_GE(shape.caret.x, area.xMin() - 0.01f);
  Key(KeyCode::Home);
  EXPECT_FLOAT_EQ(text->horizontalScroll(), 0);
  // The field is still being edited here, so the placeholder depends on the text being empty and
  // not on focus.
  field->SetTextWithoutNotify("");
  EXPECT_TRUE(placeholder->enabled());
  EXPECT_EQ(field->caretPosition(), 0);
}

}  // namespace
}  // namespace eng::test
