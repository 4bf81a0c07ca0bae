/*
 * Picks the background colours of the play screen from palettes of nine colours, each built from
 * five colour texts on first use. The single-colour getters and the lookups by session mode all
 * read the active palette, so whatever Active returns decides the colours everywhere. Other
 * functions derive the session mode from the game mode, and the colour parser serves the palettes
 * as well as outside callers.
 */
#include "src/foundation/field_background_config.h"

#include <string>
#include <utility>

#include "engine/core/log.h"

namespace qm {
namespace {

using eng::Color;

// Gives 0 to 15, or -1 for any other character, which makes the parser reject the whole text.
int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

FieldBackgroundConfig::Palette MakePalette(const char* edit, const char* editChoice,
                                           const char* competition, const char* competitionChoice,
                                           const char* upperMenuBar) {
  // Generated and own games swap the two field colours of the edit session.
  const auto c = FieldBackgroundConfig::ParseHtmlColor;
  // With #FFF0C2 and #E0FFC2 as the edit colours, generated and own games get #E0FFC2 for the
  // board and #FFF0C2 for the keypad. The order has to follow the constructor's parameters: all
  // nine have the same type, so a mix-up would still compile.
  return FieldBackgroundConfig::Palette(c(edit), c(editChoice), c(editChoice), c(edit),
                                        c(editChoice), c(edit), c(competition),
                                        c(competitionChoice), c(upperMenuBar));
}

// The play-field and keypad colours of a session mode; any other value counts as GeneratedPlay.
std::pair<Color, Color> FieldColors(FieldSessionMode mode) {
  const FieldBackgroundConfig::Palette& p = FieldBackgroundConfig::Active();
  switch (mode) {
    case FieldSessionMode::Edit:
      return {p.EditPlayField, p.EditChoiceField};
    case FieldSessionMode::OwnPlay:
      return {p.OwnPlayPlayField, p.OwnPlayChoiceField};
    case FieldSessionMode::CompetitionPlay:
      return {p.CompetitionPlayPlayField, p.CompetitionPlayChoiceField};
    default:
      return {p.GeneratedPlayPlayField, p.GeneratedPlayChoiceField};
  }
}

}  // namespace

// The fields are const, so a palette cannot change once it is built and can be shared by
// reference.
FieldBackgroundConfig::Palette::Palette(Color editPlayField, Color editChoiceField,
                                        Color generatedPlayPlayField, Color generatedPlayChoiceField,
                                        Color ownPlayPlayField, Color ownPlayChoiceField,
                                        Color competitionPlayPlayField,
                                        Color competitionPlayChoiceField, Color upperMenuBar)
    : EditPlayField(editPlayField),
      EditChoiceField(editChoiceField),
      GeneratedPlayPlayField(generatedPlayPlayField),
      GeneratedPlayChoiceField(generatedPlayChoiceField),
      OwnPlayPlayField(ownPlayPlayField),
      OwnPlayChoiceField(ownPlayChoiceField),
      CompetitionPlayPlayField(competitionPlayPlayField),
      CompetitionPlayChoiceField(competitionPlayChoiceField),
      UpperMenuBar(upperMenuBar) {}

const FieldBackgroundConfig::Palette& FieldBackgroundConfig::Quelmira() {
  // Built on the first call and kept until the program ends, so the returned reference stays valid
  // and no start-up order between files matters.
  static const Palette palette = MakePalette("#FFF0C2", "#E0FFC2", "#CFFF9E", "#FFE79E", "#FFFF80");
  return palette;
}

const FieldBackgroundConfig::Palette& FieldBackgroundConfig::Pombrel() {
  static const Palette palette = MakePalette("#F0FFC1", "#C1FFC1", "#9EFF9E", "#E7FF9E", "#80FFBF");
  return palette;
}

const FieldBackgroundConfig::Palette& FieldBackgroundConfig::Zintola() {
  static const Palette palette = MakePalette("#D1FFC2", "#C2FFE0", "#9EFFCF", "#B6FF9E", "#80FFFF");
  return palette;
}

const FieldBackgroundConfig::Palette& FieldBackgroundConfig::Active() { return Quelmira(); }

Color FieldBackgroundConfig::EditPlayField() { return Active().EditPlayField; }
Color FieldBackgroundConfig::EditChoiceField() { return Active().EditChoiceField; }
Color FieldBackgroundConfig::GeneratedPlayPlayField() { return Active().GeneratedPlayPlayField; }
Color FieldBackgroundConfig::GeneratedPlayChoiceField() { return Active().GeneratedPlayChoiceField; }
Color FieldBackgroundConfig::OwnPlayPlayField() { return Active().OwnPlayPlayField; }
Color FieldBackgroundConfig::OwnPlayChoiceField() { return Active().OwnPlayChoiceField; }
Color FieldBackgroundConfig::CompetitionPlayPlayField() { return Active().CompetitionPlayPlayField; }
Color FieldBackgroundConfig::CompetitionPlayChoiceField() {
  return Active().CompetitionPlayChoiceField;
}
Color FieldBackgroundConfig::UpperMenuBar() { return Active().UpperMenuBar; }

Color FieldBackgroundConfig::GetPlayFieldColor(FieldSessionMode mode) { return FieldColors(mode).first; }

Color FieldBackgroundConfig::GetChoiceFieldColor(FieldSessionMode mode) { return FieldColors(mode).second; }

Color FieldBackgroundConfig::GetGameMessageBarColor(FieldSessionMode mode, GameModeType gameMode) {
  if (gameMode != GameModeType::Hexcreator) return GetPlayFieldColor(mode);
  const Color base = GetPlayFieldColor(FieldSessionMode::Edit);
  // Each channel moves 28 % of its distance to 1. Blue C2 is 194 / 255 = 0.7608 and becomes 0.7608
  // + 0.2392 * 0.28 = 0.8278; a channel already at 1, such as alpha, stays there.
  const auto lighten = [](float c) { return c + (1 - c) * 0.28f; };
  return Color{lighten(base.r), lighten(base.g), lighten(base.b), lighten(base.a)};
}

FieldSessionMode FieldBackgroundConfig::ResolveSessionMode(GameModeType gameMode, bool hasPresetGame) {
  // Creator mode is tested first, so it gives Edit even with a preset game. CompetitionPlay is
  // never a result here.
  if (gameMode == GameModeType::Hexcreator) return FieldSessionMode::Edit;
  if (gameMode == GameModeType::Tutorial || hasPresetGame) return FieldSessionMode::OwnPlay;
  return FieldSessionMode::GeneratedPlay;
}

FieldSessionMode FieldBackgroundConfig::ResolveVisualSessionMode(GameModeType gameMode,
                                                                 FieldSessionMode mode) {
  // Only creator mode overrides the given session mode; the others pass it through.
  return gameMode == GameModeType::Hexcreator ? FieldSessionMode::Edit : mode;
}

bool FieldBackgroundConfig::AwardsScore(FieldSessionMode mode) {
  return mode == FieldSessionMode::GeneratedPlay;
}

Color FieldBackgroundConfig::ParseHtmlColor(std::string_view text) {
  int channels[3] = {};
  // The length is tested first, so text[0] is not read on an empty view and the digit reads below
  // end at index 6, the last character.
  bool valid = text.size() == 7 && text[0] == '#';
  // Channel i takes the characters at 1 + 2i and 2 + 2i, so green comes from 3 and 4. The loop
  // ends at the first bad pair.
  for (int i = 0; valid && i < 3; ++i) {
    const int high = HexDigit(text[1 + 2 * i]);
    const int low = HexDigit(text[2 + 2 * i]);
    valid = high >= 0 && low >= 0;
    // The digits "80" give 8 * 16 + 0 = 128. After a bad digit the value is meaningless, but valid
    // is then false and the channels are not used.
    channels[i] = high * 16 + low;
  }
  if (!valid) {
    eng::Log::Error("Invalid color: " + std::string(text));
    return Color{0, 0, 0, 0};
  }
  return Color{channels[0] / 255.0f, channels[1] / 255.0f, channels[2] / 255.0f, 1};
}

}  // namespace qm
