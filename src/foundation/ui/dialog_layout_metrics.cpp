/*
 * Turns the theme's percentages into the sizes of one dialog. The short Compute reads the current
 * screen and passes it to the full one, which works out the virtual screen first and measures the
 * heights and padding against it. The ratio is stored in the record so that HeightLayoutUnits can
 * rebuild a virtual screen from it later.
 */
#include "src/foundation/ui/dialog_layout_metrics.h"

#include "engine/platform/screen.h"
#include "src/foundation/ui/kolvu_ui_theme.h"
#include "src/foundation/ui/mobile_ui_font_scale.h"
#include "src/foundation/virtual_screen.h"

namespace qm {

DialogLayoutMetrics DialogLayoutMetrics::Compute(float minimalYXRatioPercent) {
  return Compute(minimalYXRatioPercent, static_cast<float>(eng::Screen::width()), static_cast<float>(eng::Screen::height()));
}

DialogLayoutMetrics DialogLayoutMetrics::Compute(float ratio, float width, float height) {
  using T = KolvuUiTheme;
  const VirtualScreenRect screen = VirtualScreen::Compute(width, height, ratio);
  auto h = [&](float percent) { return VirtualScreenMetrics::HeightLayoutUnits(percent, screen, width, height); };
  const float b = MobileUiFontScale::ScaledTmpFontSize(T::FontSizeButton);
  DialogLayoutMetrics m;
  m.ButtonHeight = h(T::DialogButtonHeightPercent);
  m.Spacing = h(T::DialogControlSpacingPercent);
  m.TreeViewportHeight = h(T::DialogTreeViewportHeightPercent);
  m.PanelPaddingTop = h(T::DialogPanelPaddingVerticalPercent);
  m.PanelPaddingBottom = h(T::DialogPanelPaddingVerticalPercent);
  // The side padding is measured against the width and needs no physical size.
  m.PanelPaddingHorizontal = VirtualScreenMetrics::WidthCanvasUnits(T::DialogPanelPaddingHorizontalPercent, screen);
  m.LabelRowHeight = h(T::DialogLabelRowHeightPercent);
  m.TitleRowHeight = h(T::DialogTitleRowHeightPercent);
  m.InputFieldHeight = h(T::DialogInputFieldHeightPercent);
  m.MessageHeight = h(T::DialogMessageHeightPercent);
  m.TreeRowHeight = h(T::DialogTreeRowHeightPercent);
  m.RadioButtonSize = h(T::DialogRadioButtonSizePercent);
  m.ButtonFontSize = b;
  // The fonts form a chain from the scaled button size, so a change to that size or to the body
  // offset also moves the title, tree and radio text.
  m.BodyFontSize = b + T::DialogBodyFontSizeOverButton;
  m.TitleFontSize = m.BodyFontSize + T::DialogTitleFontSizeOverBody;
  m.TreeFontSize = m.BodyFontSize;
  m.RadioFontSize = m.BodyFontSize;
  m.MinimalYXRatioPercent = ratio;
  m.VirtualScreenHeight = screen.Height();
  m.VirtualScreenWidth = screen.Width();
  return m;
}

float DialogLayoutMetrics::HeightLayoutUnits(float percent) const {
  return HeightLayoutUnits(percent, static_cast<float>(eng::Screen::width()), static_cast<float>(eng::Screen::height()));
}

// Works from the given size and not from the stored virtual screen, so after a resize its result
// can differ from the fields; only the ratio comes from the record.
float DialogLayoutMetrics::HeightLayoutUnits(float percent, float width, float height) const {
  return VirtualScreenMetrics::HeightLayoutUnits(percent, VirtualScreen::Compute(width, height, MinimalYXRatioPercent), width,
                                                 height);
}

}  // namespace qm
