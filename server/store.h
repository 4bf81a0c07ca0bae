#pragma once

// What the routes keep. SQLite serves it here; another database can stand behind the same
// interface. Every operation is one transaction: it either happens whole or not at all.
// Times are seconds since the epoch; tokens arrive here only as digests.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace qm::server {

struct UserRow {
  int64_t id = 0;
  std::string username;
  std::string email;
  std::string pendingEmail;
  std::string passwordHash;
  bool emailVerified = false;
  std::string termsVersion;
  int64_t termsAcceptedAt = 0;  // 0: never
  bool newsletterOptIn = false;
};

struct PrefsRow {
  std::string gameSettings = "{}";
  std::string userGames = "{}";
  int64_t totalScore = 0;
  bool localImportDone = false;
};

struct PlayerRow {
  int64_t id = 0;
  std::optional<int64_t> userId;
  std::string installationId;
  std::string shortName;
  std::string longName;
  int64_t totalScore = 0;
  int64_t lastActivityAt = 0;
};

struct CompetitionRow {
  int64_t id = 0;
  int64_t tournamentId = 0;
  std::string periodKey;
  int64_t startsAt = 0;
  int64_t endsAt = 0;
};

struct CompetitionGameRow {
  int seq = 0;
  std::string gameId;
  std::string taskJson;
};

struct EntryRow {
  int64_t startedAt = 0;
  int nextSeq = 1;
  bool completed = false;
  bool cancelled = false;
};

struct OwnedRow {
  std::string code;
  int64_t quantity = 0;
};

enum class CreateUserResult { Created, UsernameTaken, EmailTaken };
enum class RotateResult { Rotated, Unknown, Expired, Reused };

class Store {
 public:
  virtual ~Store() = default;

  // Accounts. Names and addresses compare without regard to ASCII case.
  virtual CreateUserResult CreateUser(const std::string& username, const std::string& email,
                                      const std::string& passwordHash, int64_t now, int64_t& id) = 0;
  virtual std::optional<UserRow> FindUser(int64_t id) = 0;
  virtual std::optional<UserRow> FindUserByLogin(const std::string& usernameOrEmail) = 0;
  // The account with this address, current or pending.
  virtual std::optional<UserRow> FindUserByEmail(const std::string& email) = 0;
  // Another account already holding this name, or this address (as address or pending address).
  virtual bool UsernameTakenByOther(const std::string& username, int64_t userId) = 0;
  virtual bool EmailTakenByOther(const std::string& email, int64_t userId) = 0;
  virtual void UpdateProfile(int64_t userId, const std::string& username, const std::string& pendingEmail) = 0;
  virtual void SetTerms(int64_t userId, const std::string& version, bool newsletter, int64_t now) = 0;
  // Removes the account with its logins, preferences, player, collectibles and mail tokens.
  virtual bool DeleteUser(int64_t userId) = 0;

  // Verification mail tokens: `email` is the address the token proves.
  virtual void AddMailToken(const std::string& digest, int64_t userId, const std::string& email, int64_t expiresAt) = 0;
  // Uses the token: marks the address verified (moving a pending address in). The user id, or none
  // for an unknown, expired or stale token.
  virtual std::optional<int64_t> UseMailToken(const std::string& digest, int64_t now) = 0;

  // Counted attempts under a key (failed logins of an account or address, mails to an account)
  // since a time.
  virtual int CountAttempts(const std::string& key, int64_t since) = 0;
  virtual void AddAttempt(const std::string& key, int64_t now) = 0;
  virtual void ClearAttempts(const std::string& key) = 0;

  // Logins: a login holds one live refresh token and the access tokens issued under it.
  virtual void CreateLogin(int64_t userId, const std::string& accessDigest, int64_t accessExpires,
                           const std::string& refreshDigest, int64_t refreshExpires, int64_t now) = 0;
  // Replaces a live refresh token by a new pair. A refresh token used before ends its whole login.
  virtual RotateResult RotateRefresh(const std::string& oldRefreshDigest, const std::string& accessDigest,
                                     int64_t accessExpires, const std::string& refreshDigest, int64_t refreshExpires,
                                     int64_t now) = 0;
  virtual std::optional<int64_t> UserForAccessToken(const std::string& accessDigest, int64_t now) = 0;
  // Ends the login the refresh token (current or old) belongs to.
  virtual void EndLoginByRefresh(const std::string& refreshDigest) = 0;

  virtual PrefsRow GetPrefs(int64_t userId, const std::string& app) = 0;
  virtual PrefsRow PutPrefs(int64_t userId, const std::string& app, const PrefsRow& values) = 0;
  // Takes the values unless an import was done before; answers the stored values.
  virtual PrefsRow ImportLocalPrefs(int64_t userId, const std::string& app, const PrefsRow& values) = 0;

  // Players: an account's (made on first use) or an anonymous installation's.
  virtual int64_t PlayerForUser(int64_t userId, int64_t now) = 0;
  virtual std::optional<PlayerRow> FindAnonymous(const std::string& installationId) = 0;
  // Registers or renames; `longName` must be unique (false when another player holds it).
  virtual bool RegisterAnonymous(const std::string& installationId, const std::string& shortName,
                                 const std::string& longName, int64_t now) = 0;
  virtual bool SetAnonymousScore(const std::string& installationId, int64_t totalScore, int64_t now) = 0;
  // Moves the installation's collectibles, competitions and score into the account and removes it.
  virtual std::optional<PrefsRow> MergeAnonymous(const std::string& installationId, int64_t userId,
                                                 const std::string& app, int64_t now) = 0;

  virtual std::vector<OwnedRow> Owned(int64_t playerId) = 0;

  // Competitions: one per tournament and period, with its games made once.
  virtual std::optional<CompetitionRow> FindCompetition(int64_t tournamentId, const std::string& periodKey) = 0;
  virtual std::optional<CompetitionRow> FindCompetitionById(int64_t id) = 0;
  virtual CompetitionRow CreateCompetition(const CompetitionRow& row, const std::vector<CompetitionGameRow>& games) = 0;
  virtual std::optional<CompetitionGameRow> CompetitionGame(int64_t competitionId, int seq) = 0;
  virtual std::optional<EntryRow> Entry(int64_t playerId, int64_t competitionId) = 0;
  virtual EntryRow StartEntry(int64_t playerId, int64_t competitionId, int64_t now) = 0;
  virtual void CancelEntry(int64_t playerId, int64_t competitionId, int64_t now) = 0;
  // Records the solve of game `seq` when it is the next one; the last one completes the entry and
  // grants the prize once. False when `seq` is not the next game.
  virtual bool RecordSolve(int64_t playerId, int64_t competitionId, int seq, int gamesTotal,
                           const std::string& prizeCode, bool& completed) = 0;
  virtual void Unsubscribe(int64_t playerId, int64_t tournamentId) = 0;
  virtual bool IsUnsubscribed(int64_t playerId, int64_t tournamentId) = 0;

  // Short links: false when the id exists already.
  virtual bool AddShortLink(const std::string& shortId, const std::string& target, int64_t now) = 0;
  virtual std::optional<std::string> ShortLinkTarget(const std::string& shortId) = 0;

  // Solved-game archive: one row per game id, counting solves and keeping the best value.
  virtual int64_t ArchiveSolve(const std::string& gameId, const std::string& taskJson, const std::string& solutionJson,
                               int64_t solutionValue, int64_t now) = 0;
};

}  // namespace qm::server
