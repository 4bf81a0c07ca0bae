/*
 * Defines the three palettes and keeps the process-wide current style, its code and the change
 * signal in one lazily created state. ApplyStyleCode swaps the palette silently and
 * ApplyAndRefresh then tells the subscribers, so a visible style change needs both calls in that
 * order.
 */
#include "src/foundation/ui/kolvu_ui_theme.h"

#include <cmath>

#include "engine/core/rounding.h"
#include "src/foundation/game_settings.h"
#include "src/foundation/ui/mobile_ui_font_scale.h"

namespace qm {
namespace {

struct ProviderState {
  // Makes the font scale read its body size from whichever palette is current. The callback goes
  // through State(), so it must not run during this registration: the static would still be under
  // construction.
  ProviderState() {
    MobileUiFontScale::SetStyleBodyFontSizeSource([] { return KolvuUiStyleProvider::Current().FontSizeBody; });
  }
  KolvuUiPalette current = KolvuUiPalette::Classic();
  std::string code{KolvuUiStyleProvider::DefaultStyleCode};
  eng::Signal<> themeChanged;
};

// Built on first use, which avoids depending on the initialisation order of globals in other
// source files.
ProviderState& State() {
  static ProviderState state;
  return state;
}

}  // namespace

int KolvuUiTheme::RoundHalfEven(float value) { return static_cast<int>(eng::RoundHalfEven(value)); }

KolvuUiPalette KolvuUiPalette::Classic() {
  using T = KolvuUiTheme;
  // Filled by position: sixteen colours, then seven sizes, in the order the struct declares them.
  // Swapping two colour fields there would compile and silently exchange their values.
  return {T::PanelBackground, T::PanelBackgroundSemiTransparent, T::ModalOverlay, T::TitleText, T::BodyText,
          T::BodyTextDim, T::WarningText, T::ButtonBackground, T::ButtonBackgroundHover, T::ButtonBackgroundPressed,
          T::ButtonBackgroundDisabled, T::ButtonText, T::ButtonBorder, T::FieldBackground, T::FieldBorder,
          T::FieldText, 56, 36, 22, 22, 16, 16, 14};
}

// Starts from Classic, so whatever is not set here, such as the title, warning and disabled button
// colours and all sizes, stays classic.
KolvuUiPalette KolvuUiPalette::Dark() {
  KolvuUiPalette p = Classic();
  p.PanelBackground = {0.05f, 0.07f, 0.11f, 1};
  p.PanelBackgroundSemiTransparent = {0.05f, 0.07f, 0.11f, 0.9f};
  p.BodyText = {0.96f, 0.96f, 0.97f, 1};
  p.BodyTextDim = {0.72f, 0.74f, 0.78f, 1};
  p.ButtonBackground = {0.45f, 0.52f, 0.38f, 1};
  p.ButtonBackgroundHover = {0.52f, 0.60f, 0.44f, 1};
  p.ButtonBackgroundPressed = {0.38f, 0.45f, 0.32f, 1};
  p.ButtonText = {0.95f, 0.95f, 0.95f, 1};
  p.FieldBackground = {0.03f, 0.05f, 0.08f, 1};
  p.FieldBorder = {0.28f, 0.34f, 0.42f, 1};
  return p;
}

// Changes the title and button colours; panels, body text and fields remain classic.
KolvuUiPalette KolvuUiPalette::Dynamic() {
  KolvuUiPalette p = Classic();
  p.TitleText = {1, 1, 1, 1};
  p.ButtonBackground = {0.55f, 0.92f, 0.25f, 1};
  p.ButtonBackgroundHover = {0.65f, 0.98f, 0.35f, 1};
  p.ButtonBackgroundPressed = {0.42f, 0.78f, 0.18f, 1};
  p.ButtonText = {0.12f, 0.14f, 0.10f, 1};
  p.ButtonBorder = {0.35f, 0.55f, 0.15f, 1};
  return p;
}

const KolvuUiPalette& KolvuUiStyleProvider::Current() { return State().current; }
const std::string& KolvuUiStyleProvider::CurrentStyleCode() { return State().code; }

void KolvuUiStyleProvider::ApplyFromGameSettings(const GameSettings& /*settings*/) { ApplyStyleCode(DefaultStyleCode); }

void KolvuUiStyleProvider::ApplyStyleCode(std::string_view styleCode) {
  ProviderState& state = State();
  // The normalised code is stored and compared, not the caller's text. A code other than "dark" or
  // "dynamic" selects Classic.
  state.code = GameSettings::NormalizeUiStyleCode(styleCode);
  state.current = state.code == "dark"      ? KolvuUiPalette::Dark()
                  : state.code == "dynamic" ? KolvuUiPalette::Dynamic()
                                            : KolvuUiPalette::Classic();
}

void KolvuUiStyleProvider::ApplyAndRefresh() { State().themeChanged.Emit(); }

eng::Signal<>& KolvuUiStyleProvider::ThemeChanged() { return State().themeChanged; }

}  // namespace qm
