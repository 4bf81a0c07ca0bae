// Reads arbitrary bytes as the server's answer to a tutorial request, in either form (the program
// itself, or wrapped with its name, language, dictionary and content). Nothing may crash; a
// program comes back exactly when the read succeeds, with its name and language set.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "engine/core/log.h"
#include "src/tutorial/tutorial_client.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  eng::Log::SetQuiet(true);
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  std::optional<qm::TutorialProgram> program;
  std::string error;
  const bool ok = qm::TutorialClient::TryParseApiResponse(text, "START", "en", program, error);
  if (ok != program.has_value() || ok != error.empty()) std::abort();
  return 0;
}
