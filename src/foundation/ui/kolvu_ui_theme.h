/*
 * Supplies the colours and sizes dialogs are built from. The fixed colours fill the Classic
 * palette, the other palettes are variations of it, and the provider hands out the current one by
 * reference. Code that reads the palette follows the chosen style, while code that reads
 * KolvuUiTheme directly gets the same value under every style. Switching style takes two steps:
 * apply the code, then raise the signal so that screens restyle.
 */
#pragma once

// The dialog toolkit's colours and sizes: fixed named values (KolvuUiTheme), the palette a style
// gives them (KolvuUiPalette) and the process-wide current style (KolvuUiStyleProvider).

#include <string>
#include <string_view>

#include "engine/core/draw.h"
#include "engine/core/signal.h"

namespace qm {

class GameSettings;

// Holds constants and one rounding helper, with no state, so it is used without an instance.
class KolvuUiTheme {
 public:
  static constexpr eng::Color PanelBackground{0.102f, 0.157f, 0.251f, 1};
  // The same colour as PanelBackground at 85 percent opacity; the two have to be changed together
  // to keep matching.
  static constexpr eng::Color PanelBackgroundSemiTransparent{0.102f, 0.157f, 0.251f, 0.85f};
  static constexpr eng::Color ModalOverlay{0, 0, 0, 0.65f};
  // Components written as n / 255.0f come from 0 to 255 channel values: 221 / 255 is about 0.867.
  // The float divisor matters, as integer division would give 0.
  static constexpr eng::Color BrandCurtainBackground{1, 221 / 255.0f, 0, 1};
  static constexpr eng::Color TitleText{0.95f, 0.95f, 0.95f, 1};
  static constexpr eng::Color BodyText{0.92f, 0.92f, 0.92f, 1};
  static constexpr eng::Color BodyTextDim{0.78f, 0.78f, 0.80f, 1};
  // Not part of the palette, so disabled radio rows have the same grey in every style.
  static constexpr eng::Color RadioOptionDisabled{0.48f, 0.50f, 0.54f, 1};
  static constexpr eng::Color WarningText{1, 0.7f, 0.3f, 1};
  static constexpr eng::Color ButtonBackground{206 / 255.0f, 227 / 255.0f, 151 / 255.0f, 1};
  static constexpr eng::Color ButtonBackgroundHover{0.78f, 0.92f, 0.38f, 1};
  static constexpr eng::Color ButtonBackgroundPressed{0.62f, 0.78f, 0.25f, 1};
  static constexpr eng::Color ButtonBackgroundDisabled{0.55f, 0.60f, 0.45f, 0.6f};
  static constexpr eng::Color ButtonText{0.165f, 0.165f, 0.165f, 1};
  // The tutorial button colours are also outside the palette and do not change with the style.
  static constexpr eng::Color TutorialNavButton{191 / 255.0f, 191 / 255.0f, 1, 1};
  static constexpr eng::Color TutorialNavButtonHover{210 / 255.0f, 210 / 255.0f, 1, 1};
  static constexpr eng::Color TutorialNavButtonPressed{160 / 255.0f, 160 / 255.0f, 230 / 255.0f, 1};
  // Equal to the normal tutorial colour with the opacity cut to 0.6, so disabling fades the button
  // without changing its hue.
  static constexpr eng::Color TutorialNavButtonDisabled{191 / 255.0f, 191 / 255.0f, 1, 0.6f};
  static constexpr eng::Color ButtonBorder{0.353f, 0.431f, 0.275f, 1};
  static constexpr eng::Color FieldBackground{0.071f, 0.110f, 0.176f, 1};
  static constexpr eng::Color FieldBorder{0.353f, 0.416f, 0.502f, 1};
  static constexpr eng::Color FieldText{0.92f, 0.92f, 0.92f, 1};
  static constexpr eng::Color KeyboardFocusRingColor{1, 0.92f, 0.35f, 1};
  // Shares its colour with the keyboard focus ring, at slightly lower opacity.
  static constexpr eng::Color DragArmedBackground{1, 0.92f, 0.35f, 0.9f};

  // Percentages of the virtual screen height (the horizontal padding: of its width).
  static constexpr float DialogButtonHeightPercent = 7;
  // On a virtual height of 1920 this is 19.2 units.
  static constexpr float DialogControlSpacingPercent = 1;
  static constexpr float DialogTreeViewportHeightPercent = 40;
  static constexpr float DialogContextMenuWidthPercent = 100;
  static constexpr float DialogContextMenuMaxHeightPercent = 70;
  static constexpr float DialogPanelPaddingVerticalPercent = 4;
  // Taken from the width: 3.5 percent of 1080 is 37.8.
  static constexpr float DialogPanelPaddingHorizontalPercent = 3.5f;
  static constexpr float DialogLabelRowHeightPercent = 4;
  // One percent more than an ordinary label row: 96 against 76.8 at a height of 1920.
  static constexpr float DialogTitleRowHeightPercent = 5;
  static constexpr float DialogInputFieldHeightPercent = 3.5f;
  static constexpr float DialogMessageHeightPercent = 5;
  static constexpr float DialogTreeRowHeightPercent = 3.5f;
  // The same share as a label row, so a radio button and its label line come out equally tall.
  // Raising just this one makes the button taller than its label row.
  static constexpr float DialogRadioButtonSizePercent = 4;
  static constexpr float DialogFontHeightRatio = 0.32f;
  // This and the next value are not percentages but font size steps that are added: a button font
  // of 56 gives a body font of 58 and a title font of 60.
  static constexpr float DialogBodyFontSizeOverButton = 2;
  static constexpr float DialogTitleFontSizeOverBody = 2;
  static constexpr float DialogLogoHeightPercent = 22;
  static constexpr float DialogScrollBodyHeightPercent = 18;

  // Layout units of the reference canvas unless noted.
  static constexpr float ButtonCornerRadius = 6;
  static constexpr float ButtonCornerRadiusLarge = 14;
  static constexpr float ButtonMinHeightStandard = 56;
  static constexpr float ButtonMinHeightMenu = 56;
  static constexpr float ButtonMinHeightPanel = 56;
  static constexpr float ButtonMinHeightOverlay = 56;
  static constexpr float ButtonSpacing = 10;
  static constexpr float TreeItemHeightCompact = 28;
  static constexpr float TreeRowExtraPadding = 8;
  static constexpr float TreeRowHeightScale = 2.25f;
  static constexpr float TreeViewportVisibleRows = 8;
  static constexpr float TreeViewportHeightScale = 2;
  // Written with float operands because the integer expression 2 / 3 would be 0.
  static constexpr float TreeViewportHeightFactor = 2.0f / 3.0f;
  static constexpr float FontSizeTree = 16;
  static constexpr float FontSizeRadio = 16;
  static constexpr float RadioButtonOuterSize = 40;
  // Diameter of the inner dot as a share of the button: a button of 50 gets a dot of 21.
  static constexpr float RadioButtonInnerDotRatio = 0.42f;
  static constexpr float FieldCornerRadius = 4;
  static constexpr float ConfirmBoxCornerRadius = 8;
  static constexpr float PanelPaddingH = 16;
  static constexpr float PanelPaddingTop = 16;
  static constexpr float PanelPaddingBottom = 16;
  static constexpr float PanelPaddingSettingsH = 40;
  static constexpr float PanelPaddingSettingsTop = 80;
  static constexpr float PanelPaddingSettingsBottom = 80;
  static constexpr float FontSizeTitle = 36;
  static constexpr float FontSizeHeader = 40;
  static constexpr float FontSizeBody = 22;
  static constexpr float FontSizeMessage = 14;
  static constexpr float FontSizeButton = 22;
  static constexpr float BorderWidth = 1;
  static constexpr float BorderWidthOverlay = 2;

  // Whole numbers from the interface round to the nearest integer, halves to the even neighbour.
  static int RoundHalfEven(float value);
};

// A plain value that can be copied, changed and compared. Classic() fills it by position, so
// fields must keep their order, and a new one has to be added at the matching place in that list.
// The colours have no initial values here, unlike the sizes.
struct KolvuUiPalette {
  eng::Color PanelBackground;
  eng::Color PanelBackgroundSemiTransparent;
  eng::Color ModalOverlay;
  eng::Color TitleText;
  eng::Color BodyText;
  eng::Color BodyTextDim;
  eng::Color WarningText;
  eng::Color ButtonBackground;
  eng::Color ButtonBackgroundHover;
  eng::Color ButtonBackgroundPressed;
  eng::Color ButtonBackgroundDisabled;
  eng::Color ButtonText;
  eng::Color ButtonBorder;
  eng::Color FieldBackground;
  eng::Color FieldBorder;
  eng::Color FieldText;
  // The three built-in styles share these sizes; they differ in colours alone. Classic() passes
  // its own numbers, so changing a default here does not change any of the styles.
  float ButtonMinHeightStandard = 56;
  float FontSizeTitle = 36;
  float FontSizeBody = 22;
  float FontSizeButton = 22;
  float FontSizeRadio = 16;
  float FontSizeTree = 16;
  float FontSizeMessage = 14;

  // Each call returns a separate copy, so changing the result does not affect the current style.
  static KolvuUiPalette Classic();
  static KolvuUiPalette Dark();
  static KolvuUiPalette Dynamic();
  // Compares every field exactly, sizes included, without a rounding tolerance.
  friend bool operator==(const KolvuUiPalette&, const KolvuUiPalette&) = default;
};

// Access to the single current style, which starts out as Classic with the default code before
// anything is applied.
class KolvuUiStyleProvider {
 public:
  // A code added here also needs its own branch in ApplyStyleCode, where codes without one end up
  // as Classic.
  static constexpr std::string_view SupportedStyleCodes[] = {"classic", "dark", "dynamic"};
  static constexpr std::string_view DefaultStyleCode = "classic";

  // The reference stays valid across style changes but its contents are replaced, so copy the
  // palette if the old colours are still needed.
  static const KolvuUiPalette& Current();
  static const std::string& CurrentStyleCode();
  // The app always shows the classic style; the settings' style code is not consulted.
  static void ApplyFromGameSettings(const GameSettings& settings);
  // Does not raise ThemeChanged.
  static void ApplyStyleCode(std::string_view styleCode);
  // Raises ThemeChanged so the subscribed screens restyle.
  static void ApplyAndRefresh();
  // Returned as a mutable reference so that screens can connect their own handlers.
  static eng::Signal<>& ThemeChanged();
};

}  // namespace qm
