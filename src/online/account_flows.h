#pragma once

// The work behind the account and anonymous-name steps, apart from their screens: a login with the
// local snapshot, the pull or the one-time import and the merge of the anonymous player; a logout
// that gives the device its own data back and registers the anonymous name again; and the
// registration of an anonymous name. Each routine runs on the component that starts it; the
// synchronisation it waits for runs on the routine host and finishes on its own.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "engine/core/routine.h"

namespace qm {

class DispatcherScript;
class UserConf;

class AccountFlows {
 public:
  enum class LoginOutcome { LoggedIn, Offline, EmailNotVerified, Failed };
  struct LoginResult {
    LoginOutcome outcome = LoginOutcome::Failed;
    std::string detail;  // the server's error detail of a failed login
    // After a login: the import or the pull failed (with its error text).
    bool importFailed = false;
    bool syncFailed = false;
    std::string syncError;
  };

  // `disp` may be null (no language, terms or upper-menu steps); `onDone` is called once.
  static eng::Routine LoginRoutine(DispatcherScript* disp, UserConf* userConf, std::string login,
                                   std::string password, bool stayLoggedIn, std::function<void(LoginResult)> onDone);
  // False when the server is unreachable: the player stays logged in.
  static eng::Routine LogoutRoutine(DispatcherScript* disp, UserConf* userConf, std::function<void(bool)> onDone);

  // `anonymousTotal`: the anonymous player's total from before the login's pull replaced the local
  // score with the account's; it is sent first so the server merges the player's real total.
  static eng::Routine MergeAnonymousIntoAccountRoutine(UserConf* userConf, std::optional<int64_t> anonymousTotal);
  static eng::Routine ReRegisterAnonymousAfterLogoutRoutine(UserConf* userConf);

  // Registers this installation under `shortName`; the long name and total score come back from
  // the server, and a higher score this device kept from before is uploaded. `onDone(registered)`.
  static eng::Routine RegisterAnonymousRoutine(DispatcherScript* disp, UserConf* userConf, std::string shortName,
                                               std::function<void(bool)> onDone);
  // The score this device kept before it had an anonymous identity; its key is deleted.
  static int64_t ReadAndClearLegacyLocalScore();
};

}  // namespace qm
