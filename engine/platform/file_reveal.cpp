/*
 * Opens the folder of a file through a spawned xdg-open and records each accepted request.
 * RevealInFolder first reaps helpers that have ended, then checks the injected failure, the file
 * and its folder, and starts a helper only when desktop services are on. The record, the injected
 * failure and the running helper pids share one static state.
 */
#include "engine/platform/file_reveal.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cstring>
#include <system_error>

#include "engine/core/log.h"
#include "engine/platform/application.h"

extern char** environ;

namespace eng {
namespace {

struct RevealState {
  std::vector<std::filesystem::path> revealed;
  std::string injectedFailure;
  std::vector<pid_t> helpers;
};

RevealState& State() {
  static RevealState state;
  return state;
}

// Helpers that have ended are collected here rather than waited for, so no request ever blocks.
void ReapHelpers() {
  auto& helpers = State().helpers;
  // With WNOHANG, waitpid returns 0 while the child runs, its pid once it has ended and -1 on an
  // error; the last two both drop the entry.
  std::erase_if(helpers, [](pid_t pid) { return waitpid(pid, nullptr, WNOHANG) != 0; });
}

bool StartHelper(const std::filesystem::path& folder, std::string& error) {
  // The argument array needs writable characters, so both strings are local copies that live until
  // the spawn returns.
  std::string program = "xdg-open";
  std::string argument = folder.string();
  char* argv[] = {program.data(), argument.data(), nullptr};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // The helper gets no input and its standard output is discarded; its error output is still
  // inherited.
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  pid_t pid = 0;
  const int rc = posix_spawnp(&pid, program.c_str(), &actions, nullptr, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  // posix_spawnp returns the error number directly instead of setting errno.
  if (rc != 0) {
    error = "cannot start xdg-open: " + std::string(std::strerror(rc));
    return false;
  }
  State().helpers.push_back(pid);
  return true;
}

}  // namespace

bool FileReveal::RevealInFolder(const std::filesystem::path& file, std::string& error) {
  error.clear();
  RevealState& state = State();
  ReapHelpers();
  if (!state.injectedFailure.empty()) {
    error = state.injectedFailure;
    return false;
  }
  std::error_code ec;
  if (file.empty() || !std::filesystem::is_regular_file(file, ec)) {
    error = "File not found";
    return false;
  }
  // Absolute, so the helper can never read the argument as an option.
  const std::filesystem::path folder = std::filesystem::absolute(file, ec).parent_path();
  if (ec || folder.empty()) {
    error = "cannot resolve the folder of " + file.string();
    return false;
  }
  // A helper that cannot be started ends the request here, before the file is recorded.
  if (Application::desktopServices() && !StartHelper(folder, error)) return false;
  if (!Application::desktopServices()) Log::Info("FileReveal: " + file.string());
  state.revealed.push_back(file);
  return true;
}

const std::vector<std::filesystem::path>& FileReveal::revealedFiles() { return State().revealed; }

void FileReveal::SetInjectedFailure(std::string reason) { State().injectedFailure = std::move(reason); }

// The helper pids are kept, so children still running can be reaped by a later request.
void FileReveal::Reset() {
  RevealState& state = State();
  state.revealed.clear();
  state.injectedFailure.clear();
}

}  // namespace eng
