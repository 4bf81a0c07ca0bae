/*
 * Takes an account from registration through mail verification to login by calling the server's
 * endpoints. The steps build on each other: registering must come before the mailed token can be
 * fetched, and NewAccount runs all three in that order. A failed check shows the server's answer
 * body.
 */
#pragma once

// Tests only: short ways through the account flow over real HTTP.

#include <gtest/gtest.h>

#include <string>

#include "testing/server/test_server.h"

namespace qm::server::contract {

inline std::string Body(const nlohmann::json& value) { return value.dump(); }

struct Login {
  std::string access;
  std::string refresh;
};

// The mail address is derived from the name, and NewAccount rebuilds it the same way to find the
// mail. A failed assertion ends only this helper, not the caller.
inline void Register(const testing::ApiClient& api, const std::string& name, const std::string& password = "password1") {
  const auto answer = api.Call("POST", "/auth/register",
                               Body({{"username", name}, {"email", name + "@example.org"}, {"password", password}}));
  ASSERT_EQ(answer.status, 201) << answer.body;
}

// Reads the token from the mail the test server holds for the address, so that mail must exist by
// now.
inline void Verify(const testing::TestServer& server, const testing::ApiClient& api, const std::string& address) {
  const auto token = server.MailToken(address);
  ASSERT_TRUE(token.has_value()) << address;
  const auto answer = api.Call("POST", "/auth/verify-email", Body({{"token", *token}}));
  ASSERT_EQ(answer.status, 200) << answer.body;
}

inline Login LogIn(const testing::ApiClient& api, const std::string& login, const std::string& password = "password1") {
  const auto answer = api.Call("POST", "/auth/login", Body({{"login", login}, {"password", password}}));
  EXPECT_EQ(answer.status, 200) << answer.body;
  // Returns empty tokens on failure, before the fields of a successful answer are read. Fatal
  // assertions are not possible here because the function returns a value.
  if (answer.status != 200) return {};
  EXPECT_EQ(answer.json["token_type"], "bearer");
  return {answer.json["access_token"].get<std::string>(), answer.json["refresh_token"].get<std::string>()};
}

// A verified account, logged in.
inline Login NewAccount(const testing::TestServer& server, const testing::ApiClient& api, const std::string& name) {
  Register(api, name);
  Verify(server, api, name + "@example.org");
  return LogIn(api, name);
}

}  // namespace qm::server::contract
