/*
 * Serves the game's HTTP API: accounts and logins, preferences per app, anonymous players,
 * competitions with prizes, short links, an archive of solved games and tutorials. A request
 * passes through the wrapper made by Add, which lets an interceptor answer first, runs the handler
 * and turns exceptions into 409 or 500 replies. Handlers identify the caller where needed, check
 * the input, call the store and answer, mostly in JSON. They run on a thread pool and share one
 * store, so what a handler has read can be out of date by its next store call. The constructor
 * prepares everything, Start binds and listens, Stop ends the listening thread.
 */
#include "server/game_server.h"

#include <httplib.h>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>

#include <charconv>
#include <atomic>
#include <chrono>
#include <memory>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <optional>
#include <regex>

#include "server/json_body.h"
#include "server/periods.h"
#include "server/sqlite_store.h"

namespace qm::server {

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

// Access tokens last 15 minutes and refresh tokens 30 days. Refresh hands the store new expiry
// times for both, so a client that keeps refreshing stays logged in.
constexpr int64_t kAccessSeconds = 15 * 60;
constexpr int64_t kRefreshSeconds = 30 * 24 * 3600;
constexpr int64_t kMailTokenSeconds = 48 * 3600;
// Failed logins are counted over a sliding window. After five failures on one account within 15
// minutes even the right password gets 429, until enough of them are older than the window.
constexpr int64_t kFailureWindowSeconds = 15 * 60;
constexpr int kAccountFailureLimit = 5;
// Counts failures from one address over all logins tried there, known or unknown, so changing the
// login name does not start a new count.
constexpr int kAddressFailureLimit = 20;
constexpr int kMailsPerHour = 5;
constexpr size_t kMaxGameSettings = 64 * 1024;
constexpr size_t kMaxUserGames = 768 * 1024;
constexpr size_t kMaxShortTarget = 16 * 1024;
constexpr size_t kMaxPassword = 256;
// The default cap of ReadBody. The two preference texts can be larger than this, so ReadPrefsBody
// passes kMaxBodyBytes instead.
constexpr size_t kMaxSmallBody = 64 * 1024;

// What a handler returns, and also the out-parameter through which helpers hand back a refusal. A
// default one is an empty 200, so a helper that reports failure must fill it first.
struct Reply {
  int status = 200;
  std::string body;
  std::string contentType = "application/json";
};

Reply Json(int status, const json& value) { return {status, Dump(value), "application/json"}; }
Reply Error(int status, std::string_view detail) { return {status, DetailBody(detail), "application/json"}; }
Reply Invalid(const std::vector<FieldProblem>& problems) { return {422, ValidationBody(problems), "application/json"}; }

// Upper-case digits are refused, so an installation id has just one accepted spelling.
bool IsLowerHex32(const std::string& text) {
  if (text.size() != 32) return false;
  for (const char c : text) {
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  }
  return true;
}

// Checks the characters only: an empty name passes, so callers check the length themselves. The
// cast is needed because isalnum is undefined for negative char values.
bool IsUsername(const std::string& name) {
  for (const char c : name) {
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_' && c != '-') return false;
  }
  return true;
}

bool IsEmail(const std::string& email) {
  const auto at = email.find('@');
  if (at == std::string::npos || at == 0 || email.find('@', at + 1) != std::string::npos) return false;
  const std::string domain = email.substr(at + 1);
  const auto dot = domain.find('.');
  // An empty domain has no dot and returns before back() is evaluated, which would be undefined on
  // an empty string.
  if (dot == std::string::npos || dot == 0 || domain.back() == '.') return false;
  for (const char c : email) {
    if (static_cast<unsigned char>(c) <= ' ' || c == '"' || c == '<' || c == '>' || c == '\\') return false;
  }
  return email.size() <= 254;
}

// Letters, digits and "_-@." as the client's own rule; non-ASCII letters pass, but not the
// invisible and direction-changing marks of the General Punctuation block and beyond.
bool IsShortName(const std::string& name) {
  for (size_t i = 0; i < name.size();) {
    const auto c = static_cast<unsigned char>(name[i]);
    if (c < 0x80) {
      if (!std::isalnum(c) && c != '_' && c != '-' && c != '@' && c != '.') return false;
      ++i;
      continue;
    }
    uint32_t cp = 0;
    size_t len = 0;
    // The leading bits of a UTF-8 sequence give its length: 110 starts two bytes, 1110 three and
    // 11110 four. A stray continuation byte matches none of them and is refused.
    if ((c >> 5) == 0x6) {
      cp = c & 0x1F;
      len = 2;
    } else if ((c >> 4) == 0xE) {
      cp = c & 0x0F;
      len = 3;
    } else if ((c >> 3) == 0x1E) {
      cp = c & 0x07;
      len = 4;
    } else {
      return false;
    }
    // A sequence cut off by the end of the name is refused here, before the loop below would read
    // past it.
    if (i + len > name.size()) return false;
    // Each continuation byte adds six bits. For the bytes C3 A9 the first leaves 3, and 3 << 6 |
    // 0x29 gives 0xE9, the letter é.
    for (size_t k = 1; k < len; ++k) cp = (cp << 6) | (static_cast<unsigned char>(name[i + k]) & 0x3F);
    // The lower bound also refuses ASCII in overlong form: C0 AF decodes to 0x2F. 0xD7 and 0xF7
    // are the multiplication and division signs that sit among the Latin-1 letters, D800 to DFFF
    // are surrogates, and FE00 to FE0F are variation selectors.
    if (cp < 0xC0 || cp == 0xD7 || cp == 0xF7 || (cp >= 0x2000 && cp <= 0x2BFF) || (cp >= 0x3000 && cp <= 0x303F) ||
        (cp >= 0xD800 && cp <= 0xDFFF) || (cp >= 0xFE00 && cp <= 0xFE0F) || (cp >= 0xFFF0 && cp <= 0xFFFF) ||
        cp >= 0xE0000) {
      return false;
    }
    i += len;
  }
  return true;
}

// In the default C locale this changes ASCII letters only; the bytes of other UTF-8 characters
// stay as they are.
std::string Lower(std::string text) {
  for (auto& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

// The whole text must be a number above zero: "12" gives 12, while "12a", "0" and an empty text
// give nothing. Overflow is reported by from_chars and refused the same way.
std::optional<int64_t> PathId(const std::string& text) {
  int64_t value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || end != text.data() + text.size() || value <= 0) return std::nullopt;
  return value;
}

}  // namespace

// Holds the handlers and the state they share. It keeps a reference to the ServerConfig it is
// given, so that object must stay in place while routes run. Handlers only read the content and
// the rules; changes go through the store.
class GameServer::Routes {
 public:
  // Members are built in order, and rules_ needs content_ loaded. Rules from the config win;
  // otherwise PoolRules draws on the competition games of the content, and without such games
  // ChainRules is used. InitCrypto must have run before, because the dummy hash is made here. A
  // content folder that cannot be loaded throws, so no server comes into being.
  explicit Routes(ServerConfig& config)
      : config_(config),
        content_(Content::Load(config.contentDir)),
        store_(std::make_unique<SqliteStore>(PrepareData(config.dataDir))),
        rules_(config.rules                             ? config.rules
               : content_.competitionGames.empty() ? std::shared_ptr<const CompetitionRules>(std::make_shared<ChainRules>())
                                                   : std::make_shared<PoolRules>(content_.competitionGames)),
        dummyHash_(HashPassword("not a password of anyone", config.passwordCost)) {}

  void Register(httplib::Server& http);
  // Worker threads may call this at the same time, so a log function from the config must cope
  // with concurrent calls.
  void Log(std::string_view line) const {
    if (config_.log) {
      config_.log(line);
    } else {
      std::cerr << line << std::endl;
    }
  }

 private:
  using Handler = Reply (Routes::*)(const httplib::Request&);

  // Runs while store_ is being initialised, so the folder exists before the database is opened in
  // it. Creating the outbox creates the data folder above it too.
  static fs::path PrepareData(const fs::path& dir) {
    fs::create_directories(dir / "outbox");
    // Hashes, digests and addresses live here: for the server's user only.
    ::chmod(dir.c_str(), 0700);
    return dir / "quelmira-server.db";
  }

  // Whole seconds since the Unix epoch. Expiry times, periods and attempt windows in this class
  // are all computed from it, so a clock from the config moves them together.
  int64_t Now() const {
    if (config_.clock) return config_.clock();
    return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
  }

  void Add(httplib::Server& http, const char* method, const std::string& pattern, Handler handler);

  // Helpers shared by the routes.
  // Bodies are small but for the preferences; a tighter cap bounds what parsing one may cost.
  bool ReadBody(const httplib::Request& req, json& body, Reply& error, size_t maxBytes = kMaxSmallBody) const;
  // In the helpers that take an error, an empty or false result means that error has been filled,
  // and the caller returns it as it stands.
  std::optional<std::string> App(const httplib::Request& req, Reply& error) const;
  std::optional<int64_t> BearerUser(const httplib::Request& req, Reply& error);
  std::optional<int64_t> Player(const httplib::Request& req, Reply& error);
  std::string IssueLogin(int64_t userId, std::string& refresh);
  json Tokens(const std::string& access, const std::string& refresh) const;
  json Profile(const UserRow& user) const;
  static json PrefsJson(const PrefsRow& prefs);
  static json AnonymousJson(const PlayerRow& player);
  void SendVerificationMail(int64_t userId, const std::string& email);
  std::optional<CompetitionRow> CurrentCompetition(const Tournament& tournament);
  json GameBlock(int64_t competitionId, int seq);
  bool ReadPrefsBody(const httplib::Request& req, PrefsRow& values, Reply& error) const;
  // The account of the bearer token and the app of the query.
  bool UserAndApp(const httplib::Request& req, int64_t& userId, std::string& app, Reply& error);
  // The player a competition or collectible request speaks for, once the app is known.
  bool PlayerAndApp(const httplib::Request& req, int64_t& player, Reply& error);
  // The competition named by the path, with its tournament; refuses one that has ended.
  bool RunningCompetition(const httplib::Request& req, CompetitionRow& competition, const Tournament*& tournament,
                          Reply& error);
  Reply WritePrefs(const httplib::Request& req, bool importOnce);
  static std::string InstallationField(FieldReader& fields);
  static std::string EmailField(FieldReader& fields);

  Reply Health(const httplib::Request& req);
  Reply StaticCollectible(const httplib::Request& req);
  Reply RegisterUser(const httplib::Request& req);
  Reply Login(const httplib::Request& req);
  Reply VerifyEmail(const httplib::Request& req);
  Reply ResendVerification(const httplib::Request& req);
  Reply Refresh(const httplib::Request& req);
  Reply Logout(const httplib::Request& req);
  Reply GetMe(const httplib::Request& req);
  Reply PatchMe(const httplib::Request& req);
  Reply DeleteMe(const httplib::Request& req);
  Reply AcceptTerms(const httplib::Request& req);
  Reply GetPrefs(const httplib::Request& req);
  Reply PutPrefs(const httplib::Request& req);
  Reply ImportLocal(const httplib::Request& req);
  Reply AnonymousRegister(const httplib::Request& req);
  Reply AnonymousMe(const httplib::Request& req);
  Reply AnonymousScore(const httplib::Request& req);
  Reply AnonymousMerge(const httplib::Request& req);
  Reply Collectibles(const httplib::Request& req);
  Reply ActiveCompetitions(const httplib::Request& req);
  Reply StartCompetition(const httplib::Request& req);
  Reply CancelCompetition(const httplib::Request& req);
  Reply Unsubscribe(const httplib::Request& req);
  Reply Solve(const httplib::Request& req);
  Reply GameList(const httplib::Request& req);
  Reply CreateShort(const httplib::Request& req);
  Reply GetShort(const httplib::Request& req);
  Reply ArchiveSolve(const httplib::Request& req);
  Reply Tutorial(const httplib::Request& req);

  ServerConfig& config_;
  Content content_;
  std::unique_ptr<Store> store_;
  std::shared_ptr<const CompetitionRules> rules_;
  // Must be made with the same cost as the stored password hashes, or the two paths in Login would
  // take different times.
  std::string dummyHash_;
};

// Registers a handler inside a wrapper that gives all routes the same error handling. The lambda
// captures this, so the Routes object must live as long as the HTTP server can call it. Only the
// five methods tested below are known; another name registers no route.
void GameServer::Routes::Add(httplib::Server& http, const char* method, const std::string& pattern, Handler handler) {
  auto wrapped = [this, handler](const httplib::Request& req, httplib::Response& res) {
    // True means the interceptor has dealt with the request, so the handler must not run and res
    // is left as it is.
    if (config_.interceptor && config_.interceptor->Intercept(req, res)) return;
    Reply reply;
    try {
      reply = (this->*handler)(req);
    } catch (const std::bad_optional_access&) {
      // A row went away under a concurrent request (a deletion, a merge) after this one wrote it.
      reply = Error(409, "The record changed meanwhile; try again");
    } catch (const std::exception& e) {
      // The exception text goes to the log alone; the client gets a fixed sentence, so details
      // such as database messages do not reach it.
      Log(std::string("error: ") + req.method + " " + req.path + ": " + e.what());
      reply = Error(500, "Internal server error");
    }
    res.status = reply.status;
    // HTTP allows no body with a 204, so set_content is skipped.
    if (reply.status == 204) return;
    res.set_content(reply.body, reply.contentType.c_str());
  };
  const std::string m = method;
  if (m == "GET") http.Get(pattern, wrapped);
  if (m == "POST") http.Post(pattern, wrapped);
  if (m == "PUT") http.Put(pattern, wrapped);
  if (m == "PATCH") http.Patch(pattern, wrapped);
  if (m == "DELETE") http.Delete(pattern, wrapped);
}

// The library matches a pattern against the whole path and hands its groups to the handler as
// req.matches[1] and [2]. The digit limits keep numbers within their types: 18 digits fit int64_t,
// and 9 digits fit int, which Solve relies on when it narrows the game number.
void GameServer::Routes::Register(httplib::Server& http) {
  const std::string api = "/api/v1";
  Add(http, "GET", "/health", &Routes::Health);
  Add(http, "GET", R"(/static/collectibles/([^/]+)\.png)", &Routes::StaticCollectible);
  Add(http, "POST", api + "/auth/register", &Routes::RegisterUser);
  Add(http, "POST", api + "/auth/login", &Routes::Login);
  Add(http, "POST", api + "/auth/verify-email", &Routes::VerifyEmail);
  Add(http, "POST", api + "/auth/resend-verification", &Routes::ResendVerification);
  Add(http, "POST", api + "/auth/refresh", &Routes::Refresh);
  Add(http, "POST", api + "/auth/logout", &Routes::Logout);
  Add(http, "GET", api + "/users/me", &Routes::GetMe);
  Add(http, "PATCH", api + "/users/me", &Routes::PatchMe);
  Add(http, "DELETE", api + "/users/me", &Routes::DeleteMe);
  Add(http, "POST", api + "/users/me/accept-terms", &Routes::AcceptTerms);
  Add(http, "GET", api + "/users/me/prefs", &Routes::GetPrefs);
  Add(http, "PUT", api + "/users/me/prefs", &Routes::PutPrefs);
  Add(http, "POST", api + "/users/me/prefs/import-local", &Routes::ImportLocal);
  Add(http, "POST", api + "/anonymous/register", &Routes::AnonymousRegister);
  Add(http, "GET", api + "/anonymous/me", &Routes::AnonymousMe);
  Add(http, "PUT", api + "/anonymous/me/score", &Routes::AnonymousScore);
  Add(http, "POST", api + "/anonymous/merge", &Routes::AnonymousMerge);
  Add(http, "GET", api + "/collectibles", &Routes::Collectibles);
  Add(http, "GET", api + "/competitions/active", &Routes::ActiveCompetitions);
  Add(http, "POST", api + R"(/competitions/(\d{1,18})/start)", &Routes::StartCompetition);
  Add(http, "POST", api + R"(/competitions/(\d{1,18})/cancel)", &Routes::CancelCompetition);
  Add(http, "POST", api + R"(/tournaments/(\d{1,18})/unsubscribe)", &Routes::Unsubscribe);
  Add(http, "POST", api + R"(/competitions/(\d{1,18})/games/(\d{1,9})/solve)", &Routes::Solve);
  Add(http, "GET", api + R"(/game-lists/([^/]+))", &Routes::GameList);
  Add(http, "POST", api + "/url-shorts", &Routes::CreateShort);
  Add(http, "GET", api + R"(/url-shorts/([^/]+))", &Routes::GetShort);
  Add(http, "POST", api + "/games/archive/solve", &Routes::ArchiveSolve);
  Add(http, "GET", api + R"(/tutorials/([^/]+))", &Routes::Tutorial);
}

// ---- helpers ----

bool GameServer::Routes::ReadBody(const httplib::Request& req, json& body, Reply& error, size_t maxBytes) const {
  BodyError problem;
  if (ReadJsonObject(req.body, body, problem, maxBytes)) return true;
  error = Error(problem.status, problem.detail);
  return false;
}

// A missing parameter reads as an empty string and is refused like a malformed one. IsUsername is
// borrowed for its character set; the length limit is tested here.
std::optional<std::string> GameServer::Routes::App(const httplib::Request& req, Reply& error) const {
  const std::string app = req.get_param_value("app");
  if (app.empty() || app.size() > 32 || !IsUsername(app)) {
    error = Invalid({{"string_pattern_mismatch", "app", "An application code of 1-32 letters, digits, _ or -", "query"}});
    return std::nullopt;
  }
  return app;
}

// Finds the account by the digest of the token, since the store is never handed the token itself.
// The <= in the size test also refuses a header that ends right after the prefix.
std::optional<int64_t> GameServer::Routes::BearerUser(const httplib::Request& req, Reply& error) {
  const std::string header = req.get_header_value("Authorization");
  static constexpr std::string_view kPrefix = "Bearer ";
  if (header.size() <= kPrefix.size() || header.compare(0, kPrefix.size(), kPrefix) != 0) {
    error = Error(401, "Not authenticated");
    return std::nullopt;
  }
  const auto user = store_->UserForAccessToken(Sha256(header.substr(kPrefix.size())), Now());
  if (!user) error = Error(401, "Invalid or expired token");
  return user;
}

// The player a competition or collectible request speaks for: the account of the bearer token,
// or else the anonymous installation named in the query.
std::optional<int64_t> GameServer::Routes::Player(const httplib::Request& req, Reply& error) {
  // A request with this header is judged by it alone. A bad token gives 401 even if the query
  // names an installation, so an expired login does not quietly turn into play as the anonymous
  // player.
  if (req.has_header("Authorization")) {
    const auto user = BearerUser(req, error);
    if (!user) return std::nullopt;
    return store_->PlayerForUser(*user, Now());
  }
  const std::string installation = req.get_param_value("installation_id");
  if (installation.empty()) {
    error = Error(401, "Not authenticated");
    return std::nullopt;
  }
  if (!IsLowerHex32(installation)) {
    error = Invalid({{"string_pattern_mismatch", "installation_id", "32 lower-case hexadecimal digits", "query"}});
    return std::nullopt;
  }
  const auto player = store_->FindAnonymous(installation);
  if (!player) {
    error = Error(404, "Unknown installation");
    return std::nullopt;
  }
  return player->id;
}

// Returns the access token and hands the refresh token back through the parameter. The store gets
// only their digests, so the plain values exist just for the reply and a lost token can only be
// replaced.
std::string GameServer::Routes::IssueLogin(int64_t userId, std::string& refresh) {
  const std::string access = RandomToken();
  refresh = RandomToken();
  const int64_t now = Now();
  store_->CreateLogin(userId, Sha256(access), now + kAccessSeconds, Sha256(refresh), now + kRefreshSeconds, now);
  return access;
}

json GameServer::Routes::Tokens(const std::string& access, const std::string& refresh) const {
  return {{"access_token", access}, {"refresh_token", refresh}, {"token_type", "bearer"}};
}

// A termsAcceptedAt of 0 stands for terms not accepted and gives an empty string; formatted as a
// time it would read as 1 January 1970.
json GameServer::Routes::Profile(const UserRow& user) const {
  return {{"id", user.id},
          {"username", user.username},
          {"email", user.email},
          {"pending_email", user.pendingEmail},
          {"email_verified", user.emailVerified},
          {"auth_provider", "local"},
          {"terms_version", user.termsVersion},
          {"terms_accepted_at", user.termsAcceptedAt > 0 ? IsoUtc(user.termsAcceptedAt) : ""},
          {"newsletter_opt_in", user.newsletterOptIn}};
}

json GameServer::Routes::PrefsJson(const PrefsRow& prefs) {
  return {{"game_settings", prefs.gameSettings},
          {"user_games", prefs.userGames},
          {"total_score", prefs.totalScore},
          {"local_import_done", prefs.localImportDone}};
}

json GameServer::Routes::AnonymousJson(const PlayerRow& player) {
  return {{"installation_id", player.installationId},
          {"short_name", player.shortName},
          {"long_name", player.longName},
          {"total_score", player.totalScore},
          {"last_activity_at", IsoUtc(player.lastActivityAt)}};
}

// No mail leaves this machine: each mail is a file in the outbox, named by time and chance (never
// by the address), written whole before it appears.
void GameServer::Routes::SendVerificationMail(int64_t userId, const std::string& email) {
  // Anyone may ask for a resend; a few mails an hour per account keep the outbox from filling up.
  const std::string key = "mail:" + std::to_string(userId);
  // With five mails in the last 3600 seconds the sixth is dropped without an exception. Callers
  // then answer as usual: a registration or a change of address still succeeds, only without a
  // mail.
  if (store_->CountAttempts(key, Now() - 3600) >= kMailsPerHour) {
    Log("mail: hourly limit reached; no mail written");
    return;
  }
  // Counted before the mail is written, so a try that fails on the way also uses up part of the
  // hourly allowance.
  store_->AddAttempt(key, Now());
  const std::string token = RandomToken(24);
  // The digest is stored before the mail is written, so a token that can be read in the outbox is
  // already known to the store. The 24 random bytes make a code of 32 characters.
  store_->AddMailToken(Sha256(token), userId, Lower(email), Now() + kMailTokenSeconds);
  const fs::path outbox = config_.dataDir / "outbox";
  const std::string name = std::to_string(Now()) + "-" + RandomBase62(12);
  const fs::path temp = outbox / (name + ".tmp");
  {
    std::ofstream out(temp, std::ios::binary);
    out << "to: " << email << "\n"
        << "subject: Confirm your e-mail address for Quelmira\n"
        << "token: " << token << "\n\n"
        << "Enter this code in the game to confirm your address. It is valid for 48 hours.\n";
    if (!out) throw std::runtime_error("cannot write the outbox");
  }
  ::chmod(temp.c_str(), 0600);
  // Comes last, after the stream has closed and the mode is set. Within one folder a rename is
  // atomic, so a .txt file is complete and has its owner-only mode from the moment it appears.
  fs::rename(temp, outbox / (name + ".txt"));
  Log("mail: verification written to the outbox");
}

// Finds the competition of the current period or creates it on first demand, so no scheduled job
// has to open new periods. The seed depends on the tournament code and the period key, not on who
// asks or when within the period. Without a matching period the result is empty and the tournament
// is left out of the active list.
std::optional<CompetitionRow> GameServer::Routes::CurrentCompetition(const Tournament& tournament) {
  Period period;
  if (!PeriodContaining(tournament.periodKind, Now(), period)) return std::nullopt;
  if (auto found = store_->FindCompetition(tournament.id, period.key)) return found;
  const auto tasks = rules_->MakeTasks(PeriodSeed(tournament.code, period.key), tournament.complexityLevel,
                                       tournament.gamesTotal);
  std::vector<CompetitionGameRow> games;
  for (size_t i = 0; i < tasks.size(); ++i) {
    // Game numbers start at 1: tasks[0] becomes game 1, which is also the next_seq shown to a
    // player without an entry.
    games.push_back({static_cast<int>(i) + 1, TaskGameId(tasks[i]), Dump(tasks[i])});
  }
  // The row passed in has id 0; callers must use the row that comes back.
  return store_->CreateCompetition({0, tournament.id, period.key, period.startsAt, period.endsAt}, games);
}

// A missing game gives JSON null rather than an exception, so the reply then carries a null game.
json GameServer::Routes::GameBlock(int64_t competitionId, int seq) {
  const auto game = store_->CompetitionGame(competitionId, seq);
  if (!game) return nullptr;
  return {{"seq", game->seq}, {"game_id", game->gameId}, {"task", json::parse(game->taskJson)}};
}

// The token is checked before the app code, so a request with neither gets 401 and not 422. The
// outputs are written only when both are valid.
bool GameServer::Routes::UserAndApp(const httplib::Request& req, int64_t& userId, std::string& app, Reply& error) {
  const auto user = BearerUser(req, error);
  if (!user) return false;
  const auto code = App(req, error);
  if (!code) return false;
  userId = *user;
  app = *code;
  return true;
}

// Here the app code is checked first, so a bad one gives 422 whoever asks. The code itself is then
// dropped, because the store calls for competitions and collectibles take no app.
bool GameServer::Routes::PlayerAndApp(const httplib::Request& req, int64_t& player, Reply& error) {
  if (!App(req, error)) return false;
  const auto found = Player(req, error);
  if (!found) return false;
  player = *found;
  return true;
}

bool GameServer::Routes::RunningCompetition(const httplib::Request& req, CompetitionRow& competition,
                                            const Tournament*& tournament, Reply& error) {
  const auto id = PathId(req.matches[1]);
  const auto found = id ? store_->FindCompetitionById(*id) : std::nullopt;
  // A malformed id, an unknown competition and one whose tournament is not in the content all end
  // in the same 404. The last can happen because competitions live in the database while
  // tournaments are read from the content folder at start. The pointer leads into content_ and
  // stays valid as long as the routes do.
  tournament = found ? content_.FindTournament(found->tournamentId) : nullptr;
  if (!tournament) {
    error = Error(404, "Competition not found");
    return false;
  }
  // The end is exclusive: at exactly endsAt the competition is over. As this is tested on each
  // request, a game handed out before the end cannot be solved after it.
  if (Now() >= found->endsAt) {
    error = Error(409, "Competition has ended");
    return false;
  }
  competition = *found;
  return true;
}

// Reads the id and notes any problem in fields, so the caller can collect further problems before
// it answers. The pattern is tested only on non-empty text; an empty one is left to the length
// limits given to Text.
std::string GameServer::Routes::InstallationField(FieldReader& fields) {
  const std::string installation = fields.Text("installation_id", 32, 32);
  if (!installation.empty() && !IsLowerHex32(installation)) {
    fields.Add("string_pattern_mismatch", "installation_id", "32 lower-case hexadecimal digits");
  }
  return installation;
}

std::string GameServer::Routes::EmailField(FieldReader& fields) {
  const std::string email = fields.Text("email", 3, 254);
  if (!email.empty() && !IsEmail(email)) fields.Add("value_error", "email", "value is not a valid email address");
  return email;
}

// ---- health and pictures ----

Reply GameServer::Routes::Health(const httplib::Request&) { return Json(200, {{"status", "ok"}}); }

// The name from the path is only looked up among the loaded collectibles, and the picture is sent
// from memory, so the request never leads to a file access.
Reply GameServer::Routes::StaticCollectible(const httplib::Request& req) {
  const auto* c = content_.FindCollectible(req.matches[1]);
  if (!c) return Error(404, "Not Found");
  return {200, c->png, "image/png"};
}

// ---- accounts ----

Reply GameServer::Routes::RegisterUser(const httplib::Request& req) {
  json body;
  Reply error;
  if (!ReadBody(req, body, error)) return error;
  FieldReader fields(body);
  const std::string username = fields.Text("username", 3, 32);
  if (!username.empty() && !IsUsername(username)) {
    fields.Add("string_pattern_mismatch", "username", "Username may hold only letters, digits, _ and -");
  }
  const std::string email = EmailField(fields);
  const std::string password = fields.Text("password", 8, kMaxPassword);
  if (!fields.Ok()) return Invalid(fields.Problems());

  // Hashing is slow by design, so it comes after the field checks and a malformed request is
  // refused cheaply.
  const std::string hash = HashPassword(password, config_.passwordCost);
  // An empty hash means hashing failed. Stored, it would make an account that no password opens,
  // since VerifyPassword refuses an empty hash.
  if (hash.empty()) return Error(500, "Internal server error");
  int64_t id = 0;
  // CreateUser itself reports a taken name or address. A lookup beforehand would not do, as two
  // registrations at the same moment could both pass it.
  switch (store_->CreateUser(username, Lower(email), hash, Now(), id)) {
    case CreateUserResult::UsernameTaken:
      return Error(409, "Username already taken");
    case CreateUserResult::EmailTaken:
      return Error(409, "Email already registered");
    case CreateUserResult::Created:
      break;
  }
  SendVerificationMail(id, Lower(email));
  // No tokens are issued here, because Login refuses the account until its address is confirmed.
  // If the row is gone already, value() throws and the wrapper answers 409.
  return Json(201, Profile(store_->FindUser(id).value()));
}

Reply GameServer::Routes::Login(const httplib::Request& req) {
  json body;
  Reply error;
  if (!ReadBody(req, body, error)) return error;
  FieldReader fields(body);
  const std::string login = fields.Text("login", 1, 254);
  const std::string password = fields.Text("password", 1, kMaxPassword);
  if (!fields.Ok()) return Invalid(fields.Problems());

  const int64_t now = Now();
  const std::string addressKey = "addr:" + req.remote_addr;
  // Tested before the user is looked up, so a blocked address gets the same answer for known and
  // unknown logins and costs no password hash.
  if (store_->CountAttempts(addressKey, now - kFailureWindowSeconds) >= kAddressFailureLimit) {
    return Error(429, "Too many failed logins; try again later");
  }
  const auto user = store_->FindUserByLogin(login);
  // Built from the account id and not from the typed login, so failures count together however the
  // login was written. It stays empty for an unknown login, whose failure counts against the
  // address only.
  const std::string accountKey = user ? "user:" + std::to_string(user->id) : std::string();
  if (user && store_->CountAttempts(accountKey, now - kFailureWindowSeconds) >= kAccountFailureLimit) {
    return Error(429, "Too many failed logins; try again later");
  }
  // An unknown login costs the same hash as a known one, so timing does not tell them apart.
  const bool good = VerifyPassword(user ? user->passwordHash : dummyHash_, password) && user;
  if (!good) {
    store_->AddAttempt(addressKey, now);
    if (user) store_->AddAttempt(accountKey, now);
    return Error(401, "Invalid login or password");
  }
  // Clears the count of this account only. The address keeps its failures, so one good login does
  // not wipe out those made on other accounts from there.
  store_->ClearAttempts(accountKey);
  // Comes after the password check, so only someone who knows the password learns that the address
  // is unconfirmed.
  if (!user->emailVerified) return Error(403, "EMAIL_NOT_VERIFIED");
  std::string refresh;
  const std::string access = IssueLogin(user->id, refresh);
  return Json(200, Tokens(access, refresh));
}

Reply GameServer::Routes::VerifyEmail(const httplib::Request& req) {
  json body;
  Reply error;
  if (!ReadBody(req, body, error)) return error;
  FieldReader fields(body);
  const std::string token = fields.Text("token", 1, 256);
  if (!fields.Ok()) return Invalid(fields.Problems());
  // The store knows only the digest, so the token is hashed before the lookup. Unknown and expired
  // tokens share one answer.
  const auto userId = store_->UseMailToken(Sha256(token), Now());
  if (!userId) return Error(400, "Invalid or expired verification token");
  return Json(200, Profile(store_->FindUser(*userId).value()));
}

Reply GameServer::Routes::ResendVerification(const httplib::Request& req) {
  json body;
  Reply error;
  if (!ReadBody(req, body, error)) return error;
  FieldReader fields(body);
  const std::string email = EmailField(fields);
  if (!fields.Ok()) return Invalid(fields.Problems());
  // The answer is the same whether or not the address is known, so it tells nobody who is here.
  if (const auto user = store_->FindUserByEmail(email)) {
    // A pending address goes first, so a verified account that is changing its address gets the
    // mail at the new one. Otherwise only an unverified account gets a mail; a verified one with
    // nothing pending gets none.
    if (Lower(user->pendingEmail) == Lower(email)) {
      SendVerificationMail(user->id, user->pendingEmail);
    } else if (!user->emailVerified) {
      SendVerificationMail(user->id, user->email);
    }
  }
  return Json(200, {{"detail", "If the address belongs to an unverified account, a new mail is on its way"}});
}

Reply GameServer::Routes::Refresh(const httplib::Request& req) {
  json body;
  Reply error;
  if (!ReadBody(req, body, error)) return error;
  FieldReader fields(body);
  const std::string old = fields.Text("refresh_token", 1, 256);
  if (!fields.Ok()) return Invalid(fields.Problems());
  // The new pair is made before the old token is examined, so a single store call can check the
  // old one and record its successor. Unless the result is Rotated, the pair is dropped unused.
  const std::string access = RandomToken();
  const std::string refresh = RandomToken();
  const int64_t now = Now();
  switch (store_->RotateRefresh(Sha256(old), Sha256(access), now + kAccessSeconds, Sha256(refresh),
                                now + kRefreshSeconds, now)) {
    case RotateResult::Rotated:
      return Json(200, Tokens(access, refresh));
    // A client must replace its refresh token after each refresh; sending the earlier one again
    // lands here and costs it the login.
    case RotateResult::Reused:
      Log("auth: a used refresh token came back; its login was ended");
      return Error(401, "Refresh token reused; please log in again");
    case RotateResult::Expired:
      return Error(401, "Refresh token expired");
    case RotateResult::Unknown:
      break;
  }
  return Error(401, "Invalid refresh token");
}

Reply GameServer::Routes::Logout(const httplib::Request& req) {
  json body;
  Reply error;
  if (!ReadBody(req, body, error)) return error;
  FieldReader fields(body);
  // The minimum of 0 lets a client without a token log out too. The login is found by the refresh
  // token and not by a bearer token, so logout still works once the access token has expired, and
  // the answer does not tell whether a login was ended.
  const std::string refresh = fields.Text("refresh_token", 0, 256);
  if (!fields.Ok()) return Invalid(fields.Problems());
  if (!refresh.empty()) store_->EndLoginByRefresh(Sha256(refresh));
  return Json(200, {{"detail", "Logged out"}});
}

Reply GameServer::Routes::GetMe(const httplib::Request& req) {
  Reply error;
  const auto userId = BearerUser(req, error);
  if (!userId) return error;
  const auto user = store_->FindUser(*userId);
  // The account can be deleted between the token check and this lookup; the client is then told
  // that its token is no longer valid.
  if (!user) return Error(401, "Invalid or expired token");
  return Json(200, Profile(*user));
}

Reply GameServer::Routes::PatchMe(const httplib::Request& req) {
  Reply error;
  const auto userId = BearerUser(req, error);
  if (!userId) return error;
  json body;
  if (!ReadBody(req, body, error)) return error;
  auto user = store_->FindUser(*userId);
  if (!user) return Error(401, "Invalid or expired token");
  FieldReader fields(body);
  // A field left out of the body keeps its current value, so a request can change one without the
  // other. OptionalText is given only a maximum, so the minimum of 3 is tested below.
  const std::string username = fields.OptionalText("username", 32, user->username);
  if (fields.Ok() && (Utf16Length(username) < 3 || !IsUsername(username))) {
    fields.Add(Utf16Length(username) < 3 ? "string_too_short" : "string_pattern_mismatch", "username",
               "Username needs 3-32 letters, digits, _ or -");
  }
  const std::string email = fields.OptionalText("email", 254, user->email);
  if (fields.Ok() && !IsEmail(email)) fields.Add("value_error", "email", "value is not a valid email address");
  if (!fields.Ok()) return Invalid(fields.Problems());

  if (store_->UsernameTakenByOther(username, user->id)) return Error(409, "Username already taken");
  std::string pending;
  // Compared without regard to case, so a change of capitals alone sends no mail. A real change is
  // passed on only as the pending address, in lower case; the confirmed address is not touched
  // here. Without a change pending stays empty.
  const bool changesEmail = Lower(email) != Lower(user->email);
  if (changesEmail) {
    if (store_->EmailTakenByOther(email, user->id)) return Error(409, "Email already registered");
    pending = Lower(email);
  }
  store_->UpdateProfile(user->id, username, pending);
  // Sent after the pending address is stored, so the token in the mail has something to confirm.
  if (changesEmail) SendVerificationMail(user->id, pending);
  return Json(200, Profile(store_->FindUser(user->id).value()));
}

Reply GameServer::Routes::DeleteMe(const httplib::Request& req) {
  Reply error;
  const auto userId = BearerUser(req, error);
  if (!userId) return error;
  store_->DeleteUser(*userId);
  return {204, "", "application/json"};
}

Reply GameServer::Routes::AcceptTerms(const httplib::Request& req) {
  Reply error;
  const auto userId = BearerUser(req, error);
  if (!userId) return error;
  json body;
  if (!ReadBody(req, body, error)) return error;
  FieldReader fields(body);
  const std::string version = fields.Text("terms_version", 1, 32);
  // Leaving the field out counts as no, and the value is handed to the store on each acceptance,
  // so a client that wants to keep an earlier yes must send it again.
  const bool newsletter = fields.OptionalBool("newsletter_opt_in", false);
  if (!fields.Ok()) return Invalid(fields.Problems());
  store_->SetTerms(*userId, version, newsletter, Now());
  // Read back after the write, so the reply shows what is stored. A user deleted meanwhile gives
  // 401 here.
  const auto user = store_->FindUser(*userId);
  if (!user) return Error(401, "Invalid or expired token");
  return Json(200, Profile(*user));
}

// ---- preferences ----

bool GameServer::Routes::ReadPrefsBody(const httplib::Request& req, PrefsRow& values, Reply& error) const {
  json body;
  if (!ReadBody(req, body, error, kMaxBodyBytes)) return false;
  FieldReader fields(body);
  values.gameSettings = fields.Text("game_settings", 0, kMaxGameSettings);
  values.userGames = fields.Text("user_games", 0, kMaxUserGames);
  values.totalScore = fields.Int("total_score", 0);
  if (!fields.Ok()) {
    error = Invalid(fields.Problems());
    return false;
  }
  // An empty string is not valid JSON but an empty object is, so a client that sends no settings
  // still leaves text that parses. Otherwise both texts are passed on as they came.
  if (values.gameSettings.empty()) values.gameSettings = "{}";
  if (values.userGames.empty()) values.userGames = "{}";
  return true;
}

Reply GameServer::Routes::GetPrefs(const httplib::Request& req) {
  Reply error;
  int64_t userId = 0;
  std::string app;
  if (!UserAndApp(req, userId, app, error)) return error;
  return Json(200, PrefsJson(store_->GetPrefs(userId, app)));
}

// Shared by the normal write and the one-time import, which differ only in the store call. The
// reply is built from the row the store returns and not from the values sent, so clients must take
// the answer as the current state.
Reply GameServer::Routes::WritePrefs(const httplib::Request& req, bool importOnce) {
  Reply error;
  int64_t userId = 0;
  std::string app;
  if (!UserAndApp(req, userId, app, error)) return error;
  PrefsRow values;
  if (!ReadPrefsBody(req, values, error)) return error;
  return Json(200, PrefsJson(importOnce ? store_->ImportLocalPrefs(userId, app, values)
                                        : store_->PutPrefs(userId, app, values)));
}

Reply GameServer::Routes::PutPrefs(const httplib::Request& req) { return WritePrefs(req, false); }

Reply GameServer::Routes::ImportLocal(const httplib::Request& req) { return WritePrefs(req, true); }

// ---- anonymous players ----

Reply GameServer::Routes::AnonymousRegister(const httplib::Request& req) {
  Reply error;
  if (!App(req, error)) return error;
  json body;
  if (!ReadBody(req, body, error)) return error;
  FieldReader fields(body);
  const std::string installation = InstallationField(fields);
  const std::string shortName = fields.Text("short_name", 1, 20);
  if (!shortName.empty() && !IsShortName(shortName)) {
    fields.Add("string_pattern_mismatch", "short_name", "Letters, digits, _, -, @ and . only");
  }
  if (!fields.Ok()) return Invalid(fields.Problems());

  const auto existing = store_->FindAnonymous(installation);
  // Registering again under the same short name changes nothing, so a client may repeat the call.
  // A different short name goes on to the loop and gets a new long name.
  if (existing && existing->shortName == shortName) return Json(200, AnonymousJson(*existing));
  // The long name adds a number that makes it unique among the players.
  for (int attempt = 0; attempt < 40; ++attempt) {
    // The first 20 tries draw four digits and the next 20 draw six, for example Fox#0042 and later
    // Fox#004217. A short name that very many players share thus still has free numbers. A false
    // result from RegisterAnonymous leads to the next draw.
    const uint64_t span = attempt < 20 ? 10000 : 1000000;
    char suffix[16];
    std::snprintf(suffix, sizeof suffix, attempt < 20 ? "%04llu" : "%06llu",
                  static_cast<unsigned long long>(RandomU64() % span));
    if (store_->RegisterAnonymous(installation, shortName, shortName + "#" + suffix, Now())) {
      return Json(200, AnonymousJson(store_->FindAnonymous(installation).value()));
    }
  }
  return Error(503, "No free long name; try another short name");
}

Reply GameServer::Routes::AnonymousMe(const httplib::Request& req) {
  Reply error;
  if (!App(req, error)) return error;
  // Does not go through Player: this route speaks for the installation in the query even when the
  // request carries a bearer token.
  const std::string installation = req.get_param_value("installation_id");
  if (!IsLowerHex32(installation)) {
    return Invalid({{"string_pattern_mismatch", "installation_id", "32 lower-case hexadecimal digits", "query"}});
  }
  const auto player = store_->FindAnonymous(installation);
  if (!player) return Error(404, "Unknown installation");
  return Json(200, AnonymousJson(*player));
}

Reply GameServer::Routes::AnonymousScore(const httplib::Request& req) {
  Reply error;
  if (!App(req, error)) return error;
  json body;
  if (!ReadBody(req, body, error)) return error;
  FieldReader fields(body);
  const std::string installation = InstallationField(fields);
  const int64_t total = fields.Int("total_score", 0);
  if (!fields.Ok()) return Invalid(fields.Problems());
  if (!store_->SetAnonymousScore(installation, total, Now())) return Error(404, "Unknown installation");
  // A merge or deletion can remove the row after the score was set; value() then throws and the
  // wrapper answers 409.
  return Json(200, AnonymousJson(store_->FindAnonymous(installation).value()));
}

Reply GameServer::Routes::AnonymousMerge(const httplib::Request& req) {
  Reply error;
  int64_t userId = 0;
  std::string app;
  if (!UserAndApp(req, userId, app, error)) return error;
  json body;
  if (!ReadBody(req, body, error)) return error;
  FieldReader fields(body);
  const std::string installation = InstallationField(fields);
  if (!fields.Ok()) return Invalid(fields.Problems());
  // Needs both identities: the bearer token names the account that receives, the body names the
  // installation that is merged in. Preferences are kept per app, so the app code goes along, and
  // the reply shows the preferences after the merge.
  const auto prefs = store_->MergeAnonymous(installation, userId, app, Now());
  if (!prefs) return Error(404, "Nothing to merge");
  return Json(200, PrefsJson(*prefs));
}

// ---- collectibles and competitions ----

Reply GameServer::Routes::Collectibles(const httplib::Request& req) {
  Reply error;
  int64_t player = 0;
  if (!PlayerAndApp(req, player, error)) return error;
  json items = json::array();
  for (const auto& owned : store_->Owned(player)) {
    // A player may own a collectible that is not in the content. It is listed all the same, with
    // its code as the name and 0 for id and rating, so a won prize does not vanish.
    const auto* c = content_.FindCollectible(owned.code);
    items.push_back({{"id", c ? c->id : 0},
                     {"code", owned.code},
                     {"name", c ? c->name : owned.code},
                     {"rating", c ? c->rating : 0},
                     {"image_url", "/static/collectibles/" + owned.code + ".png"},
                     {"quantity", owned.quantity}});
  }
  return Json(200, {{"items", items}});
}

Reply GameServer::Routes::ActiveCompetitions(const httplib::Request& req) {
  Reply error;
  int64_t player = 0;
  if (!PlayerAndApp(req, player, error)) return error;
  json items = json::array();
  for (const auto& tournament : content_.tournaments) {
    if (store_->IsUnsubscribed(player, tournament.id)) continue;
    // Asking for this list is what creates the competition of a new period. The test for
    // unsubscribed tournaments comes before it, so a player who left a tournament does not cause a
    // row to be made. Completed and cancelled entries are hidden until the next period brings a
    // new competition.
    const auto competition = CurrentCompetition(tournament);
    if (!competition) continue;
    const auto entry = store_->Entry(player, competition->id);
    if (entry && (entry->completed || entry->cancelled)) continue;
    const auto* prize = content_.FindCollectible(tournament.prizeCode);
    // Without an entry the player sees next_seq 1. The started_at value is null both without an
    // entry and for an entry whose startedAt is still 0.
    items.push_back({{"id", competition->id},
                     {"tournament_id", tournament.id},
                     {"tournament_code", tournament.code},
                     {"tournament_name", tournament.name},
                     {"period_kind", tournament.periodKind},
                     {"period_key", competition->periodKey},
                     {"complexity_level", tournament.complexityLevel},
                     {"prize_collectible_code", tournament.prizeCode},
                     {"prize_collectible_name", prize ? prize->name : ""},
                     {"next_seq", entry ? entry->nextSeq : 1},
                     {"games_total", tournament.gamesTotal},
                     {"starts_at", IsoUtc(competition->startsAt)},
                     {"ends_at", IsoUtc(competition->endsAt)},
                     {"started_at", entry && entry->startedAt > 0 ? json(IsoUtc(entry->startedAt)) : json()}});
  }
  return Json(200, {{"items", items}});
}

Reply GameServer::Routes::StartCompetition(const httplib::Request& req) {
  Reply error;
  int64_t player = 0;
  if (!PlayerAndApp(req, player, error)) return error;
  CompetitionRow competition;
  const Tournament* tournament = nullptr;
  if (!RunningCompetition(req, competition, tournament, error)) return error;
  // An entry that is neither cancelled nor completed passes, so this route also resumes a
  // competition. The reply takes the game number from the entry that StartEntry returns and not a
  // fixed 1, so it can hand out a later game.
  if (const auto entry = store_->Entry(player, competition.id)) {
    if (entry->cancelled) return Error(409, "Competition was cancelled");
    if (entry->completed) return Error(409, "Competition already completed");
  }
  const EntryRow entry = store_->StartEntry(player, competition.id, Now());
  return Json(200, {{"competition_id", competition.id},
                    {"tournament_id", tournament->id},
                    {"tournament_name", tournament->name},
                    {"period_key", competition.periodKey},
                    {"games_total", tournament->gamesTotal},
                    {"next_seq", entry.nextSeq},
                    {"game", GameBlock(competition.id, entry.nextSeq)}});
}

Reply GameServer::Routes::CancelCompetition(const httplib::Request& req) {
  Reply error;
  int64_t player = 0;
  if (!PlayerAndApp(req, player, error)) return error;
  const auto id = PathId(req.matches[1]);
  // Looked up directly and not through RunningCompetition, so a competition that has ended, or
  // whose tournament is not in the content, can still be cancelled.
  const auto competition = id ? store_->FindCompetitionById(*id) : std::nullopt;
  if (!competition) return Error(404, "Competition not found");
  store_->CancelEntry(player, competition->id, Now());
  return Json(200, {{"competition_id", competition->id}, {"cancelled", true}});
}

Reply GameServer::Routes::Unsubscribe(const httplib::Request& req) {
  Reply error;
  int64_t player = 0;
  if (!PlayerAndApp(req, player, error)) return error;
  const auto id = PathId(req.matches[1]);
  // The id in this path is the tournament's and not a competition's. ActiveCompetitions asks by
  // tournament too, so leaving also covers later periods.
  const Tournament* tournament = id ? content_.FindTournament(*id) : nullptr;
  if (!tournament) return Error(404, "Tournament not found");
  store_->Unsubscribe(player, tournament->id);
  return Json(200, {{"tournament_id", tournament->id}, {"unsubscribed", true}});
}

Reply GameServer::Routes::Solve(const httplib::Request& req) {
  Reply error;
  int64_t player = 0;
  if (!PlayerAndApp(req, player, error)) return error;
  CompetitionRow competition;
  const Tournament* tournament = nullptr;
  if (!RunningCompetition(req, competition, tournament, error)) return error;
  const auto seq = PathId(req.matches[2]);
  if (!seq) return Error(404, "Competition game not found");
  const auto entry = store_->Entry(player, competition.id);
  // An entry can exist without having been started, which startedAt 0 marks; the start route must
  // come before a solve.
  if (!entry || entry->startedAt == 0) return Error(409, "Competition not started");
  if (entry->cancelled) return Error(409, "Competition was cancelled");
  if (entry->completed) return Error(409, "Competition already completed");
  // Games are solved strictly in order. With nextSeq 3, sending game 2 again and jumping to game 4
  // both give 409, so a repeated request is not counted twice.
  if (*seq != entry->nextSeq) return Error(409, "Game " + std::to_string(*seq) + " is not the next game");

  json body;
  if (!ReadBody(req, body, error)) return error;
  const json* sol = nullptr;
  // Each level is tested with contains first, because operator[] on a non-const JSON object would
  // insert a missing key. The pointer leads into body, which lives until the handler returns.
  if (body.contains("solution") && body["solution"].is_object() && body["solution"].contains("sol")) {
    sol = &body["solution"]["sol"];
  }
  if (!sol || !sol->is_array() || sol->empty()) {
    return Invalid({{"missing", "solution", "A solution {\"sol\": [[x, y, value], ...]} is required"}});
  }
  const auto game = store_->CompetitionGame(competition.id, static_cast<int>(*seq));
  if (!game) return Error(404, "Competition game not found");
  // Checks against the task in the store, not against anything the client says the task was. An
  // empty string means accepted; other text is the reason, which is passed on to the client.
  const std::string refusal = rules_->CheckSolve(json::parse(game->taskJson), *sol);
  if (!refusal.empty()) return Error(422, "Solution refused: " + refusal);

  bool completed = false;
  // The entry was read earlier, and another request of the same player may have advanced it since.
  // RecordSolve therefore gets the game number again, and its refusal is answered like a game out
  // of order. It also reports through completed whether this was the last game.
  if (!store_->RecordSolve(player, competition.id, static_cast<int>(*seq), tournament->gamesTotal,
                           tournament->prizeCode, completed)) {
    return Error(409, "Game " + std::to_string(*seq) + " is not the next game");
  }
  // After the last game this points one past the end: in a competition of three games, solving
  // game 3 gives next_seq 4 and a null next_game.
  const int next = static_cast<int>(*seq) + 1;
  const bool prize = completed && !tournament->prizeCode.empty();
  return Json(200, {{"competition_id", competition.id},
                    {"solved_seq", *seq},
                    {"next_seq", next},
                    {"completed", completed},
                    {"awarded_collectible_code", prize ? tournament->prizeCode : ""},
                    {"awarded_quantity", prize ? 1 : 0},
                    {"tournament_name", tournament->name},
                    {"period_key", competition.periodKey},
                    {"games_total", tournament->gamesTotal},
                    {"next_game", completed ? json() : GameBlock(competition.id, next)}});
}

// ---- sharing, archive, tutorials ----

Reply GameServer::Routes::GameList(const httplib::Request& req) {
  Reply error;
  if (!App(req, error)) return error;
  const std::string id = req.matches[1];
  const auto it = IsSafeName(id) ? content_.gameLists.find(id) : content_.gameLists.end();
  if (it == content_.gameLists.end()) return Error(404, "Game list not found");
  // A copy, because the id is added to it; content_ is shared by the worker threads and must not
  // be changed here.
  json list = it->second;
  list["id"] = id;
  return Json(200, list);
}

Reply GameServer::Routes::CreateShort(const httplib::Request& req) {
  Reply error;
  if (!App(req, error)) return error;
  json body;
  if (!ReadBody(req, body, error)) return error;
  FieldReader fields(body);
  const std::string target = fields.Text("target", 1, kMaxShortTarget);
  if (!fields.Ok()) return Invalid(fields.Problems());
  // Eight characters out of 62 allow about 218 trillion ids, so a clash is rare. When AddShortLink
  // refuses an id, another one is drawn, up to eight times.
  for (int attempt = 0; attempt < 8; ++attempt) {
    const std::string shortId = RandomBase62(8);
    if (store_->AddShortLink(shortId, target, Now())) return Json(201, {{"short_id", shortId}, {"target", target}});
  }
  return Error(503, "No free short id; try again");
}

Reply GameServer::Routes::GetShort(const httplib::Request& req) {
  Reply error;
  if (!App(req, error)) return error;
  const std::string id = req.matches[1];
  // CreateShort makes ids of exactly eight letters and digits, so other lengths are answered with
  // 404 without asking the store.
  const auto target = IsSafeName(id) && id.size() == 8 ? store_->ShortLinkTarget(id) : std::nullopt;
  if (!target) return Error(404, "Short link not found");
  return Json(200, {{"short_id", id}, {"target", *target}});
}

Reply GameServer::Routes::ArchiveSolve(const httplib::Request& req) {
  Reply error;
  if (!App(req, error)) return error;
  json body;
  if (!ReadBody(req, body, error)) return error;
  FieldReader fields(body);
  // 32 digest bytes make 43 characters of unpadded base64url, and with the seven of the prefix the
  // field is exactly 50 long. The regex is static so that it is compiled once; the language makes
  // that first initialisation thread-safe, and matching does not change it.
  static const std::regex kGameId("sha256:[A-Za-z0-9_-]{43}");
  const std::string gameId = fields.Text("game_id", 50, 50);
  if (!gameId.empty() && !std::regex_match(gameId, kGameId)) {
    fields.Add("string_pattern_mismatch", "game_id", "\"sha256:\" and 43 base64url characters");
  }
  // The conditional yields a temporary copy, whose life the const reference extends to the end of
  // the function. A missing task becomes null and fails the is_object test below.
  const auto& task = body.contains("task") ? body["task"] : json();
  if (!task.is_object() || !task.contains("t") || !task["t"].is_array() || !task.contains("s") || !task["s"].is_array()) {
    fields.Add("missing", "task", "A task {\"t\": [...], \"s\": [...]} is required");
  }
  const auto& solution = body.contains("solution") ? body["solution"] : json();
  if (!solution.is_object() || !solution.contains("sol") || !solution["sol"].is_array()) {
    fields.Add("missing", "solution", "A solution {\"sol\": [...]} is required");
  }
  const int64_t value = fields.Int("solution_value", INT64_MIN);
  if (!fields.Ok()) return Invalid(fields.Problems());
  // Only t and s are kept, so other fields a client puts into the task do not reach the archive.
  const json cleanTask = {{"t", task["t"]}, {"s", task["s"]}};
  // The field check above lets negative values through, and they are raised to 0 here: -5 is
  // handed over as 0.
  const int64_t solves = store_->ArchiveSolve(gameId, Dump(cleanTask), Dump(solution["sol"]), std::max<int64_t>(0, value), Now());
  return Json(200, {{"game_id", gameId}, {"solves", solves}});
}

Reply GameServer::Routes::Tutorial(const httplib::Request& req) {
  const std::string name = req.matches[1];
  const std::string lang = Lower(req.get_param_value("lang"));
  // The language is lower-cased, so DE and de find the same text, while the name must match
  // exactly. No other language steps in for a missing one; the client gets 404 and may ask again.
  const auto it = IsSafeName(name) && IsSafeName(lang) ? content_.tutorials.find({name, lang}) : content_.tutorials.end();
  if (it == content_.tutorials.end()) return Error(404, "Tutorial not available");
  return Json(200, {{"name", name}, {"lang", lang}, {"content", it->second}});
}

// ---- the server ----

GameServer::GameServer(ServerConfig config) : config_(std::move(config)) {
  // Comes before the routes, whose constructor already hashes a password. Routes is given the
  // member config_ and not the parameter, because it keeps a reference.
  InitCrypto();
  routes_ = std::make_unique<Routes>(config_);
  // Either file name alone selects TLS, so a half-filled configuration fails at the validity check
  // below and does not end up serving plain HTTP.
  if (!config_.tlsCertFile.empty() || !config_.tlsKeyFile.empty()) {
    auto tls = std::make_unique<httplib::SSLServer>(config_.tlsCertFile.c_str(), config_.tlsKeyFile.c_str());
    if (!tls->is_valid()) throw std::runtime_error("cannot load the TLS certificate or key");
    http_ = std::move(tls);
  } else {
    http_ = std::make_unique<httplib::Server>();
  }
  auto& http = *http_;
  const int threads = config_.threads;
  // The library takes ownership of the queue and deletes it, hence the bare new. The thread count
  // is captured by value.
  http.new_task_queue = [threads] { return new httplib::ThreadPool(static_cast<size_t>(threads)); };
  // The library refuses larger bodies with 413 before a handler runs; the error handler below
  // gives that answer its JSON text.
  http.set_payload_max_length(kMaxBodyBytes);
  http.set_read_timeout(config_.readTimeoutSeconds, 0);
  http.set_write_timeout(config_.readTimeoutSeconds, 0);
  http.set_keep_alive_timeout(config_.readTimeoutSeconds);
  http.set_keep_alive_max_count(1000);
  // Small JSON answers must not wait for delayed acknowledgements.
  http.set_tcp_nodelay(true);
  http.set_error_handler([](const httplib::Request&, httplib::Response& res) {
    // Error replies of the handlers pass through here as well. They already have a body and are
    // left alone, so only bare errors of the library get a text.
    if (!res.body.empty()) return;
    const char* detail = res.status == 404 ? "Not Found"
                         : res.status == 413 ? "Request body too large"
                         : res.status == 405 ? "Method Not Allowed"
                         : res.status == 400 ? "Bad Request"
                                             : "Request failed";
    res.set_content(DetailBody(detail), "application/json");
  });
  // Method, path and status only: queries and bodies can hold installation ids and tokens.
  auto* routes = routes_.get();
  http.set_logger([routes](const httplib::Request& req, const httplib::Response& res) {
    routes->Log(req.method + " " + req.path + " " + std::to_string(res.status));
  });
  routes_->Register(http);
}

// The thread must be joined before the members go: destroying a std::thread that is still joinable
// ends the program.
GameServer::~GameServer() { Stop(); }

// The HTTP library listens with a backlog of 5, so a burst of players connecting at once would see
// dropped connections and one-second retries. Its socket is not exposed; find it by its port and
// listen again with a full backlog (Linux takes a repeated listen() as a new backlog).
void GameServer::WidenBacklog(int port) {
  for (int fd = 0; fd < 4096; ++fd) {
    int listening = 0;
    socklen_t size = sizeof listening;
    // Closed descriptors, files and sockets that are not listening are passed over here, so only
    // listening sockets get to the port test.
    if (::getsockopt(fd, SOL_SOCKET, SO_ACCEPTCONN, &listening, &size) != 0 || !listening) continue;
    sockaddr_storage address{};
    socklen_t length = sizeof address;
    if (::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) continue;
    // Ports are kept in network byte order, hence ntohs. Other address families give -1, which
    // matches no port.
    const int boundPort = address.ss_family == AF_INET    ? ntohs(reinterpret_cast<sockaddr_in*>(&address)->sin_port)
                          : address.ss_family == AF_INET6 ? ntohs(reinterpret_cast<sockaddr_in6*>(&address)->sin6_port)
                                                          : -1;
    if (boundPort == port) ::listen(fd, SOMAXCONN);
  }
}

bool GameServer::Start() {
  // A second Start on a running server does nothing and reports success.
  if (thread_.joinable()) return true;
  // Port 0 lets the system pick a free port, and port_ then holds the real one for RootUrl. Either
  // way a failed bind ends as a port that is not positive, and Start returns false before a thread
  // exists.
  port_ = config_.port == 0 ? http_->bind_to_any_port(config_.host) : (http_->bind_to_port(config_.host, config_.port) ? config_.port : -1);
  if (port_ <= 0) return false;
  WidenBacklog(port_);
  // Lets the wait below finish if listening ends at once, when is_running would not turn true. It
  // is shared because the thread sets it long after Start has returned.
  auto ended = std::make_shared<std::atomic<bool>>(false);
  thread_ = std::thread([this, ended] {
    http_->listen_after_bind();
    *ended = true;
  });
  // A stop before the loop runs would be lost (the library ignores it) and Stop() would wait for
  // ever; a server stopped right after its start (short tests) hit that.
  while (!http_->is_running() && !*ended) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  routes_->Log("quelmira-server listening on " + RootUrl());
  return true;
}

void GameServer::Stop() {
  // Covers both a server that never started and one already stopped, so the destructor can call
  // this after an explicit Stop.
  if (!thread_.joinable()) return;
  // Must come before stop(): a request still held by the interceptor keeps its worker busy, and
  // the join below waits until the workers are done.
  if (config_.interceptor) config_.interceptor->Release();
  http_->stop();
  thread_.join();
}

// Start fills in port_, so the result is usable only after Start has returned true.
std::string GameServer::RootUrl() const {
  const bool tls = !config_.tlsCertFile.empty();
  return std::string(tls ? "https://" : "http://") + config_.host + ":" + std::to_string(port_);
}

}  // namespace qm::server
