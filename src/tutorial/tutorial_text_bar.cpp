/*
 * Builds, places and fills the tutorial's text bars. EnsureBarOn finds or creates a bar under the
 * menu canvas, and Layout then places it in the layout column and fits its text. ShowText shows
 * the bar first, recolours the highlights through TutorialRichText and fits again for the new
 * words. The screen size stored by Layout is what Update compares against to notice a turn.
 */
#include "src/tutorial/tutorial_text_bar.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engine/platform/screen.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_text.h"
#include "src/foundation/ui/kolvu_ug_ui_styles.h"
#include "src/foundation/ui/kolvu_ui_theme.h"
#include "src/foundation/ui/mobile_ui_font_scale.h"
#include "src/foundation/virtual_screen.h"
#include "src/shell/dispatcher_script.h"
#include "src/shell/screen_settings.h"

namespace qm {
namespace {

char LowerAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// Where `needle` (lower case) first stands in `text` at or after `from`, ASCII case ignored.
size_t FindIgnoringCase(std::string_view text, std::string_view needle, size_t from) {
  if (needle.size() > text.size()) return std::string_view::npos;
  // The sum on the left avoids an unsigned wrap, and a `from` past the end finds nothing.
  for (size_t i = from; i + needle.size() <= text.size(); ++i) {
    size_t j = 0;
    while (j < needle.size() && LowerAscii(text[i + j]) == needle[j]) ++j;
    if (j == needle.size()) return i;
  }
  return std::string_view::npos;
}

}  // namespace

// The pattern <mark=([^>]+)>(.*?)</mark> (case ignored, the dot matching line breaks), matched by
// hand: a regex engine's backtracking grows with the length of a text the server sent.
std::string TutorialRichText::KeepStandardFontInsideMark(std::optional<std::string_view> text, eng::Color fontColor) {
  if (!text) return std::string();
  const std::string_view source = *text;
  if (source.empty() || FindIgnoringCase(source, "<mark", 0) == std::string_view::npos) return std::string(source);
  constexpr std::string_view open = "<mark=";
  constexpr std::string_view close = "</mark>";
  const std::string colour = ColorToTmpHex(fontColor);
  std::string out;
  size_t copied = 0;
  size_t search = 0;
  while (true) {
    const size_t start = FindIgnoringCase(source, open, search);
    if (start == std::string_view::npos) break;
    const size_t valueBegin = start + open.size();
    const size_t valueEnd = source.find('>', valueBegin);
    // Without a '>' from here on, no later mark can be complete either, so the remainder is copied
    // as it stands.
    if (valueEnd == std::string_view::npos) break;
    // An empty value, as in "<mark=>", is no match. Only `search` moves on; `copied` stays behind,
    // so the skipped characters still reach the output with the next append.
    if (valueEnd == valueBegin) {
      search = start + 1;
      continue;
    }
    // The nearest closing tag ends the highlight, so a second opening tag before it is kept as
    // part of the text.
    const size_t closeAt = FindIgnoringCase(source, close, valueEnd + 1);
    if (closeAt == std::string_view::npos) break;
    // With a white label, "a<mark=#FF0>b</mark>c" becomes
    // "a<mark=#FF0><color=#FFFFFF>b</color></mark>c". The tags are written in lower case whatever
    // the source used.
    out.append(source.substr(copied, start - copied));
    out.append("<mark=").append(source.substr(valueBegin, valueEnd - valueBegin)).append("><color=").append(colour);
    out.append(">").append(source.substr(valueEnd + 1, closeAt - valueEnd - 1)).append("</color></mark>");
    copied = search = closeAt + close.size();
  }
  out.append(source.substr(copied));
  return out;
}

std::string TutorialRichText::ColorToTmpHex(eng::Color color) {
  // Clamping keeps a channel within two hex digits, so '#', six digits and the terminator exactly
  // fill the buffer. For example, 0.5 gives 127.5, rounds to 128 and prints as 80.
  const auto byte = [](float v) { return static_cast<unsigned>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255)); };
  char hex[8];
  std::snprintf(hex, sizeof hex, "#%02X%02X%02X", byte(color.r), byte(color.g), byte(color.b));
  return hex;
}

void TutorialTextBarLayout::Apply(eng::RectTransform* barRect, float fromYPercent, float toYPercent,
                                  const VirtualScreenRect& virtualScreen) {
  if (!barRect) return;
  // The horizontal fractions are relative to the virtual screen and need converting, while the
  // vertical percentages apply to the whole parent: 79 becomes 0.79.
  barRect->SetAnchorMin({virtualScreen.NormalizedX(HorizontalFromFraction), fromYPercent / 100});
  barRect->SetAnchorMax({virtualScreen.NormalizedX(HorizontalToFraction), toYPercent / 100});
  barRect->SetOffsetMin({0, 0});
  barRect->SetOffsetMax({0, 0});
}

void TutorialTextBarTextFit::Apply(eng::UiText* label, float fontSizeMaxBase, float fontSizeMinBase) {
  if (!label) return;
  label->SetAlignment(eng::HorizontalAlignment::Center, eng::VerticalAlignment::Middle);
  label->SetWordWrap(true);
  label->SetOverflowMode(eng::UiText::OverflowMode::Overflow);
  label->SetRichText(true);
  label->SetFontSizeMin(MobileUiFontScale::ScaledTmpFontSize(fontSizeMinBase));
  label->SetFontSizeMax(MobileUiFontScale::ScaledTmpFontSize(fontSizeMaxBase));
  label->SetAutoSize(true);
  label->ForceMeshUpdate();
}

eng::RectTransform* TutorialTextBarBase::FindMenuCanvasRect(const DispatcherScript& dispatcher) {
  eng::GameObject* upperMenu = dispatcher.UpperMenuControllerGO;
  if (!upperMenu) return nullptr;
  eng::Canvas* canvas = upperMenu->GetComponentInChildren<eng::Canvas>(true);
  if (!canvas) canvas = upperMenu->GetComponentInParent<eng::Canvas>(true);
  return canvas ? canvas->GetComponent<eng::RectTransform>() : nullptr;
}

template <class T>
T* TutorialTextBarBase::EnsureBarOn(DispatcherScript* dispatcher) {
  if (!dispatcher) return nullptr;
  eng::RectTransform* canvasRect = FindMenuCanvasRect(*dispatcher);
  if (!canvasRect) return nullptr;
  // Inactive bars must be found too: Hide deactivates the object, and missing it here would build
  // a second bar.
  T* bar = dispatcher->gameObject()->template GetComponentInChildren<T>(true);
  if (bar) {
    if (bar->gameObject()->parent() != canvasRect->gameObject()) bar->gameObject()->SetParent(canvasRect->gameObject(), false);
    bar->dispatcher = dispatcher;
  } else {
    eng::RectTransform* rect = eng::CreateUiObject(std::string(T::ObjectName), canvasRect);
    bar = rect->gameObject()->template AddComponent<T>();
    // Set before Build and Layout, because Layout takes the column's ratio from the dispatcher.
    bar->dispatcher = dispatcher;
    bar->Build();
  }
  bar->Layout();
  bar->gameObject()->SetAsLastSibling();
  return bar;
}

TutorialTextBarController* TutorialTextBarController::EnsureOn(DispatcherScript* dispatcher) {
  return EnsureBarOn<TutorialTextBarController>(dispatcher);
}

TutorialTextBarBottomController* TutorialTextBarBottomController::EnsureOn(DispatcherScript* dispatcher) {
  return EnsureBarOn<TutorialTextBarBottomController>(dispatcher);
}

// Runs once for a new bar, before its first Layout, which needs barRect and label. Neither the
// fill nor the label is a raycast target, so the bar does not take touches itself.
void TutorialTextBarBase::Build() {
  barRect = eng::RectTransform::Of(gameObject());
  auto* image = gameObject()->AddComponent<eng::UiImage>();
  KolvuUgUiStyles::ApplySolidFill(image, BarColor);
  image->SetRaycastTarget(false);
  eng::RectTransform* labelRect = eng::CreateUiObject("Label", barRect);
  labelRect->SetAnchorMin({0, 0});
  labelRect->SetAnchorMax({1, 1});
  labelRect->SetOffsetMin({12, 6});
  labelRect->SetOffsetMax({-12, -6});
  label = labelRect->gameObject()->AddComponent<eng::UiText>();
  label->SetColor(KolvuUiTheme::ButtonText);
  label->SetRaycastTarget(false);
  TutorialTextBarTextFit::Apply(label, FontSizeMaxBase, FontSizeMinBase);
}

// Remembering the size first lets Update skip the work until width or height changes.
void TutorialTextBarBase::Layout() {
  lastScreenWidth = eng::Screen::width();
  lastScreenHeight = eng::Screen::height();
  TutorialTextBarLayout::Apply(barRect, FromYPercent(), ToYPercent(),
                               VirtualScreen::ComputeCurrent(MinimalYXRatioPercentOf(dispatcher)));
  TutorialTextBarTextFit::Apply(label, FontSizeMaxBase, FontSizeMinBase);
}

void TutorialTextBarBase::Update() {
  if (eng::Screen::width() != lastScreenWidth || eng::Screen::height() != lastScreenHeight) Layout();
}

void TutorialTextBarBase::Show() {
  gameObject()->SetActive(true);
  gameObject()->SetAsLastSibling();
  // Catches up with a screen change that happened while the bar was hidden.
  Layout();
}

void TutorialTextBarBase::ShowText(std::optional<std::string_view> text) {
  Show();
  if (!label) return;
  label->SetText(TutorialRichText::KeepStandardFontInsideMark(text.value_or(std::string_view()), label->color()));
  // The fit made by Show was for the previous text, so it is repeated for the new one.
  TutorialTextBarTextFit::Apply(label, FontSizeMaxBase, FontSizeMinBase);
}

void TutorialTextBarBase::ClearText() {
  if (label) label->SetText("");
}

void TutorialTextBarBase::Hide() {
  ClearText();
  gameObject()->SetActive(false);
}

// Also false while a parent is inactive, even if the bar itself was shown.
bool TutorialTextBarBase::IsShown() const { return gameObject()->activeInHierarchy(); }

}  // namespace qm
