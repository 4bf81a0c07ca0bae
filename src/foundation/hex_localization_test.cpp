/*
 * Checks lookup, fallback, formatting and loading of localised texts, first with small
 * dictionaries made up by each test, then with the shipped ones. The fixture points the resource
 * roots at a temporary directory and resets the shared localisation state before and after each
 * test. The tests at the end do without the fixture, so they read the real resources, using a
 * stricter parser that also reports repeated keys.
 */
#include "src/foundation/hex_localization.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <regex>
#include <set>
#include <string>

#include "engine/core/log.h"
#include "engine/platform/resources.h"
#include "src/foundation/application_settings.h"
#include "src/foundation/legal_document_loader.h"
#include "src/foundation/localization_keys.h"
#include "testing/foundation/temp_dir_testing.h"

namespace qm {
namespace {

// Dictionaries written into a temporary resource root for each test.
class HexLocalizationTest : public ::testing::Test {
 protected:
  // Members are initialised in declaration order, so the old roots are saved before the body
  // replaces them. The reset drops dictionaries that an earlier test may have loaded.
  HexLocalizationTest() : savedRoots_(eng::Resources::Roots()) {
    eng::Resources::SetRoots({dir_.path()});
    HexLocalization::Reset();
    eng::Log::SetQuiet(true);
  }
  // This body runs before the members are destroyed, so the roots no longer point at dir_ when it
  // goes away.
  ~HexLocalizationTest() override {
    eng::Log::SetQuiet(false);
    HexLocalization::Reset();
    eng::Resources::SetRoots(savedRoots_);
  }

  // Only writes the file; texts already loaded stay as they are until the next Initialize.
  void Dictionary(const std::string& name, std::string_view json) {
    dir_.Write("Localization/Kolvu/" + name + ".json", json);
  }

  // Still records warnings while the log is quiet, which the counting tests below depend on.
  eng::LogCapture log_;
  testing::TempDir dir_;
  std::vector<std::filesystem::path> savedRoots_;
};

TEST_F(HexLocalizationTest, CurrentLanguageFallsBackToEnglishThenToTheKey) {
  // The key n is a number in English but a string in German, so it has a text only while German is
  // current.
  Dictionary("en", R"({"a":"A en","b":"B en","choice.source":"Source","n":5})");
  Dictionary("de", R"({"a":"A de","b":"","n":"N de"})");
  HexLocalization::Initialize("de");
  EXPECT_EQ(HexLocalization::CurrentLanguageCode(), "de");
  EXPECT_EQ(HexLocalization::Get("a"), "A de");
  EXPECT_EQ(HexLocalization::Get("b"), "B en");  // an empty text counts as missing
  EXPECT_EQ(HexLocalization::Get("missing"), "[missing]");
  EXPECT_EQ(HexLocalization::Get("n"), "N de");
  EXPECT_EQ(HexLocalization::Get("choice.seed"), "Source");

  HexLocalization::Initialize("en");
  EXPECT_EQ(HexLocalization::Get("n"), "[n]");  // members that are not strings are skipped
}

TEST_F(HexLocalizationTest, UnsupportedCodesMeanEnglish) {
  Dictionary("en", R"({"a":"A en"})");
  for (const char* code : {"DE", "xx", "", " de"}) {
    // Starting from German makes sure that "en" afterwards comes from the call under test and not
    // from the initial state.
    HexLocalization::Initialize("de");
    HexLocalization::Initialize(code);
    EXPECT_EQ(HexLocalization::CurrentLanguageCode(), "en") << "'" << code << "'";
  }
}

TEST_F(HexLocalizationTest, FirstGetInitialisesWithEnglish) {
  Dictionary("en", R"({"a":"A en"})");
  // No Initialize before this on purpose: the lookup itself has to load English.
  EXPECT_EQ(HexLocalization::Get("a"), "A en");
  EXPECT_EQ(HexLocalization::CurrentLanguageCode(), "en");
}

TEST_F(HexLocalizationTest, EveryInitializeReloadsFromTheResources) {
  Dictionary("en", R"({"a":"first"})");
  HexLocalization::Initialize("en");
  Dictionary("en", R"({"a":"second"})");
  EXPECT_EQ(HexLocalization::Get("a"), "first");
  HexLocalization::Initialize("en");
  EXPECT_EQ(HexLocalization::Get("a"), "second");
}

TEST_F(HexLocalizationTest, SeedReadsAsSourceAndShowsSourceWhenMissing) {
  Dictionary("en", R"({"choice.seed":"never used"})");
  // The old key is replaced before the search, so its own entry in the dictionary is not read, and
  // the bracketed name is the new key.
  EXPECT_EQ(HexLocalization::Get("choice.seed"), "[choice.source]");
  EXPECT_EQ(HexLocalization::ResolvePurpose("@choice.seed"), "choice.source");
  EXPECT_EQ(HexLocalization::ResolvePurpose("choice.seed"), "choice.source");
  EXPECT_EQ(HexLocalization::ResolvePurpose("@choice.up"), "choice.up");
  EXPECT_EQ(HexLocalization::ResolvePurpose("OK"), "OK");
  EXPECT_EQ(HexLocalization::ResolvePurpose(""), "");
}

TEST_F(HexLocalizationTest, ResolveDisplayText) {
  Dictionary("en", R"({"choice.up":"Up"})");
  EXPECT_EQ(HexLocalization::ResolveDisplayText("@choice.up"), "Up");
  // A lone prefix leaves an empty key, which is looked up like any other and shown as empty
  // brackets.
  EXPECT_EQ(HexLocalization::ResolveDisplayText("@"), "[]");
  EXPECT_EQ(HexLocalization::ResolveDisplayText("OK"), "OK");
  EXPECT_EQ(HexLocalization::ResolveDisplayText(""), "");
}

TEST_F(HexLocalizationTest, FormatFillsNamedPlaceholders) {
  Dictionary("en", R"({"twice":"{a} and {a}","two":"{a}-{b}","kept":"{a} {unknown} {a","brace":"{{a}}"})");
  struct Case {
    const char* key;
    std::initializer_list<std::string_view> pairs;
    const char* expected;
  };
  // In "kept", the unknown name and the unclosed brace both stay as written. In "missing", Get
  // returns "[missing]", and the pair of that name changes nothing because only names in braces
  // are replaced.
  for (const Case& c : {
           Case{"twice", {"a", "1"}, "1 and 1"},
           Case{"twice", {"a", std::string_view{}}, " and "},  // an absent value is the empty text
           Case{"two", {"a", "1", "b"}, "1-{b}"},                // the odd trailing name is ignored
           Case{"two", {}, "{a}-{b}"},
           Case{"two", {"a", "x", "a", "y", "b", "2"}, "x-2"},  // the first pair of a name wins
           Case{"kept", {"a", "1"}, "1 {unknown} {a"},
           Case{"brace", {"a", "1"}, "{1}"},
           Case{"missing", {"missing", "1"}, "[missing]"},
       }) {
    EXPECT_EQ(HexLocalization::Format(c.key, c.pairs), c.expected) << c.key;
  }
}

TEST_F(HexLocalizationTest, FormatInsertsValuesOnceAndNeverExpandsThem) {
  Dictionary("en", R"({"greet":"Hello {name}, you have {count} points"})");
  // The value given for name looks like another placeholder. It must stay "{count}" although count
  // has a value, because inserted text is not scanned again.
  EXPECT_EQ(HexLocalization::Format("greet", {"name", "{count}", "count", "7"}), "Hello {count}, you have 7 points");
  EXPECT_EQ(HexLocalization::Format("greet", {"name", "<color=#FF0000><link=\"x\">{name}</link>", "count", "1"}),
            "Hello <color=#FF0000><link=\"x\">{name}</link>, you have 1 points");
}

TEST_F(HexLocalizationTest, LangPrefixedResourceIsTheSecondCandidate) {
  EXPECT_EQ(HexLocalization::DictionaryResourceCandidates("de"),
            (std::array<std::string, 2>{"Localization/Kolvu/de", "Localization/Kolvu/lang_de"}));
  EXPECT_EQ(HexLocalization::DictionaryResourceCandidates("XX")[0], "Localization/Kolvu/en");

  Dictionary("en", R"({"a":"A en"})");
  Dictionary("lang_de", R"({"a":"A lang_de"})");
  HexLocalization::Initialize("de");
  EXPECT_EQ(HexLocalization::Get("a"), "A lang_de");
  // With both files present the plain name is used, since it is tried first.
  Dictionary("de", R"({"a":"A de"})");
  HexLocalization::Initialize("de");
  EXPECT_EQ(HexLocalization::Get("a"), "A de");
}

TEST_F(HexLocalizationTest, BrokenDictionariesWarnOnceAndLeaveThemEmpty) {
  struct Case {
    const char* content;  // null: no file at all
    std::string warning;
  };
  for (const Case& c : {
           Case{nullptr, "HexLocalization: missing dictionary at Resources/Localization/Kolvu/it or "
                         "Resources/Localization/Kolvu/lang_it"},
           Case{R"(["a","b"])", "HexLocalization: invalid dictionary JSON at Resources/Localization/Kolvu/it"},
           Case{R"({"a":)", "HexLocalization: failed to parse Resources/Localization/Kolvu/it: "},
       }) {
    // Removes what the previous row wrote, so each row starts without the file; removing one that
    // does not exist is harmless.
    std::filesystem::remove(dir_.path() / "Localization/Kolvu/it.json");
    if (c.content) Dictionary("it", c.content);
    Dictionary("en", R"({"a":"A en"})");
    // Cleared right before loading, so the count covers this one call. English is valid here, so
    // the single warning can only concern Italian.
    log_.Clear();
    HexLocalization::Initialize("it");
    EXPECT_EQ(log_.Count(eng::LogLevel::Warning), 1) << c.warning;
    EXPECT_TRUE(log_.Contains(eng::LogLevel::Warning, c.warning)) << c.warning;
    EXPECT_EQ(HexLocalization::Get("a"), "A en");
  }
}

TEST_F(HexLocalizationTest, WithoutAnyDictionaryKeysShowInBrackets) {
  HexLocalization::Initialize("ru");
  // One warning for English and one for Russian. Initialising with English alone would give just
  // one, as both roles then share a dictionary.
  EXPECT_EQ(log_.Count(eng::LogLevel::Warning), 2);
  EXPECT_EQ(HexLocalization::Get("menu.title"), "[menu.title]");
}

TEST_F(HexLocalizationTest, LegalNoticeIsBuiltOncePerLanguage) {
  Dictionary("en", R"({"device_agreement.urls_intro":"Read:","about.button.eula":"Licence",)"
                   R"("about.button.privacy":"Privacy","device_agreement.footer":"Thanks."})");
  Dictionary("de", R"({"device_agreement.urls_intro":"Lies:","about.button.eula":"Lizenz"})");
  // The loader keeps built notices in a cache of its own, which the fixture does not clear, so
  // this test resets it at both ends.
  LegalDocumentLoader::Reset();

  const std::string de = LegalDocumentLoader::BuildFirstRunLegalBody("de");
  // Building a notice switches the current language as a side effect.
  EXPECT_EQ(HexLocalization::CurrentLanguageCode(), "de");
  // German has no text for the privacy button or the footer, so those two come from English inside
  // an otherwise German notice.
  EXPECT_EQ(de, "Lies:\n\n<link=\"" + ApplicationSettings::GetEulaUrl("de") + "\"><color=#88CCFF>Lizenz</color></link>\n" +
                    "<link=\"" + ApplicationSettings::GetPrivacyPolicyUrl("de") +
                    "\"><color=#88CCFF>Privacy</color></link>\n\nThanks.");

  HexLocalization::Initialize("en");
  EXPECT_EQ(LegalDocumentLoader::BuildFirstRunLegalBody("de"), de);  // cached: the language stays
  EXPECT_EQ(HexLocalization::CurrentLanguageCode(), "en");

  // An unsupported code ends up with the English document.
  EXPECT_NE(LegalDocumentLoader::BuildFirstRunLegalBody("xx").find("eula_en.html"), std::string::npos);
  LegalDocumentLoader::Reset();
}

TEST_F(HexLocalizationTest, ADictionaryThatLostACommaKeepsNothingAndNamesWhere) {
  Dictionary("en", R"({"a":"A en","b":"B en"})");
  Dictionary("de", "{\n  \"a\": \"A de\"\n  \"b\": \"B de\"\n}\n");
  HexLocalization::Initialize("de");
  EXPECT_EQ(log_.Count(eng::LogLevel::Warning), 1);
  EXPECT_TRUE(log_.Contains(eng::LogLevel::Warning, "failed to parse Resources/Localization/Kolvu/de: "));
  EXPECT_TRUE(log_.Contains(eng::LogLevel::Warning, "line 3, column 5")) << log_.Entries().back().message;
  // Nothing before the fault is kept: a half-read dictionary would hide the fault behind a few texts.
  EXPECT_EQ(HexLocalization::Get("a"), "A en");
  EXPECT_EQ(HexLocalization::Get("b"), "B en");
}

// A dictionary read strictly: the whole text must parse, and a key that stands twice (which the
// loader would take silently, the later text winning) is listed.
struct StrictDictionary {
  nlohmann::json json;
  std::string error;
  std::vector<std::string> duplicates;
};

// Parses with a callback, because the finished JSON object can no longer show that a key was
// repeated. A syntax error is returned as text in the result instead of being thrown; an empty
// error means that the whole text parsed.
StrictDictionary ReadStrictly(const std::string& text) {
  StrictDictionary read;
  std::set<std::string> seen;
  const nlohmann::json::parser_callback_t onEvent = [&](int depth, nlohmann::json::parse_event_t event,
                                                        nlohmann::json& parsed) {
    // Depth 1 limits the check to keys of the outermost object, so the same name inside two nested
    // objects is no repeat. Each occurrence after the first is listed: three times "a" gives two
    // entries.
    if (event == nlohmann::json::parse_event_t::key && depth == 1 && !seen.insert(parsed.get<std::string>()).second) {
      read.duplicates.push_back(parsed.get<std::string>());
    }
    // Returning true keeps the value; false would drop it from the result.
    return true;
  };
  try {
    read.json = nlohmann::json::parse(text, onEvent);
  } catch (const nlohmann::json::exception& ex) {
    read.error = ex.what();
  }
  return read;
}

TEST(LocalizationDictionariesTest, StrictReadingFindsBrokenAndRepeatedDictionaries) {
  struct Case {
    const char* text;
    const char* error;  // part of the message, or empty for none
    std::vector<std::string> duplicates;
  };
  for (const Case& c : {
           Case{R"({"a":"1","b":"2"})", "", {}},
           Case{"{\"a\":\"1\"\n\"b\":\"2\"}", "line 2, column 3", {}},
           Case{R"({"a":"1"}{"b":"2"})", "line 1, column 10", {}},
           Case{R"({"a":"1","b":"2","a":"3","a":"4"})", "", {"a", "a"}},
           Case{R"({"a":{"x":1,"y":2},"b":{"x":1}})", "", {}},
       }) {
    const StrictDictionary read = ReadStrictly(c.text);
    if (*c.error) {
      EXPECT_NE(read.error.find(c.error), std::string::npos) << c.text << ": " << read.error;
    } else {
      EXPECT_EQ(read.error, "") << c.text;
    }
    EXPECT_EQ(read.duplicates, c.duplicates) << c.text;
  }
}

// The shipped dictionaries: each parses whole without a repeated key and loads without a warning;
// every listed key has a text in every language, with English's placeholders, and no dictionary
// holds a key the list does not know.
TEST(LocalizationDictionariesTest, EveryLanguageCoversTheKeyList) {
  const std::set<std::string> keys(std::begin(LocalizationKeys), std::end(LocalizationKeys));
  // The set drops repeats, so a smaller size than the array's means that a key is listed twice.
  ASSERT_EQ(keys.size(), std::size(LocalizationKeys)) << "duplicate keys in the list";
  // Matches a pair of braces with no brace between them, so "{{a}}" contributes "{a}".
  const std::regex placeholder(R"(\{[^{}]*\})");
  auto placeholdersOf = [&](const std::string& text) {
    // A multiset ignores order but counts repeats: a translation may move a placeholder within the
    // sentence but must use it as often as English does.
    std::multiset<std::string> found;
    for (auto it = std::sregex_iterator(text.begin(), text.end(), placeholder); it != std::sregex_iterator(); ++it) {
      found.insert(it->str());
    }
    return found;
  };

  // Parsed up front, as the placeholders of each language are measured against it.
  const auto english = nlohmann::json::parse(*eng::Resources::LoadText("Localization/Kolvu/en"));
  for (const char* lang : {"en", "de", "it", "ru", "fr", "es"}) {
    const auto text = eng::Resources::LoadText(std::string("Localization/Kolvu/") + lang);
    ASSERT_TRUE(text) << lang;
    const StrictDictionary read = ReadStrictly(*text);
    // These assertions end the test at once, since the key checks below need a fully parsed
    // object.
    ASSERT_EQ(read.error, "") << lang << ".json does not parse whole";
    EXPECT_EQ(read.duplicates, std::vector<std::string>{}) << lang << ".json repeats keys";
    const nlohmann::json& dictionary = read.json;
    ASSERT_TRUE(dictionary.is_object()) << lang;

    // A new capture for each language, made before loading, so the count holds only this
    // language's warnings.
    eng::LogCapture log;
    HexLocalization::Initialize(lang);
    EXPECT_EQ(log.Count(eng::LogLevel::Warning), 0) << lang;
    for (const std::string& key : keys) {
      ASSERT_TRUE(dictionary.contains(key)) << lang << " lacks " << key;
      ASSERT_TRUE(dictionary.at(key).is_string()) << lang << " " << key;
      const std::string value = dictionary.at(key).get<std::string>();
      EXPECT_FALSE(value.empty()) << lang << " " << key;
      EXPECT_EQ(placeholdersOf(value), placeholdersOf(english[key].get<std::string>())) << lang << " " << key;
      // The loader must give this dictionary's own text; a silent fallback to English would show
      // here wherever the two differ.
      EXPECT_EQ(HexLocalization::Get(key), value) << lang << " " << key;
    }
    // The opposite direction: a key that was renamed or removed in the list but left behind in a
    // dictionary is caught here.
    for (const auto& [key, value] : dictionary.items()) {
      EXPECT_TRUE(keys.count(key)) << lang << " has a key missing from the list: " << key;
    }
  }
  // No fixture cleans up after this test, so the last language loaded is dropped here.
  HexLocalization::Reset();
}

}  // namespace
}  // namespace qm
