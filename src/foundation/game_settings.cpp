/*
 * Supplies the default keypads and cell colours of the settings record and brings a record read
 * from storage in line with them. Keypads and colours exist twice, as maps for use and as entry
 * lists for storage: OnBeforeSerialize fills the lists, and OnAfterDeserialize rebuilds the maps
 * and merges the defaults in. The Apply methods each reset one group of fields from a newly made
 * record, except that level values are only repaired. The default tables are built once on first
 * use and copied into each record.
 */
#include "src/foundation/game_settings.h"

#include <algorithm>
#include <cstdio>

namespace qm {
namespace {

using eng::Color;
using eng::KeyCode;

constexpr Color kBlack{0, 0, 0, 1};
constexpr Color kWhite{1, 1, 1, 1};
// The first background colour of each state in the default table except ChoiceAssignment.
constexpr Color kCellFrame{0.3f, 0.6f, 0.65f, 1};

// One key of a pad: its column x and row y, both counted from 0, and its label or "@choice."
// token.
struct KeyRow {
  KeyCode key;
  int32_t x;
  int32_t y;
  const char* text;
};

KeyTextMap MakeKeyMap(std::initializer_list<KeyRow> rows) {
  KeyTextMap map;
  // Assignment lets the last row win if a key is listed twice.
  for (const KeyRow& row : rows) map[row.key] = KeyTextPlace{row.x, row.y, row.text};
  return map;
}

// Six columns and four rows. The places (5, 1) and (5, 2) stay free here, and the creator pad puts
// its target and source keys there.
KeyTextMap PlayerKeys() {
  return MakeKeyMap({{KeyCode::Alpha4, 0, 3, "4"},         {KeyCode::Alpha5, 1, 3, "5"},
                     {KeyCode::Delete, 2, 3, "Del"},       {KeyCode::PageUp, 3, 3, "@choice.undo"},
                     {KeyCode::PageDown, 4, 3, "@choice.redo"}, {KeyCode::Escape, 5, 3, "Esc"},
                     {KeyCode::Alpha3, 0, 2, "3"},         {KeyCode::Alpha6, 1, 2, "6"},
                     {KeyCode::Minus, 2, 2, "-"},          {KeyCode::LeftArrow, 3, 2, "@choice.left"},
                     {KeyCode::RightArrow, 4, 2, "@choice.right"},
                     {KeyCode::Alpha2, 0, 1, "2"},         {KeyCode::Alpha7, 1, 1, "7"},
                     {KeyCode::Alpha0, 2, 1, "0"},         {KeyCode::UpArrow, 3, 1, "@choice.up"},
                     {KeyCode::DownArrow, 4, 1, "@choice.down"},
                     {KeyCode::Alpha1, 0, 0, "1"},         {KeyCode::Alpha8, 1, 0, "8"},
                     {KeyCode::Alpha9, 2, 0, "9"},         {KeyCode::Return, 5, 0, "OK"}});
}

// Seven columns and four rows. The letters a to f fill columns 2 and 3 of rows 1 to 3, which
// pushes 0, minus and Del to row 0. Here (6, 1) and (6, 2) are the places left free for the
// creator pad.
KeyTextMap PlayerBase16Keys() {
  return MakeKeyMap({{KeyCode::Alpha4, 0, 3, "4"},     {KeyCode::Alpha5, 1, 3, "5"},
                     {KeyCode::C, 2, 3, "c"},          {KeyCode::D, 3, 3, "d"},
                     {KeyCode::PageUp, 4, 3, "@choice.undo"}, {KeyCode::PageDown, 5, 3, "@choice.redo"},
                     {KeyCode::Escape, 6, 3, "Esc"},
                     {KeyCode::Alpha3, 0, 2, "3"},     {KeyCode::Alpha6, 1, 2, "6"},
                     {KeyCode::B, 2, 2, "b"},          {KeyCode::E, 3, 2, "e"},
                     {KeyCode::LeftArrow, 4, 2, "@choice.left"},
                     {KeyCode::RightArrow, 5, 2, "@choice.right"},
                     {KeyCode::Alpha2, 0, 1, "2"},     {KeyCode::Alpha7, 1, 1, "7"},
                     {KeyCode::A, 2, 1, "a"},          {KeyCode::F, 3, 1, "f"},
                     {KeyCode::UpArrow, 4, 1, "@choice.up"}, {KeyCode::DownArrow, 5, 1, "@choice.down"},
                     {KeyCode::Alpha1, 0, 0, "1"},     {KeyCode::Alpha8, 1, 0, "8"},
                     {KeyCode::Alpha9, 2, 0, "9"},     {KeyCode::Alpha0, 3, 0, "0"},
                     {KeyCode::Minus, 4, 0, "-"},      {KeyCode::Delete, 5, 0, "Del"},
                     {KeyCode::Return, 6, 0, "OK"}});
}

// The creator pad is the player pad with its last column holding OK, target, source and Esc.
KeyTextMap CreatorKeys(KeyTextMap keys, int32_t lastColumn) {
  // The map is a copy, so the caller's player pad does not change. OK and Esc already sit in the
  // last column when lastColumn is 5 for the plain pad or 6 for the hexadecimal one; another value
  // would move them.
  keys[KeyCode::Return] = {lastColumn, 0, "OK"};
  keys[KeyCode::T] = {lastColumn, 1, "@choice.target"};
  keys[KeyCode::S] = {lastColumn, 2, "@choice.source"};
  keys[KeyCode::Escape] = {lastColumn, 3, "Esc"};
  return keys;
}

// The inner rectangle lies 0.2 percent inside the background at the left and right and 0.1 percent
// inside it at the other two edges. A change to one set of bounds therefore needs the same change
// to the other.
ChoiceFieldStruct MakeLayout(KeyTextMap keys, bool creator, int32_t columns) {
  ChoiceFieldStruct layout;
  layout.KeysAndTexts = std::move(keys);
  layout.BackgroundFromXPercent = 0;
  layout.BackgroundToXPercent = 100;
  layout.BackgroundFromYPercent = creator ? 0.0f : 3.0f;
  layout.BackgroundToYPercent = 28;
  layout.FromXPercent = 0.2f;
  layout.ToXPercent = 99.8f;
  layout.FromYPercent = creator ? 0.1f : 3.1f;
  layout.ToYPercent = 27.9f;
  layout.BackgroundColor = creator ? Color{1, 0.75f, 1, 1} : Color{1, 1, 0.5f, 1};
  // Has to be one more than the largest x in the key map: 6 for columns 0 to 5, 7 for columns 0 to
  // 6.
  layout.ColumnCount = columns;
  layout.HalfRowCount = 4;
  return layout;
}

const std::map<std::string, ChoiceFieldStruct>& DefaultLayouts() {
  static const std::map<std::string, ChoiceFieldStruct> layouts = [] {
    const ChoiceFieldStruct player = MakeLayout(PlayerKeys(), false, 6);
    const ChoiceFieldStruct creator = MakeLayout(CreatorKeys(PlayerKeys(), 5), true, 6);
    const ChoiceFieldStruct player16 = MakeLayout(PlayerBase16Keys(), false, 7);
    const ChoiceFieldStruct creator16 = MakeLayout(CreatorKeys(PlayerBase16Keys(), 6), true, 7);
    // Eight names share four layouts. The last four names repeat the first four pads, so a record
    // that uses either set of names finds its defaults.
    return std::map<std::string, ChoiceFieldStruct>{
        {"TETPLAYER", player},          {"TETCREATOR", creator},
        {"TETPLAYER_BASE16", player16}, {"TETCREATOR_BASE16", creator16},
        {"VEZUZAZUV", player},          {"HEXCREATOR", creator},
        {"VEZUZAZUV_BASE16", player16}, {"HEXCREATOR_BASE16", creator16}};
  }();
  return layouts;
}

const std::map<HexaState, HexaTextAttr>& DefaultColorTable() {
  static const std::map<HexaState, HexaTextAttr> table = [] {
    // The frame colour comes last so that it can have a default; only ChoiceAssignment passes its
    // own. Underline is false for each state.
    const auto attr = [](Color bg2, bool bold, bool italic, bool strike, Color bg1 = kCellFrame) {
      return HexaTextAttr(bg1, bg2, kBlack, bold, italic, false, strike);
    };
    return std::map<HexaState, HexaTextAttr>{
        {HexaState::None, attr({1, 1, 1, 1}, false, false, false)},
        {HexaState::SetAndGrounded, attr({0.85f, 1, 0.85f, 1}, false, false, false)},
        {HexaState::SetAndUngrounded, attr({1, 0.75f, 1, 1}, false, false, false)},
        // The blue above 1 is handed to the renderer as it stands.
        {HexaState::Set, attr({0.92f, 0.88f, 1.92f, 1}, false, false, false)},
        {HexaState::Conflict, attr({0.4f, 0.4f, 0.4f, 1}, false, false, false)},
        {HexaState::Source, attr({1, 0.8f, 0.6f, 1}, true, true, false)},
        {HexaState::Target, attr({0.5f, 1, 0.5f, 1}, true, false, false)},
        {HexaState::TargetMutable, attr({0.7f, 1, 0.2f, 1}, true, false, false)},
        {HexaState::FutureTarget, attr({128 / 255.0f, 160 / 255.0f, 128 / 255.0f, 1}, true, false, false)},
        {HexaState::TargetAchieved, attr({0.4f, 0.85f, 0.4f, 1}, true, false, false)},
        {HexaState::Disabled, attr({0.8f, 0.8f, 0.8f, 1}, false, false, false)},
        {HexaState::Activ, attr({0, 1, 1, 1}, false, false, false)},
        {HexaState::Changing, attr({1, 1, 0.6f, 1}, false, false, false)},
        {HexaState::Error, attr({1, 0.25f, 0.25f, 1}, false, true, true)},
        {HexaState::Choice, attr({0.75f, 0.75f, 1, 1}, true, false, false)},
        {HexaState::ChoiceAssignment,
         attr({0.95f, 0.65f, 0.9f, 1}, true, false, false, {0.2f, 0.4f, 0.45f, 1})}};
  }();
  return table;
}

const std::vector<Color>& DefaultEndOfGameColors() {
  static const std::vector<Color> colors{{0.25f, 1, 1, 1}, {1, 1, 0.25f, 1}, {1, 0.25f, 1, 1}};
  return colors;
}

std::string ColorText(const Color& c) {
  char buffer[80];
  // An ordinary colour takes 32 characters, as in "RGBA(0.300, 0.600, 0.650, 1.000)"; snprintf
  // cuts anything longer than the buffer and still ends it with a null.
  std::snprintf(buffer, sizeof buffer, "RGBA(%.3f, %.3f, %.3f, %.3f)", c.r, c.g, c.b, c.a);
  return buffer;
}

std::string Normalized(std::string_view code, std::span<const std::string_view> supported,
                       std::string_view fallback) {
  // The match is exact and case-sensitive, so a code that differs only in case gets the fallback.
  const auto found = std::find(supported.begin(), supported.end(), code);
  return std::string(found != supported.end() ? *found : fallback);
}

// Runs visit(own layout, default layout) for each default layout key that `own` has.
template <class Visit>
void ForEachDefaultLayoutPresent(std::map<std::string, ChoiceFieldStruct>& own, Visit&& visit) {
  // The loop runs over the defaults, so layouts in `own` under other names are never visited, and
  // missing ones are skipped, not created.
  for (const auto& [key, defaults] : DefaultLayouts()) {
    const auto found = own.find(key);
    if (found != own.end()) visit(found->second, defaults);
  }
}

void TakeDefaultKeyMap(ChoiceFieldStruct& pad, const ChoiceFieldStruct& defaults) {
  // Replaces the whole map: keys the defaults lack are lost, and moved keys return to their
  // default places. MergeDefaultKeyMaps is the gentler way, which keeps both.
  pad.KeysAndTexts = defaults.KeysAndTexts;
}

// A record made by the constructor with its after-read hook run and missing layouts added.
GameSettings FreshDefaults() {
  GameSettings fresh;
  // Goes through the same steps as a record that was read, so values taken from it match what a
  // read would leave.
  fresh.EnsureChoiceFieldsSynced();
  return fresh;
}

}  // namespace

const HexaTextAttr HexaTextAttr::defaultAttr{kBlack, kWhite, kBlack, false, false, false, false};

// Takes the bg1 colour before the bg2 colour. Both have the same type, so swapped arguments would
// compile unnoticed.
HexaTextAttr::HexaTextAttr(Color bg1Color, Color bg2Color, Color textColor, bool isBold,
                           bool isItalic, bool isUnderline, bool isStrikethrough)
    : Bg2Color(bg2Color),
      Bg1Color(bg1Color),
      TextColor(textColor),
      IsBold(isBold),
      IsItalic(isItalic),
      IsUnderline(isUnderline),
      IsStrikethrough(isStrikethrough) {}

std::string HexaTextAttr::ToString() const {
  const auto flag = [](bool b) { return b ? "True" : "False"; };
  // Prints Bg2Color as "color" and leaves Bg1Color out, so two attributes that differ only in
  // Bg1Color give the same text.
  return "color=" + ColorText(Bg2Color) + ", textColor=" + ColorText(TextColor) +
         ", isBold=" + flag(IsBold) + ", isItalic=" + flag(IsItalic) +
         ", isUnderline=" + flag(IsUnderline) + ", isStrikethrough=" + flag(IsStrikethrough);
}

void ChoiceFieldStruct::SyncBeforeSerialize() {
  // Without this, a second save would append the rows again after those of the first.
  _keyMappings.clear();
  for (const auto& [key, place] : KeysAndTexts) {
    _keyMappings.push_back(KeyMapping{key, place.IdxX, place.IdxY, place.Text});
  }
}

// Rebuilds the map from the stored rows and drops whatever it held. A key stored twice keeps its
// last row, and an older text such as "Undo" becomes "@choice.undo" on the way.
void ChoiceFieldStruct::SyncAfterDeserialize() {
  KeysAndTexts.clear();
  for (const KeyMapping& row : _keyMappings) {
    KeysAndTexts[row.Key] =
        KeyTextPlace{row.IdxX, row.IdxY, GameSettings::NormalizeChoiceFieldToken(row.Text)};
  }
}

// The tables are copied, so edits to one record reach neither the shared defaults nor other
// records.
GameSettings::GameSettings()
    : HexaTypesColors(DefaultColorTable()),
      EndOfGameChangingColorList(DefaultEndOfGameColors()),
      ChoiceFields(DefaultLayouts()) {}

// One mutable record for the whole process: a change made through the reference is seen by every
// other caller.
GameSettings& GameSettings::Standard() {
  static GameSettings standard;
  return standard;
}

std::string GameSettings::NormalizeLanguageCode(std::string_view code) {
  return Normalized(code, SupportedLanguageCodes, InvalidLanguageFallbackCode);
}

std::string GameSettings::NormalizeUiStyleCode(std::string_view code) {
  return Normalized(code, SupportedUiStyleCodes, InvalidUiStyleFallbackCode);
}

std::string GameSettings::NormalizeChoiceFieldToken(std::string_view text) {
  // Older texts on the left, current tokens on the right. "Seed", "choice.seed" and "@choice.seed"
  // all end up as "@choice.source". No token on the right also stands on the left, so a second
  // pass changes nothing, and a text such as "7" comes back as it is.
  static const std::pair<std::string_view, std::string_view> kTokens[] = {
      {"Up", "@choice.up"},         {"Down", "@choice.down"},     {"Left", "@choice.left"},
      {"Right", "@choice.right"},   {"Undo", "@choice.undo"},     {"Redo", "@choice.redo"},
      {"Reset", "@choice.reset"},   {"Target", "@choice.target"}, {"Source", "@choice.source"},
      {"Seed", "@choice.source"},   {"choice.seed", "@choice.source"},
      {"@choice.seed", "@choice.source"}};
  for (const auto& [older, token] : kTokens) {
    if (text == older) return std::string(token);
  }
  return std::string(text);
}

std::pair<float, float> GameSettings::GetCellScaleMults(bool isSquare) const {
  return isSquare ? std::pair{XSquareScaleMult, YSquareScaleMult}
                  : std::pair{XHexagonScaleMult, YHexagonScaleMult};
}

// Resets the fields listed here and leaves the others, such as TotalScore, the geometry and the
// colours. A new setting that this reset should cover has to be added by hand. Pads get their
// default keys back but keep their own bounds and background.
void GameSettings::ApplyPersistedSettingsDefaults() {
  const GameSettings fresh = FreshDefaults();
  EndOfGameBlinkPeriodSeconds = fresh.EndOfGameBlinkPeriodSeconds;
  FocusScaleFactor = fresh.FocusScaleFactor;
  MinSourceValue = fresh.MinSourceValue;
  MaxSourceValue = fresh.MaxSourceValue;
  NumberSignMode = fresh.NumberSignMode;
  NumberSetCode = fresh.NumberSetCode;
  NumberRepresentation = fresh.NumberRepresentation;
  HighlightDisabledCells = fresh.HighlightDisabledCells;
  BaselessCellTreatment = fresh.BaselessCellTreatment;
  ContradictingCellTreatment = fresh.ContradictingCellTreatment;
  TargetNumberDisplay = fresh.TargetNumberDisplay;
  TargetingMode = fresh.TargetingMode;
  MinTargetValue = fresh.MinTargetValue;
  MaxTargetValue = fresh.MaxTargetValue;
  MaxCellDigitCount = fresh.MaxCellDigitCount;
  CurrentGameLevel = fresh.CurrentGameLevel;
  LanguageCode = fresh.LanguageCode;
  UiStyleCode = fresh.UiStyleCode;
  ShareFormat = fresh.ShareFormat;
  BackgroundMusicVolumePercent = fresh.BackgroundMusicVolumePercent;
  SoundEffectsVolumePercent = fresh.SoundEffectsVolumePercent;
  ForEachDefaultLayoutPresent(ChoiceFields, TakeDefaultKeyMap);
  AddMissingLayouts();
}

// A narrower reset than ApplyPersistedSettingsDefaults: language, volumes, number ranges and level
// stay as they are. It does reset the auto-confirm delay, which the other one leaves alone.
void GameSettings::ApplyProgramDefaults() {
  const GameSettings fresh = FreshDefaults();
  EndOfGameBlinkPeriodSeconds = fresh.EndOfGameBlinkPeriodSeconds;
  FocusScaleFactor = fresh.FocusScaleFactor;
  ChangingInputAutoConfirmMilliseconds = fresh.ChangingInputAutoConfirmMilliseconds;
  MaxCellDigitCount = fresh.MaxCellDigitCount;
  ForEachDefaultLayoutPresent(ChoiceFields, TakeDefaultKeyMap);
  MergeDefaultKeyMaps();
}

void GameSettings::ApplyGeometryDefaults() {
  // The plain constructor is enough here, since only scalar fields are read from this record; the
  // pads take their bounds from the default layouts.
  const GameSettings defaults;
  PlayFieldBackgroundFromXPercent = defaults.PlayFieldBackgroundFromXPercent;
  PlayFieldBackgroundToXPercent = defaults.PlayFieldBackgroundToXPercent;
  PlayFieldBackgroundFromYPercent = defaults.PlayFieldBackgroundFromYPercent;
  PlayFieldBackgroundToYPercent = defaults.PlayFieldBackgroundToYPercent;
  PlayFieldFromXPercent = defaults.PlayFieldFromXPercent;
  PlayFieldToXPercent = defaults.PlayFieldToXPercent;
  PlayFieldFromYPercent = defaults.PlayFieldFromYPercent;
  PlayFieldToYPercent = defaults.PlayFieldToYPercent;
  PlayFieldColumnCount = defaults.PlayFieldColumnCount;
  PlayFieldHalfRowCount = defaults.PlayFieldHalfRowCount;
  // Inside the lambda, `defaults` is the default layout with the pad's own key and hides the
  // record of the same name outside.
  ForEachDefaultLayoutPresent(ChoiceFields, [](ChoiceFieldStruct& pad, const ChoiceFieldStruct& defaults) {
    pad.BackgroundFromXPercent = defaults.BackgroundFromXPercent;
    pad.BackgroundToXPercent = defaults.BackgroundToXPercent;
    pad.BackgroundFromYPercent = defaults.BackgroundFromYPercent;
    pad.BackgroundToYPercent = defaults.BackgroundToYPercent;
    pad.FromXPercent = defaults.FromXPercent;
    pad.ToXPercent = defaults.ToXPercent;
    pad.FromYPercent = defaults.FromYPercent;
    pad.ToYPercent = defaults.ToYPercent;
    pad.ColumnCount = defaults.ColumnCount;
    pad.HalfRowCount = defaults.HalfRowCount;
  });
  MinimalYXRatioPercent = defaults.MinimalYXRatioPercent;
  VirtualScreenMarginBrightnessPercent = defaults.VirtualScreenMarginBrightnessPercent;
}

void GameSettings::ApplyColorDefaults() {
  const GameSettings defaults;
  PlayFieldBackgroundColor = defaults.PlayFieldBackgroundColor;
  FocusLensColor = defaults.FocusLensColor;
  EndOfGameChangingColorList = DefaultEndOfGameColors();
  // The stored entries have to go before the rebuild, which would otherwise lay the colours read
  // earlier over the defaults again.
  _hexaColorEntries.clear();
  RebuildHexaTypesColors();
  ForEachDefaultLayoutPresent(ChoiceFields, [](ChoiceFieldStruct& pad, const ChoiceFieldStruct& defaults) {
    pad.BackgroundColor = defaults.BackgroundColor;
  });
}

void GameSettings::ApplyLevelDefaults() {
  const GameSettings fresh = FreshDefaults();
  // Repairs instead of resetting: a positive maximum is kept, and only 0 or less takes the
  // default. The level is moved to the nearer end of its range, and a negative score becomes 0.
  if (MaxSourceValue <= 0) MaxSourceValue = fresh.MaxSourceValue;
  if (MaxTargetValue <= 0) MaxTargetValue = fresh.MaxTargetValue;
  CurrentGameLevel = std::clamp(CurrentGameLevel, MinGameLevel, MaxGameLevel);
  if (TotalScore < 0) TotalScore = 0;
}

void GameSettings::EnsureChoiceFieldsSynced() {
  // This has to run before the missing layouts are added, because it may replace ChoiceFields as a
  // whole and would throw the added ones away.
  OnAfterDeserialize();
  AddMissingLayouts();
}

// Has to run before the record is written, since changes made to the maps reach the entry lists
// only here. Both lists are emptied first, so repeated saves do not pile up entries.
void GameSettings::OnBeforeSerialize() {
  _choiceFieldEntries.clear();
  for (const auto& [name, layout] : ChoiceFields) {
    ChoiceFieldEntry entry{name, layout};
    // Fills the rows in the copy held by the entry; the rows of the live layout stay as they were.
    entry.Settings.SyncBeforeSerialize();
    _choiceFieldEntries.push_back(std::move(entry));
  }
  _hexaColorEntries.clear();
  for (const auto& [state, attributes] : HexaTypesColors) {
    _hexaColorEntries.push_back(HexaColorEntry{state, attributes});
  }
}

void GameSettings::OnAfterDeserialize() {
  // With no stored entries the current pads stay, which in a new record are the constructor's
  // defaults. Otherwise the entries win over whatever ChoiceFields holds, including changes made
  // since the lists were last filled.
  if (!_choiceFieldEntries.empty()) {
    std::map<std::string, ChoiceFieldStruct> layouts;
    for (const ChoiceFieldEntry& entry : _choiceFieldEntries) {
      ChoiceFieldStruct layout = entry.Settings;
      layout.SyncAfterDeserialize();
      layouts[entry.Name] = std::move(layout);
    }
    // Replaces the whole set, so a default layout that was not stored is absent until
    // AddMissingLayouts runs.
    ChoiceFields = std::move(layouts);
  }
  // Comes after the stored pads are in place, so that they are the ones to receive new keys and
  // current texts.
  MergeDefaultKeyMaps();
  RebuildHexaTypesColors();
}

void GameSettings::MergeDefaultKeyMaps() {
  ForEachDefaultLayoutPresent(ChoiceFields, [](ChoiceFieldStruct& pad, const ChoiceFieldStruct& defaults) {
    for (const auto& [code, place] : defaults.KeysAndTexts) {
      const auto existing = pad.KeysAndTexts.find(code);
      if (existing != pad.KeysAndTexts.end()) {
        // Only the text is refreshed, and the stored place is kept: a Delete key stored at (4, 0)
        // with another text stays at (4, 0) and reads "Del". Keys the defaults do not know are
        // left alone.
        existing->second.Text = place.Text;
      } else {
        pad.KeysAndTexts.emplace(code, place);
      }
    }
  });
}

void GameSettings::AddMissingLayouts() {
  // Inserts only where the name is absent, so a pad the record already has is not overwritten.
  for (const auto& [key, layout] : DefaultLayouts()) ChoiceFields.try_emplace(key, layout);
}

void GameSettings::RebuildHexaTypesColors() {
  // Starting from the full table gives each default state its colours even if the stored list
  // lacks it; the stored entries then override theirs, and the last one wins if a state appears
  // twice.
  HexaTypesColors = DefaultColorTable();
  for (const HexaColorEntry& entry : _hexaColorEntries) {
    HexaTypesColors[entry.State] = entry.Attributes;
  }
}

}  // namespace qm
