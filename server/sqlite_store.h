/*
 * Declares the SQLite implementation of Store: one connection for writing and a group of others
 * for reading, each with its own mutex and its own cache of prepared statements. A store call
 * claims a connection by putting a Use on the stack, and Prepare and Exec then work on that
 * connection without being handed it. The claim ends with the scope, so statement handles and
 * per-connection results such as the last row id must be finished with before then.
 */
#pragma once

// The store on one SQLite file: WAL, synchronous FULL (a commit survives a crash or kill -9),
// foreign keys, every statement prepared with bound parameters.

#include <filesystem>
#include <memory>
#include <atomic>
#include <mutex>
#include <vector>
#include <unordered_map>

#include "server/store.h"

// Declared here because the header only holds pointers to them, which spares including files the
// SQLite header.
struct sqlite3;
struct sqlite3_stmt;

namespace qm::server {

class SqliteStore final : public Store {
 public:
  // Opens (creating when missing) the database file; throws std::runtime_error on failure.
  explicit SqliteStore(const std::filesystem::path& file, size_t readers = 8);
  ~SqliteStore() override;
  // A copy would hold the same raw handles as the original. Deleting the copies also leaves the
  // class without move operations.
  SqliteStore(const SqliteStore&) = delete;
  SqliteStore& operator=(const SqliteStore&) = delete;

  CreateUserResult CreateUser(const std::string& username, const std::string& email, const std::string& passwordHash,
                              int64_t now, int64_t& id) override;
  std::optional<UserRow> FindUser(int64_t id) override;
  std::optional<UserRow> FindUserByLogin(const std::string& usernameOrEmail) override;
  std::optional<UserRow> FindUserByEmail(const std::string& email) override;
  bool UsernameTakenByOther(const std::string& username, int64_t userId) override;
  bool EmailTakenByOther(const std::string& email, int64_t userId) override;
  void UpdateProfile(int64_t userId, const std::string& username, const std::string& pendingEmail) override;
  void SetTerms(int64_t userId, const std::string& version, bool newsletter, int64_t now) override;
  bool DeleteUser(int64_t userId) override;
  void AddMailToken(const std::string& digest, int64_t userId, const std::string& email, int64_t expiresAt) override;
  std::optional<int64_t> UseMailToken(const std::string& digest, int64_t now) override;
  int CountAttempts(const std::string& key, int64_t since) override;
  void AddAttempt(const std::string& key, int64_t now) override;
  void ClearAttempts(const std::string& key) override;
  void CreateLogin(int64_t userId, const std::string& accessDigest, int64_t accessExpires,
                   const std::string& refreshDigest, int64_t refreshExpires, int64_t now) override;
  // Say R1 was rotated to R2. Showing R1 again gives Reused, not Unknown, and ends the login, so
  // R2 stops working too. Telling the two results apart requires that spent digests stay on
  // record.
  RotateResult RotateRefresh(const std::string& oldRefreshDigest, const std::string& accessDigest,
                             int64_t accessExpires, const std::string& refreshDigest, int64_t refreshExpires,
                             int64_t now) override;
  std::optional<int64_t> UserForAccessToken(const std::string& accessDigest, int64_t now) override;
  void EndLoginByRefresh(const std::string& refreshDigest) override;
  PrefsRow GetPrefs(int64_t userId, const std::string& app) override;
  PrefsRow PutPrefs(int64_t userId, const std::string& app, const PrefsRow& values) override;
  PrefsRow ImportLocalPrefs(int64_t userId, const std::string& app, const PrefsRow& values) override;
  // Reads like a lookup but may insert the player, so treat it as a write.
  int64_t PlayerForUser(int64_t userId, int64_t now) override;
  std::optional<PlayerRow> FindAnonymous(const std::string& installationId) override;
  bool RegisterAnonymous(const std::string& installationId, const std::string& shortName, const std::string& longName,
                         int64_t now) override;
  bool SetAnonymousScore(const std::string& installationId, int64_t totalScore, int64_t now) override;
  std::optional<PrefsRow> MergeAnonymous(const std::string& installationId, int64_t userId, const std::string& app,
                                         int64_t now) override;
  std::vector<OwnedRow> Owned(int64_t playerId) override;
  std::optional<CompetitionRow> FindCompetition(int64_t tournamentId, const std::string& periodKey) override;
  std::optional<CompetitionRow> FindCompetitionById(int64_t id) override;
  CompetitionRow CreateCompetition(const CompetitionRow& row, const std::vector<CompetitionGameRow>& games) override;
  std::optional<CompetitionGameRow> CompetitionGame(int64_t competitionId, int seq) override;
  std::optional<EntryRow> Entry(int64_t playerId, int64_t competitionId) override;
  EntryRow StartEntry(int64_t playerId, int64_t competitionId, int64_t now) override;
  void CancelEntry(int64_t playerId, int64_t competitionId, int64_t now) override;
  // An entry starts with nextSeq 1. With gamesTotal 3, solves must arrive as 1, 2, 3, and the
  // third sets `completed`; sending 2 again once nextSeq is 3 returns false.
  bool RecordSolve(int64_t playerId, int64_t competitionId, int seq, int gamesTotal, const std::string& prizeCode,
                   bool& completed) override;
  void Unsubscribe(int64_t playerId, int64_t tournamentId) override;
  bool IsUnsubscribed(int64_t playerId, int64_t tournamentId) override;
  bool AddShortLink(const std::string& shortId, const std::string& target, int64_t now) override;
  std::optional<std::string> ShortLinkTarget(const std::string& shortId) override;
  int64_t ArchiveSolve(const std::string& gameId, const std::string& taskJson, const std::string& solutionJson,
                       int64_t solutionValue, int64_t now) override;

  class Statement;
  // The mutex makes this type neither copyable nor movable, so a vector of it has to get its size
  // at construction; push_back or resize would not compile.
  struct Connection {
    sqlite3* db = nullptr;
    // Prepared once, keyed by the statement text's address; used only under `mutex`.
    std::unordered_map<const char*, sqlite3_stmt*> statements;
    // Not recursive: a thread that already holds this connection must not lock it again.
    std::mutex mutex;
  };

 private:
  // Holds a connection for one store call; Prepare and Exec use the connection held.
  class Use {
   public:
    explicit Use(Connection& connection);
    ~Use();
    Use(const Use&) = delete;
    Use& operator=(const Use&) = delete;

   private:
    // Declared first, so it is locked before the other member is set and released after the
    // destructor body has run; both therefore happen under the lock.
    std::lock_guard<std::mutex> guard_;
    Connection* previous_;
  };
  class Transaction;
  // The cache compares pointers, not text, so pass string literals or other text that lives as
  // long as the connection. A reused buffer with new text at the same address would find the old
  // statement.
  Statement Prepare(const char* sql);
  void Exec(const char* sql);
  std::optional<UserRow> UserWhere(const char* sql, const std::string* text, int64_t id);
  PrefsRow PrefsLocked(int64_t userId, const std::string& app);
  void WritePrefs(int64_t userId, const std::string& app, const PrefsRow& values);
  int64_t PlayerForUserLocked(int64_t userId, int64_t now);

  // SQLite keeps row ids and change counts per connection, so read them while the writer is still
  // held, or another thread's write may replace them.
  sqlite3* db_ = nullptr;  // the writer's, for row ids and change counts
  // SQLite lets one connection write at a time; sharing a single one makes this store's writers
  // queue on its mutex.
  Connection writer_;
  // In WAL mode these can read the last committed state while a write is in progress.
  std::vector<Connection> readers_;
  // Atomic, so threads can advance it without a lock; being unsigned, it wraps to 0 on overflow.
  std::atomic<size_t> next_{0};
};

}  // namespace qm::server
