// The programs the game server hands out must read as tutorial programs.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>

#include "src/tutorial/tutorial_program_parser.h"

namespace qm {
namespace {

// The ASSERTs stop the test at the first language whose file is missing or whose program stays
// empty, which also guards the dereference of program below.
TEST(ServedTutorialPrograms, EveryStartProgramParses) {
  const std::filesystem::path folder = std::filesystem::path(QM_SOURCE_DIR) / "server/content/tutorials/START";
  int count = 0;
  for (const char* lang : {"en", "de", "it", "ru", "fr", "es"}) {
    std::ifstream in(folder / (std::string(lang) + ".json"));
    ASSERT_TRUE(in) << lang;
    std::stringstream text;
    text << in.rdbuf();
    std::optional<TutorialProgram> program;
    std::string error;
    // The dictionary is null, so the programs are read here without any translations for their
    // text.
    EXPECT_TRUE(TutorialProgramParser::TryParse(text.str(), nullptr, program, error)) << lang << ": " << error;
    ASSERT_TRUE(program.has_value()) << lang;
    EXPECT_FALSE(program->Commands.empty()) << lang;
    ++count;
  }
  // Six is the length of the language list; shortening the list without changing this number fails
  // here.
  EXPECT_EQ(count, 6);
}

}  // namespace
}  // namespace qm
