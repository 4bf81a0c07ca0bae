// The account half of the client's contract, over real loopback HTTP.
#include <gtest/gtest.h>

#include "testing/server/contract_testing.h"

namespace qm::server {
namespace {

using contract::Body;
using nlohmann::json;

// Exercises the account endpoints as a client would: each test sends JSON through api_ and checks
// the status and body that come back. GoogleTest builds a new fixture for every test, so each one
// starts with its own server and client, and names such as "alice" can be reused. The contract
// helpers take an account through registration, mail verification and login. Tests that depend on
// time move the server's clock with Advance instead of waiting, and mail is observed through the
// server's outbox.
class Accounts : public ::testing::Test {
 protected:
  // Must stay declared before api_: members are initialised in declaration order and destroyed in
  // reverse, so the client is built from a finished server and goes away before it.
  qm::testing::TestServer server_;
  qm::testing::ApiClient api_{server_};
};

TEST_F(Accounts, RegistrationRefusesInTheValidationForm) {
  // One refused body with the error type and field name expected in the first entry of "detail".
  struct Case {
    json body;
    const char* type;
    const char* field;
  };
  // Each row breaks a single field and keeps the others valid, so detail[0] can only be about that
  // field. The lengths sit just outside the limits where it matters: "seven77" has 7 characters,
  // one short of the 8 accepted below.
  const Case cases[] = {
      {{{"username", "ab"}, {"email", "ab@example.org"}, {"password", "password1"}}, "string_too_short", "username"},
      {{{"username", std::string(33, 'a')}, {"email", "ab@example.org"}, {"password", "password1"}}, "string_too_long", "username"},
      {{{"username", "a b!"}, {"email", "ab@example.org"}, {"password", "password1"}}, "string_pattern_mismatch", "username"},
      {{{"username", "alice"}, {"email", "alice@example.org"}, {"password", "seven77"}}, "string_too_short", "password"},
      {{{"username", "alice"}, {"email", "alice.example.org"}, {"password", "password1"}}, "value_error", "email"},
      {{{"username", "alice"}, {"email", "a@b@example.org"}, {"password", "password1"}}, "value_error", "email"},
      {{{"username", "alice"}, {"email", "alice@localhost"}, {"password", "password1"}}, "value_error", "email"},
      {{{"username", "alice"}, {"password", "password1"}}, "missing", "email"},
      {{{"username", 7}, {"email", "alice@example.org"}, {"password", "password1"}}, "string_type", "username"},
  };
  for (const auto& c : cases) {
    const auto answer = api_.Call("POST", "/auth/register", Body(c.body));
    // ASSERT rather than EXPECT, because the lines below index into "detail", which an answer with
    // another status need not hold as an array.
    ASSERT_EQ(answer.status, 422) << c.body.dump();
    EXPECT_EQ(answer.json["detail"][0]["type"], c.type) << c.body.dump();
    // A braced list of two plain strings becomes a JSON array, here for example ["body","email"],
    // not an object.
    EXPECT_EQ(answer.json["detail"][0]["loc"], json({"body", c.field})) << c.body.dump();
    EXPECT_TRUE(answer.json["detail"][0]["msg"].is_string());
  }
  // Eight units are enough, counted in UTF-16 as the client counts them.
  const auto ok = api_.Call("POST", "/auth/register",
                            Body({{"username", "alice"}, {"email", "alice@example.org"}, {"password", "pässwör8"}}));
  // Each "ä" and "ö" is one UTF-16 unit but two UTF-8 bytes, so this password is 8 units and 10
  // bytes long. The 201 also shows that the refused rows above left nothing behind, since several
  // of them used the same name or address.
  EXPECT_EQ(ok.status, 201) << ok.body;
}

TEST_F(Accounts, NamesAndAddressesAreTakenOnceWhateverTheirCase) {
  contract::Register(api_, "alice");
  // The address is unused, so only the name, differing in case alone, can cause the conflict. The
  // next request turns this round with a free name and a taken address.
  const auto name = api_.Call("POST", "/auth/register",
                              Body({{"username", "ALICE"}, {"email", "other@example.org"}, {"password", "password1"}}));
  EXPECT_EQ(name.status, 409);
  EXPECT_EQ(name.json, json({{"detail", "Username already taken"}}));
  const auto mail = api_.Call("POST", "/auth/register",
                              Body({{"username", "bob"}, {"email", "Alice@Example.org"}, {"password", "password1"}}));
  EXPECT_EQ(mail.status, 409);
  EXPECT_EQ(mail.json, json({{"detail", "Email already registered"}}));
}

TEST_F(Accounts, LoginWaitsForTheVerificationMailOfTheOutbox) {
  contract::Register(api_, "alice", "password1");
  // The password is right, so the missing verification is the only reason left for the 403.
  const auto early = api_.Call("POST", "/auth/login", Body({{"login", "alice"}, {"password", "password1"}}));
  EXPECT_EQ(early.status, 403);
  EXPECT_EQ(early.json, json({{"detail", "EMAIL_NOT_VERIFIED"}}));
  // A wrong password is refused as such, not as unverified.
  EXPECT_EQ(api_.Call("POST", "/auth/login", Body({{"login", "alice"}, {"password", "password2"}})).status, 401);

  EXPECT_EQ(api_.Call("POST", "/auth/verify-email", Body({{"token", "not-a-token"}})).status, 400);
  EXPECT_EQ(api_.Call("POST", "/auth/resend-verification", Body({{"email", "alice@example.org"}})).status, 200);
  // An unknown address gets the same 200 as a registered one, so the status does not tell whether
  // an account exists.
  EXPECT_EQ(api_.Call("POST", "/auth/resend-verification", Body({{"email", "nobody@example.org"}})).status, 200);
  contract::Verify(server_, api_, "alice@example.org");
  // By name or by address, in any case.
  const auto login = contract::LogIn(api_, "ALICE@example.org");
  const auto me = api_.Call("GET", "/users/me", "", login.access);
  ASSERT_EQ(me.status, 200);
  EXPECT_EQ(me.json["username"], "alice");
  EXPECT_EQ(me.json["email"], "alice@example.org");
  EXPECT_EQ(me.json["email_verified"], true);
  EXPECT_EQ(me.json["pending_email"], "");
  EXPECT_EQ(me.json["auth_provider"], "local");
  EXPECT_TRUE(me.json["id"].is_number_integer());
  // A used mail token is spent.
  const auto again = api_.Call("POST", "/auth/verify-email", Body({{"token", *server_.MailToken("alice@example.org")}}));
  // A spent token gets the same status as the invented one above.
  EXPECT_EQ(again.status, 400);
}

TEST_F(Accounts, ResendsAreLimitedPerAccount) {
  contract::Register(api_, "alice");
  // Reads the folder anew on each call and counts every entry since the server started, so
  // registration's own mail would be included.
  const auto mails = [&] {
    return std::distance(std::filesystem::directory_iterator(server_.DataDir() / "outbox"), std::filesystem::directory_iterator{});
  };
  for (int i = 0; i < 10; ++i) {
    EXPECT_EQ(api_.Call("POST", "/auth/resend-verification", Body({{"email", "alice@example.org"}})).status, 200);
  }
  // All ten requests were answered with 200, so the limit shows only in the number of mails, not
  // in the status.
  EXPECT_EQ(mails(), 5);
  // One second past an hour, after which exactly one more mail goes out.
  server_.Advance(3601);
  api_.Call("POST", "/auth/resend-verification", Body({{"email", "alice@example.org"}}));
  EXPECT_EQ(mails(), 6);
  contract::Verify(server_, api_, "alice@example.org");
}

TEST_F(Accounts, RefreshRotatesAndAReusedTokenEndsTheLogin) {
  const auto first = contract::NewAccount(server_, api_, "alice");
  const auto rotated = api_.Call("POST", "/auth/refresh", Body({{"refresh_token", first.refresh}}));
  ASSERT_EQ(rotated.status, 200);
  const std::string access = rotated.json["access_token"];
  const std::string refresh = rotated.json["refresh_token"];
  EXPECT_NE(refresh, first.refresh);
  EXPECT_EQ(api_.Call("GET", "/users/me", "", access).status, 200);

  // The old refresh token comes back: refused, and the whole login with it.
  const auto reused = api_.Call("POST", "/auth/refresh", Body({{"refresh_token", first.refresh}}));
  EXPECT_EQ(reused.status, 401);
  // This access token worked a moment ago and no time has passed, so the refusal comes from the
  // ended login, not from expiry.
  EXPECT_EQ(api_.Call("GET", "/users/me", "", access).status, 401);
  EXPECT_EQ(api_.Call("POST", "/auth/refresh", Body({{"refresh_token", refresh}})).status, 401);
  // Another login of the same account lives on.
  const auto other = contract::LogIn(api_, "alice");
  EXPECT_EQ(api_.Call("GET", "/users/me", "", other.access).status, 200);
}

TEST_F(Accounts, TokensExpire) {
  const auto login = contract::NewAccount(server_, api_, "alice");
  // The access token lives 15 minutes with the end excluded: it works at 899 seconds and is
  // refused at 900.
  server_.Advance(15 * 60 - 1);
  EXPECT_EQ(api_.Call("GET", "/users/me", "", login.access).status, 200);
  server_.Advance(1);
  const auto expired = api_.Call("GET", "/users/me", "", login.access);
  EXPECT_EQ(expired.status, 401);
  EXPECT_EQ(expired.json["detail"], "Invalid or expired token");
  // The refresh token outlives the access token, so an expired session can still be renewed.
  const auto renewed = api_.Call("POST", "/auth/refresh", Body({{"refresh_token", login.refresh}}));
  ASSERT_EQ(renewed.status, 200);
  // Thirty days counted from the renewal, which is when the token sent below was issued.
  server_.Advance(30 * 24 * 3600);
  EXPECT_EQ(api_.Call("POST", "/auth/refresh", Body({{"refresh_token", renewed.json["refresh_token"]}})).status, 401);
}

TEST_F(Accounts, LogoutEndsTheRefreshTokenAndEveryAccessTokenOfTheLogin) {
  const auto login = contract::NewAccount(server_, api_, "alice");
  const auto rotated = api_.Call("POST", "/auth/refresh", Body({{"refresh_token", login.refresh}}));
  ASSERT_EQ(rotated.status, 200);
  EXPECT_EQ(api_.Call("POST", "/auth/logout", Body({{"refresh_token", rotated.json["refresh_token"]}})).status, 200);
  // This token was issued before the rotation, yet logging out with the newer refresh token ends
  // it too: the two belong to one login.
  EXPECT_EQ(api_.Call("GET", "/users/me", "", login.access).status, 401);
  EXPECT_EQ(api_.Call("GET", "/users/me", "", rotated.json["access_token"]).status, 401);
  EXPECT_EQ(api_.Call("POST", "/auth/refresh", Body({{"refresh_token", rotated.json["refresh_token"]}})).status, 401);
  // Logging out twice, or with an unknown token, is harmless.
  EXPECT_EQ(api_.Call("POST", "/auth/logout", Body({{"refresh_token", "unknown"}})).status, 200);
}

TEST_F(Accounts, BearerlessAndForgedRequestsAreRefused) {
  for (const char* token : {"", "forged", "Bearer"}) {
    const auto answer = api_.Call("GET", "/users/me/prefs?app=quelmira", "", token);
    EXPECT_EQ(answer.status, 401) << token;
    EXPECT_TRUE(answer.json["detail"].is_string());
  }
}

TEST_F(Accounts, ProfileChangeKeepsNamesUniqueAndVerifiesANewAddress) {
  // Bob exists first so that his name and address are there to collide with.
  contract::NewAccount(server_, api_, "bob");
  const auto login = contract::NewAccount(server_, api_, "alice");
  const auto taken = api_.Call("PATCH", "/users/me", Body({{"username", "Bob"}, {"email", "alice@example.org"}}), login.access);
  EXPECT_EQ(taken.status, 409);
  EXPECT_EQ(taken.json["detail"], "Username already taken");
  // Sending her own current name is no conflict; the refusal is about the address alone.
  const auto mail = api_.Call("PATCH", "/users/me", Body({{"username", "alice"}, {"email", "bob@example.org"}}), login.access);
  EXPECT_EQ(mail.status, 409);
  EXPECT_EQ(mail.json["detail"], "Email already registered");
  EXPECT_EQ(api_.Call("PATCH", "/users/me", Body({{"username", "al"}, {"email", "alice@example.org"}}), login.access).status, 422);

  // The two changes take effect at different times: the name at once, the address only after its
  // mail is verified. Until then the old address stays in "email" and the new one waits in
  // "pending_email".
  const auto renamed = api_.Call("PATCH", "/users/me", Body({{"username", "Alicia"}, {"email", "new@example.org"}}), login.access);
  ASSERT_EQ(renamed.status, 200) << renamed.body;
  EXPECT_EQ(renamed.json["username"], "Alicia");
  EXPECT_EQ(renamed.json["email"], "alice@example.org");
  EXPECT_EQ(renamed.json["pending_email"], "new@example.org");
  // Nobody else may claim the pending address meanwhile.
  const auto claim = api_.Call("POST", "/auth/register",
                               Body({{"username", "carol"}, {"email", "new@example.org"}, {"password", "password1"}}));
  EXPECT_EQ(claim.status, 409);
  contract::Verify(server_, api_, "new@example.org");
  // The access token from before the change still works, so changing name or address does not end
  // the login.
  const auto me = api_.Call("GET", "/users/me", "", login.access);
  EXPECT_EQ(me.json["email"], "new@example.org");
  EXPECT_EQ(me.json["pending_email"], "");
  contract::LogIn(api_, "new@example.org");
}

TEST_F(Accounts, TermsAreRecordedWithTheirTime) {
  const auto login = contract::NewAccount(server_, api_, "alice");
  const auto answer =
      api_.Call("POST", "/users/me/accept-terms", Body({{"terms_version", "1.0"}, {"newsletter_opt_in", true}}), login.access);
  ASSERT_EQ(answer.status, 200) << answer.body;
  EXPECT_EQ(answer.json["terms_version"], "1.0");
  EXPECT_EQ(answer.json["newsletter_opt_in"], true);
  // Only the closing UTC mark is checked, as the time itself depends on the server's clock.
  EXPECT_EQ(answer.json["terms_accepted_at"].get<std::string>().back(), 'Z');
}

TEST_F(Accounts, DeletionRemovesTheAccountAndItsLogins) {
  const auto login = contract::NewAccount(server_, api_, "alice");
  // Stores a score of 5 so that the 0 read at the end proves the old data did not carry over to
  // the new account of the same name.
  ASSERT_EQ(api_.Call("PUT", "/users/me/prefs?app=quelmira",
                      Body({{"game_settings", "{}"}, {"user_games", "{}"}, {"total_score", 5}}), login.access)
                .status,
            200);
  const auto deleted = api_.Call("DELETE", "/users/me", "", login.access);
  EXPECT_EQ(deleted.status, 204);
  EXPECT_EQ(deleted.body, "");
  EXPECT_EQ(api_.Call("GET", "/users/me", "", login.access).status, 401);
  EXPECT_EQ(api_.Call("POST", "/auth/refresh", Body({{"refresh_token", login.refresh}})).status, 401);
  EXPECT_EQ(api_.Call("POST", "/auth/login", Body({{"login", "alice"}, {"password", "password1"}})).status, 401);
  // The name is free again, and the new account starts empty.
  const auto fresh = contract::NewAccount(server_, api_, "alice");
  EXPECT_EQ(api_.Call("GET", "/users/me/prefs?app=quelmira", "", fresh.access).json["total_score"], 0);
}

TEST_F(Accounts, FailedLoginsAreThrottledPerAccountAndPerAddress) {
  contract::NewAccount(server_, api_, "alice");
  // Five wrong passwords are each answered with 401; the next attempt meets the throttle.
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(api_.Call("POST", "/auth/login", Body({{"login", "alice"}, {"password", "wrong-pass"}})).status, 401);
  }
  // Even the right password waits now.
  const auto held = api_.Call("POST", "/auth/login", Body({{"login", "alice"}, {"password", "password1"}}));
  EXPECT_EQ(held.status, 429);
  EXPECT_TRUE(held.json["detail"].is_string());
  // One second past 15 minutes, when the right password is accepted again.
  server_.Advance(15 * 60 + 1);
  contract::LogIn(api_, "alice");

  // Every attempt uses a different name, so no account gathers more than one failure. What adds up
  // is the failures from this client's address, which then hold back even alice's correct login.
  for (int i = 0; i < 20; ++i) {
    api_.Call("POST", "/auth/login", Body({{"login", "nobody" + std::to_string(i)}, {"password", "password1"}}));
  }
  EXPECT_EQ(api_.Call("POST", "/auth/login", Body({{"login", "alice"}, {"password", "password1"}})).status, 429);
}

}  // namespace
}  // namespace qm::server
