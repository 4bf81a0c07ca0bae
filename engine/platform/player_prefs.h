#pragma once

// The key/value preference store. A key holds one int or one string; reading it as the other type
// gives the default. Writes are kept in memory and are visible at once; Save makes every pending
// change durable in one transaction, and a crash loses only what was not saved. Main thread only.

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <variant>

namespace eng {

// How far a store reaches its file.
enum class PreferenceAccess {
  ReadWrite,   // reads and saves
  ReadOnly,    // reads what the file holds; changes stay in memory
  MemoryOnly,  // the file could not be read at all; changes stay in memory
};

// One connection to a store file (SQLite, WAL, synchronous FULL).
class PreferenceStore {
 public:
  // Opens or creates the database at `path`. When it cannot be opened for writing (damaged, locked
  // by another process, a read-only folder, a full disk) the error is logged and the file is read
  // read-only where that works, else not at all; either way the file is never written and changes
  // stay in memory (Save then fails).
  explicit PreferenceStore(const std::filesystem::path& path);
  // Closes the database; changes not saved are dropped.
  ~PreferenceStore();
  PreferenceStore(const PreferenceStore&) = delete;
  PreferenceStore& operator=(const PreferenceStore&) = delete;

  PreferenceAccess access() const { return access_; }
  // Saves reach the file.
  bool persistent() const { return access_ == PreferenceAccess::ReadWrite; }
  const std::filesystem::path& path() const { return path_; }

  int GetInt(std::string_view key, int defaultValue = 0) const;
  std::string GetString(std::string_view key, std::string_view defaultValue = "") const;
  void SetInt(std::string_view key, int value);
  void SetString(std::string_view key, std::string_view value);
  bool HasKey(std::string_view key) const;
  void DeleteKey(std::string_view key);
  void DeleteAll();
  // Writes every pending change in one transaction. On failure the error is logged, nothing is
  // written and the changes stay pending.
  bool Save();
  bool HasUnsavedChanges() const { return clearAll_ || !pending_.empty(); }

 private:
  struct Db;
  // Absent (never set, deleted, or stored in a form we do not read), int or string.
  using Value = std::variant<std::monostate, int, std::string>;

  Value Lookup(std::string_view key) const;

  std::filesystem::path path_;
  std::unique_ptr<Db> db_;
  std::map<std::string, Value, std::less<>> pending_;
  bool clearAll_ = false;  // DeleteAll since the last Save
  PreferenceAccess access_ = PreferenceAccess::MemoryOnly;
  bool refusalLogged_ = false;
};

// The process-wide store, "prefs.sqlite" in Application::persistentDataPath(), opened on first use.
class PlayerPrefs {
 public:
  static int GetInt(std::string_view key, int defaultValue = 0);
  static std::string GetString(std::string_view key, std::string_view defaultValue = "");
  static void SetInt(std::string_view key, int value);
  static void SetString(std::string_view key, std::string_view value);
  static bool HasKey(std::string_view key);
  static void DeleteKey(std::string_view key);
  static void DeleteAll();
  static bool Save();
  static PreferenceAccess Access();

  // Switches to the store at `path` (the current one closes; unsaved changes are dropped).
  static void Open(const std::filesystem::path& path);
  // Closes the store (unsaved changes are dropped); the next call opens the default one again.
  static void Close();
  // The open store, opening the default one when none is.
  static PreferenceStore& Store();
};

}  // namespace eng
