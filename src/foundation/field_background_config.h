#pragma once

// Background colours of the play screen per kind of board session, so the player can tell an edit
// session, a generated game, an own game and a competition game apart at a glance.

#include <string_view>

#include "engine/core/draw.h"
#include "src/foundation/game_modes.h"

namespace qm {

class FieldBackgroundConfig {
 public:
  struct Palette {
    Palette(eng::Color editPlayField, eng::Color editChoiceField, eng::Color generatedPlayPlayField,
            eng::Color generatedPlayChoiceField, eng::Color ownPlayPlayField,
            eng::Color ownPlayChoiceField, eng::Color competitionPlayPlayField,
            eng::Color competitionPlayChoiceField, eng::Color upperMenuBar);

    const eng::Color EditPlayField;
    const eng::Color EditChoiceField;
    const eng::Color GeneratedPlayPlayField;
    const eng::Color GeneratedPlayChoiceField;
    const eng::Color OwnPlayPlayField;
    const eng::Color OwnPlayChoiceField;
    const eng::Color CompetitionPlayPlayField;
    const eng::Color CompetitionPlayChoiceField;
    const eng::Color UpperMenuBar;
  };

  // The palettes of the product family's editions; this edition always uses Quelmira.
  static const Palette& Quelmira();
  static const Palette& Pombrel();
  static const Palette& Zintola();
  static const Palette& Active();

  static eng::Color EditPlayField();
  static eng::Color EditChoiceField();
  static eng::Color GeneratedPlayPlayField();
  static eng::Color GeneratedPlayChoiceField();
  static eng::Color OwnPlayPlayField();
  static eng::Color OwnPlayChoiceField();
  static eng::Color CompetitionPlayPlayField();
  static eng::Color CompetitionPlayChoiceField();
  static eng::Color UpperMenuBar();

  // Any value that is not a session mode counts as GeneratedPlay.
  static eng::Color GetPlayFieldColor(FieldSessionMode mode);
  static eng::Color GetChoiceFieldColor(FieldSessionMode mode);
  // The play-field colour, with creator mode counting as Edit and lightened 28 % towards 1.
  static eng::Color GetGameMessageBarColor(FieldSessionMode mode, GameModeType gameMode);

  static FieldSessionMode ResolveSessionMode(GameModeType gameMode, bool hasPresetGame);
  static FieldSessionMode ResolveVisualSessionMode(GameModeType gameMode, FieldSessionMode mode);
  // Only generated games earn points.
  static bool AwardsScore(FieldSessionMode mode);

  // "#" and six hexadecimal digits; anything else logs "Invalid color: " + text and gives
  // (0, 0, 0, 0).
  static eng::Color ParseHtmlColor(std::string_view text);
};

}  // namespace qm
