#pragma once

// Tutorial program text to its commands. The text is one JSON array: leading comments (strings),
// an optional macro table (an object), then commands and comments. Macro calls, loops over
// collections and placeholders are expanded while parsing; the first fault in reading order fails
// the whole program with a fixed English message, and nothing of it survives.
//
// The text is downloaded: whoever fetched it hands it over as it came, with the translations that
// came with it; the reader's limits and the expansion's budget keep any text cheap to refuse.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "src/tutorial/tutorial_json.h"
#include "src/tutorial/tutorial_placeholder_subst.h"
#include "src/tutorial/tutorial_program.h"

namespace qm {

class TutorialProgramParser {
 public:
  static constexpr int MaxMacroDepth = 32;
  // Commands of a whole program, nested ones included.
  static constexpr std::size_t MaxCommands = 50000;

  // Throws std::invalid_argument for a faulty program and TutorialJsonSyntaxError for text that
  // is not JSON (or is over the reader's limits). A null or empty dictionary substitutes nothing.
  static TutorialProgram Parse(std::string_view json, const TutorialDictionary* dictionary = nullptr);

  // The same without throwing: true with the program, or false with the error text, which is also
  // written to the error log.
  static bool TryParse(std::string_view json, const TutorialDictionary* dictionary,
                       std::optional<TutorialProgram>& program, std::string& error);

  // A syntax error with its index and the text around it:
  // "<message> at index <p> (char '<c>' U+<hex>). Near: …<window>…".
  static std::string FormatParseError(std::string_view json, const TutorialJsonSyntaxError& error);
};

}  // namespace qm
