/*
 * Exercises the JSON form of the settings from both ends. Text goes through FromJson and ApplyTo
 * into a GameSettings, and a GameSettings goes through FromGameSettings and ToJson back to text.
 * The fixture's fake number rules are in place during each of its tests, because number-set codes
 * are parsed while a record is read or compared. Other tests cover Matches, which compares what
 * the stored fields stand for rather than their raw values, and the share format list, which needs
 * no number rules.
 */
#include "src/foundation/game_settings_player_prefs.h"

#include <gtest/gtest.h>

#include "src/foundation/my_json_util.h"
#include "testing/foundation/number_rules_testing.h"

namespace qm {
namespace {

using Pref = NumberRepresentationPreference;

class PlayerPrefs : public ::testing::Test {
 protected:
  // No test names this member; declaring it is enough. It supplies the rules that
  // NumberRules::Current() hands out, and without them resolving a number-set code throws
  // std::logic_error.
  testing::FakeNumberRules rules;

  // A fresh record with the text applied.
  static GameSettings Read(const std::string& text) {
    // The defaults of this record survive only for fields that are not persisted. FromJson fills a
    // missing key with its initial value and ApplyTo writes that too, so the default
    // MaxSourceValue of 7 becomes 0 for a text without the key.
    GameSettings record;
    GameSettingsPlayerPrefs::FromJson(text).ApplyTo(record);
    return record;
  }
};

TEST_F(PlayerPrefs, FreshRecordIsWrittenInTheFixedFormat) {
  // The whole string is compared, so key order, spacing and number format all count.
  // "HighlightDisabledCells" is 1 although highlighting is off in a fresh record, because the
  // stored flag is inverted.
  EXPECT_EQ(GameSettingsPlayerPrefs::FromGameSettings(GameSettings()).ToJson(),
            R"({"MinSourceValue":0,"MaxSourceValue":7,"NumberSignMode":0,"NumberSetCode":"Z",)"
            R"("NumberRepresentation":0,"HighlightDisabledCells":1,"BaselessCellTreatment":1,)"
            R"("ContradictingCellTreatment":1,"TargetNumberDisplay":0,"RequireTargetNumber":0,)"
            R"("MinTargetValue":0,"MaxTargetValue":100,"CurrentGameLevel":1,"LanguageCode":"en",)"
            R"("UiStyleCode":"classic","ShareFormat":0,"BackgroundMusicVolumePercent":100,)"
            R"("SoundEffectsVolumePercent":100,"NonNegativeNumbersOnly":false})");
}

TEST_F(PlayerPrefs, RoundTripKeepsEveryPersistedValue) {
  GameSettings record;
  record.MinSourceValue = -4;
  record.MaxSourceValue = 12;
  // This also sets the sign mode and may reduce the representation, so it precedes the
  // representation below. Base16 is a plain radix code and therefore stays valid for "N+0" when
  // the text is read back.
  record.SetNumberSetCode("N+0");
  record.NumberRepresentation = Pref::Base16;
  record.HighlightDisabledCells = true;
  record.BaselessCellTreatment = BaselessCellTreatment::Error;
  record.ContradictingCellTreatment = ContradictingCellTreatment::Disable;
  record.TargetingMode = TargetingMode::ValueOnly;
  record.MinTargetValue = 3;
  record.MaxTargetValue = 77;
  record.CurrentGameLevel = 6;
  record.LanguageCode = "ru";
  record.UiStyleCode = "dark";
  record.ShareFormat = GameShareFormat::Base64Url;
  record.BackgroundMusicVolumePercent = 0;
  record.SoundEffectsVolumePercent = 35;

  const std::string text = GameSettingsPlayerPrefs::FromGameSettings(record).ToJson();
  const GameSettings read = Read(text);
  const auto written = GameSettingsPlayerPrefs::FromGameSettings(record);
  const auto reread = GameSettingsPlayerPrefs::FromGameSettings(read);
  // Matches passes over some fields, such as LanguageCode, so the text comparison that follows is
  // what proves that those survive as well.
  EXPECT_TRUE(written.Matches(&reread));
  EXPECT_EQ(reread.ToJson(), text);
  EXPECT_EQ(read.NumberSetCode, "N+0");
  EXPECT_EQ(read.NumberSignMode, NumberSignMode::NonNegative);
  EXPECT_TRUE(read.HighlightDisabledCells);
  EXPECT_EQ(read.TargetingMode, TargetingMode::ValueOnly);
  EXPECT_EQ(read.UiStyleCode, "dark");
  EXPECT_EQ(read.SoundEffectsVolumePercent, 35);
}

TEST_F(PlayerPrefs, MissingKeysReadAsTheirAbsentValues) {
  // One unknown key holds an array, which has to be skipped whole. The other has the name of a
  // real GameSettings field that is not persisted, so TotalScore must stay 0.
  const GameSettings read = Read("{\"Unknown\":[1,2],\"TotalScore\":99}");
  // An absent flag reads as 0, which stands for highlighting on: the opposite of a fresh record.
  EXPECT_TRUE(read.HighlightDisabledCells);
  EXPECT_EQ(read.MaxSourceValue, 0);
  EXPECT_EQ(read.CurrentGameLevel, 0);
  EXPECT_EQ(read.BaselessCellTreatment, BaselessCellTreatment::Allow);
  EXPECT_EQ(read.ContradictingCellTreatment, ContradictingCellTreatment::Disable);
  // The code is blank when its key is missing, so the stored sign mode 0 decides and gives "Z". A
  // blank style likewise becomes "classic", while a blank language stays blank.
  EXPECT_EQ(read.NumberSetCode, "Z");
  EXPECT_EQ(read.LanguageCode, "");
  EXPECT_EQ(read.UiStyleCode, "classic");
  EXPECT_EQ(read.BackgroundMusicVolumePercent, 100);
  EXPECT_EQ(read.TotalScore, 0);
}

TEST_F(PlayerPrefs, SignModeFallbacksAndOlderFlag) {
  struct Case {
    const char* text;
    const char* code;
    NumberSignMode mode;
  };
  // With a blank code, the older flag turns sign mode 0 into "N+0" but gives way to a stored mode
  // 2. Modes outside the range are held at its ends: 7 reads as 2 and -3 as 0. "bogus" does not
  // parse, so mode 1 decides, whereas "z9" parses and overrides the stored mode 0.
  const Case cases[] = {
      {R"({"NumberSetCode":"","NumberSignMode":0,"NonNegativeNumbersOnly":true})", "N+0", NumberSignMode::NonNegative},
      {R"({"NumberSetCode":"","NumberSignMode":2,"NonNegativeNumbersOnly":true})", "N", NumberSignMode::PositiveOnly},
      {R"({"NumberSetCode":"","NumberSignMode":7})", "N", NumberSignMode::PositiveOnly},
      {R"({"NumberSetCode":"","NumberSignMode":-3})", "Z", NumberSignMode::AllIntegers},
      {R"({"NumberSetCode":"bogus","NumberSignMode":1})", "N+0", NumberSignMode::NonNegative},
      {R"({"NumberSetCode":"z9","NumberSignMode":0})", "Z9", NumberSignMode::NonNegative},
  };
  for (const Case& c : cases) {
    const GameSettings read = Read(c.text);
    EXPECT_EQ(read.NumberSetCode, c.code) << c.text;
    EXPECT_EQ(read.NumberSignMode, c.mode) << c.text;
  }
}

TEST_F(PlayerPrefs, ClampsAndFlagsOnRead) {
  struct Case {
    const char* text;
    Pref representation;
    GameShareFormat share;
    ContradictingCellTreatment contradicting;
  };
  // Representation 2 is Base2C6. "N" has no negative numbers, so it is reduced to Base2, while "Z"
  // keeps it. In the third row 40 is held at 11, Base16C2, which survives because the missing code
  // resolves to "Z".
  const Case cases[] = {
      {R"({"NumberSetCode":"N","NumberRepresentation":2})", Pref::Base2, GameShareFormat::Classic, ContradictingCellTreatment::Disable},
      {R"({"NumberSetCode":"Z","NumberRepresentation":2})", Pref::Base2C6, GameShareFormat::Classic, ContradictingCellTreatment::Disable},
      {R"({"NumberRepresentation":40,"ShareFormat":5,"ContradictingCellTreatment":9})", Pref::Base16C2, GameShareFormat::Base64Url, ContradictingCellTreatment::Error},
      {R"({"NumberRepresentation":-1,"ShareFormat":-2,"ContradictingCellTreatment":-1})", Pref::Decimal, GameShareFormat::Classic, ContradictingCellTreatment::Disable},
  };
  for (const Case& c : cases) {
    const GameSettings read = Read(c.text);
    EXPECT_EQ(read.NumberRepresentation, c.representation) << c.text;
    EXPECT_EQ(read.ShareFormat, c.share) << c.text;
    EXPECT_EQ(read.ContradictingCellTreatment, c.contradicting) << c.text;
  }
  const GameSettings read = Read(
      R"({"BaselessCellTreatment":8,"RequireTargetNumber":-4,"TargetNumberDisplay":1,)"
      R"("BackgroundMusicVolumePercent":250,"SoundEffectsVolumePercent":-9,"HighlightDisabledCells":1})");
  EXPECT_EQ(read.BaselessCellTreatment, BaselessCellTreatment::Error);
  EXPECT_EQ(read.TargetingMode, TargetingMode::ValueAndPosition);
  EXPECT_EQ(read.TargetNumberDisplay, TargetNumberDisplay::EmptyCell);
  EXPECT_EQ(read.BackgroundMusicVolumePercent, 100);
  EXPECT_EQ(read.SoundEffectsVolumePercent, 0);
  EXPECT_FALSE(read.HighlightDisabledCells);
}

TEST_F(PlayerPrefs, WrongTypesAreIgnoredAndWideIntegersHeldAtTheBound) {
  // Each wrongly typed value leaves its field at the initial value. Were the 1 taken as true for
  // "NonNegativeNumbersOnly", the number set would come out as "N+0" instead of "Z".
  const GameSettings read = Read(
      R"({"MaxSourceValue":"9","MinSourceValue":1.5,"LanguageCode":3,"NonNegativeNumbersOnly":1,)"
      R"("MaxTargetValue":99999999999,"MinTargetValue":-99999999999})");
  EXPECT_EQ(read.MaxSourceValue, 0);
  EXPECT_EQ(read.MinSourceValue, 0);
  EXPECT_EQ(read.LanguageCode, "");
  EXPECT_EQ(read.NumberSetCode, "Z");
  EXPECT_EQ(read.MaxTargetValue, INT32_MAX);
  EXPECT_EQ(read.MinTargetValue, INT32_MIN);
}

TEST_F(PlayerPrefs, TextThatIsNotAnObjectFailsAndLeavesTheRecord) {
  // Covers empty text, valid JSON of other kinds, including null, and an object that breaks off
  // after a key.
  for (const char* text : {"", "[1,2]", "\"text\"", "42", "{\"MinSourceValue\":", "null"}) {
    GameSettings record;
    record.LanguageCode = "it";
    try {
      // The exception has to leave FromJson before ApplyTo starts, which is why the record keeps
      // "it". An exception of another type is not caught below and fails the test.
      GameSettingsPlayerPrefs::FromJson(text).ApplyTo(record);
      ADD_FAILURE() << "read: " << text;
    } catch (const JsonReadError&) {
    }
    EXPECT_EQ(record.LanguageCode, "it") << text;
  }
}

TEST_F(PlayerPrefs, Matches) {
  const auto base = GameSettingsPlayerPrefs::FromGameSettings(GameSettings());
  EXPECT_FALSE(base.Matches(nullptr));
  struct Case {
    void (*edit)(GameSettingsPlayerPrefs&);
    bool matches;
  };
  // Each edit is judged by its meaning. "z" parses to the same set as "Z", -7 is held at 0 and 400
  // at 100, so those still match. Share format 3 is held at 1 and differs from the 0 in base.
  // Language and target display make no difference at all.
  const Case cases[] = {
      {[](GameSettingsPlayerPrefs& p) { p.HighlightDisabledCells = 5; }, false},
      {[](GameSettingsPlayerPrefs& p) { p.LanguageCode = "xx"; }, true},
      {[](GameSettingsPlayerPrefs& p) { p.TargetNumberDisplay = 1; }, true},
      {[](GameSettingsPlayerPrefs& p) { p.NumberSetCode = "z"; }, true},
      {[](GameSettingsPlayerPrefs& p) { p.NumberRepresentation = -7; }, true},
      {[](GameSettingsPlayerPrefs& p) { p.SoundEffectsVolumePercent = 400; }, true},
      {[](GameSettingsPlayerPrefs& p) { p.ShareFormat = 3; }, false},
      {[](GameSettingsPlayerPrefs& p) { p.MaxTargetValue = 101; }, false},
      {[](GameSettingsPlayerPrefs& p) { p.UiStyleCode = "dark"; }, false},
  };
  for (const Case& c : cases) {
    // A new copy for each case keeps the edits from adding up.
    GameSettingsPlayerPrefs other = base;
    c.edit(other);
    EXPECT_EQ(base.Matches(&other), c.matches) << other.ToJson();
  }
  // "HighlightDisabledCells" 0 and 5 both stand for highlighting.
  GameSettingsPlayerPrefs zero = base, five = base;
  zero.HighlightDisabledCells = 0;
  five.HighlightDisabledCells = 5;
  EXPECT_TRUE(zero.Matches(&five));
  // A blank code and the sign mode it falls back to stand for the same set.
  GameSettingsPlayerPrefs blank = base, natural = base;
  // The sign mode is 0 in both records. The blank one reaches "N+0" through the older flag, the
  // other through its code.
  blank.NumberSetCode = "";
  blank.NonNegativeNumbersOnly = true;
  natural.NumberSetCode = "N+0";
  EXPECT_TRUE(blank.Matches(&natural));
}

TEST(ShareFormatDropdownHelper, IndexAndFormat) {
  EXPECT_EQ(ShareFormatDropdownHelper::IndexOf(GameShareFormat::Base64Url), 1);
  // A format that is not in the list gets index 0, and an index outside the list gets Classic, so
  // both directions always give a usable entry.
  EXPECT_EQ(ShareFormatDropdownHelper::IndexOf(static_cast<GameShareFormat>(9)), 0);
  EXPECT_EQ(ShareFormatDropdownHelper::FormatAt(1), GameShareFormat::Base64Url);
  EXPECT_EQ(ShareFormatDropdownHelper::FormatAt(2), GameShareFormat::Classic);
  EXPECT_EQ(ShareFormatDropdownHelper::FormatAt(-1), GameShareFormat::Classic);
}

}  // namespace
}  // namespace qm
