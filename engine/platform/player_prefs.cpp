#include "engine/platform/player_prefs.h"

#include <sqlite3.h>

#include <cctype>
#include <climits>
#include <stdexcept>
#include <string>
#include <utility>

#include "engine/core/log.h"
#include "engine/platform/application.h"

namespace eng {
namespace {

// Thrown inside this file only; every public entry point turns it into a logged error.
struct SqliteError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

class Statement {
 public:
  Statement(sqlite3* db, const char* sql) : db_(db) {
    if (sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, &stmt_, nullptr) != SQLITE_OK) Fail();
  }
  ~Statement() { sqlite3_finalize(stmt_); }
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;

  Statement& BindText(int index, std::string_view text) {
    // A null pointer would bind SQL NULL rather than an empty text.
    Check(sqlite3_bind_text64(stmt_, index, text.empty() ? "" : text.data(), text.size(), SQLITE_STATIC, SQLITE_UTF8));
    return *this;
  }
  Statement& BindInt(int index, int value) {
    Check(sqlite3_bind_int(stmt_, index, value));
    return *this;
  }
  // True while a row is available.
  bool Step() {
    const int rc = sqlite3_step(stmt_);
    if (rc == SQLITE_ROW) return true;
    if (rc != SQLITE_DONE) Fail();
    return false;
  }
  // Runs to completion and readies the statement for the next use, also when it fails.
  void Run();
  void Reset() {
    sqlite3_reset(stmt_);
    sqlite3_clear_bindings(stmt_);
  }
  sqlite3_stmt* get() const { return stmt_; }

 private:
  void Check(int rc) const {
    if (rc != SQLITE_OK) Fail();
  }
  [[noreturn]] void Fail() const { throw SqliteError(sqlite3_errmsg(db_)); }

  sqlite3* db_;
  sqlite3_stmt* stmt_ = nullptr;
};

// Resets a statement however the scope is left, so it never holds a read transaction open.
struct ResetOnExit {
  Statement& statement;
  ~ResetOnExit() { statement.Reset(); }
};

void Statement::Run() {
  ResetOnExit reset{*this};
  while (Step()) {
  }
}

// "file:" URI of a path: everything but unreserved characters and '/' percent-encoded.
std::string FileUri(const std::filesystem::path& path) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string uri = "file:";
  for (const unsigned char c : path.string()) {
    if (std::isalnum(c) || c == '/' || c == '-' || c == '_' || c == '.' || c == '~') {
      uri += static_cast<char>(c);
    } else {
      uri += '%';
      uri += kHex[c >> 4];
      uri += kHex[c & 15];
    }
  }
  return uri;
}

// The ways of opening a store file, tried in this order until one works.
enum class OpenMode {
  ReadWrite,
  ReadOnly,   // needs the write-ahead log's index, which a read-only folder may not allow
  Immutable,  // reads the main file alone, without locks; what the log still holds is not seen
};

sqlite3* OpenConnection(const std::filesystem::path& path, OpenMode mode) {
  sqlite3* db = nullptr;
  int rc = SQLITE_OK;
  switch (mode) {
    case OpenMode::ReadWrite:
      rc = sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
      break;
    case OpenMode::ReadOnly:
      rc = sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
      break;
    case OpenMode::Immutable:
      rc = sqlite3_open_v2((FileUri(path) + "?immutable=1").c_str(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI,
                           nullptr);
      break;
  }
  if (rc != SQLITE_OK) {
    const std::string message = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
    sqlite3_close_v2(db);
    throw SqliteError(message);
  }
  // A second instance may hold the lock for a moment while it saves; one that keeps it makes the
  // open fall back to reading.
  sqlite3_busy_timeout(db, 1000);
  return db;
}

}  // namespace

struct PreferenceStore::Db {
  Db(const std::filesystem::path& path, OpenMode mode) : db(OpenConnection(path, mode)) {
    try {
      if (mode == OpenMode::ReadWrite) {
        // The file itself may be write-protected, which SQLite answers with a read-only connection.
        if (sqlite3_db_readonly(db, "main") == 1) throw SqliteError("the file is read-only");
        // A damaged file is only ever read: nothing below may write into it, not even the journal
        // mode in its header.
        Statement check(db, "PRAGMA quick_check(1)");
        if (!check.Step() ||
            std::string_view(reinterpret_cast<const char*>(sqlite3_column_text(check.get(), 0))) != "ok") {
          throw SqliteError("the file is damaged");
        }
        check.Reset();
        Statement journal(db, "PRAGMA journal_mode=WAL");
        if (!journal.Step() ||
            std::string_view(reinterpret_cast<const char*>(sqlite3_column_text(journal.get(), 0))) != "wal") {
          throw SqliteError("write-ahead logging unavailable");
        }
        Statement(db, "PRAGMA synchronous=FULL").Run();
        // The value column has no declared type, so ints stay ints and strings stay strings.
        Statement(db, "CREATE TABLE IF NOT EXISTS prefs (key TEXT PRIMARY KEY NOT NULL, value NOT NULL)").Run();
        upsert = std::make_unique<Statement>(db, "INSERT OR REPLACE INTO prefs (key, value) VALUES (?1, ?2)");
        remove = std::make_unique<Statement>(db, "DELETE FROM prefs WHERE key = ?1");
        removeAll = std::make_unique<Statement>(db, "DELETE FROM prefs");
        begin = std::make_unique<Statement>(db, "BEGIN IMMEDIATE");
        commit = std::make_unique<Statement>(db, "COMMIT");
        rollback = std::make_unique<Statement>(db, "ROLLBACK");
        sqlite3_busy_timeout(db, 5000);
      } else {
        // Reads the whole table once, so a file that cannot be read fails here and not key by key.
        Statement(db, "SELECT count(*) FROM prefs").Run();
      }
      select = std::make_unique<Statement>(db, "SELECT value FROM prefs WHERE key = ?1");
    } catch (...) {
      Finalize();
      throw;
    }
  }
  ~Db() { Finalize(); }

  void Finalize() {
    select.reset();
    upsert.reset();
    remove.reset();
    removeAll.reset();
    begin.reset();
    commit.reset();
    rollback.reset();
    sqlite3_close_v2(db);
    db = nullptr;
  }

  sqlite3* db;
  std::unique_ptr<Statement> select, upsert, remove, removeAll, begin, commit, rollback;
};

PreferenceStore::PreferenceStore(const std::filesystem::path& path) : path_(path) {
  try {
    db_ = std::make_unique<Db>(path, OpenMode::ReadWrite);
    access_ = PreferenceAccess::ReadWrite;
    return;
  } catch (const SqliteError& e) {
    Log::Error("PlayerPrefs: cannot open " + path.string() + " for writing: " + e.what());
  }
  // Never create or write the file from here on: what it holds stays as it is.
  std::error_code ec;
  if (std::filesystem::exists(path, ec)) {
    for (const OpenMode mode : {OpenMode::ReadOnly, OpenMode::Immutable}) {
      try {
        db_ = std::make_unique<Db>(path, mode);
        access_ = PreferenceAccess::ReadOnly;
        Log::Error("PlayerPrefs: reading " + path.string() + " read-only; changes will not be kept");
        return;
      } catch (const SqliteError& e) {
        Log::Warning("PlayerPrefs: cannot read " + path.string() + ": " + e.what());
      }
    }
  }
  Log::Error("PlayerPrefs: keeping values in memory only; changes will not be kept");
}

PreferenceStore::~PreferenceStore() = default;

PreferenceStore::Value PreferenceStore::Lookup(std::string_view key) const {
  if (auto it = pending_.find(key); it != pending_.end()) return it->second;
  if (clearAll_ || !db_) return {};
  Statement& select = *db_->select;
  ResetOnExit reset{select};
  try {
    if (!select.BindText(1, key).Step()) return {};
    sqlite3_stmt* row = select.get();
    switch (sqlite3_column_type(row, 0)) {
      case SQLITE_INTEGER: {
        const sqlite3_int64 v = sqlite3_column_int64(row, 0);
        if (v >= INT_MIN && v <= INT_MAX) return static_cast<int>(v);
        return {};
      }
      case SQLITE_TEXT: {
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(row, 0));
        return std::string(text, static_cast<size_t>(sqlite3_column_bytes(row, 0)));
      }
      default:
        return {};
    }
  } catch (const SqliteError& e) {
    Log::Error("PlayerPrefs: cannot read \"" + std::string(key) + "\": " + e.what());
    return {};
  }
}

int PreferenceStore::GetInt(std::string_view key, int defaultValue) const {
  const Value value = Lookup(key);
  const int* v = std::get_if<int>(&value);
  return v ? *v : defaultValue;
}

std::string PreferenceStore::GetString(std::string_view key, std::string_view defaultValue) const {
  Value value = Lookup(key);
  if (auto* v = std::get_if<std::string>(&value)) return std::move(*v);
  return std::string(defaultValue);
}

bool PreferenceStore::HasKey(std::string_view key) const {
  return !std::holds_alternative<std::monostate>(Lookup(key));
}

void PreferenceStore::SetInt(std::string_view key, int value) { pending_.insert_or_assign(std::string(key), value); }

void PreferenceStore::SetString(std::string_view key, std::string_view value) {
  pending_.insert_or_assign(std::string(key), std::string(value));
}

void PreferenceStore::DeleteKey(std::string_view key) { pending_.insert_or_assign(std::string(key), std::monostate{}); }

void PreferenceStore::DeleteAll() {
  pending_.clear();
  clearAll_ = true;
}

bool PreferenceStore::Save() {
  if (!HasUnsavedChanges()) return true;
  if (access_ != PreferenceAccess::ReadWrite) {
    if (!std::exchange(refusalLogged_, true)) {
      Log::Error("PlayerPrefs: cannot save to " + path_.string() + ": the store is not open for writing");
    }
    return false;
  }
  try {
    db_->begin->Run();
    try {
      if (clearAll_) db_->removeAll->Run();
      for (const auto& [key, value] : pending_) {
        if (const int* i = std::get_if<int>(&value)) {
          db_->upsert->BindText(1, key).BindInt(2, *i).Run();
        } else if (const auto* s = std::get_if<std::string>(&value)) {
          db_->upsert->BindText(1, key).BindText(2, *s).Run();
        } else {
          db_->remove->BindText(1, key).Run();
        }
      }
      db_->commit->Run();
    } catch (const SqliteError&) {
      // A failed COMMIT may already have rolled back; then there is nothing left to undo.
      if (!sqlite3_get_autocommit(db_->db)) db_->rollback->Run();
      throw;
    }
  } catch (const SqliteError& e) {
    Log::Error("PlayerPrefs: cannot save to " + path_.string() + ": " + e.what());
    return false;
  }
  pending_.clear();
  clearAll_ = false;
  return true;
}

namespace {
std::unique_ptr<PreferenceStore>& Shared() {
  static std::unique_ptr<PreferenceStore> store;
  return store;
}
}  // namespace

PreferenceStore& PlayerPrefs::Store() {
  auto& store = Shared();
  if (!store) store = std::make_unique<PreferenceStore>(Application::persistentDataPath() / "prefs.sqlite");
  return *store;
}

void PlayerPrefs::Open(const std::filesystem::path& path) {
  auto& store = Shared();
  store.reset();
  store = std::make_unique<PreferenceStore>(path);
}

void PlayerPrefs::Close() { Shared().reset(); }

int PlayerPrefs::GetInt(std::string_view key, int defaultValue) { return Store().GetInt(key, defaultValue); }
std::string PlayerPrefs::GetString(std::string_view key, std::string_view defaultValue) {
  return Store().GetString(key, defaultValue);
}
void PlayerPrefs::SetInt(std::string_view key, int value) { Store().SetInt(key, value); }
void PlayerPrefs::SetString(std::string_view key, std::string_view value) { Store().SetString(key, value); }
bool PlayerPrefs::HasKey(std::string_view key) { return Store().HasKey(key); }
void PlayerPrefs::DeleteKey(std::string_view key) { Store().DeleteKey(key); }
void PlayerPrefs::DeleteAll() { Store().DeleteAll(); }
bool PlayerPrefs::Save() { return Store().Save(); }
PreferenceAccess PlayerPrefs::Access() { return Store().access(); }

}  // namespace eng
