/*
 * Calls ParseCommandLine directly with lists of words, without starting the program. The tests
 * cover the defaults, the stored values, the refusals and the limits on size and screenshot names.
 * They go through Parse, which hands back the message when a test asks for it.
 */
#include "app/options.h"

#include <gtest/gtest.h>

#include <vector>

namespace qm {
namespace {

// The options own their strings and paths, so the argument list may end with this call.
std::optional<AppOptions> Parse(std::vector<std::string_view> args, std::string* error = nullptr) {
  std::string message;
  auto options = ParseCommandLine(args, message);
  if (error) *error = message;
  return options;
}

TEST(ParseCommandLine, DefaultsWithoutArguments) {
  const auto options = Parse({});
  ASSERT_TRUE(options);
  EXPECT_FALSE(options->headless);
  EXPECT_FALSE(options->frames);
  EXPECT_FALSE(options->screenshot);
  EXPECT_EQ(options->width, 540);
  EXPECT_EQ(options->height, 960);
  EXPECT_FALSE(options->dpi);
  EXPECT_FALSE(options->seed);
  EXPECT_FALSE(options->dataDir);
  EXPECT_FALSE(options->openURL);
}

TEST(ParseCommandLine, ReadsEveryFlag) {
  const auto options =
      Parse({"--headless", "--frames", "3", "--screenshot", "out.png", "--size", "300x500", "--dpi", "440.5", "--seed",
             "18446744073709551615", "--data-dir", "/tmp/d", "--open", "https://example.org/p?g=1"});
  ASSERT_TRUE(options);
  EXPECT_TRUE(options->headless);
  EXPECT_EQ(options->frames, 3);
  EXPECT_EQ(options->screenshot, std::filesystem::path("out.png"));
  EXPECT_EQ(options->width, 300);
  EXPECT_EQ(options->height, 500);
  // 440.5 has an exact binary form, so comparing for equality is sound.
  EXPECT_EQ(options->dpi, 440.5f);
  // The text is 2^64 - 1, the largest seed that fits.
  EXPECT_EQ(options->seed, UINT64_MAX);
  EXPECT_EQ(options->dataDir, std::filesystem::path("/tmp/d"));
  EXPECT_EQ(options->openURL, "https://example.org/p?g=1");
}

TEST(ParseCommandLine, RefusesBadFlagsAndValues) {
  // The entries fail at different steps: "headless" is no known flag, a lone "--frames" lacks its
  // value, "99999999999" overflows int, and "300x-5" parses but its height is below 1.
  const std::vector<std::vector<std::string_view>> cases = {
      {"--bogus"},
      {"headless"},
      {"--frames"},
      {"--frames", "0"},
      {"--frames", "-1"},
      {"--frames", "3x"},
      {"--frames", "99999999999"},
      {"--size", "300"},
      {"--size", "300x"},
      {"--size", "x500"},
      {"--size", "0x500"},
      {"--size", "300x-5"},
      {"--size", "20000x500"},
      {"--dpi", "-1"},
      {"--dpi", "nan"},
      {"--dpi", "inf"},
      {"--dpi", "high"},
      {"--seed", "-3"},
      {"--seed", ""},
      {"--screenshot", ""},
      {"--data-dir", ""},
      {"--open", ""},
  };
  for (const auto& args : cases) {
    std::string error;
    // The size check keeps the failure text from reading past a case of one word.
    EXPECT_FALSE(Parse(args, &error)) << args.front() << " " << (args.size() > 1 ? args[1] : "");
    EXPECT_FALSE(error.empty());
  }
}

TEST(ParseCommandLine, SizeStopsAtTheLargestRealScreen) {
  struct Case {
    std::string_view size;
    bool ok;
  };
  // 7681x100 has few pixels but too long a side. 7680x4321 and 5000x7000 have allowed sides but
  // 33,185,280 and 35,000,000 pixels, over the limit of 33,177,600.
  for (const Case& c : {Case{"7680x4320", true}, Case{"4320x7680", true}, Case{"1x7680", true},
                        Case{"7681x100", false}, Case{"7680x4321", false}, Case{"5000x7000", false},
                        Case{"16384x16384", false}}) {
    std::string error;
    EXPECT_EQ(Parse({"--size", c.size}, &error).has_value(), c.ok) << c.size;
    if (!c.ok) {
      // Only the size limit adds this hint, so finding it shows the refusal came from there and
      // not from a malformed size.
      EXPECT_NE(error.find("7680x4320"), std::string::npos) << error;
    }
  }
}

TEST(ParseCommandLine, ScreenshotsArePngFiles) {
  for (std::string_view name : {"x.png", "shots/X.PNG", "a.b.Png"}) EXPECT_TRUE(Parse({"--screenshot", name})) << name;
  // Only the last extension counts, so "x.png.bmp" is a .bmp file.
  for (std::string_view name : {"x.jpg", "x", "x.png.bmp", ".png"}) {
    std::string error;
    EXPECT_FALSE(Parse({"--screenshot", name}, &error)) << name;
    EXPECT_NE(error.find(".png"), std::string::npos) << error;
  }
}

TEST(ParseCommandLine, HelpIsNotAnError) {
  const auto options = Parse({"--help"});
  ASSERT_TRUE(options);
  EXPECT_TRUE(options->help);
}

}  // namespace
}  // namespace qm
