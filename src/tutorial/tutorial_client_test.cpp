/*
 * Checks the tutorial client in two layers: path building, previews and response parsing as plain
 * calls over tables of cases, then whole loads against a test server. The fixture runs a load to
 * its end and confirms that the callback came exactly once. It then reads the languages asked for
 * from the server's recorded requests, which shows both whether the English fallback happened and
 * in what order.
 */
#include "src/tutorial/tutorial_client.h"

#include <gtest/gtest.h>

#include "testing/online/online_testing.h"

namespace qm {
namespace {

using testing::ScriptedReply;

TEST(TutorialClientTest, PathEscapesNameLanguageAndApp) {
  struct Case {
    std::string name;
    std::string lang;
    std::string path;
  };
  // The cases cover the defaults for an empty and a blank name, trimming, lowering of the
  // language, and escaping. The slash and question mark in "a b/c?d" must not alter the path's
  // structure, and "é" is escaped as its two UTF-8 bytes while "~" stays.
  for (const Case& c : std::vector<Case>{
           {"", "de", "/tutorials/START?lang=de&api_version=3&app=quelmira"},
           {"  ", " EN ", "/tutorials/START?lang=en&api_version=3&app=quelmira"},
           {" intro ", "", "/tutorials/intro?lang=en&api_version=3&app=quelmira"},
           {"a b/c?d", "fr", "/tutorials/a%20b%2Fc%3Fd?lang=fr&api_version=3&app=quelmira"},
           {"\xC3\xA9t\xC3\xA9~x", "es", "/tutorials/%C3%A9t%C3%A9~x?lang=es&api_version=3&app=quelmira"},
       }) {
    EXPECT_EQ(TutorialClient::BuildPath(c.name, c.lang, 3), c.path) << c.name;
  }
}

TEST(TutorialClientTest, PreviewEscapesAndCuts) {
  EXPECT_EQ(TutorialClient::Preview("", 5), "");
  // The three escapes make nine characters out of six, still within the limit of ten, so nothing
  // is cut.
  EXPECT_EQ(TutorialClient::Preview("a\nb\tc\r", 10), "a\\nb\\tc\\r");
  EXPECT_EQ(TutorialClient::Preview("abcdefgh", 3), "abc\xE2\x80\xA6");
}

TEST(TutorialClientTest, ResponseForms) {
  // The faulty forms below log errors, which are looked up in this capture after the loop.
  eng::LogCapture log;
  eng::Log::SetQuiet(true);
  struct Case {
    const char* what;
    std::string body;
    bool ok;
    std::string name;
    std::string lang;
    std::string firstText;  // WRITXT argument of the first command, when ok
    std::string error;      // the start of the error, when not
  };
  // An empty error in a failing case means that any message will do. The dictionary case also
  // holds a number and a null, which must not upset the parse. Where the body gives no name or
  // language, the "START" and "de" passed in must come back.
  const std::vector<Case> cases = {
      {"bare array", R"([["WRITXT","hi"]])", true, "START", "de", "hi", ""},
      {"wrapped array with a dictionary",
       R"({"name":"N","lang":"fr","dictionary":{"greeting":"bonjour","n":7,"z":null},"content":[["WRITXT","${greeting}"]]})",
       true, "N", "fr", "bonjour", ""},
      {"wrapped text", R"({"content":"[[\"WRITXT\",\"text\"]]"})", true, "START", "de", "text", ""},
      {"wrapped without content", R"({"name":"N"})", false, "", "", "", "Tutorial JSON must be a flat array of commands."},
      {"not JSON", "<html>", false, "", "", "", ""},
      {"faulty array content", R"({"content":[["NOSUCH"]]})", false, "", "", "", ""},
  };
  for (const Case& c : cases) {
    std::optional<TutorialProgram> program;
    std::string error;
    EXPECT_EQ(TutorialClient::TryParseApiResponse(c.body, "START", "de", program, error), c.ok) << c.what << error;
    EXPECT_EQ(program.has_value(), c.ok) << c.what;
    if (c.ok && program) {
      EXPECT_EQ(program->Name, c.name) << c.what;
      EXPECT_EQ(program->Lang, c.lang) << c.what;
      ASSERT_FALSE(program->Commands.empty()) << c.what;
      EXPECT_EQ(program->Commands[0].TextArg, c.firstText) << c.what;
    } else {
      EXPECT_FALSE(error.empty()) << c.what;
      // Searching backwards from position 0 tests for a prefix, and an empty prefix fits every
      // message.
      EXPECT_EQ(error.rfind(c.error, 0), 0u) << c.what << ": " << error;
    }
  }
  // The length 12 is that of the whole body {"name":"N"}, since without content the body itself is
  // parsed.
  EXPECT_TRUE(log.Contains(eng::LogLevel::Error, "TutorialClient: content parse failed. contentLength=12 preview={\"name\":\"N\"}"));
  EXPECT_TRUE(log.Contains(eng::LogLevel::Error, "TutorialClient.TryParseApiResponse: "));
  eng::Log::SetQuiet(false);
}

class TutorialClientServerTest : public testing::OnlineTest {
 public:
  // The callback may write to these locals by reference because the routine is run to its end
  // before they go out of scope.
  TutorialLoadResult Load(const std::string& name, const std::string& lang) {
    int calls = 0;
    TutorialLoadResult result;
    EXPECT_TRUE(RunToEnd(TutorialClient::Load(name, lang, [&](TutorialLoadResult r) {
      ++calls;
      result = std::move(r);
    })));
    EXPECT_EQ(calls, 1);
    return result;
  }
  // Lists languages in the order of the requests; requests for other paths are ignored.
  std::vector<std::string> AskedLanguages() {
    std::vector<std::string> langs;
    for (const auto& request : server.Hooks().Requests()) {
      if (request.path.rfind("/api/v1/tutorials/", 0) == 0) langs.push_back(request.query.find("lang")->second);
    }
    return langs;
  }
};

// The empty name must reach the server as START, with one request and no Authorization header.
TEST_F(TutorialClientServerTest, FetchesTheStartProgramInTheLanguage) {
  const TutorialLoadResult result = Load("", "de");
  ASSERT_TRUE(result.Success) << result.ErrorDetail;
  EXPECT_EQ(result.Program->Name, "START");
  EXPECT_EQ(result.Program->Lang, "de");
  EXPECT_FALSE(result.Program->Commands.empty());
  EXPECT_EQ(AskedLanguages(), std::vector<std::string>{"de"});
  const auto requests = server.Hooks().Requests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].headers.count("Authorization"), 0u);
  EXPECT_EQ(requests[0].query.find("app")->second, "quelmira");
}

// The program's language must be that of the program delivered, not the "pt" first asked for.
TEST_F(TutorialClientServerTest, FallsBackToEnglish) {
  const TutorialLoadResult result = Load("START", "pt");
  ASSERT_TRUE(result.Success) << result.ErrorDetail;
  EXPECT_EQ(result.Program->Lang, "en");
  EXPECT_EQ(AskedLanguages(), (std::vector<std::string>{"pt", "en"}));
}

// A 200 answer whose body is no program counts as a failure like any other: English is tried, and
// when that gets the same body the result is unavailable with the parser's message.
TEST_F(TutorialClientServerTest, UnparsableProgramAlsoFallsBack) {
  server.Hooks().Script("GET", "/api/v1/tutorials/START", ScriptedReply::Answer(200, R"({"name":"START"})"));
  const TutorialLoadResult result = Load("START", "it");
  EXPECT_FALSE(result.Success);
  EXPECT_TRUE(result.Unavailable);
  EXPECT_EQ(result.ErrorDetail, "Tutorial JSON must be a flat array of commands.");
  EXPECT_EQ(AskedLanguages(), (std::vector<std::string>{"it", "en"}));
}

// A 404 for the first language does not end the load; English is still asked before the tutorial
// is given up.
TEST_F(TutorialClientServerTest, MissingTutorialIsUnavailable) {
  const TutorialLoadResult result = Load("NO_SUCH", "fr");
  EXPECT_FALSE(result.Success);
  EXPECT_TRUE(result.Unavailable);
  EXPECT_FALSE(result.Program.has_value());
  EXPECT_EQ(result.ErrorDetail, "Tutorial not available");
  EXPECT_EQ(AskedLanguages(), (std::vector<std::string>{"fr", "en"}));
}

// The one-second timeout keeps the hanging reply short. " EN " is already the fallback language,
// so exactly one request may be seen.
TEST_F(TutorialClientServerTest, EnglishFailsOnceWithoutASecondRequest) {
  PointAtServer("REQUEST_TIMEOUT_SECONDS=1");
  server.Hooks().Script("GET", "/api/v1/tutorials/START", ScriptedReply::Hang());
  const TutorialLoadResult result = Load("START", " EN ");
  EXPECT_FALSE(result.Success);
  EXPECT_TRUE(result.Unavailable);
  EXPECT_EQ(result.ErrorDetail, "no response");
  EXPECT_EQ(AskedLanguages(), std::vector<std::string>{"en"});
}

}  // namespace
}  // namespace qm
