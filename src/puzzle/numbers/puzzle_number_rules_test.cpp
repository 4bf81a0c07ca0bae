#include "src/puzzle/numbers/puzzle_number_rules.h"

#include <gtest/gtest.h>

#include "src/foundation/game_settings.h"
#include "src/foundation/game_settings_player_prefs.h"
#include "src/puzzle/numbers/allowed_numbers.h"
#include "src/puzzle/numbers/number_representation.h"

namespace qm {
namespace {

using Pref = NumberRepresentationPreference;

// The settings rules over the real number sets and representations.
class SettingsOnNumbers : public ::testing::Test {
 protected:
  SettingsOnNumbers() { InstallPuzzleNumberRules(); }
  ~SettingsOnNumbers() override {
    AllowedNumbers::ResetForTests();
    NumberRepresentation::ResetForTests();
    NumberRules::Install(nullptr);
  }

  GameSettings s;
};

TEST_F(SettingsOnNumbers, NumberSetCodesAreNormalisedAndFiniteSetsUseDecimal) {
  // Starts from a representation other than decimal, so that the switch to decimal caused by
  // choosing a finite set can be seen.
  s.NumberRepresentation = Pref::Base16C2;
  EXPECT_TRUE(s.SetNumberSetCode(" z2+z3 "));
  EXPECT_EQ(s.NumberSetCode, "Z2+Z3");
  EXPECT_EQ(s.NumberSignMode, NumberSignMode::NonNegative);
  EXPECT_EQ(s.NumberRepresentation, Pref::Decimal);
  EXPECT_FALSE(s.AllowsNegativeInput());
  // A refused code must leave the earlier one in place.
  EXPECT_FALSE(s.SetNumberSetCode("Z17"));
  EXPECT_EQ(s.NumberSetCode, "Z2+Z3");
}

TEST_F(SettingsOnNumbers, PersistedTextRoundTrip) {
  GameSettings read;
  GameSettingsPlayerPrefs::FromJson(R"({"NumberSetCode":"n","NumberRepresentation":2})").ApplyTo(read);
  EXPECT_EQ(read.NumberSetCode, "N");
  EXPECT_EQ(read.NumberSignMode, NumberSignMode::PositiveOnly);
  EXPECT_EQ(read.NumberRepresentation, Pref::Base2);
  const auto prefs = GameSettingsPlayerPrefs::FromGameSettings(read);
  const auto again = GameSettingsPlayerPrefs::FromJson(prefs.ToJson());
  EXPECT_TRUE(prefs.Matches(&again));
}

TEST_F(SettingsOnNumbers, ActiveRepresentationBoundsTheRanges) {
  s.MinSourceValue = 0;
  s.MaxSourceValue = 0;
  // With both limits at 0 the upper one is raised to 1.
  EXPECT_EQ(s.EffectiveMaxSourceValue(), 1);
  s.MinSourceValue = -500;
  s.MaxSourceValue = 500;
  NumberRepresentation::SetActive("2C6");
  // Six-bit two's complement spans -32 to 31, which cuts the wider limits of -500 and 500.
  EXPECT_EQ(s.EffectiveMinSourceValue(), -32);
  EXPECT_EQ(s.EffectiveMaxSourceValue(), 31);
  EXPECT_FALSE(s.IsAllowedCellValue(32));
  EXPECT_EQ(GameSettings::NumberRepresentationPreferenceOf(" 8c3s "), Pref::Base8C3S);
  EXPECT_EQ(GameSettings::NumberRepresentationPreferenceOf("3"), Pref::Decimal);
}

TEST_F(SettingsOnNumbers, TheRunningGamesSetOverridesTheSettings) {
  AllowedNumbers::SetActive("Z5");
  EXPECT_EQ(s.EffectiveNumberSignMode(), NumberSignMode::NonNegative);
  EXPECT_TRUE(s.IsAllowedCellValue(4));
  EXPECT_FALSE(s.IsAllowedCellValue(5));
  EXPECT_FALSE(s.AllowsNegativeInput());
  // The active set Z must win over the settings' N, which would forbid the minus sign and -3.
  AllowedNumbers::SetActive("Z");
  s.SetNumberSetCode("N");
  EXPECT_TRUE(s.AllowsNegativeInput());
  EXPECT_TRUE(s.IsAllowedCellValue(-3));
}

}  // namespace
}  // namespace qm
