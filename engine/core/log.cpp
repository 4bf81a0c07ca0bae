/*
 * Each written line is first appended to every registered LogCapture and only then tested against
 * the quiet flag and print level, so captures also hold lines that are not printed. Captures
 * register themselves on construction and leave on destruction, through one shared LogState.
 */
#include "engine/core/log.h"

#include <algorithm>
#include <cstdio>

namespace eng {
namespace {

struct LogState {
  std::vector<LogCapture*> captures;
  LogLevel printLevel = LogLevel::Info;
  bool quiet = false;
};

// Built on first use, so logging from another file's static initialiser finds a ready state.
LogState& State() {
  static LogState state;
  return state;
}

}  // namespace

const char* LogLevelName(LogLevel level) {
  switch (level) {
    case LogLevel::Info: return "info";
    case LogLevel::Warning: return "warning";
    case LogLevel::Error: return "error";
  }
  return "?";
}

void Log::Write(LogLevel level, std::string_view message) {
  LogState& state = State();
  for (LogCapture* capture : state.captures) capture->entries_.push_back({level, std::string(message)});
  if (!state.quiet && level >= state.printLevel) {
    // The precision bounds the read, since a string_view need not end in a null character.
    std::fprintf(stderr, "[%s] %.*s\n", LogLevelName(level), static_cast<int>(message.size()), message.data());
  }
}

void Log::SetPrintLevel(LogLevel level) { State().printLevel = level; }
void Log::SetQuiet(bool quiet) { State().quiet = quiet; }

LogCapture::LogCapture() { State().captures.push_back(this); }

LogCapture::~LogCapture() {
  auto& captures = State().captures;
  // Removes by address, so captures may end in any order, not just last in, first out.
  captures.erase(std::remove(captures.begin(), captures.end(), this), captures.end());
}

bool LogCapture::Contains(LogLevel level, std::string_view substring) const {
  return std::any_of(entries_.begin(), entries_.end(), [&](const LogEntry& e) {
    return e.level == level && e.message.find(substring) != std::string::npos;
  });
}

bool LogCapture::Contains(std::string_view substring) const {
  return std::any_of(entries_.begin(), entries_.end(),
                     [&](const LogEntry& e) { return e.message.find(substring) != std::string::npos; });
}

int LogCapture::Count(LogLevel level) const {
  return static_cast<int>(std::count_if(entries_.begin(), entries_.end(), [&](const LogEntry& e) { return e.level == level; }));
}

}  // namespace eng
