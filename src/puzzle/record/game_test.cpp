/*
 * Pins down the JSON form of a Game and the rules around it. Most tests either build a game and
 * compare its exact text, or read a text and compare fields or the error raised, and several send
 * a game through both directions to show that nothing is lost. The later tests cover what loading
 * keeps for each save kind, the queries on targets and bounds, the tidying done by copying, and
 * the helpers that infer a targeting mode and parse typed values. Entries are plain number lists,
 * so their length tells a value, a position or both.
 */
#include "src/puzzle/record/game.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "src/foundation/errors.h"

namespace qm {
namespace {

// Short name for the reader, also used by ErrorOf, which drops the game and keeps just the error.
Game Read(const std::string& text) { return Game::FromJson(text); }

// Runs `read` and returns the message of the error it raises, of type E.
template <class E>
std::string ErrorOf(const std::string& text) {
  // The expected type is caught first. Another standard exception comes back with a prefix, so a
  // right message under a wrong type still fails the comparison.
  try {
    Read(text);
  } catch (const E& error) {
    return error.what();
  } catch (const std::exception& other) {
    return std::string("unexpected error type: ") + other.what();
  }
  return "no error";
}

TEST(GameJsonWrite, DefaultGameWritesOnlyTargetsAndSources) {
  EXPECT_EQ(Game().ToJson(), R"({"t":[],"s":[]})");
}

// The representation decides how cell values are written: as JSON numbers in decimal, as strings
// in 16C2, where 12 becomes "c" and -1 becomes "ff". Positions stay numbers in both. The default
// representation is not written, so "r" appears just in the second text.
TEST(GameJsonWrite, DecimalAndComplementForms) {
  Game game;
  game.t = {{4, 5, 12}};
  game.s = {{3, 2, 1}, {4, 2, 2}, {3, 3, 3}};
  game.sol = GameEntries{{3, 2, 1}, {4, 3, 5}};
  game.gv = 7;
  EXPECT_EQ(game.ToJson(), R"({"t":[[4, 5, 12]],"s":[[3, 2, 1], [4, 2, 2], [3, 3, 3]],"sol":[[3, 2, 1], [4, 3, 5]],"gv":7})");

  game.r = "16C2";
  game.s.push_back({0, 0, -1});
  EXPECT_EQ(game.ToJson(),
            R"({"t":[[4, 5, "c"]],"s":[[3, 2, "1"], [4, 2, "2"], [3, 3, "3"], [0, 0, "ff"]],)"
            R"("sol":[[3, 2, "1"], [4, 3, "5"]],"r":"16C2","gv":7})");
  EXPECT_EQ(Read(game.ToJson()), game);
}

TEST(GameJsonWrite, TargetingModeFollowsTheTargetsWhenUnset) {
  struct Case {
    GameEntries t;
    TargetingMode tm;
    const char* tmMember;
  };
  // The default mode is narrowed from the targets: values alone give 2, positions alone give 1,
  // and a mix or a full triple writes no member. The last row sets PositionOnly itself, which
  // holds although its target carries a value.
  const Case cases[] = {
      {{{3}, {5}}, TargetingMode::ValueAndPosition, R"(,"tm":2)"},
      {{{1, 2}, {3, 4}}, TargetingMode::ValueAndPosition, R"(,"tm":1)"},
      {{{5, 6, 9}, {7}}, TargetingMode::ValueAndPosition, ""},
      {{{5, 6, 9}}, TargetingMode::PositionOnly, R"(,"tm":1)"},
  };
  for (const Case& c : cases) {
    Game game;
    game.t = c.t;
    game.tm = c.tm;
    const std::string json = game.ToJson();
    EXPECT_NE(json.find(c.tmMember), std::string::npos) << json;
    // Searching for an empty string succeeds on whatever text, so the row without a member needs
    // this separate check.
    if (*c.tmMember == '\0') {
      EXPECT_EQ(json.find("tm"), std::string::npos) << json;
    }
    // What comes back is the resolved mode, not the one set: the first row leaves as
    // ValueAndPosition and returns as ValueOnly.
    EXPECT_EQ(Read(json).tm, game.TargetingModeResolved()) << json;
  }
}

TEST(GameJsonWrite, OptionalMembersInOrder) {
  Game game;
  // Short entries are filled with zeros on writing. An empty target becomes a position [0, 0] and
  // a source grows to three numbers, while [1] stays a lone value. A solution that is set but
  // empty is still written, unlike an unset one.
  game.t = {{1}, {2, 3}, {}};
  game.s = {{1, 1}, {}};
  game.sol = GameEntries{};
  game.st = GameEntries{{2, 2, 2}};
  game.n = "z5";
  game.msg = "hi \"you\"";
  EXPECT_EQ(game.ToJson(), R"({"t":[[1], [2, 3], [0, 0]],"s":[[1, 1, 0], [0, 0, 0]],"sol":[],)"
                           R"("st":[[2, 2, 2]],"n":"Z5","msg":"hi \"you\""})");
  // An empty message is dropped from the text instead of being written as "".
  game.msg = "";
  EXPECT_EQ(game.ToJson().find("msg"), std::string::npos);
}

TEST(GameJsonRead, MembersAndOlderForms) {
  // Codes are raised to upper case, the fourth number of a source is dropped, and "gv" may be a
  // string. A null solution is read as unset, whereas the empty "st" array gives a state that is
  // set and has no cells.
  const Game game = Read(R"({"r":"16c2","n":"n","tm":"Position","t":[[1,2],[3,4,"7f"]],)"
                         R"("s":[[0,0,"ff",99],[1,0,5]],"sol":null,"st":[],"msg":"  hello  ","gv":"12"})");
  EXPECT_EQ(game.r, "16C2");
  EXPECT_EQ(game.n, "N");
  EXPECT_EQ(game.tm, TargetingMode::PositionOnly);
  EXPECT_EQ(game.t, (GameEntries{{1, 2}, {3, 4, 127}}));
  EXPECT_EQ(game.s, (GameEntries{{0, 0, -1}, {1, 0, 5}}));
  EXPECT_FALSE(game.sol.has_value());
  EXPECT_EQ(game.st, GameEntries{});
  EXPECT_EQ(game.msg, "hello");
  EXPECT_EQ(game.gv, 12);
}

TEST(GameJsonRead, DefaultsForAbsentOrNullMembers) {
  // "t" and "s" have to be there, since reading fails without them. The null members fall back to
  // their defaults, and a message of blanks counts as none.
  const Game game = Read(R"({"t":[],"s":[],"r":null,"n":null,"tm":null,"msg":"   ","gv":null})");
  EXPECT_EQ(game.r, "10");
  EXPECT_EQ(game.n, "Z");
  EXPECT_EQ(game.tm, TargetingMode::ValueAndPosition);
  EXPECT_FALSE(game.msg.has_value());
  EXPECT_FALSE(game.gv.has_value());
}

TEST(GameJsonRead, TargetingModeForms) {
  struct Case {
    const char* tm;
    TargetingMode mode;
  };
  // Names are matched without regard to case or outer blanks, and a number loses its fraction, so
  // 2.9 reads as 2. An unknown name, a number outside the known modes or a boolean gives the
  // default mode and raises no error.
  for (const Case& c : {Case{"\"Position\"", TargetingMode::PositionOnly}, Case{"7", TargetingMode::ValueAndPosition},
                        Case{"2.9", TargetingMode::ValueOnly}, Case{"\" v \"", TargetingMode::ValueOnly},
                        Case{"\"VALUEONLY\"", TargetingMode::ValueOnly}, Case{"\"1\"", TargetingMode::PositionOnly},
                        Case{"\"\"", TargetingMode::ValueAndPosition}, Case{"\"other\"", TargetingMode::ValueAndPosition},
                        Case{"true", TargetingMode::ValueAndPosition}, Case{"-1", TargetingMode::ValueAndPosition}}) {
    EXPECT_EQ(Read(std::string(R"({"t":[[1,1,1]],"s":[],"tm":)") + c.tm + "}").tm, c.mode) << c.tm;
  }
}

TEST(GameJsonRead, ValueTokens) {
  struct Case {
    const char* r;
    const char* token;
    int32_t value;
  };
  // Fractions are cut toward zero: 2.7 gives 2 and -2.7 gives -2. A number above the signed range
  // wraps to 32 bits, so 4294967295 reads as -1. Strings follow the representation, which makes
  // "ff" -1 in 16C2 and "-101" -5 in base 2, while a plain JSON number such as -1 is taken as it
  // stands.
  for (const Case& c : {Case{"10", "5", 5}, Case{"10", "\" -17 \"", -17}, Case{"10", "2.7", 2},
                        Case{"10", "-2.7", -2}, Case{"10", "4294967295", -1}, Case{"10", "\"+3\"", 3},
                        Case{"16C2", "\"ff\"", -1}, Case{"16C2", "-1", -1}, Case{"2", "\"-101\"", -5}}) {
    const std::string text = std::string(R"({"r":")") + c.r + R"(","t":[],"s":[[0,0,)" + c.token + "]]}";
    EXPECT_EQ(Read(text).s.at(0).at(2), c.value) << text;
  }
}

TEST(GameJsonRead, Errors) {
  using std::logic_error;
  struct Case {
    const char* text;
    const char* message;
    std::function<std::string(const std::string&)> errorOf;
  };
  // One instance for each expected type, so that a row checks the type of the error along with its
  // text.
  const auto logic = ErrorOf<logic_error>;
  const auto cast = ErrorOf<InvalidCastError>;
  const auto format = ErrorOf<FormatError>;
  // "t" is read before "s": a row with a bad "t" and no "s" reports the "t". A lone [1] is a legal
  // target but too short for a source. Positions are stricter than values: 1.5 and 4294967296 are
  // refused here, where a value would be cut or wrapped.
  const Case cases[] = {
      {R"({"s":[]})", "There is no key \"t\" (=target)", logic},
      {R"({"t":null,"s":[]})", "There is no key \"t\" (=target)", logic},
      {R"({"t":[]})", "There is no key \"s\" (=source)", logic},
      {R"({"t":5})", "Cannot cast a JSON number to a list of entries", cast},
      {R"({"t":[],"s":{"a":1}})", "Cannot cast a JSON object to a list of entries", cast},
      {R"({"t":[5],"s":[]})", "Cannot cast a JSON number to an entry", cast},
      {R"({"t":[null],"s":[]})", "Expected an array of at least [x, y] or [v].", logic},
      {R"({"t":[[]],"s":[]})", "Expected an array of at least [x, y] or [v].", logic},
      {R"({"t":[],"s":[[1]]})", "Expected an array of at least [x, y] or [v].", logic},
      {R"({"t":[],"s":[[1,2]]})", "Expected an array of [x, y, v].", logic},
      {R"({"t":[],"s":[[1,2,null]]})", "Missing cell value.", logic},
      {R"({"t":[],"s":[[1,2,"zz"]]})", "Cannot parse cell value 'zz' for representation 10", logic},
      {R"({"r":"16C2","t":[],"s":[[1,2,"zz"]]})", "Cannot parse cell value 'zz' for representation 16C2", logic},
      {R"({"t":[],"s":[[1.5,2,3]]})", "Cannot read position '1.5' as a 32-bit integer", format},
      {R"({"t":[],"s":[["a",2,3]]})", "Cannot read position 'a' as a 32-bit integer", format},
      {R"({"t":[],"s":[[4294967296,2,3]]})", "Cannot read position '4294967296' as a 32-bit integer", format},
      {R"({"t":[],"s":[],"gv":"x"})", "Cannot read gv 'x' as a 32-bit integer", format},
      {R"({"r":"17","t":[],"s":[]})", "Unknown number representation r=17", logic},
      {R"({"r":17,"t":[],"s":[]})", "Unknown number representation r=17", logic},
      {R"({"n":"Q","t":[],"s":[]})", "Unknown allowed numbers n=Q", logic},
      {R"([1])", "String [1] cannot be parsed to the game", logic},
  };
  for (const Case& c : cases) EXPECT_EQ(c.errorOf(c.text), c.message) << c.text;
  // Text that is not JSON at all raises its own type. FromDict, given a parsed value, wants an
  // object and rejects null and arrays as bad arguments.
  EXPECT_THROW(Read("{"), JsonReadError);
  EXPECT_THROW(Game::FromDict(JsonValue(nullptr)), std::invalid_argument);
  EXPECT_THROW(Game::FromDict(JsonValue::array()), std::invalid_argument);
}

// The range check covers targets, sources, solution and state, with one bad value placed in each
// across these texts. A value must fit both the representation and the number set: 200 is too
// large for 16C2, and 7 is not in Z5 although decimal could show it.
TEST(GameJsonRead, RefusesValuesItsRepresentationOrNumberSetCannotHold) {
  const auto logic = ErrorOf<std::logic_error>;
  EXPECT_EQ(logic(R"({"r":"16C2","t":[],"s":[[0,0,200]]})"), "Cell value 200 cannot be shown in representation 16C2");
  EXPECT_EQ(logic(R"({"r":"2C6","t":[[40]],"s":[]})"), "Cell value 40 cannot be shown in representation 2C6");
  EXPECT_EQ(logic(R"({"r":"8C3S","t":[],"s":[],"sol":[[1,1,-200]]})"),
            "Cell value -200 cannot be shown in representation 8C3S");
  EXPECT_EQ(logic(R"({"t":[[1,1,2147483647]],"s":[]})"), "Cell value 2147483647 cannot be shown in representation 10");
  EXPECT_EQ(logic(R"({"n":"Z5","t":[[1,1,7]],"s":[]})"), "Cell value 7 is not an element of Z5");
  EXPECT_EQ(logic(R"({"n":"Z16","t":[],"s":[],"st":[[0,0,16]]})"), "Cell value 16 is not an element of Z16");
  // Values at the edges stay readable, and such a game writes again.
  for (const char* text : {R"({"r":"16C2","tm":2,"t":[[127]],"s":[[0,0,-128]]})", R"({"n":"Z16","t":[[1,1,15]],"s":[]})",
                           R"({"t":[[1,1,999999]],"s":[[0,0,-99999]]})"}) {
    const Game game = Read(text);
    EXPECT_EQ(Read(game.ToJson()), game) << text;
    EXPECT_NO_THROW(game.FormatValue(game.getTargetValue())) << text;
  }
}

TEST(GameJsonRead, MessageIsClampedTo255Units) {
  const std::string long300(300, 'm');
  const Game game = Read(R"({"t":[],"s":[],"msg":")" + long300 + "\"}");
  // A long message is cut, not refused: 300 units go in and 255 come out.
  EXPECT_EQ(game.msg, std::string(255, 'm'));
}

TEST(GameSaveKinds, ApplyLoadSaveKind) {
  // The first target has a value that its mode does not ask for, which makes visible when loading
  // strips it. Each case below works on its own copy.
  Game positionOnly;
  positionOnly.tm = TargetingMode::PositionOnly;
  positionOnly.t = {{1, 2, 3}, {4, 5}};
  positionOnly.sol = GameEntries{{1, 1, 1}};
  positionOnly.st = GameEntries{{2, 2, 2}};

  Game withSolution = positionOnly;
  withSolution.ApplyLoadSaveKind(GameSaveKind::WithSolution);
  // When the solution is kept, so is the extra target value; the two other kinds cut {1, 2, 3}
  // down to {1, 2}.
  EXPECT_EQ(withSolution.t, (GameEntries{{1, 2, 3}, {4, 5}}));
  EXPECT_TRUE(withSolution.sol.has_value());
  EXPECT_FALSE(withSolution.st.has_value());

  Game taskOnly = positionOnly;
  taskOnly.ApplyLoadSaveKind(GameSaveKind::TaskOnly);
  EXPECT_EQ(taskOnly.t, (GameEntries{{1, 2}, {4, 5}}));
  EXPECT_FALSE(taskOnly.sol.has_value() || taskOnly.st.has_value());

  Game withState = positionOnly;
  withState.ApplyLoadSaveKind(GameSaveKind::WithState);
  EXPECT_EQ(withState.t, (GameEntries{{1, 2}, {4, 5}}));
  EXPECT_FALSE(withState.sol.has_value());
  EXPECT_EQ(withState.st, (GameEntries{{2, 2, 2}}));

  Game unknown = positionOnly;
  // A kind outside the enum changes nothing. The cast is well defined because the enum has a fixed
  // underlying type.
  unknown.ApplyLoadSaveKind(static_cast<GameSaveKind>(9));
  EXPECT_EQ(unknown, positionOnly);

  Game valueAndPosition = positionOnly;
  valueAndPosition.tm = TargetingMode::ValueAndPosition;
  // In this mode the value is part of the task, so it stays even when the solution goes.
  valueAndPosition.ApplyLoadSaveKind(GameSaveKind::TaskOnly);
  EXPECT_EQ(valueAndPosition.t, (GameEntries{{1, 2, 3}, {4, 5}}));
}

TEST(GameSaveKinds, PrepareForListPlayRestore) {
  Game game;
  game.sol = GameEntries{{1, 1, 1}};
  game.PrepareForListPlayRestore();
  // The solution is moved into the unset state, so the finished cells come back as progress.
  EXPECT_EQ(game.st, (GameEntries{{1, 1, 1}}));
  EXPECT_FALSE(game.sol.has_value());
  game.sol = GameEntries{{9, 9, 9}};
  game.PrepareForListPlayRestore();  // existing progress wins
  EXPECT_EQ(game.st, (GameEntries{{1, 1, 1}}));
  EXPECT_FALSE(game.sol.has_value());
}

TEST(GameTargets, ValueAndLocationTests) {
  Game game;
  // One target of each shape: a value, a position, and a position with a value. The queries below
  // tell them apart by length.
  game.t = {{7}, {1, 2}, {3, 4, 5}};
  EXPECT_TRUE(game.HasRequiredTargetValue(0));
  EXPECT_FALSE(game.HasRequiredTargetValue(1));
  EXPECT_TRUE(game.HasRequiredTargetValue(2));
  // An index past the end answers false here, while the getters below throw when a target lacks
  // what they return.
  EXPECT_FALSE(game.HasRequiredTargetValue(3));
  EXPECT_FALSE(game.HasTargetLocation(0));
  EXPECT_TRUE(game.HasTargetLocation(1));
  EXPECT_EQ(game.getTargetValue(0), 7);
  EXPECT_EQ(game.getTargetValue(2), 5);
  EXPECT_EQ(game.getTarget(2), (GameCell{3, 4, 5}));
  EXPECT_EQ(game.getTargetHexCoord(1), std::make_pair(1, 2));
  EXPECT_THROW(game.getTarget(1), std::out_of_range);
  EXPECT_THROW(game.getTargetValue(1), std::out_of_range);

  // The mode overrides the entries: even targets that carry a value no longer require it.
  game.tm = TargetingMode::PositionOnly;
  for (int32_t i = 0; i < game.TargetCount(); ++i) EXPECT_FALSE(game.HasRequiredTargetValue(i)) << i;
}

TEST(GameTargets, IdxBoundsCoverLocatedTargetsSourcesAndSolution) {
  Game game;
  EXPECT_EQ(game.GetIdxBounds(), (GameIdxBounds{0, 0, 0, 0}));
  game.t = {{99}, {5, 6}};
  game.s = {{2, 8, 1}};
  game.sol = GameEntries{{-1, 3, 4}};
  game.st = GameEntries{{50, 50, 1}};
  // The bounds are least x, least y, greatest x, greatest y over (5, 6), (2, 8) and (-1, 3). The
  // lone value 99 has no position, and the state cell at 50 is left out on purpose. With no
  // position at all, the bounds are zeros.
  EXPECT_EQ(game.GetIdxBounds(), (GameIdxBounds{-1, 3, 5, 8}));
}

TEST(GameCopy, NormalisesEntriesAndCodes) {
  Game source;
  source.t = {{}, {1}, {1, 2}, {1, 2, 3, 4}};
  source.s = {{1}, {1, 2, 3, 4}};
  source.sol = GameEntries{{5, 6}};
  source.r = "";
  source.n = "";
  source.gv = 3;
  // Copying tidies, so a copy can differ from its source. Sources and solution cells are padded or
  // cut to three numbers, an empty target becomes {0, 0}, and empty codes turn into the defaults.
  // A target of four numbers is kept whole.
  const Game copy(source);
  EXPECT_EQ(copy.t, (GameEntries{{0, 0}, {1}, {1, 2}, {1, 2, 3, 4}}));
  EXPECT_EQ(copy.s, (GameEntries{{1, 0, 0}, {1, 2, 3}}));
  EXPECT_EQ(copy.sol, (GameEntries{{5, 6, 0}}));
  EXPECT_FALSE(copy.st.has_value());
  EXPECT_EQ(copy.r, "10");
  EXPECT_EQ(copy.n, "Z");
  EXPECT_EQ(copy.gv, 3);
}

TEST(GameValues, FormatValueBySetOrRepresentation) {
  Game game;
  game.r = "16C2";
  EXPECT_EQ(game.FormatValue(-1), "ff");
  // 300 does not fit 16C2, so formatting throws instead of giving shortened digits.
  EXPECT_THROW(game.FormatValue(300), std::out_of_range);
  game.n = "Z16";
  EXPECT_EQ(game.FormatValue(11), "b");
}

// Characters that cannot belong to a number act as separators, and a minus starts a new number, so
// "1-2" gives 1 and -2. Lone minus signs are skipped. A number too large for 32 bits is dropped
// without stopping the rest, and in 16C2 the signed "-5" is dropped as well, not read as 5.
TEST(CreatorTargeting, ParseCommaSeparatedValues) {
  const auto& decimal = NumberRepresentation::Get("10");
  using V = std::vector<int32_t>;
  EXPECT_EQ(CreatorTargeting::ParseCommaSeparatedValues("3, -5 7", &decimal), (V{3, -5, 7}));
  EXPECT_EQ(CreatorTargeting::ParseCommaSeparatedValues("1-2", &decimal), (V{1, -2}));
  EXPECT_EQ(CreatorTargeting::ParseCommaSeparatedValues("- -x9;", &decimal), (V{9}));
  EXPECT_EQ(CreatorTargeting::ParseCommaSeparatedValues("  ", &decimal), V{});
  EXPECT_EQ(CreatorTargeting::ParseCommaSeparatedValues("99999999999,4", &decimal), (V{4}));
  const auto& hex = NumberRepresentation::Get("16C2");
  EXPECT_EQ(CreatorTargeting::ParseCommaSeparatedValues("ff,-5,7f", &hex), (V{-1, 127}));
}

TEST(CreatorTargeting, InferenceDropdownAndValueTargets) {
  EXPECT_EQ(CreatorTargeting::InferFromTargets({}), TargetingMode::ValueAndPosition);
  EXPECT_EQ(CreatorTargeting::InferFromTargets({{1}, {2}}), TargetingMode::ValueOnly);
  EXPECT_EQ(CreatorTargeting::InferFromTargets({{1, 2}}), TargetingMode::PositionOnly);
  // The empty entry fits neither shape, so the inference falls back to the mode that also serves
  // an empty target list.
  EXPECT_EQ(CreatorTargeting::InferFromTargets({{1}, {}}), TargetingMode::ValueAndPosition);
  EXPECT_EQ(CreatorTargeting::InferFromGame(nullptr), TargetingMode::ValueAndPosition);
  for (int32_t index : {0, 1, 2}) {
    // The two conversions must undo each other for the three entries; an index or mode outside
    // them is treated as ValueAndPosition.
    EXPECT_EQ(CreatorTargeting::DropdownIndexOf(CreatorTargeting::ModeFromDropdownIndex(index)), index);
  }
  EXPECT_EQ(CreatorTargeting::ModeFromDropdownIndex(5), TargetingMode::ValueAndPosition);
  EXPECT_EQ(CreatorTargeting::LabelOf(static_cast<TargetingMode>(7)),
            CreatorTargeting::LabelOf(TargetingMode::ValueAndPosition));
  EXPECT_NE(CreatorTargeting::LabelOf(TargetingMode::ValueOnly),
            CreatorTargeting::LabelOf(TargetingMode::PositionOnly));
  EXPECT_TRUE(CreatorTargeting::ShouldShowValueInput(TargetingMode::ValueOnly));
  EXPECT_FALSE(CreatorTargeting::ShouldDisableTargetButton(TargetingMode::PositionOnly));

  Game game;
  game.t = CreatorTargeting::ToValueOnlyTargets({12, -1});
  // A target with a position is skipped by the formatter, so the 5 does not show up in "c,ff".
  game.t.push_back({1, 1, 5});
  game.r = "16C2";
  EXPECT_EQ(CreatorTargeting::FormatCommaSeparatedValues(&game), "c,ff");
  EXPECT_EQ(CreatorTargeting::FormatCommaSeparatedValues(nullptr), "");
}

TEST(GameDebugText, ListsTargetsAndSources) {
  Game game;
  // The last target is empty on purpose: the debug text marks it as ERROR and goes on, so a
  // malformed game can still be printed.
  game.t = {{1}, {2, 3}, {}};
  game.s = {{4, 5, 6}};
  EXPECT_EQ(game.ToString(), "{TARGET:[{v:1},{x:2,y:3},ERROR], SOURCE:[{x:4,y:5,v:6}]}");
}

}  // namespace
}  // namespace qm
