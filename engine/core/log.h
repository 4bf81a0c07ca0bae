#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace eng {

enum class LogLevel { Info, Warning, Error };

struct LogEntry {
  LogLevel level;
  std::string message;
};

// Process-wide log. Lines go to stderr; while a LogCapture is alive they are also recorded.
class Log {
 public:
  static void Info(std::string_view message) { Write(LogLevel::Info, message); }
  static void Warning(std::string_view message) { Write(LogLevel::Warning, message); }
  static void Error(std::string_view message) { Write(LogLevel::Error, message); }
  static void Write(LogLevel level, std::string_view message);

  // Lines below this level are not printed (they are still captured). Default: Info.
  static void SetPrintLevel(LogLevel level);
  // Silences printing entirely (captures still record); for tests that expect errors.
  static void SetQuiet(bool quiet);
};

// Records every log line written while it is alive. Captures nest; each sees every line.
class LogCapture {
 public:
  LogCapture();
  ~LogCapture();
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  const std::vector<LogEntry>& Entries() const { return entries_; }
  bool Contains(LogLevel level, std::string_view substring) const;
  bool Contains(std::string_view substring) const;
  int Count(LogLevel level) const;
  void Clear() { entries_.clear(); }

 private:
  friend class Log;
  std::vector<LogEntry> entries_;
};

const char* LogLevelName(LogLevel level);

}  // namespace eng
