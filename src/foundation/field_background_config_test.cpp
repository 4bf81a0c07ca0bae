/*
 * Pins the palette colours, the lightened message bar, the mode mappings and the colour parser.
 * Expected palette colours go through the same parser as the palettes themselves, so they can be
 * compared exactly; only the computed bar colour needs a tolerance.
 */
#include "src/foundation/field_background_config.h"

#include <gtest/gtest.h>

#include "engine/core/log.h"

namespace qm {
namespace {

using Config = FieldBackgroundConfig;
using eng::Color;

Color Hex(const char* text) { return Config::ParseHtmlColor(text); }

void ExpectNear(const Color& a, const Color& b) {
  EXPECT_NEAR(a.r, b.r, 1e-4);
  EXPECT_NEAR(a.g, b.g, 1e-4);
  EXPECT_NEAR(a.b, b.b, 1e-4);
  EXPECT_NEAR(a.a, b.a, 1e-4);
}

TEST(FieldBackgroundConfig, ColoursPerSessionMode) {
  struct Case {
    FieldSessionMode mode;
    const char* playField;
    const char* choiceField;
  };
  // Generated and own games expect the two edit colours swapped. The last row casts 7, which is no
  // enumerator, to show that an unknown mode gets the colours of a generated game.
  for (const Case& c : {Case{FieldSessionMode::Edit, "#FFF0C2", "#E0FFC2"},
                        Case{FieldSessionMode::GeneratedPlay, "#E0FFC2", "#FFF0C2"},
                        Case{FieldSessionMode::OwnPlay, "#E0FFC2", "#FFF0C2"},
                        Case{FieldSessionMode::CompetitionPlay, "#CFFF9E", "#FFE79E"},
                        Case{static_cast<FieldSessionMode>(7), "#E0FFC2", "#FFF0C2"}}) {
    EXPECT_EQ(Config::GetPlayFieldColor(c.mode), Hex(c.playField)) << static_cast<int>(c.mode);
    EXPECT_EQ(Config::GetChoiceFieldColor(c.mode), Hex(c.choiceField)) << static_cast<int>(c.mode);
  }
  EXPECT_EQ(Config::UpperMenuBar(), Hex("#FFFF80"));
  // Comparing addresses shows that both calls return the same object, not just equal colours.
  EXPECT_EQ(&Config::Active(), &Config::Quelmira());
  EXPECT_EQ(Config::Pombrel().GeneratedPlayPlayField, Hex("#C1FFC1"));
  EXPECT_EQ(Config::Zintola().CompetitionPlayChoiceField, Hex("#B6FF9E"));
}

TEST(FieldBackgroundConfig, MessageBarIsLightenedInCreatorMode) {
  // The session mode says competition, yet creator mode starts from the edit colour #FFF0C2: green
  // F0 is 240 / 255 = 0.9412 and becomes 0.9576.
  ExpectNear(Config::GetGameMessageBarColor(FieldSessionMode::CompetitionPlay, GameModeType::Hexcreator),
             Color{1, 0.9576f, 0.8278f, 1});
  EXPECT_EQ(Config::GetGameMessageBarColor(FieldSessionMode::CompetitionPlay, GameModeType::Vezuzazuv),
            Hex("#CFFF9E"));
}

TEST(FieldBackgroundConfig, SessionModeResolution) {
  // The preset game must not turn creator mode into OwnPlay.
  EXPECT_EQ(Config::ResolveSessionMode(GameModeType::Hexcreator, true), FieldSessionMode::Edit);
  EXPECT_EQ(Config::ResolveSessionMode(GameModeType::Tutorial, false), FieldSessionMode::OwnPlay);
  EXPECT_EQ(Config::ResolveSessionMode(GameModeType::Vezuzazuv, true), FieldSessionMode::OwnPlay);
  EXPECT_EQ(Config::ResolveSessionMode(GameModeType::Vezuzazuv, false), FieldSessionMode::GeneratedPlay);
  EXPECT_EQ(Config::ResolveVisualSessionMode(GameModeType::Hexcreator, FieldSessionMode::OwnPlay),
            FieldSessionMode::Edit);
  EXPECT_EQ(Config::ResolveVisualSessionMode(GameModeType::Tutorial, FieldSessionMode::OwnPlay),
            FieldSessionMode::OwnPlay);
  EXPECT_TRUE(Config::AwardsScore(FieldSessionMode::GeneratedPlay));
  for (FieldSessionMode mode : {FieldSessionMode::Edit, FieldSessionMode::OwnPlay, FieldSessionMode::CompetitionPlay}) {
    EXPECT_FALSE(Config::AwardsScore(mode));
  }
}

TEST(FieldBackgroundConfig, HtmlColourText) {
  EXPECT_EQ(Hex("#FF8000"), (Color{1, 128 / 255.0f, 0, 1}));
  EXPECT_EQ(Hex("#ff8000"), Hex("#FF8000"));
  // The capture has to exist before the bad texts are parsed, since the loop looks for their
  // messages in it.
  eng::LogCapture log;
  eng::Log::SetQuiet(true);
  // One text for each way to fail: no "#", too short, a letter beyond F, and too long.
  for (const char* bad : {"FF8000", "#FF80", "#GG8000", "#FF80001"}) {
    EXPECT_EQ(Hex(bad), (Color{0, 0, 0, 0})) << bad;
    EXPECT_TRUE(log.Contains(eng::LogLevel::Error, std::string("Invalid color: ") + bad));
  }
  eng::Log::SetQuiet(false);
}

}  // namespace
}  // namespace qm
