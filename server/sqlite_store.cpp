/*
 * Keeps accounts, logins, preferences, players, competitions, short links and solved games in one
 * SQLite file, through one read-write connection and a pool of read-only ones. A public call first
 * takes a Use, which locks a connection and makes it current for the thread; Prepare and
 * Transaction then work on that connection without being handed it. Calls that may write use
 * writer_, and multi-step ones add a Transaction that rolls back unless Commit is reached. Reading
 * calls take the readers in rotation. Helpers such as UserWhere, PrefsLocked and WritePrefs take
 * no lock, so their caller must already hold a Use.
 */
#include "server/sqlite_store.h"

#include <sqlite3.h>

#include <algorithm>
#include <stdexcept>
#include <unordered_map>

namespace qm::server {

namespace {

// Runs at every start, and IF NOT EXISTS leaves existing tables as they are, so editing a column
// here does not change a database already on disk. NOCASE makes names and addresses that differ
// only in ASCII case collide. A player row belongs to a user or to an installation; the other
// column stays NULL, which UNIQUE allows in many rows.
constexpr const char* kSchema = R"SQL(
CREATE TABLE IF NOT EXISTS users(
  id INTEGER PRIMARY KEY AUTOINCREMENT, username TEXT NOT NULL UNIQUE COLLATE NOCASE, email TEXT NOT NULL UNIQUE COLLATE NOCASE,
  pending_email TEXT NOT NULL DEFAULT '' COLLATE NOCASE, password_hash TEXT NOT NULL,
  email_verified INTEGER NOT NULL DEFAULT 0, terms_version TEXT NOT NULL DEFAULT '',
  terms_accepted_at INTEGER NOT NULL DEFAULT 0, newsletter INTEGER NOT NULL DEFAULT 0, created_at INTEGER NOT NULL);
CREATE TABLE IF NOT EXISTS mail_tokens(
  digest BLOB PRIMARY KEY, user_id INTEGER NOT NULL REFERENCES users(id) ON DELETE CASCADE,
  email TEXT NOT NULL COLLATE NOCASE, expires_at INTEGER NOT NULL);
CREATE TABLE IF NOT EXISTS attempts(key TEXT NOT NULL, at INTEGER NOT NULL);
CREATE INDEX IF NOT EXISTS attempts_key ON attempts(key, at);
CREATE TABLE IF NOT EXISTS logins(
  id INTEGER PRIMARY KEY, user_id INTEGER NOT NULL REFERENCES users(id) ON DELETE CASCADE,
  ended INTEGER NOT NULL DEFAULT 0, created_at INTEGER NOT NULL);
CREATE TABLE IF NOT EXISTS tokens(
  digest BLOB PRIMARY KEY, login_id INTEGER NOT NULL REFERENCES logins(id) ON DELETE CASCADE,
  kind INTEGER NOT NULL, expires_at INTEGER NOT NULL, used INTEGER NOT NULL DEFAULT 0);
CREATE INDEX IF NOT EXISTS tokens_login ON tokens(login_id);
CREATE INDEX IF NOT EXISTS tokens_expiry ON tokens(expires_at);
CREATE TABLE IF NOT EXISTS prefs(
  user_id INTEGER NOT NULL REFERENCES users(id) ON DELETE CASCADE, app TEXT NOT NULL,
  game_settings TEXT NOT NULL, user_games TEXT NOT NULL, total_score INTEGER NOT NULL,
  local_import_done INTEGER NOT NULL, PRIMARY KEY(user_id, app));
CREATE TABLE IF NOT EXISTS players(
  id INTEGER PRIMARY KEY, user_id INTEGER UNIQUE REFERENCES users(id) ON DELETE CASCADE,
  installation_id TEXT UNIQUE, short_name TEXT NOT NULL DEFAULT '', long_name TEXT UNIQUE,
  total_score INTEGER NOT NULL DEFAULT 0, last_activity_at INTEGER NOT NULL DEFAULT 0);
CREATE TABLE IF NOT EXISTS owned(
  player_id INTEGER NOT NULL REFERENCES players(id) ON DELETE CASCADE, code TEXT NOT NULL,
  quantity INTEGER NOT NULL, PRIMARY KEY(player_id, code));
CREATE TABLE IF NOT EXISTS competitions(
  id INTEGER PRIMARY KEY, tournament_id INTEGER NOT NULL, period_key TEXT NOT NULL,
  starts_at INTEGER NOT NULL, ends_at INTEGER NOT NULL, UNIQUE(tournament_id, period_key));
CREATE TABLE IF NOT EXISTS competition_games(
  competition_id INTEGER NOT NULL REFERENCES competitions(id) ON DELETE CASCADE, seq INTEGER NOT NULL,
  game_id TEXT NOT NULL, task TEXT NOT NULL, PRIMARY KEY(competition_id, seq));
CREATE TABLE IF NOT EXISTS entries(
  player_id INTEGER NOT NULL REFERENCES players(id) ON DELETE CASCADE,
  competition_id INTEGER NOT NULL REFERENCES competitions(id) ON DELETE CASCADE,
  started_at INTEGER NOT NULL DEFAULT 0, next_seq INTEGER NOT NULL DEFAULT 1,
  completed INTEGER NOT NULL DEFAULT 0, cancelled INTEGER NOT NULL DEFAULT 0, PRIMARY KEY(player_id, competition_id));
CREATE TABLE IF NOT EXISTS unsubscribed(
  player_id INTEGER NOT NULL REFERENCES players(id) ON DELETE CASCADE, tournament_id INTEGER NOT NULL,
  PRIMARY KEY(player_id, tournament_id));
CREATE TABLE IF NOT EXISTS short_links(short_id TEXT PRIMARY KEY, target TEXT NOT NULL, created_at INTEGER NOT NULL);
CREATE TABLE IF NOT EXISTS archive(
  game_id TEXT PRIMARY KEY, task TEXT NOT NULL, solution TEXT NOT NULL, best_value INTEGER NOT NULL,
  solves INTEGER NOT NULL, first_at INTEGER NOT NULL, last_at INTEGER NOT NULL);
)SQL";

// These values are stored in tokens.kind, and several queries below spell them as the literals 0
// and 1, so the constants and the SQL have to change together.
constexpr int kAccess = 0;
constexpr int kRefresh = 1;

}  // namespace

namespace {
// The connection the running store call holds (see SqliteStore::Use).
thread_local SqliteStore::Connection* current = nullptr;
}  // namespace

// The connection's mutex is held before the connection becomes current. The connections are opened
// with SQLITE_OPEN_NOMUTEX, so this lock is what keeps two threads off the same one.
SqliteStore::Use::Use(Connection& connection) : guard_(connection.mutex), previous_(current) { current = &connection; }
// The body runs before guard_ is destroyed, so current is put back while the mutex is still held.
// Restoring the previous value, not null, lets a Use for another connection nest inside this one.
SqliteStore::Use::~Use() { current = previous_; }

// A cached prepared statement, reset and unbound when it goes out of scope.
class SqliteStore::Statement {
 public:
  // Borrows both pointers. The statement belongs to the connection's cache and is finalized by
  // Close, so a Statement must not outlive its Use.
  Statement(sqlite3* db, sqlite3_stmt* stmt) : db_(db), stmt_(stmt) {}
  ~Statement() {
    // A SELECT left unreset would keep its read snapshot open on the connection. The result is
    // ignored because reset only repeats the error that Step has already thrown.
    sqlite3_reset(stmt_);
    sqlite3_clear_bindings(stmt_);
  }
  // A copy would reset the shared statement while the other was still reading rows. Prepare can
  // still return one by value because the object is built directly in the caller.
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;

  // Parameter indexes start at 1, while the column indexes of Int and Text start at 0. Returning
  // *this lets the binds be chained into Step or Run.
  Statement& Bind(int index, int64_t value) {
    Check(sqlite3_bind_int64(stmt_, index, value));
    return *this;
  }
  Statement& Bind(int index, const std::string& text) {
    // SQLITE_TRANSIENT makes SQLite copy the bytes at once, so a temporary string may be bound.
    // The explicit size keeps embedded zero bytes.
    Check(sqlite3_bind_text(stmt_, index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT));
    return *this;
  }
  // Digests are bound as blobs on writing and on lookup alike. SQLite never treats a TEXT value as
  // equal to a BLOB, so a digest bound with Bind would find no row.
  Statement& BindBlob(int index, const std::string& bytes) {
    Check(sqlite3_bind_blob(stmt_, index, bytes.data(), static_cast<int>(bytes.size()), SQLITE_TRANSIENT));
    return *this;
  }
  // True while a row is available.
  bool Step() {
    // Anything but a row or the end throws, including a broken constraint and a lock still held by
    // others when the busy timeout runs out.
    const int rc = sqlite3_step(stmt_);
    if (rc == SQLITE_ROW) return true;
    if (rc == SQLITE_DONE) return false;
    throw std::runtime_error(std::string("database step failed: ") + sqlite3_errmsg(db_));
  }
  void Run() {
    while (Step()) {
    }
  }
  int64_t Int(int col) const { return sqlite3_column_int64(stmt_, col); }
  std::string Text(int col) const {
    // The text is fetched before its length, because column_text may convert the value and so
    // change its byte count. NULL gives an empty string, so a player without a long_name reads as
    // "".
    const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, col));
    return p ? std::string(p, static_cast<size_t>(sqlite3_column_bytes(stmt_, col))) : std::string();
  }
  bool IsNull(int col) const { return sqlite3_column_type(stmt_, col) == SQLITE_NULL; }

 private:
  void Check(int rc) {
    if (rc != SQLITE_OK) throw std::runtime_error(std::string("database bind failed: ") + sqlite3_errmsg(db_));
  }
  sqlite3* db_;
  sqlite3_stmt* stmt_;
};

// BEGIN IMMEDIATE ... COMMIT, rolled back when left by an exception.
class SqliteStore::Transaction {
 public:
  // IMMEDIATE takes the write lock at the start, so what the transaction reads cannot be changed
  // by another connection before it writes. If this throws, the destructor does not run and
  // nothing is rolled back.
  explicit Transaction(SqliteStore& store) : store_(store) { store_.Exec("BEGIN IMMEDIATE"); }
  ~Transaction() {
    // An early return without Commit ends up here as well. It needs current, so the Use must be
    // declared before the Transaction and thereby outlive it. The result is dropped because a
    // destructor must not throw.
    if (!done_) sqlite3_exec(current->db, "ROLLBACK", nullptr, nullptr, nullptr);
  }
  void Commit() {
    store_.Exec("COMMIT");
    // Set only after COMMIT succeeded; when Exec throws, the destructor still rolls back.
    done_ = true;
  }

 private:
  SqliteStore& store_;
  bool done_ = false;
};


namespace {
sqlite3* Open(const std::filesystem::path& file, int flags) {
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(file.c_str(), &db, flags | SQLITE_OPEN_NOMUTEX, nullptr) != SQLITE_OK) {
    // A failed open usually still yields a handle, which holds the message and has to be closed.
    // The text is therefore copied before the close; a null handle means there was no memory for
    // one.
    const std::string message = db ? sqlite3_errmsg(db) : "out of memory";
    sqlite3_close(db);
    throw std::runtime_error("cannot open database " + file.string() + ": " + message);
  }
  // A lock held by another connection is waited for up to 5000 ms before a statement fails.
  sqlite3_busy_timeout(db, 5000);
  return db;
}

// Statements are finalized first, because sqlite3_close refuses to close a connection that still
// has any.
void Close(SqliteStore::Connection& connection) {
  for (auto& [sql, stmt] : connection.statements) sqlite3_finalize(stmt);
  connection.statements.clear();
  sqlite3_close(connection.db);
  connection.db = nullptr;
}
}  // namespace

// At least one reader is made even when 0 is asked for, since the rotation takes a remainder by
// readers_.size().
SqliteStore::SqliteStore(const std::filesystem::path& file, size_t readers) : readers_(std::max<size_t>(1, readers)) {
  // db_ is the same handle as writer_.db, and the writing methods use it for sqlite3_changes and
  // sqlite3_last_insert_rowid. The writer opens first because it creates the file and tables that
  // the read-only connections need.
  writer_.db = db_ = Open(file, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
  {
    Use lock(writer_);
    Exec("PRAGMA journal_mode=WAL");
    // With WAL, FULL syncs the log at each commit, so a committed change outlasts a power loss at
    // the price of slower writes.
    Exec("PRAGMA synchronous=FULL");
    // SQLite keeps this setting per connection and not in the file, so it is set at every start.
    // DeleteUser and MergeAnonymous rely on it for their cascades.
    Exec("PRAGMA foreign_keys=ON");
    Exec(kSchema);
  }
  // Readers see every committed write at once (WAL) and never wait for the writer's fsync.
  for (auto& reader : readers_) reader.db = Open(file, SQLITE_OPEN_READONLY);
}

// Takes no locks, so no other call may still be running. The writer closes last because the final
// connection folds the WAL back into the database, which a read-only one cannot do.
SqliteStore::~SqliteStore() {
  for (auto& reader : readers_) Close(reader);
  Close(writer_);
}

void SqliteStore::Exec(const char* sql) {
  char* error = nullptr;
  // Without a Use on this thread the writer's handle is taken, but then no mutex is held.
  if (sqlite3_exec(current ? current->db : db_, sql, nullptr, nullptr, &error) != SQLITE_OK) {
    const std::string message = error ? error : "unknown error";
    sqlite3_free(error);
    throw std::runtime_error("database statement failed: " + message);
  }
}

// Compiles each SQL text once per connection and reuses it afterwards; a statement works only on
// the connection that prepared it, hence the separate caches. Two live Statements with the same
// text would share one cursor and one set of bindings, so the first must go out of scope before
// the second is prepared.
SqliteStore::Statement SqliteStore::Prepare(const char* sql) {
  auto& cache = current->statements;
  auto it = cache.find(sql);
  if (it == cache.end()) {
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v3(current->db, sql, -1, SQLITE_PREPARE_PERSISTENT, &stmt, nullptr) != SQLITE_OK) {
      throw std::runtime_error(std::string("database prepare failed: ") + sqlite3_errmsg(current->db));
    }
    it = cache.emplace(sql, stmt).first;
  }
  return Statement(current->db, it->second);
}


// ---- accounts ----

CreateUserResult SqliteStore::CreateUser(const std::string& username, const std::string& email,
                                         const std::string& passwordHash, int64_t now, int64_t& id) {
  // The checks and the insert share one transaction, so nobody can take the name or address in
  // between. The schema has no unique constraint on pending_email, so for pending addresses the
  // query below is what detects the clash. id is not set when either is taken.
  Use lock(writer_);
  Transaction tx(*this);
  {
    auto q = Prepare("SELECT 1 FROM users WHERE username = ?1");
    if (q.Bind(1, username).Step()) return CreateUserResult::UsernameTaken;
  }
  {
    auto q = Prepare("SELECT 1 FROM users WHERE email = ?1 OR pending_email = ?1");
    if (q.Bind(1, email).Step()) return CreateUserResult::EmailTaken;
  }
  auto q = Prepare("INSERT INTO users(username, email, password_hash, created_at) VALUES(?1, ?2, ?3, ?4)");
  q.Bind(1, username).Bind(2, email).Bind(3, passwordHash).Bind(4, now).Run();
  // This is the last insert on the connection, not on the table; the writer lock keeps other
  // inserts from changing it first.
  id = sqlite3_last_insert_rowid(db_);
  tx.Commit();
  return CreateUserResult::Created;
}

// A non-null text is bound as ?1, otherwise id is. The column numbers follow the order in
// QM_USER_COLUMNS, so the two have to change together.
std::optional<UserRow> SqliteStore::UserWhere(const char* sql, const std::string* text, int64_t id) {
  auto q = Prepare(sql);
  if (text) {
    q.Bind(1, *text);
  } else {
    q.Bind(1, id);
  }
  if (!q.Step()) return std::nullopt;
  UserRow row;
  row.id = q.Int(0);
  row.username = q.Text(1);
  row.email = q.Text(2);
  row.pendingEmail = q.Text(3);
  row.passwordHash = q.Text(4);
  row.emailVerified = q.Int(5) != 0;
  row.termsVersion = q.Text(6);
  row.termsAcceptedAt = q.Int(7);
  row.newsletterOptIn = q.Int(8) != 0;
  return row;
}

// Joins with the WHERE literal after it into one string, which is why it ends in a space.
#define QM_USER_COLUMNS \
  "SELECT id, username, email, pending_email, password_hash, email_verified, terms_version, terms_accepted_at, " \
  "newsletter FROM users "

std::optional<UserRow> SqliteStore::FindUser(int64_t id) {
  // Readers are handed out in turn, not by which is free, so a call can wait for its reader while
  // another is idle.
  Use lock(readers_[next_++ % readers_.size()]);
  return UserWhere(QM_USER_COLUMNS "WHERE id = ?1", nullptr, id);
}

std::optional<UserRow> SqliteStore::FindUserByLogin(const std::string& usernameOrEmail) {
  Use lock(readers_[next_++ % readers_.size()]);
  // A pending address does not log anyone in; it has to be confirmed through UseMailToken first.
  // FindUserByEmail, in contrast, matches pending addresses too.
  return UserWhere(QM_USER_COLUMNS "WHERE username = ?1 OR email = ?1", &usernameOrEmail, 0);
}

std::optional<UserRow> SqliteStore::FindUserByEmail(const std::string& email) {
  Use lock(readers_[next_++ % readers_.size()]);
  return UserWhere(QM_USER_COLUMNS "WHERE email = ?1 OR pending_email = ?1", &email, 0);
}

bool SqliteStore::UsernameTakenByOther(const std::string& username, int64_t userId) {
  Use lock(readers_[next_++ % readers_.size()]);
  // The user's own row is left out, so keeping the name or changing only its case does not count
  // as taken.
  auto q = Prepare("SELECT 1 FROM users WHERE username = ?1 AND id <> ?2");
  return q.Bind(1, username).Bind(2, userId).Step();
}

bool SqliteStore::EmailTakenByOther(const std::string& email, int64_t userId) {
  Use lock(readers_[next_++ % readers_.size()]);
  auto q = Prepare("SELECT 1 FROM users WHERE (email = ?1 OR pending_email = ?1) AND id <> ?2");
  return q.Bind(1, email).Bind(2, userId).Step();
}

// The new address waits in pending_email and the old one stays in force until UseMailToken
// confirms it; an empty string drops a pending change. If someone took the username after an
// earlier UsernameTakenByOther, the unique constraint makes Run throw.
void SqliteStore::UpdateProfile(int64_t userId, const std::string& username, const std::string& pendingEmail) {
  Use lock(writer_);
  auto q = Prepare("UPDATE users SET username = ?2, pending_email = ?3 WHERE id = ?1");
  q.Bind(1, userId).Bind(2, username).Bind(3, pendingEmail).Run();
}

void SqliteStore::SetTerms(int64_t userId, const std::string& version, bool newsletter, int64_t now) {
  Use lock(writer_);
  auto q = Prepare("UPDATE users SET terms_version = ?2, newsletter = ?3, terms_accepted_at = ?4 WHERE id = ?1");
  q.Bind(1, userId).Bind(2, version).Bind(3, newsletter ? 1 : 0).Bind(4, now).Run();
}

bool SqliteStore::DeleteUser(int64_t userId) {
  Use lock(writer_);
  auto q = Prepare("DELETE FROM users WHERE id = ?1");
  q.Bind(1, userId).Run();
  // sqlite3_changes counts the users row alone, not the rows removed by the cascade, so false
  // means there was no such user.
  return sqlite3_changes(db_) > 0;
}

void SqliteStore::AddMailToken(const std::string& digest, int64_t userId, const std::string& email,
                               int64_t expiresAt) {
  Use lock(writer_);
  // Only the same digest is replaced. Other tokens of the user stay usable until they are used or
  // expire.
  auto q = Prepare("INSERT OR REPLACE INTO mail_tokens(digest, user_id, email, expires_at) VALUES(?1, ?2, ?3, ?4)");
  q.BindBlob(1, digest).Bind(2, userId).Bind(3, email).Bind(4, expiresAt).Run();
}

std::optional<int64_t> SqliteStore::UseMailToken(const std::string& digest, int64_t now) {
  Use lock(writer_);
  Transaction tx(*this);
  int64_t userId = 0;
  std::string email;
  {
    auto q = Prepare("SELECT user_id, email, expires_at FROM mail_tokens WHERE digest = ?1");
    if (!q.BindBlob(1, digest).Step()) return std::nullopt;
    // The expiry moment itself is already too late: a token with expires_at 1000 works at 999 but
    // not at 1000. UserForAccessToken and RotateRefresh draw the line in the same place.
    if (q.Int(2) <= now) return std::nullopt;
    userId = q.Int(0);
    email = q.Text(1);
  }
  // The token is spent even when the update below matches nothing, because the commit comes before
  // the test of changed.
  Prepare("DELETE FROM mail_tokens WHERE digest = ?1").BindBlob(1, digest).Run();
  // The token proves either the address on file or the pending one; any other is stale.
  auto q = Prepare(
      "UPDATE users SET email_verified = 1, "
      "email = CASE WHEN pending_email = ?2 THEN pending_email ELSE email END, "
      "pending_email = CASE WHEN pending_email = ?2 THEN '' ELSE pending_email END "
      "WHERE id = ?1 AND (email = ?2 OR pending_email = ?2)");
  // Both CASE expressions see the row as it was before the update. With email A and pending B, a
  // token for B gives email B and an empty pending; a token for A only marks A as verified. If
  // another account already has B as its email, Run throws and the rollback restores the token.
  q.Bind(1, userId).Bind(2, email).Run();
  const bool changed = sqlite3_changes(db_) > 0;
  tx.Commit();
  if (!changed) return std::nullopt;
  return userId;
}

int SqliteStore::CountAttempts(const std::string& key, int64_t since) {
  Use lock(readers_[next_++ % readers_.size()]);
  auto q = Prepare("SELECT COUNT(*) FROM attempts WHERE key = ?1 AND at >= ?2");
  // COUNT always yields one row, so the result of Step needs no test; an unknown key counts 0. An
  // attempt made exactly at since is included.
  q.Bind(1, key).Bind(2, since).Step();
  return static_cast<int>(q.Int(0));
}

void SqliteStore::AddAttempt(const std::string& key, int64_t now) {
  Use lock(writer_);
  // Only this key's rows are pruned. Since rows older than now - 86400 disappear, a CountAttempts
  // window must not reach further back than that.
  Transaction tx(*this);
  // Old failures no longer count towards any window; dropping them keeps the table small.
  Prepare("DELETE FROM attempts WHERE key = ?1 AND at < ?2").Bind(1, key).Bind(2, now - 86400).Run();
  Prepare("INSERT INTO attempts(key, at) VALUES(?1, ?2)").Bind(1, key).Bind(2, now).Run();
  tx.Commit();
}

void SqliteStore::ClearAttempts(const std::string& key) {
  Use lock(writer_);
  Prepare("DELETE FROM attempts WHERE key = ?1").Bind(1, key).Run();
}

// ---- logins and tokens ----

void SqliteStore::CreateLogin(int64_t userId, const std::string& accessDigest, int64_t accessExpires,
                              const std::string& refreshDigest, int64_t refreshExpires, int64_t now) {
  Use lock(writer_);
  Transaction tx(*this);
  // Expired tokens prove nothing any more, not even a reuse.
  Prepare("DELETE FROM tokens WHERE expires_at <= ?1").Bind(1, now).Run();
  Prepare("INSERT INTO logins(user_id, created_at) VALUES(?1, ?2)").Bind(1, userId).Bind(2, now).Run();
  // Read before the token inserts, which would replace it with the rowid of a token.
  const int64_t loginId = sqlite3_last_insert_rowid(db_);
  const char* insert = "INSERT INTO tokens(digest, login_id, kind, expires_at) VALUES(?1, ?2, ?3, ?4)";
  Prepare(insert).BindBlob(1, accessDigest).Bind(2, loginId).Bind(3, kAccess).Bind(4, accessExpires).Run();
  Prepare(insert).BindBlob(1, refreshDigest).Bind(2, loginId).Bind(3, kRefresh).Bind(4, refreshExpires).Run();
  tx.Commit();
}

RotateResult SqliteStore::RotateRefresh(const std::string& oldRefreshDigest, const std::string& accessDigest,
                                        int64_t accessExpires, const std::string& refreshDigest,
                                        int64_t refreshExpires, int64_t now) {
  Use lock(writer_);
  Transaction tx(*this);
  int64_t loginId = 0;
  bool used = false;
  bool expired = false;
  {
    auto q = Prepare(
        "SELECT t.login_id, t.expires_at, t.used, l.ended FROM tokens t JOIN logins l ON l.id = t.login_id "
        "WHERE t.digest = ?1 AND t.kind = 1");
    // An ended login is reported as Unknown before anything else is looked at, so after one Reused
    // result the same token gives Unknown.
    if (!q.BindBlob(1, oldRefreshDigest).Step() || q.Int(3) != 0) return RotateResult::Unknown;
    loginId = q.Int(0);
    used = q.Int(2) != 0;
    expired = q.Int(1) <= now;
  }
  // Tested before expiry, so a token that is both used and expired still ends its login, as long
  // as CreateLogin has not yet purged it.
  if (used) {
    // A refresh token is good once: a second use means it leaked, so the login ends.
    Prepare("UPDATE logins SET ended = 1 WHERE id = ?1").Bind(1, loginId).Run();
    Prepare("DELETE FROM tokens WHERE login_id = ?1 AND kind = 0").Bind(1, loginId).Run();
    // Without this commit the return would roll back the ending of the login.
    tx.Commit();
    return RotateResult::Reused;
  }
  if (expired) return RotateResult::Expired;
  // The old token is marked and not deleted, because the row is what lets a second use be
  // recognised. Access tokens of the login that have not expired stay valid next to the new one.
  Prepare("UPDATE tokens SET used = 1 WHERE digest = ?1").BindBlob(1, oldRefreshDigest).Run();
  // Expired access tokens of this login are of no further use.
  Prepare("DELETE FROM tokens WHERE login_id = ?1 AND kind = 0 AND expires_at <= ?2").Bind(1, loginId).Bind(2, now).Run();
  const char* insert = "INSERT INTO tokens(digest, login_id, kind, expires_at) VALUES(?1, ?2, ?3, ?4)";
  Prepare(insert).BindBlob(1, accessDigest).Bind(2, loginId).Bind(3, kAccess).Bind(4, accessExpires).Run();
  Prepare(insert).BindBlob(1, refreshDigest).Bind(2, loginId).Bind(3, kRefresh).Bind(4, refreshExpires).Run();
  tx.Commit();
  return RotateResult::Rotated;
}

std::optional<int64_t> SqliteStore::UserForAccessToken(const std::string& accessDigest, int64_t now) {
  Use lock(readers_[next_++ % readers_.size()]);
  auto q = Prepare(
      "SELECT l.user_id FROM tokens t JOIN logins l ON l.id = t.login_id "
      "WHERE t.digest = ?1 AND t.kind = 0 AND t.expires_at > ?2 AND l.ended = 0");
  // The join checks logins.ended as well, so a token of an ended login fails even if its row is
  // still there.
  if (!q.BindBlob(1, accessDigest).Bind(2, now).Step()) return std::nullopt;
  return q.Int(0);
}

void SqliteStore::EndLoginByRefresh(const std::string& refreshDigest) {
  Use lock(writer_);
  Transaction tx(*this);
  int64_t loginId = 0;
  {
    auto q = Prepare("SELECT login_id FROM tokens WHERE digest = ?1 AND kind = 1");
    // An unknown digest ends quietly. Neither used nor expires_at is looked at, so an old refresh
    // token can still log out. The refresh rows stay, and RotateRefresh refuses them through
    // logins.ended.
    if (!q.BindBlob(1, refreshDigest).Step()) return;
    loginId = q.Int(0);
  }
  Prepare("UPDATE logins SET ended = 1 WHERE id = ?1").Bind(1, loginId).Run();
  Prepare("DELETE FROM tokens WHERE login_id = ?1 AND kind = 0").Bind(1, loginId).Run();
  tx.Commit();
}

// ---- preferences ----

PrefsRow SqliteStore::PrefsLocked(int64_t userId, const std::string& app) {
  auto q = Prepare(
      "SELECT game_settings, user_games, total_score, local_import_done FROM prefs WHERE user_id = ?1 AND app = ?2");
  // With no stored row the defaults of PrefsRow are returned, so callers cannot tell a missing row
  // from one holding default values.
  PrefsRow row;
  if (q.Bind(1, userId).Bind(2, app).Step()) {
    row.gameSettings = q.Text(0);
    row.userGames = q.Text(1);
    row.totalScore = q.Int(2);
    row.localImportDone = q.Int(3) != 0;
  }
  return row;
}

void SqliteStore::WritePrefs(int64_t userId, const std::string& app, const PrefsRow& values) {
  auto q = Prepare(
      "INSERT INTO prefs(user_id, app, game_settings, user_games, total_score, local_import_done) "
      "VALUES(?1, ?2, ?3, ?4, ?5, ?6) ON CONFLICT(user_id, app) DO UPDATE SET game_settings = ?3, "
      "user_games = ?4, total_score = ?5, local_import_done = ?6");
  // Every column is overwritten, so a caller that wants to keep a stored value has to read it
  // first, as PutPrefs does with the import flag.
  q.Bind(1, userId).Bind(2, app).Bind(3, values.gameSettings).Bind(4, values.userGames).Bind(5, values.totalScore);
  q.Bind(6, values.localImportDone ? 1 : 0).Run();
}

PrefsRow SqliteStore::GetPrefs(int64_t userId, const std::string& app) {
  Use lock(readers_[next_++ % readers_.size()]);
  return PrefsLocked(userId, app);
}

PrefsRow SqliteStore::PutPrefs(int64_t userId, const std::string& app, const PrefsRow& values) {
  Use lock(writer_);
  Transaction tx(*this);
  PrefsRow row = values;
  // The caller's flag is ignored and the stored one kept, so a plain save can neither allow a
  // second import nor use up the first. The transaction keeps an import from falling between this
  // read and the write.
  row.localImportDone = PrefsLocked(userId, app).localImportDone;
  WritePrefs(userId, app, row);
  tx.Commit();
  return row;
}

PrefsRow SqliteStore::ImportLocalPrefs(int64_t userId, const std::string& app, const PrefsRow& values) {
  Use lock(writer_);
  Transaction tx(*this);
  PrefsRow row = PrefsLocked(userId, app);
  // The first import replaces whatever is stored, even settings saved earlier through PutPrefs.
  // Later ones write nothing and return the stored row.
  if (!row.localImportDone) {
    row = values;
    row.localImportDone = true;
    WritePrefs(userId, app, row);
  }
  tx.Commit();
  return row;
}

// ---- players ----

int64_t SqliteStore::PlayerForUserLocked(int64_t userId, int64_t now) {
  {
    // Creates the player on first use; now matters only for that new row. The caller must hold
    // writer_, since the insert and the rowid both concern that connection.
    auto q = Prepare("SELECT id FROM players WHERE user_id = ?1");
    if (q.Bind(1, userId).Step()) return q.Int(0);
  }
  Prepare("INSERT INTO players(user_id, last_activity_at) VALUES(?1, ?2)").Bind(1, userId).Bind(2, now).Run();
  return sqlite3_last_insert_rowid(db_);
}

int64_t SqliteStore::PlayerForUser(int64_t userId, int64_t now) {
  // Takes the writer even for a plain lookup, because a missing player is inserted.
  Use lock(writer_);
  return PlayerForUserLocked(userId, now);
}

std::optional<PlayerRow> SqliteStore::FindAnonymous(const std::string& installationId) {
  Use lock(readers_[next_++ % readers_.size()]);
  auto q = Prepare(
      "SELECT id, installation_id, short_name, long_name, total_score, last_activity_at FROM players "
      "WHERE installation_id = ?1");
  if (!q.Bind(1, installationId).Step()) return std::nullopt;
  PlayerRow row;
  row.id = q.Int(0);
  row.installationId = q.Text(1);
  row.shortName = q.Text(2);
  row.longName = q.Text(3);
  row.totalScore = q.Int(4);
  row.lastActivityAt = q.Int(5);
  return row;
}

bool SqliteStore::RegisterAnonymous(const std::string& installationId, const std::string& shortName,
                                    const std::string& longName, int64_t now) {
  Use lock(writer_);
  Transaction tx(*this);
  {
    // IS NOT treats NULL as a value. Account players have no installation_id, and with <> their
    // rows would compare as NULL and slip past the check. An installation may register its own
    // long name again.
    auto q = Prepare("SELECT 1 FROM players WHERE long_name = ?1 AND installation_id IS NOT ?2");
    if (q.Bind(1, longName).Bind(2, installationId).Step()) return false;
  }
  // Registering again changes the names and the activity time but keeps the id and total_score.
  auto q = Prepare(
      "INSERT INTO players(installation_id, short_name, long_name, last_activity_at) VALUES(?1, ?2, ?3, ?4) "
      "ON CONFLICT(installation_id) DO UPDATE SET short_name = ?2, long_name = ?3, last_activity_at = ?4");
  q.Bind(1, installationId).Bind(2, shortName).Bind(3, longName).Bind(4, now).Run();
  tx.Commit();
  return true;
}

bool SqliteStore::SetAnonymousScore(const std::string& installationId, int64_t totalScore, int64_t now) {
  Use lock(writer_);
  auto q = Prepare("UPDATE players SET total_score = ?2, last_activity_at = ?3 WHERE installation_id = ?1");
  q.Bind(1, installationId).Bind(2, totalScore).Bind(3, now).Run();
  // A matched row counts even if the score was the same, so false means the installation is not
  // registered.
  return sqlite3_changes(db_) > 0;
}

std::optional<PrefsRow> SqliteStore::MergeAnonymous(const std::string& installationId, int64_t userId,
                                                    const std::string& app, int64_t now) {
  Use lock(writer_);
  Transaction tx(*this);
  int64_t anonId = 0;
  int64_t anonScore = 0;
  {
    auto q = Prepare("SELECT id, total_score FROM players WHERE installation_id = ?1");
    // A merge deletes the anonymous player, so repeating it stops here with nullopt and cannot add
    // the same items twice.
    if (!q.Bind(1, installationId).Step()) return std::nullopt;
    anonId = q.Int(0);
    anonScore = q.Int(1);
  }
  const int64_t playerId = PlayerForUserLocked(userId, now);
  // Quantities add up: 2 on the account and 3 on the installation give 5. The WHERE in the SELECT
  // also keeps SQLite from reading ON CONFLICT as the ON of a join.
  Prepare(
      "INSERT INTO owned(player_id, code, quantity) SELECT ?2, code, quantity FROM owned WHERE player_id = ?1 "
      "ON CONFLICT(player_id, code) DO UPDATE SET quantity = quantity + excluded.quantity")
      .Bind(1, anonId)
      .Bind(2, playerId)
      .Run();
  // Where both played the same competition, the further progress wins.
  Prepare(
      "INSERT INTO entries(player_id, competition_id, started_at, next_seq, completed, cancelled) "
      "SELECT ?2, competition_id, started_at, next_seq, completed, cancelled FROM entries WHERE player_id = ?1 "
      "ON CONFLICT(player_id, competition_id) DO UPDATE SET next_seq = MAX(next_seq, excluded.next_seq), "
      "completed = MAX(completed, excluded.completed), started_at = MIN(started_at, excluded.started_at)")
      .Bind(1, anonId)
      .Bind(2, playerId)
      .Run();
  // IGNORE covers tournaments the account has already unsubscribed from, which would otherwise
  // break the primary key.
  Prepare("INSERT OR IGNORE INTO unsubscribed(player_id, tournament_id) SELECT ?2, tournament_id FROM unsubscribed "
          "WHERE player_id = ?1")
      .Bind(1, anonId)
      .Bind(2, playerId)
      .Run();
  // This has to come after the copies, because the cascade removes the owned, entries and
  // unsubscribed rows they read from.
  Prepare("DELETE FROM players WHERE id = ?1").Bind(1, anonId).Run();
  PrefsRow prefs = PrefsLocked(userId, app);
  // The client sends the account's total just before merging, so the larger of the two is kept
  // rather than a sum that would count the same points twice.
  prefs.totalScore = std::max(prefs.totalScore, anonScore);
  // Only the prefs row of this app receives the score, and it is created if missing. With 120
  // stored and 90 on the installation, 120 stays.
  WritePrefs(userId, app, prefs);
  tx.Commit();
  return prefs;
}

std::vector<OwnedRow> SqliteStore::Owned(int64_t playerId) {
  Use lock(readers_[next_++ % readers_.size()]);
  std::vector<OwnedRow> rows;
  // Rows whose quantity is 0 or less are treated as not owned.
  auto q = Prepare("SELECT code, quantity FROM owned WHERE player_id = ?1 AND quantity > 0 ORDER BY code");
  q.Bind(1, playerId);
  while (q.Step()) rows.push_back({q.Text(0), q.Int(1)});
  return rows;
}

// ---- competitions ----

#define QM_COMPETITION_COLUMNS "SELECT id, tournament_id, period_key, starts_at, ends_at FROM competitions "

namespace {
// Reads by position, so it depends on the column order of QM_COMPETITION_COLUMNS. The text is
// copied out, so the row stays valid after the statement is reset.
CompetitionRow ReadCompetition(const SqliteStore::Statement& q) {
  return {q.Int(0), q.Int(1), q.Text(2), q.Int(3), q.Int(4)};
}
}  // namespace

std::optional<CompetitionRow> SqliteStore::FindCompetition(int64_t tournamentId, const std::string& periodKey) {
  Use lock(readers_[next_++ % readers_.size()]);
  auto q = Prepare(QM_COMPETITION_COLUMNS "WHERE tournament_id = ?1 AND period_key = ?2");
  if (!q.Bind(1, tournamentId).Bind(2, periodKey).Step()) return std::nullopt;
  return ReadCompetition(q);
}

std::optional<CompetitionRow> SqliteStore::FindCompetitionById(int64_t id) {
  Use lock(readers_[next_++ % readers_.size()]);
  auto q = Prepare(QM_COMPETITION_COLUMNS "WHERE id = ?1");
  if (!q.Bind(1, id).Step()) return std::nullopt;
  return ReadCompetition(q);
}

CompetitionRow SqliteStore::CreateCompetition(const CompetitionRow& row, const std::vector<CompetitionGameRow>& games) {
  Use lock(writer_);
  Transaction tx(*this);
  {
    // Two requests may race to make the same period; the first one's games stand.
    auto q = Prepare(QM_COMPETITION_COLUMNS "WHERE tournament_id = ?1 AND period_key = ?2");
    // The caller's games are dropped here and the stored row is returned, so callers have to go on
    // with the returned id and not with what they passed in.
    if (q.Bind(1, row.tournamentId).Bind(2, row.periodKey).Step()) return ReadCompetition(q);
  }
  Prepare("INSERT INTO competitions(tournament_id, period_key, starts_at, ends_at) VALUES(?1, ?2, ?3, ?4)")
      .Bind(1, row.tournamentId)
      .Bind(2, row.periodKey)
      .Bind(3, row.startsAt)
      .Bind(4, row.endsAt)
      .Run();
  CompetitionRow made = row;
  // Taken before the loop, whose inserts change the last rowid. A repeated seq in games breaks the
  // primary key and rolls back the competition along with its games.
  made.id = sqlite3_last_insert_rowid(db_);
  for (const auto& game : games) {
    Prepare("INSERT INTO competition_games(competition_id, seq, game_id, task) VALUES(?1, ?2, ?3, ?4)")
        .Bind(1, made.id)
        .Bind(2, game.seq)
        .Bind(3, game.gameId)
        .Bind(4, game.taskJson)
        .Run();
  }
  tx.Commit();
  return made;
}

std::optional<CompetitionGameRow> SqliteStore::CompetitionGame(int64_t competitionId, int seq) {
  Use lock(readers_[next_++ % readers_.size()]);
  auto q = Prepare("SELECT seq, game_id, task FROM competition_games WHERE competition_id = ?1 AND seq = ?2");
  if (!q.Bind(1, competitionId).Bind(2, seq).Step()) return std::nullopt;
  return CompetitionGameRow{static_cast<int>(q.Int(0)), q.Text(1), q.Text(2)};
}

std::optional<EntryRow> SqliteStore::Entry(int64_t playerId, int64_t competitionId) {
  Use lock(readers_[next_++ % readers_.size()]);
  auto q = Prepare(
      "SELECT started_at, next_seq, completed, cancelled FROM entries WHERE player_id = ?1 AND competition_id = ?2");
  if (!q.Bind(1, playerId).Bind(2, competitionId).Step()) return std::nullopt;
  return EntryRow{q.Int(0), static_cast<int>(q.Int(1)), q.Int(2) != 0, q.Int(3) != 0};
}

EntryRow SqliteStore::StartEntry(int64_t playerId, int64_t competitionId, int64_t now) {
  Use lock(writer_);
  Transaction tx(*this);
  // The start time is set once: a second start keeps the first time. A row made by CancelEntry has
  // started_at 0, so it receives a time here but stays cancelled.
  Prepare(
      "INSERT INTO entries(player_id, competition_id, started_at) VALUES(?1, ?2, ?3) "
      "ON CONFLICT(player_id, competition_id) DO UPDATE SET started_at = ?3 WHERE started_at = 0")
      .Bind(1, playerId)
      .Bind(2, competitionId)
      .Bind(3, now)
      .Run();
  // Read back inside the transaction, so the caller gets the entry as it stands, including
  // progress from an earlier start.
  auto q = Prepare(
      "SELECT started_at, next_seq, completed, cancelled FROM entries WHERE player_id = ?1 AND competition_id = ?2");
  q.Bind(1, playerId).Bind(2, competitionId).Step();
  EntryRow row{q.Int(0), static_cast<int>(q.Int(1)), q.Int(2) != 0, q.Int(3) != 0};
  tx.Commit();
  return row;
}

void SqliteStore::CancelEntry(int64_t playerId, int64_t competitionId, int64_t /*now*/) {
  Use lock(writer_);
  // Cancelling before any start creates a row with started_at 0 and next_seq 1; an existing row
  // keeps its progress.
  Prepare(
      "INSERT INTO entries(player_id, competition_id, cancelled) VALUES(?1, ?2, 1) "
      "ON CONFLICT(player_id, competition_id) DO UPDATE SET cancelled = 1")
      .Bind(1, playerId)
      .Bind(2, competitionId)
      .Run();
}

bool SqliteStore::RecordSolve(int64_t playerId, int64_t competitionId, int seq, int gamesTotal,
                              const std::string& prizeCode, bool& completed) {
  Use lock(writer_);
  Transaction tx(*this);
  // Set before the update is tried, so it means something only when the method returns true. Of 5
  // games, seq 4 gives false and seq 5 gives true.
  completed = seq >= gamesTotal;
  // The condition on next_seq accepts games strictly in order and each one once. With next_seq 3,
  // solving game 3 moves it to 4; sending game 3 again matches no row and returns false. Entries
  // that are unstarted, cancelled or completed match nothing either.
  Prepare(
      "UPDATE entries SET next_seq = next_seq + 1, completed = ?4 WHERE player_id = ?1 AND competition_id = ?2 "
      "AND next_seq = ?3 AND completed = 0 AND cancelled = 0 AND started_at > 0")
      .Bind(1, playerId)
      .Bind(2, competitionId)
      .Bind(3, seq)
      .Bind(4, completed ? 1 : 0)
      .Run();
  if (sqlite3_changes(db_) == 0) return false;
  // The prize shares the transaction with the step that sets completed, so neither is stored
  // without the other, and a repeated last solve cannot earn it again.
  if (completed && !prizeCode.empty()) {
    Prepare(
        "INSERT INTO owned(player_id, code, quantity) VALUES(?1, ?2, 1) "
        "ON CONFLICT(player_id, code) DO UPDATE SET quantity = quantity + 1")
        .Bind(1, playerId)
        .Bind(2, prizeCode)
        .Run();
  }
  tx.Commit();
  return true;
}

void SqliteStore::Unsubscribe(int64_t playerId, int64_t tournamentId) {
  Use lock(writer_);
  // Unsubscribing twice leaves one row and raises no error.
  Prepare("INSERT OR IGNORE INTO unsubscribed(player_id, tournament_id) VALUES(?1, ?2)")
      .Bind(1, playerId)
      .Bind(2, tournamentId)
      .Run();
}

bool SqliteStore::IsUnsubscribed(int64_t playerId, int64_t tournamentId) {
  Use lock(readers_[next_++ % readers_.size()]);
  auto q = Prepare("SELECT 1 FROM unsubscribed WHERE player_id = ?1 AND tournament_id = ?2");
  return q.Bind(1, playerId).Bind(2, tournamentId).Step();
}

// ---- links and archive ----

bool SqliteStore::AddShortLink(const std::string& shortId, const std::string& target, int64_t now) {
  Use lock(writer_);
  Prepare("INSERT OR IGNORE INTO short_links(short_id, target, created_at) VALUES(?1, ?2, ?3)")
      .Bind(1, shortId)
      .Bind(2, target)
      .Bind(3, now)
      .Run();
  // An id already in use keeps its first target, and the ignored insert counts 0 changes, so false
  // tells the caller that this link was not stored.
  return sqlite3_changes(db_) > 0;
}

std::optional<std::string> SqliteStore::ShortLinkTarget(const std::string& shortId) {
  Use lock(readers_[next_++ % readers_.size()]);
  auto q = Prepare("SELECT target FROM short_links WHERE short_id = ?1");
  if (!q.Bind(1, shortId).Step()) return std::nullopt;
  return q.Text(0);
}

int64_t SqliteStore::ArchiveSolve(const std::string& gameId, const std::string& taskJson,
                                  const std::string& solutionJson, int64_t solutionValue, int64_t now) {
  Use lock(writer_);
  Transaction tx(*this);
  // The SET expressions see the old row, so the CASE compares with the previous best. With
  // best_value 40, a solve worth 55 replaces the solution and the best; another 40 keeps the
  // earlier solution. The task and first_at stay from the first solve.
  Prepare(
      "INSERT INTO archive(game_id, task, solution, best_value, solves, first_at, last_at) "
      "VALUES(?1, ?2, ?3, ?4, 1, ?5, ?5) ON CONFLICT(game_id) DO UPDATE SET solves = solves + 1, last_at = ?5, "
      "solution = CASE WHEN ?4 > best_value THEN ?3 ELSE solution END, best_value = MAX(best_value, ?4)")
      .Bind(1, gameId)
      .Bind(2, taskJson)
      .Bind(3, solutionJson)
      .Bind(4, solutionValue)
      .Bind(5, now)
      .Run();
  auto q = Prepare("SELECT solves FROM archive WHERE game_id = ?1");
  q.Bind(1, gameId).Step();
  // The transaction still holds the write lock, so this count includes the present solve and no
  // later one; 1 means the game was new to the archive.
  const int64_t solves = q.Int(0);
  tx.Commit();
  return solves;
}

}  // namespace qm::server
