/*
 * Exercises the process-wide active number set and the helpers that turn a code into a canonical
 * form, a display name, a sign mode or an exception. Several tests push a table of rows through
 * more than one function, so a single row also pins how those functions agree on the same input.
 * The active set and the active representation outlive a test, so the fixture resets both around
 * each one. The display-name test additionally replaces the resource roots and the loaded
 * localisation, and undoes that itself.
 */
#include "src/puzzle/numbers/allowed_numbers.h"

#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/platform/resources.h"
#include "src/foundation/hex_localization.h"
#include "testing/foundation/temp_dir_testing.h"
#include "src/puzzle/numbers/number_representation.h"

namespace qm {
namespace {

class AllowedNumbersTest : public ::testing::Test {
 protected:
  void SetUp() override { Reset(); }
  void TearDown() override { Reset(); }
  // NumberSet::FormatActive depends on the set and on the representation, so resetting just one
  // would let a leftover from another test change its text.
  static void Reset() {
    AllowedNumbers::ResetForTests();
    NumberRepresentation::ResetForTests();
  }
};

TEST_F(AllowedNumbersTest, SessionAndActiveSet) {
  // These checks have to precede the first SetActive: here "Z" is active without a session, while
  // the "Z" row below gives the same active set with one.
  EXPECT_EQ(AllowedNumbers::ActiveCode(), "Z");
  EXPECT_FALSE(AllowedNumbers::HasSession());
  EXPECT_EQ(NumberSet::Active().Code(), "Z");
  EXPECT_TRUE(AllowedNumbers::AllowsComplementRepresentations());

  struct Row {
    const char* code;
    const char* active;
    bool complements;
  };
  const std::vector<Row> rows = {
      {"P3", "Z", true},  {"", "Z", true},      {" z_7 ", "Z7", false}, {"N", "N", false},
      {"junk", "Z", true}, {"z2+z3", "Z2+Z3", false}, {"N+0", "N+0", false}, {"Z", "Z", true},
  };
  // Nothing is reset between rows, so each call must replace what the previous row left: "junk"
  // follows "N" and has to end at "Z", not stay at "N".
  for (const Row& r : rows) {
    AllowedNumbers::SetActive(r.code);
    EXPECT_TRUE(AllowedNumbers::HasSession());
    EXPECT_EQ(AllowedNumbers::ActiveCode(), r.active) << r.code;
    EXPECT_EQ(NumberSet::Active().Code(), r.active) << r.code;
    // Compared by address, since both accessors must hand out one and the same object.
    EXPECT_EQ(&AllowedNumbers::ActiveSpec(), &NumberSet::Active());
    EXPECT_EQ(AllowedNumbers::AllowsComplementRepresentations(), r.complements) << r.code;
  }
  AllowedNumbers::ResetForTests();
  EXPECT_FALSE(AllowedNumbers::HasSession());
  EXPECT_EQ(AllowedNumbers::ActiveCode(), "Z");
}

// The active set is parsed when it changes, and a spec read earlier keeps its meaning.
TEST_F(AllowedNumbersTest, ActiveSpecIsKeptPerCode) {
  AllowedNumbers::SetActive("Z7");
  // This reference is used after two later SetActive calls, so a spec has to stay alive once its
  // set is no longer active.
  const NumberSetSpec& z7 = NumberSet::Active();
  AllowedNumbers::SetActive("Z5");
  EXPECT_EQ(z7.Code(), "Z7");
  EXPECT_EQ(NumberSet::Active().Code(), "Z5");
  // A different spelling of the same canonical code must find the existing spec again instead of
  // creating a second one.
  AllowedNumbers::SetActive("z_7");
  EXPECT_EQ(&NumberSet::Active(), &z7);
}

TEST_F(AllowedNumbersTest, FormatActive) {
  NumberRepresentation::SetActive("16C2");
  EXPECT_EQ(NumberSet::FormatActive(-1), "ff");
  // 200 lies above 127, the largest value of 16C2, and the formatting exception reaches the
  // caller.
  EXPECT_THROW(NumberSet::FormatActive(200), std::out_of_range);
  AllowedNumbers::SetActive("Z12");
  EXPECT_EQ(NumberSet::FormatActive(11), "b");  // finite sets ignore the representation
  AllowedNumbers::SetActive("N");
  // "N" is not finite, so the representation counts again: 5 is 4 + 1, which base 2 writes as 101.
  NumberRepresentation::SetActive("2");
  EXPECT_EQ(NumberSet::FormatActive(5), "101");
}

TEST_F(AllowedNumbersTest, CodeHelpers) {
  struct Row {
    const char* code;
    bool parses;
    const char* normalized;
    bool allIntegers, finite;
  };
  const std::vector<Row> rows = {
      {"", false, "Z", true, false},           {" z ", true, "Z", true, false},
      {"n+0", true, "N+0", false, false},      {"N", true, "N", false, false},
      {" junk ", false, "JUNK", false, false}, {"p4", true, "P4", false, true},
      {" z2+z3 ", true, "Z2+Z3", false, true}, {"z_7", true, "Z7", false, true},
  };
  for (const Row& r : rows) {
    // The marker text shows whether a failed TryGet left its output argument alone.
    std::string normalized = "untouched";
    EXPECT_EQ(AllowedNumbers::TryGet(r.code, normalized), r.parses) << r.code;
    EXPECT_EQ(normalized, r.parses ? r.normalized : "untouched") << r.code;
    EXPECT_EQ(AllowedNumbers::NormalizeCode(r.code), r.normalized) << r.code;
    EXPECT_EQ(AllowedNumbers::IsAllIntegersCode(r.code), r.allIntegers) << r.code;
    EXPECT_EQ(AllowedNumbers::IsFiniteGroupCode(r.code), r.finite) << r.code;
  }
}

TEST_F(AllowedNumbersTest, DisplayKeysAndSignModes) {
  struct Row {
    const char* code;
    std::optional<std::string> key;
    NumberSignMode mode;
  };
  using M = NumberSignMode;
  const std::vector<Row> rows = {
      {"n", "settings.number_sign.positive_only", M::PositiveOnly},
      {"N+0", "settings.number_sign.non_negative", M::NonNegative},
      {"Z", "settings.number_sign.all_integers", M::AllIntegers},
      {"", "settings.number_sign.all_integers", M::NonNegative},  // blank does not parse
      {"Z7", std::nullopt, M::NonNegative},
      {"P3", std::nullopt, M::NonNegative},
      {"junk", std::nullopt, M::NonNegative},
  };
  for (const Row& r : rows) {
    EXPECT_EQ(AllowedNumbers::DisplayNameKey(r.code), r.key) << r.code;
    EXPECT_EQ(AllowedNumbers::ToNumberSignMode(r.code), r.mode) << r.code;
  }
  EXPECT_EQ(AllowedNumbers::FromNumberSignMode(M::NonNegative), "N+0");
  EXPECT_EQ(AllowedNumbers::FromNumberSignMode(M::PositiveOnly), "N");
  EXPECT_EQ(AllowedNumbers::FromNumberSignMode(M::AllIntegers), "Z");
  // A mode other than the three above falls back to "Z", whereas in the other direction a code
  // without a mode, such as "Z7", falls back to NonNegative.
  EXPECT_EQ(AllowedNumbers::FromNumberSignMode(static_cast<M>(9)), "Z");
}

TEST_F(AllowedNumbersTest, FormatDisplayName) {
  // The fixture does not restore the roots, so they are kept here and put back at the end.
  const auto savedRoots = eng::Resources::Roots();
  const testing::TempDir dir;
  // The key for "N+0" is absent from this text, which is why its row expects the key itself in
  // square brackets.
  dir.Write("Localization/Kolvu/en.json",
            R"({"settings.number_sign.positive_only":"Positive","settings.number_sign.all_integers":"Integers",)"
            R"("game.number_set.cyclic":"Cyclic {n}","game.number_set.permutation":"Perm {n}"})");
  eng::Resources::SetRoots({dir.path()});
  HexLocalization::Reset();
  HexLocalization::Initialize("en");

  const std::vector<std::pair<const char*, const char*>> rows = {
      {"z2+z3", "Z2 + Z3"},        {"Z12+Z5+Z2", "Z12 + Z5 + Z2"}, {"junk code", "junk code"},
      {"", ""},                    {" n ", "Positive"},              {"Z", "Integers"},
      {"N+0", "[settings.number_sign.non_negative]"},                {"z_7", "Cyclic 7"},
      {"P4", "Perm 4"},
  };
  for (const auto& [code, expected] : rows) EXPECT_EQ(AllowedNumbers::FormatDisplayName(code), expected) << code;

  HexLocalization::Reset();
  eng::Resources::SetRoots(savedRoots);
}

TEST_F(AllowedNumbersTest, ParseCodeOrThrow) {
  EXPECT_EQ(AllowedNumbers::ParseCodeOrThrow(std::nullopt), "Z");
  EXPECT_EQ(AllowedNumbers::ParseCodeOrThrow("p4"), "P4");
  EXPECT_EQ(AllowedNumbers::ParseCodeOrThrow(" z_5 "), "Z5");
  for (const char* bad : {"junk", ""}) {
    try {
      AllowedNumbers::ParseCodeOrThrow(bad);
      // Reached when nothing was thrown; the failure is not fatal, so the remaining text is still
      // tried.
      ADD_FAILURE() << bad;
    } catch (const std::logic_error& e) {
      EXPECT_EQ(e.what(), std::string("Unknown allowed numbers n=") + bad);
    }
  }
}

}  // namespace
}  // namespace qm
