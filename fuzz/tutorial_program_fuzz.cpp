// Reads arbitrary bytes as a downloaded tutorial program, with a dictionary, and runs what parses on
// a recording play field for a few frames. Parsing never throws: it gives a program or an error
// text, never both; expansion and running stay within their budgets whatever the text.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "engine/core/log.h"
#include "src/tutorial/tutorial_command_machine.h"
#include "src/tutorial/tutorial_program_parser.h"
#include "testing/tutorial/fake_tutorial_play_field_testing.h"

namespace {

void Run(qm::TutorialProgram program) {
  qm::testing::FakeTutorialPlayField field;
  field.onCall = [&field](const std::string&) {
    if (field.calls.size() > 4096) field.calls.clear();
  };
  qm::TutorialCommandMachine machine(field);
  machine.Start(std::move(program));
  for (int frame = 0; frame < 8 && machine.State() != qm::TutorialMachineState::Finished; ++frame) {
    int x = 0;
    int y = 0;
    if (machine.TryGetRecValTarget(x, y)) machine.OnCellTextCommitted(x, y, frame % 2 ? "0" : "1");
    if (machine.State() == qm::TutorialMachineState::WaitingForBlockNav) {
      if (frame % 3 == 2) {
        machine.PreviousChapter();
      } else {
        machine.NextChapter();
      }
    }
    machine.Tick(0.5f);
  }
  machine.Stop();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool quiet = (eng::Log::SetQuiet(true), true);
  (void)quiet;
  const qm::TutorialDictionary dictionary{{"name", "Ada"}, {"again", "${name}{{1}}"}};
  const std::string_view text(reinterpret_cast<const char*>(data), size);

  std::optional<qm::TutorialProgram> program;
  std::string error;
  const bool parsed = qm::TutorialProgramParser::TryParse(text, &dictionary, program, error);
  if (parsed != program.has_value() || parsed == !error.empty()) std::abort();
  if (parsed) Run(std::move(*program));
  return 0;
}
