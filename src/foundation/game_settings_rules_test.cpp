/*
 * Checks the value rules of GameSettings against fake number rules whose answers each test sets by
 * hand. Three sources of those answers are kept apart: the running session, the range of the
 * active representation, and the range of the record's own representation code. The Effective
 * methods and the cell checks follow the first two, while the methods that store or limit bounds
 * must follow the record alone. Tests usually fill the record first, then set the fake's answers,
 * then compare results.
 */
#include <gtest/gtest.h>

#include "src/foundation/game_settings.h"
#include "testing/foundation/number_rules_testing.h"

namespace qm {
namespace {

using Pref = NumberRepresentationPreference;

class GameSettingsRules : public ::testing::Test {
 protected:
  testing::FakeNumberRules rules;
  GameSettings s;

  // Assigns the bounds directly, so they may be crossed or outside the set, which many cases want.
  // The code goes through SetNumberSetCode, which also updates sign mode and representation. A
  // failed ASSERT_TRUE leaves this helper but not the calling test.
  void SetRecord(const char* code, int32_t minSource, int32_t maxSource, int32_t minTarget, int32_t maxTarget) {
    ASSERT_TRUE(s.SetNumberSetCode(code));
    s.MinSourceValue = minSource;
    s.MaxSourceValue = maxSource;
    s.MinTargetValue = minTarget;
    s.MaxTargetValue = maxTarget;
  }

  // Stands for a running game with a finite set, such as "Z5" for modulus 5. The facts tell the
  // rules that the set is finite, and the modulus is what the fake uses to decide membership.
  void StartFiniteSession(int32_t modulus) {
    rules.session = NumberRules::NumberSetFacts{"Z" + std::to_string(modulus), NumberSignMode::NonNegative, true};
    rules.sessionModulus = modulus;
  }
};

// Uses no fixture on purpose, since the fixture's fake would be installed. The second check shows
// that a settings method lets the exception through.
TEST(NumberRulesSeam, ThrowsWhileNothingIsInstalled) {
  EXPECT_THROW(NumberRules::Current(), std::logic_error);
  EXPECT_THROW(GameSettings().ResolvedNumberSetCode(), std::logic_error);
}

TEST_F(GameSettingsRules, EffectiveSourceAndTargetRanges) {
  struct Case {
    const char* code;
    int32_t minSource, maxSource, minTarget, maxTarget;
    std::optional<NumberRules::ValueRange> range;
    int32_t wantMinSource, wantMaxSource, wantMinTarget, wantMaxTarget;
  };
  // In the first row the source maximum rises from 0 to 1 while the target maximum stays 0. In the
  // last row the minimum 40 lies above the range's 31 and is kept, and the maximum 7 is raised to
  // it, so the effective range becomes 40 to 40.
  const Case cases[] = {
      {"Z", 0, 0, 0, 0, NumberRules::ValueRange{INT32_MIN, INT32_MAX}, 0, 1, 0, 0},
      {"Z", -5, 7, -9, 100, std::nullopt, -5, 7, -9, 100},
      {"N", -5, 7, 0, 100, std::nullopt, 1, 7, 1, 100},
      {"N+0", -5, -7, -1, -3, std::nullopt, 0, 1, 0, 0},
      {"Z", -200, 500, -300, 900, NumberRules::ValueRange{-32, 31}, -32, 31, -32, 31},
      {"N", 40, 7, 50, 10, NumberRules::ValueRange{-32, 31}, 40, 40, 50, 50},
  };
  for (const Case& c : cases) {
    SetRecord(c.code, c.minSource, c.maxSource, c.minTarget, c.maxTarget);
    rules.activeRange = c.range;
    EXPECT_EQ(s.EffectiveMinSourceValue(), c.wantMinSource) << c.code << " " << c.minSource;
    EXPECT_EQ(s.EffectiveMaxSourceValue(), c.wantMaxSource) << c.code << " " << c.maxSource;
    EXPECT_EQ(s.EffectiveMinTargetValue(), c.wantMinTarget) << c.code << " " << c.minTarget;
    EXPECT_EQ(s.EffectiveMaxTargetValue(), c.wantMaxTarget) << c.code << " " << c.maxTarget;
  }
}

TEST_F(GameSettingsRules, BringValueRangesIntoEffectStoresTheRecordsOwnEffectiveBounds) {
  struct Case {
    const char* code;
    int32_t minSource, maxSource, minTarget, maxTarget;
    std::optional<NumberRules::ValueRange> range;  // of the record's representation
    int32_t wantMinSource, wantMaxSource, wantMinTarget, wantMaxTarget;
  };
  const NumberRules::ValueRange decimal{-99999, 999999};
  // The third row has its bounds at opposite extremes: the minimum is cut to 999999 and the
  // maximum then rises to meet it. For "N", -5 and -3 both become 1. The last row ends at 31,
  // where the effective getters would give 40, because a stored minimum is also held below the
  // range's largest value.
  const Case cases[] = {
      {"Z", 0, 7, 0, 100, decimal, 0, 7, 0, 100},  // ordinary bounds stay
      {"Z", INT32_MIN, INT32_MAX, INT32_MIN, INT32_MAX, decimal, -99999, 999999, -99999, 999999},
      {"Z", INT32_MAX, INT32_MIN, INT32_MAX, INT32_MIN, decimal, 999999, 999999, 999999, 999999},
      {"Z", 50, 3, 500, 3, decimal, 50, 50, 500, 500},  // crossed: the maximum rises to the minimum
      {"N", -5, -3, -9, 0, decimal, 1, 1, 1, 1},
      {"N+0", -5, 7, -1, 100, std::nullopt, 0, 7, 0, 100},
      {"Z", 40, 7, 50, 10, NumberRules::ValueRange{-32, 31}, 31, 31, 31, 31},
  };
  // Neither the running game's set nor the active representation count: only the record's own.
  StartFiniteSession(5);
  // Narrow enough to be noticed: if the active range were used, the ordinary bounds 7 and 100
  // would both come out as 1.
  rules.activeRange = NumberRules::ValueRange{0, 1};
  for (const Case& c : cases) {
    SetRecord(c.code, c.minSource, c.maxSource, c.minTarget, c.maxTarget);
    // This is the fake's answer for the record's own representation code, kept apart from
    // activeRange.
    rules.codeRange = c.range;
    s.BringValueRangesIntoEffect();
    EXPECT_EQ(s.MinSourceValue, c.wantMinSource) << c.code << " " << c.minSource;
    EXPECT_EQ(s.MaxSourceValue, c.wantMaxSource) << c.code << " " << c.maxSource;
    EXPECT_EQ(s.MinTargetValue, c.wantMinTarget) << c.code << " " << c.minTarget;
    EXPECT_EQ(s.MaxTargetValue, c.wantMaxTarget) << c.code << " " << c.maxTarget;
  }
}

// A stored bound inside its limits is what the effective rules use; one outside is changed by them.
TEST_F(GameSettingsRules, StoredBoundLimitsAreTheValuesTheEffectiveRulesKeep) {
  struct Case {
    const char* code;
    std::optional<NumberRules::ValueRange> range;
    bool isTarget, isMaximum;
    int32_t lowest, highest;
  };
  const NumberRules::ValueRange decimal{-99999, 999999};
  // The lowest source maximum for "Z" is 1, but its target maximum may go down to -99999. For "N"
  // and "N+0" the sign mode sets the lower limit, at 1 and 0. With no range, the full 32-bit span
  // is open.
  const Case cases[] = {
      {"Z", decimal, false, false, -99999, 999999}, {"Z", decimal, false, true, 1, 999999},
      {"Z", decimal, true, false, -99999, 999999},  {"Z", decimal, true, true, -99999, 999999},
      {"N", decimal, false, false, 1, 999999},      {"N+0", decimal, true, true, 0, 999999},
      {"Z", NumberRules::ValueRange{-32, 31}, true, true, -32, 31},
      {"Z", std::nullopt, true, false, INT32_MIN, INT32_MAX},
  };
  StartFiniteSession(5);
  rules.activeRange = NumberRules::ValueRange{0, 1};
  for (const Case& c : cases) {
    // These bounds play no part in the limits, which depend on the code and its range.
    SetRecord(c.code, 0, 7, 0, 100);
    rules.codeRange = c.range;
    const GameSettings::BoundLimits limits = s.StoredBoundLimits(c.isTarget, c.isMaximum);
    EXPECT_EQ(limits.lowest, c.lowest) << c.code << c.isTarget << c.isMaximum;
    EXPECT_EQ(limits.highest, c.highest) << c.code << c.isTarget << c.isMaximum;
    // At the limits the record's own effective bounds are the stored ones.
    SetRecord(c.code, c.isMaximum ? 0 : limits.lowest, c.isMaximum ? limits.highest : 0, c.isMaximum ? 0 : limits.lowest,
              c.isMaximum ? limits.highest : 0);
    // A maximum is tried at its highest limit and a minimum at its lowest, with the opposite bound
    // at 0. For "Z" with -32 to 31, a target maximum of 31 must come back unchanged.
    GameSettings kept = s;
    kept.BringValueRangesIntoEffect();
    EXPECT_EQ(c.isTarget ? (c.isMaximum ? kept.MaxTargetValue : kept.MinTargetValue)
                         : (c.isMaximum ? kept.MaxSourceValue : kept.MinSourceValue),
              c.isMaximum ? limits.highest : limits.lowest)
        << c.code;
  }
}

TEST_F(GameSettingsRules, ResolvedCodeFallsBackToTheSignMode) {
  // The fields are written directly, as SetNumberSetCode would refuse this code.
  s.NumberSetCode = "garbage";
  s.NumberSignMode = NumberSignMode::PositiveOnly;
  EXPECT_EQ(s.ResolvedNumberSetCode(), "N");
  EXPECT_EQ(s.EffectiveNumberSignMode(), NumberSignMode::PositiveOnly);
  // The sign mode field still says PositiveOnly, yet the code now parses and its own mode wins.
  s.NumberSetCode = "z7";
  EXPECT_EQ(s.ResolvedNumberSetCode(), "Z7");
  EXPECT_EQ(s.EffectiveNumberSignMode(), NumberSignMode::NonNegative);
}

TEST_F(GameSettingsRules, SetNumberSetCode) {
  // A complement representation is valid for the default set "Z", so it shows whether a refused
  // code has touched anything.
  s.NumberRepresentation = Pref::Base16C2;
  EXPECT_FALSE(s.SetNumberSetCode(""));
  EXPECT_FALSE(s.SetNumberSetCode("Q"));
  EXPECT_EQ(s.NumberSetCode, "Z");
  EXPECT_EQ(s.NumberRepresentation, Pref::Base16C2);

  // One call normalizes the spelling, changes the sign mode and takes "16C2" down to "16".
  EXPECT_TRUE(s.SetNumberSetCode("n"));
  EXPECT_EQ(s.NumberSetCode, "N");
  EXPECT_EQ(s.NumberSignMode, NumberSignMode::PositiveOnly);
  EXPECT_EQ(s.NumberRepresentation, Pref::Base16);

  // Base8 would pass the coercion for a non-negative set, so the change to Decimal can only come
  // from the set being finite.
  s.NumberRepresentation = Pref::Base8;
  EXPECT_TRUE(s.SetNumberSetCode("Z5"));
  EXPECT_EQ(s.NumberSignMode, NumberSignMode::NonNegative);
  EXPECT_EQ(s.NumberRepresentation, Pref::Decimal);
}

TEST_F(GameSettingsRules, CoerceReducesComplementCodesToTheirRadix) {
  struct Case {
    NumberSignMode mode;
    Pref before;
    Pref after;
    bool changed;
  };
  // The code is cut at its first 'C', so "8C3S" gives "8" and the trailing letter does not matter.
  // Plain codes and AllIntegers report no change.
  for (const Case& c : {Case{NumberSignMode::AllIntegers, Pref::Base2C6, Pref::Base2C6, false},
                        Case{NumberSignMode::NonNegative, Pref::Base2C6, Pref::Base2, true},
                        Case{NumberSignMode::PositiveOnly, Pref::Base8C3S, Pref::Base8, true},
                        Case{NumberSignMode::PositiveOnly, Pref::Base16C4, Pref::Base16, true},
                        Case{NumberSignMode::NonNegative, Pref::Base4, Pref::Base4, false},
                        Case{NumberSignMode::NonNegative, Pref::Decimal, Pref::Decimal, false}}) {
    s.NumberSignMode = c.mode;
    s.NumberRepresentation = c.before;
    EXPECT_EQ(s.CoerceNumberRepresentationForSignMode(), c.changed) << static_cast<int>(c.before);
    EXPECT_EQ(s.NumberRepresentation, c.after);
  }
}

TEST_F(GameSettingsRules, AllowsNegativeInput) {
  EXPECT_TRUE(s.AllowsNegativeInput());
  s.SetNumberSetCode("N+0");
  EXPECT_FALSE(s.AllowsNegativeInput());
  // Set directly to make code and sign mode disagree: a finite code forbids the minus even beside
  // AllIntegers.
  s.NumberSetCode = "Z3";
  s.NumberSignMode = NumberSignMode::AllIntegers;
  EXPECT_FALSE(s.AllowsNegativeInput());
  // The session's answer replaces that of the record, which still holds "Z3".
  rules.session = NumberRules::NumberSetFacts{"Z", NumberSignMode::AllIntegers, false};
  EXPECT_TRUE(s.AllowsNegativeInput());
}

TEST_F(GameSettingsRules, IsAllowedCellValueBySignModeRangeAndSession) {
  s.SetNumberSetCode("N");
  EXPECT_FALSE(s.IsAllowedCellValue(0));
  EXPECT_TRUE(s.IsAllowedCellValue(1));
  s.SetNumberSetCode("N+0");
  EXPECT_TRUE(s.IsAllowedCellValue(0));
  EXPECT_FALSE(s.IsAllowedCellValue(-1));
  s.SetNumberSetCode("Z");
  // The set is "Z" here, so only this range can refuse a value.
  rules.activeRange = NumberRules::ValueRange{-8, 7};
  EXPECT_TRUE(s.IsAllowedCellValue(-8));
  EXPECT_FALSE(s.IsAllowedCellValue(8));

  // The running game's set overrides the settings.
  rules.session = NumberRules::NumberSetFacts{"N", NumberSignMode::PositiveOnly, false};
  EXPECT_FALSE(s.IsAllowedCellValue(0));
  // The active range of -8 to 7 would admit 5; for a finite session membership decides instead.
  StartFiniteSession(5);
  EXPECT_TRUE(s.IsAllowedCellValue(4));
  EXPECT_FALSE(s.IsAllowedCellValue(5));
}

TEST_F(GameSettingsRules, IsAllowedGeneratedCellValueKeepsTargetsInTheirRange) {
  // The value 5 is allowed in this record as a cell value but lies below the target range, so the
  // two calls differ by the isTarget flag alone.
  s.MinTargetValue = 10;
  s.MaxTargetValue = 20;
  EXPECT_TRUE(s.IsAllowedGeneratedCellValue(5, false));
  EXPECT_FALSE(s.IsAllowedGeneratedCellValue(5, true));
  EXPECT_TRUE(s.IsAllowedGeneratedCellValue(20, true));
  EXPECT_FALSE(s.IsAllowedGeneratedCellValue(21, true));
  // The target range of 10 to 20 no longer counts, so 2 is accepted as a target. Membership still
  // does: 3 is refused even when it is not a target.
  StartFiniteSession(3);
  EXPECT_TRUE(s.IsAllowedGeneratedCellValue(2, true));
  EXPECT_FALSE(s.IsAllowedGeneratedCellValue(3, false));
}

TEST_F(GameSettingsRules, RepresentationCodesAndPreferences) {
  EXPECT_EQ(GameSettings::NumberRepresentationCodeOf(Pref::Base8C3S), "8C3S");
  // The values just outside both ends of the code list, 12 and -1, fall back to "10".
  EXPECT_EQ(GameSettings::NumberRepresentationCodeOf(static_cast<Pref>(12)), "10");
  EXPECT_EQ(GameSettings::NumberRepresentationCodeOf(static_cast<Pref>(-1)), "10");
  EXPECT_EQ(GameSettings::NumberRepresentationPreferenceOf("3"), Pref::Decimal);
  EXPECT_EQ(GameSettings::NumberRepresentationPreferenceOf(""), Pref::Decimal);
  EXPECT_EQ(GameSettings::NumberRepresentationPreferenceOf("16c2"), Pref::Base16C2);
  EXPECT_EQ(GameSettings::NumberRepresentationPreferenceOf("8C3S"), Pref::Base8C3S);
  // Going to the code and back must give the same preference, which fails if the code list and the
  // enum are in different orders.
  for (Pref p : GameSettings::AllNumberRepresentationPreferences) {
    EXPECT_EQ(GameSettings::NumberRepresentationPreferenceOf(GameSettings::NumberRepresentationCodeOf(p)), p);
  }
  // AllIntegers offers the complement codes as well; the other modes get the five plain radices.
  EXPECT_EQ(GameSettings::PreferencesForSignMode(NumberSignMode::AllIntegers).size(), 12u);
  EXPECT_EQ(GameSettings::PreferencesForSignMode(NumberSignMode::PositiveOnly).size(), 5u);
  s.NumberRepresentation = Pref::Base4C4;
  EXPECT_EQ(s.NumberRepresentationCode(), "4C4");
}

}  // namespace
}  // namespace qm
