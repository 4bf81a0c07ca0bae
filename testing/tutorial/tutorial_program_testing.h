/*
 * Flattens parsed tutorial programs into text so that a table of JSON inputs can be checked by
 * string comparison. DescribeCommand and DescribeCommands call each other to follow nested command
 * lists, and DescribeParse puts parse failures into the same text form, so good and bad programs
 * share one table.
 */
#pragma once

// Tutorial programs as one line of text for table tests:
//   "ENALST 1,2 3,4; WRITXT 'hi'; IFELSE [WAIMSE 5] []"
// or the message its parse fails with, and tables of such cases.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "src/tutorial/tutorial_program.h"
#include "src/tutorial/tutorial_program_parser.h"

namespace qm::testing {

// Declared ahead because DescribeCommand needs it for nested lists.
inline std::string DescribeCommands(const std::vector<TutorialCommand>& commands);

// Parts appear in a fixed order, whatever their order in the JSON, and only when the command
// carries them; expected strings must follow this order.
inline std::string DescribeCommand(const TutorialCommand& c) {
  std::string s = c.Code;
  if (c.HasColorArg) {
    char hex[16];
    // Rounds to the nearest step: 0.5 gives 127.5, then 128, printed as 80. Channels are expected
    // within 0 to 1, which keeps each at two digits.
    const auto byte = [](float v) { return static_cast<int>(std::lround(v * 255)); };
    std::snprintf(hex, sizeof hex, " #%02X%02X%02X%02X", byte(c.ColorArg.r), byte(c.ColorArg.g), byte(c.ColorArg.b),
                  byte(c.ColorArg.a));
    s += hex;
  }
  for (const auto& a : c.Addresses) s += " " + std::to_string(a.X) + "," + std::to_string(a.Y);
  for (const auto& v : c.CellValues) s += " " + std::to_string(v.X) + "," + std::to_string(v.Y) + "=" + v.Value;
  // A text argument that is present but null prints "(none)", unlike an empty one, which prints
  // ''.
  if (c.HasTextArg) s += c.TextArg ? " '" + *c.TextArg + "'" : " (none)";
  if (c.RecCell) s += " " + std::to_string(c.RecCell->X) + "," + std::to_string(c.RecCell->Y) + "=" + c.RecCell->Value;
  if (c.HasIntArg) s += " " + std::to_string(c.IntArg);
  if (c.StringArg) s += " " + *c.StringArg;
  if (c.HasBoolArg) s += c.BoolArg ? " cyclic" : " once";
  if (!c.VarName.empty()) s += " " + c.VarName;
  if (!c.CompareOp.empty()) s += " " + c.CompareOp;
  if (c.HasVarValue) s += " " + std::to_string(c.VarValue);
  // Decided by the code, not by the lists, so empty branches still print as "[]".
  if (c.Code == TutorialCommandCodes::IFELSE || c.Code == TutorialCommandCodes::CHKVAR) {
    s += " [" + DescribeCommands(c.ThenCommands) + "] [" + DescribeCommands(c.ElseCommands) + "]";
  }
  if (c.Code == TutorialCommandCodes::STRLOO) s += " [" + DescribeCommands(c.LoopCommands) + "]";
  return s;
}

inline std::string DescribeCommands(const std::vector<TutorialCommand>& commands) {
  std::string s;
  for (const auto& c : commands) s += (s.empty() ? "" : "; ") + DescribeCommand(c);
  return s;
}

// The program's commands, or "error: <message>" when the text does not parse.
inline std::string DescribeParse(std::string_view json, const TutorialDictionary* dictionary = nullptr) {
  // Only the parser's message is kept, so an expected error must match it word for word.
  try {
    return DescribeCommands(TutorialProgramParser::Parse(json, dictionary).Commands);
  } catch (const std::exception& error) {
    return std::string("error: ") + error.what();
  }
}

struct ParseCase {
  const char* json;
  const char* expected;  // commands, or "error: <message>"
};

inline void ExpectParses(const std::vector<ParseCase>& cases, const TutorialDictionary* dictionary = nullptr) {
  // EXPECT_EQ does not stop the loop, so every case is checked, and the JSON names the one that
  // failed.
  for (const ParseCase& c : cases) EXPECT_EQ(DescribeParse(c.json, dictionary), c.expected) << c.json;
}

}  // namespace qm::testing
