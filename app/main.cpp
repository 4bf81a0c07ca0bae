/*
 * Turns the arguments into options and passes them to Run, whose status becomes the exit code;
 * arguments that do not parse exit with 2.
 */
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "app/options.h"
#include "app/run.h"

int main(int argc, char** argv) {
  // With an argc of 0 both ends coincide, giving an empty list.
  const std::vector<std::string_view> args(argv + (argc > 0 ? 1 : 0), argv + argc);
  std::string error;
  const auto options = qm::ParseCommandLine(args, error);
  if (!options) {
    std::fprintf(stderr, "quelmira: %s\n%.*s\n", error.c_str(), static_cast<int>(qm::kUsage.size()), qm::kUsage.data());
    return 2;
  }
  if (options->help) {
    std::printf("%.*s\n", static_cast<int>(qm::kUsage.size()), qm::kUsage.data());
    return 0;
  }
  return qm::Run(*options);
}
