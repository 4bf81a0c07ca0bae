/*
 * Checks the starting values of a settings record and the passes that repair one after loading.
 * The tests build a GameSettings, spoil chosen fields, run one or more Apply, Ensure or
 * serialisation hook calls, and compare the outcome with literals or with a freshly built record.
 * The full load order is ApplyProgramDefaults, ApplyGeometryDefaults, ApplyColorDefaults,
 * ApplyLevelDefaults, then EnsureChoiceFieldsSynced. Keypad layouts and cell colours live both in
 * maps and in serialised lists, and the hook tests cover the copying between the two.
 */
#include "src/foundation/game_settings.h"

#include <gtest/gtest.h>

namespace qm {
namespace {

using eng::KeyCode;

TEST(GameSettingsDefaults, FreshRecordHoldsThePlayerDefaults) {
  const GameSettings s;
  EXPECT_FALSE(s.HighlightDisabledCells);
  EXPECT_EQ(s.BaselessCellTreatment, BaselessCellTreatment::Disable);
  EXPECT_EQ(s.ContradictingCellTreatment, ContradictingCellTreatment::Error);
  EXPECT_EQ(s.NumberSetCode, "Z");
  EXPECT_EQ(s.NumberSignMode, NumberSignMode::AllIntegers);
  EXPECT_EQ(s.MaxSourceValue, 7);
  EXPECT_EQ(s.MaxTargetValue, 100);
  EXPECT_EQ(s.CurrentGameLevel, 1);
  EXPECT_EQ(s.LanguageCode, "en");
  EXPECT_EQ(s.UiStyleCode, "classic");
  EXPECT_EQ(s.ChangingInputAutoConfirmMilliseconds, 3150);
  EXPECT_EQ(s.ChoiceFields.size(), 8u);
  EXPECT_EQ(s.HexaTypesColors.size(), 16u);
  // Compares addresses, not contents: both calls must hand out the same shared object.
  EXPECT_EQ(&GameSettings::Standard(), &GameSettings::Standard());
}

TEST(GameSettingsDefaults, ColourTableKeepsValuesAboveOneAndTheStyles) {
  const GameSettings s;
  const HexaTextAttr& set = s.HexaTypesColors.at(HexaState::Set);
  // Blue is above one here, so colours in the table must not be clamped to 0..1 on the way in.
  EXPECT_FLOAT_EQ(set.Bg2Color.b, 1.92f);
  const HexaTextAttr& source = s.HexaTypesColors.at(HexaState::Source);
  EXPECT_TRUE(source.IsBold);
  EXPECT_TRUE(source.IsItalic);
  const HexaTextAttr& error = s.HexaTypesColors.at(HexaState::Error);
  EXPECT_TRUE(error.IsItalic && error.IsStrikethrough && !error.IsBold);
  const HexaTextAttr& assignment = s.HexaTypesColors.at(HexaState::ChoiceAssignment);
  EXPECT_EQ(assignment.Bg1Color, (eng::Color{0.2f, 0.4f, 0.45f, 1}));
  // The divisor is a float on purpose: 160 / 255.0f is about 0.627, while integer division would
  // give 0.
  EXPECT_FLOAT_EQ(s.HexaTypesColors.at(HexaState::FutureTarget).Bg2Color.g, 160 / 255.0f);
  EXPECT_EQ(HexaTextAttr().Bg1Color, (eng::Color{0, 0, 0, 0}));
  EXPECT_EQ(HexaTextAttr::defaultAttr.Bg2Color, (eng::Color{1, 1, 1, 1}));
}

TEST(GameSettingsDefaults, KeypadLayouts) {
  const GameSettings s;
  const ChoiceFieldStruct& player = s.ChoiceFields.at("TETPLAYER");
  EXPECT_EQ(player.ColumnCount, 6);
  EXPECT_EQ(player.HalfRowCount, 4);
  EXPECT_EQ(player.KeysAndTexts.size(), 20u);
  // A place is column, then half row, both counted from zero: with 6 columns and 4 half rows, {3,
  // 3} is in the topmost index and {5, 0} in the last column.
  EXPECT_EQ(player.KeysAndTexts.at(KeyCode::PageUp), (KeyTextPlace{3, 3, "@choice.undo"}));
  EXPECT_EQ(player.KeysAndTexts.at(KeyCode::Return), (KeyTextPlace{5, 0, "OK"}));
  EXPECT_FLOAT_EQ(player.BackgroundFromYPercent, 3);

  const ChoiceFieldStruct& creator = s.ChoiceFields.at("TETCREATOR");
  EXPECT_EQ(creator.KeysAndTexts.at(KeyCode::T), (KeyTextPlace{5, 1, "@choice.target"}));
  EXPECT_EQ(creator.KeysAndTexts.at(KeyCode::S), (KeyTextPlace{5, 2, "@choice.source"}));
  EXPECT_EQ(creator.KeysAndTexts.at(KeyCode::Escape), (KeyTextPlace{5, 3, "Esc"}));
  EXPECT_FLOAT_EQ(creator.FromYPercent, 0.1f);
  EXPECT_EQ(creator.BackgroundColor, (eng::Color{1, 0.75f, 1, 1}));

  // The base 16 layout has one column more, so Return sits in column 6, the last of seven, and
  // Delete takes {5, 0}.
  const ChoiceFieldStruct& creator16 = s.ChoiceFields.at("TETCREATOR_BASE16");
  EXPECT_EQ(creator16.ColumnCount, 7);
  EXPECT_EQ(creator16.KeysAndTexts.at(KeyCode::F), (KeyTextPlace{3, 1, "f"}));
  EXPECT_EQ(creator16.KeysAndTexts.at(KeyCode::Return), (KeyTextPlace{6, 0, "OK"}));
  EXPECT_EQ(creator16.KeysAndTexts.at(KeyCode::Delete), (KeyTextPlace{5, 0, "Del"}));
  // Only the key maps are compared; colours and geometry of the two layouts may differ.
  EXPECT_EQ(s.ChoiceFields.at("HEXCREATOR").KeysAndTexts, creator.KeysAndTexts);
}

TEST(GameSettingsNormalize, LanguageAndStyleCodes) {
  struct Case {
    const char* code;
    const char* language;
    const char* style;
  };
  // Matching is exact, with no trimming and no case folding: "DE" and "Dark" both fall back. Each
  // code goes through both functions, so a valid language such as "de" also serves as an unknown
  // style, and "dark" as an unknown language.
  for (const Case& c : {Case{"de", "de", "classic"}, Case{"DE", "en", "classic"},
                        Case{"pt", "en", "classic"}, Case{"", "en", "classic"},
                        Case{"  ", "en", "classic"}, Case{"dark", "en", "dark"},
                        Case{"Dark", "en", "classic"}, Case{"dynamic", "en", "dynamic"}}) {
    EXPECT_EQ(GameSettings::NormalizeLanguageCode(c.code), c.language) << c.code;
    EXPECT_EQ(GameSettings::NormalizeUiStyleCode(c.code), c.style) << c.code;
  }
}

TEST(GameSettingsNormalize, ChoiceFieldTokens) {
  struct Case {
    const char* text;
    const char* token;
  };
  // Captions and the three spellings of seed become tokens. The match is case-sensitive, so "Up"
  // turns into "@choice.up" while "up" stays as it is, like any text that is not recognised,
  // including the empty one.
  for (const Case& c : {Case{"Up", "@choice.up"}, Case{"Seed", "@choice.source"},
                        Case{"choice.seed", "@choice.source"}, Case{"@choice.seed", "@choice.source"},
                        Case{"Reset", "@choice.reset"}, Case{"up", "up"}, Case{"7", "7"},
                        Case{"", ""}}) {
    EXPECT_EQ(GameSettings::NormalizeChoiceFieldToken(c.text), c.token) << c.text;
  }
}

TEST(GameSettingsLevelDefaults, RepairsLevelBoundsAndScore) {
  struct Case {
    int32_t level, maxSource, maxTarget;
    int64_t score;
    int32_t wantLevel, wantMaxSource, wantMaxTarget;
    int64_t wantScore;
  };
  // The level is clamped to 1..10, so 0 gives 1 and 11 gives 10. The maxima are not clamped: a
  // value of zero or less is replaced by the default, 7 or 100, while a positive one such as 3 or
  // 50 is kept. A negative score becomes 0.
  for (const Case& c : {Case{0, 0, 0, -5, 1, 7, 100, 0}, Case{11, 3, -1, 9, 10, 3, 100, 9},
                        Case{10, -4, 50, 0, 10, 7, 50, 0}}) {
    GameSettings s;
    s.CurrentGameLevel = c.level;
    s.MaxSourceValue = c.maxSource;
    s.MaxTargetValue = c.maxTarget;
    s.TotalScore = c.score;
    // A negative minimum is legal and must come through untouched, unlike the maxima.
    s.MinSourceValue = -3;
    s.ApplyLevelDefaults();
    EXPECT_EQ(s.CurrentGameLevel, c.wantLevel);
    EXPECT_EQ(s.MaxSourceValue, c.wantMaxSource);
    EXPECT_EQ(s.MaxTargetValue, c.wantMaxTarget);
    EXPECT_EQ(s.TotalScore, c.wantScore);
    EXPECT_EQ(s.MinSourceValue, -3);
  }
}

TEST(GameSettingsPersistedDefaults, ResetsPreferencesButNotScoreOrTiming) {
  GameSettings s;
  s.TotalScore = 42;
  s.ChangingInputAutoConfirmMilliseconds = 999;
  s.LanguageCode = "de";
  s.NumberSetCode = "Z5";
  s.HighlightDisabledCells = true;
  s.PlayFieldColumnCount = 3;
  // Three kinds of change to the layouts: an edited key text, an edited column count and a missing
  // layout. The reset restores the first and the last but keeps the column count.
  s.ChoiceFields.at("TETPLAYER").KeysAndTexts.at(KeyCode::Alpha1).Text = "x";
  s.ChoiceFields.at("TETPLAYER").ColumnCount = 9;
  s.ChoiceFields.erase("TETCREATOR");
  s.ApplyPersistedSettingsDefaults();
  EXPECT_EQ(s.TotalScore, 42);
  EXPECT_EQ(s.ChangingInputAutoConfirmMilliseconds, 999);
  EXPECT_EQ(s.PlayFieldColumnCount, 3);
  EXPECT_EQ(s.LanguageCode, "en");
  EXPECT_EQ(s.NumberSetCode, "Z");
  EXPECT_FALSE(s.HighlightDisabledCells);
  const GameSettings fresh;
  EXPECT_EQ(s.ChoiceFields.at("TETPLAYER").KeysAndTexts, fresh.ChoiceFields.at("TETPLAYER").KeysAndTexts);
  EXPECT_EQ(s.ChoiceFields.at("TETPLAYER").ColumnCount, 9);  // the rest of the layout is kept
  EXPECT_EQ(s.ChoiceFields.at("TETCREATOR"), fresh.ChoiceFields.at("TETCREATOR"));
}

TEST(GameSettingsProgramDefaults, LoadSequenceRestoresLookAndKeys) {
  GameSettings s;
  // Spoils one or more values for each of the passes below, so that a pass which stops doing its
  // part shows up in the comparison with a fresh record.
  s.EndOfGameBlinkPeriodSeconds = 3;
  s.MaxCellDigitCount = 1;
  s.PlayFieldToYPercent = 50;
  s.MinimalYXRatioPercent = 20;
  s.FocusLensColor = {0, 0, 0, 1};
  s.EndOfGameChangingColorList.clear();
  // A leftover row in the serialised colour list, which must be gone at the end of the sequence.
  s._hexaColorEntries.push_back({HexaState::None, HexaTextAttr()});
  // Both place and text are wrong here, and both must return to the default. This is stricter than
  // OnAfterDeserialize, which keeps a changed place.
  s.ChoiceFields.at("TETPLAYER").KeysAndTexts.at(KeyCode::PageUp) = {0, 0, "Undo"};
  s.ChoiceFields.at("TETPLAYER").KeysAndTexts.erase(KeyCode::Alpha1);
  s.ChoiceFields.at("TETPLAYER").BackgroundColor = {0, 0, 0, 1};
  s.ChoiceFields.at("TETPLAYER").ToXPercent = 1;
  s.ChoiceFields.erase("HEXCREATOR");

  s.ApplyProgramDefaults();
  EXPECT_EQ(s.ChoiceFields.count("HEXCREATOR"), 0u);  // not added here
  s.ApplyGeometryDefaults();
  s.ApplyColorDefaults();
  s.ApplyLevelDefaults();
  s.EnsureChoiceFieldsSynced();

  const GameSettings fresh;
  // The spoiled values 3, 1, 50 and 20 must become 0.1, 6, 82.9 and 100.
  EXPECT_FLOAT_EQ(s.EndOfGameBlinkPeriodSeconds, 0.1f);
  EXPECT_EQ(s.MaxCellDigitCount, 6);
  EXPECT_FLOAT_EQ(s.PlayFieldToYPercent, 82.9f);
  EXPECT_FLOAT_EQ(s.MinimalYXRatioPercent, 100);
  EXPECT_EQ(s.FocusLensColor, fresh.FocusLensColor);
  EXPECT_EQ(s.EndOfGameChangingColorList, fresh.EndOfGameChangingColorList);
  EXPECT_EQ(s.HexaTypesColors, fresh.HexaTypesColors);
  EXPECT_TRUE(s._hexaColorEntries.empty());
  // Compares whole layouts, so the erased HEXCREATOR must be back and the key, colour and size
  // edits to TETPLAYER undone. The count is asserted first because at() would throw on a missing
  // layout.
  for (const auto& [key, layout] : fresh.ChoiceFields) {
    ASSERT_EQ(s.ChoiceFields.count(key), 1u) << key;
    EXPECT_EQ(s.ChoiceFields.at(key), layout) << key;
  }
}

TEST(GameSettingsMerge, KeepsPlacesSetsDefaultTextsAndAddsMissingKeys) {
  GameSettings s;
  // This reference is used again after the hook runs, so the hook has to update the TETPLAYER
  // layout in place; erasing and rebuilding its map entry would leave the reference dangling.
  KeyTextMap& keys = s.ChoiceFields.at("TETPLAYER").KeysAndTexts;
  // One key of each kind: a default key that was moved and has an older caption, a default key
  // that is missing, and an extra key the defaults do not know.
  keys.at(KeyCode::PageUp) = {0, 2, "Undo"};
  keys.erase(KeyCode::Alpha9);
  keys[KeyCode::M] = {5, 1, "m"};
  s.OnAfterDeserialize();
  EXPECT_EQ(keys.at(KeyCode::PageUp), (KeyTextPlace{0, 2, "@choice.undo"}));
  EXPECT_EQ(keys.at(KeyCode::Alpha9), (KeyTextPlace{2, 0, "9"}));
  EXPECT_EQ(keys.at(KeyCode::M), (KeyTextPlace{5, 1, "m"}));
}

TEST(GameSettingsHooks, SerialisedLayoutsRoundTripAndOlderTextsBecomeTokens) {
  GameSettings s;
  // Differs from the default on purpose, so the check after reading proves that the value came
  // from the list and not from the constructor.
  s.HexaTypesColors[HexaState::Set] = HexaTextAttr::defaultAttr;
  s.OnBeforeSerialize();
  ASSERT_EQ(s._choiceFieldEntries.size(), 8u);
  EXPECT_EQ(s._hexaColorEntries.size(), 16u);

  GameSettings read;
  // Copying only the two lists stands in for reading a saved record; the maps have to be rebuilt
  // from them by the hook.
  read._choiceFieldEntries = s._choiceFieldEntries;
  read._hexaColorEntries = s._hexaColorEntries;
  for (ChoiceFieldEntry& entry : read._choiceFieldEntries) {
    if (entry.Name != "TETCREATOR") continue;
    entry.Settings._keyMappings.push_back({KeyCode::UpArrow, 1, 1, "Up"});
    entry.Settings._keyMappings.push_back({KeyCode::S, 4, 4, "Seed"});  // later row wins
  }
  // Emptied so that no layout in the result can be left over from the constructor.
  read.ChoiceFields.clear();
  read.OnAfterDeserialize();
  EXPECT_EQ(read.HexaTypesColors.at(HexaState::Set), HexaTextAttr::defaultAttr);
  const KeyTextMap& keys = read.ChoiceFields.at("TETCREATOR").KeysAndTexts;
  EXPECT_EQ(keys.at(KeyCode::UpArrow), (KeyTextPlace{1, 1, "@choice.up"}));
  EXPECT_EQ(keys.at(KeyCode::S), (KeyTextPlace{4, 4, "@choice.source"}));
  EXPECT_EQ(read.ChoiceFields.size(), 8u);
}

TEST(GameSettingsHooks, EmptySerialisedListLeavesLayoutsAndMissingOnesAreAdded) {
  GameSettings s;
  s.ChoiceFields.erase("VEZUZAZUV");
  s.ChoiceFields.at("TETPLAYER").ColumnCount = 2;
  // Adds the missing layout whole but leaves the existing TETPLAYER alone, so its column count
  // stays 2.
  s.EnsureChoiceFieldsSynced();
  EXPECT_EQ(s.ChoiceFields.at("TETPLAYER").ColumnCount, 2);
  EXPECT_EQ(s.ChoiceFields.at("VEZUZAZUV"), GameSettings().ChoiceFields.at("VEZUZAZUV"));
}

TEST(GameSettingsDefaults, ChangingOneRecordLeavesTheDefaultsAlone) {
  GameSettings first;
  // Edits nested maps and lists, where sharing with the defaults would leak into the next record
  // built.
  first.ChoiceFields.at("TETPLAYER").KeysAndTexts.at(KeyCode::Alpha1).Text = "changed";
  first.HexaTypesColors.at(HexaState::None).IsBold = true;
  first.EndOfGameChangingColorList.clear();
  const GameSettings second;
  EXPECT_EQ(second.ChoiceFields.at("TETPLAYER").KeysAndTexts.at(KeyCode::Alpha1).Text, "1");
  EXPECT_FALSE(second.HexaTypesColors.at(HexaState::None).IsBold);
  EXPECT_EQ(second.EndOfGameChangingColorList.size(), 3u);
}

TEST(GameSettingsDefaults, CellScaleMults) {
  const GameSettings s;
  // The pairs are compared exactly, without a float tolerance. With true both axes shrink equally;
  // with false only the second one does.
  EXPECT_EQ(s.GetCellScaleMults(true), std::make_pair(0.95f, 0.95f));
  EXPECT_EQ(s.GetCellScaleMults(false), std::make_pair(1.0f, 0.8660254f));
}

}  // namespace
}  // namespace qm
