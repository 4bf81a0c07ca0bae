/*
 * Runs the settings screen. Dropdowns, sliders and the number-set dialog write straight into the
 * running settings record, so a change takes effect at once, while the four typed bounds stay in
 * their fields until editing ends or the screen is saved. OnEnable fills the controls from the
 * record and then keeps a baseline copy; comparing against it decides whether Save is enabled.
 * OnDisable puts the baseline back unless SaveChanges marked the closing as committed. Two
 * suppress flags keep the handlers quiet while code, not the player, sets the controls.
 */
#include "src/shell/settings_controller_script.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <functional>
#include <span>
#include <utility>
#include <vector>

#include "engine/ui/dropdown.h"
#include "engine/ui/graphic.h"
#include "engine/ui/input_field.h"
#include "engine/ui/layout.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/scroll_rect.h"
#include "engine/ui/selectable.h"
#include "engine/ui/ui_text.h"
#include "src/foundation/game_settings.h"
#include "src/foundation/hex_localization.h"
#include "src/foundation/text_util.h"
#include "src/foundation/user_conf.h"
#include "src/foundation/ui/kolvu_dialog_input.h"
#include "src/foundation/ui/kolvu_full_screen_page.h"
#include "src/foundation/ui/kolvu_ug_ui_dialog_scaffold.h"
#include "src/foundation/ui/kolvu_ug_ui_styles.h"
#include "src/foundation/ui/kolvu_ui_theme.h"
#include "src/foundation/ui/mobile_ui_font_scale.h"
#include "src/puzzle/numbers/allowed_numbers.h"
#include "src/puzzle/numbers/number_set.h"
#include "src/puzzle/rules/bars_services.h"
#include "src/puzzle/rules/records_services.h"
#include "src/shell/dispatcher_script.h"
#include "src/shell/game_audio.h"
#include "src/shell/game_controller_script.h"
#include "src/shell/menu_controller_script.h"
#include "src/shell/number_set_configurator_presenter.h"
#include "src/shell/screen_settings.h"

namespace qm {
namespace {

using Scaffold = KolvuUgUiDialogScaffold;

// ValueField values index these two arrays as well as the label, input and message members, so the
// order here must stay that of the enum.
constexpr const char* kValueRowNames[] = {"MinSourceValue", "MaxSourceValue", "MinTargetValue", "MaxTargetValue"};
constexpr const char* kValueLabelKeys[] = {"settings.min_source_value", "settings.max_source_value",
                                           "settings.min_target_value", "settings.max_target_value"};
// In the option arrays the position of a key is the dropdown index. The handlers in BuildUi and
// the indices in RefreshDropdownOptionLabels rely on it: "no" at index 1 is what turns
// highlighting off. Reordering keys means changing both places.
constexpr const char* kHighlightKeys[] = {"settings.highlight_disabled_cells.yes", "settings.highlight_disabled_cells.no"};
constexpr const char* kTargetingKeys[] = {"settings.targeting_mode.value_and_position",
                                          "settings.targeting_mode.position_only",
                                          "settings.targeting_mode.value_only"};
constexpr const char* kBaselessKeys[] = {"settings.baseless_cells.allow", "settings.baseless_cells.disable",
                                         "settings.baseless_cells.error"};
constexpr const char* kContradictingKeys[] = {"settings.contradicting_cells.disable", "settings.contradicting_cells.error"};
constexpr const char* kShareFormatKeys[] = {"settings.share_format.classic", "settings.share_format.base64_url"};

std::vector<std::string> Localized(std::span<const char* const> keys) {
  std::vector<std::string> texts;
  for (const char* key : keys) texts.push_back(HexLocalization::Get(key));
  return texts;
}

std::string Lower(std::string text) {
  // The cast to unsigned char is required, since std::tolower is undefined for a negative char
  // value.
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

// The value is set without notification, so rebuilding the options is not taken for a choice by
// the player.
void Fill(eng::Dropdown* dropdown, const std::vector<std::string>& options, int index) {
  if (!dropdown) return;
  dropdown->ClearOptions();
  dropdown->AddOptions(options);
  dropdown->SetValueWithoutNotify(index);
}

// The current selection if it fits a list of `count` options, else 0; a missing dropdown also
// gives 0.
int KeptIndex(const eng::Dropdown* dropdown, int count) {
  const int value = dropdown ? dropdown->value() : 0;
  return value >= 0 && value < count ? value : 0;
}

// The representations on offer, in dropdown order. A finite set has decimal alone; otherwise the
// sign mode of the number set decides. The array is static because the returned span only points
// at it. Filling the dropdown and reading its index must both go through here, or an index would
// mean different things.
std::span<const NumberRepresentationPreference> RepresentationChoices(const GameSettings& settings, bool finite) {
  static constexpr NumberRepresentationPreference decimalOnly[] = {NumberRepresentationPreference::Decimal};
  if (finite) return decimalOnly;
  return GameSettings::PreferencesForSignMode(AllowedNumbers::ToNumberSignMode(settings.ResolvedNumberSetCode()));
}

// A preference that is not on offer shows as the first choice.
int IndexIn(std::span<const NumberRepresentationPreference> choices, NumberRepresentationPreference preference) {
  const auto found = std::find(choices.begin(), choices.end(), preference);
  return found == choices.end() ? 0 : static_cast<int>(found - choices.begin());
}

int LanguageIndex(std::string_view code) {
  const auto& codes = GameSettings::SupportedLanguageCodes;
  const auto found = std::find(codes.begin(), codes.end(), code);
  return found == codes.end() ? 0 : static_cast<int>(found - codes.begin());
}

// A template, so that one switch gives a writable reference for a mutable record and a read-only
// one for a const record. MaxTarget is the default case.
template <class Settings>
auto& SettingOf(Settings& s, SettingsControllerScript::ValueField field) {
  switch (field) {
    case SettingsControllerScript::MinSource: return s.MinSourceValue;
    case SettingsControllerScript::MaxSource: return s.MaxSourceValue;
    case SettingsControllerScript::MinTarget: return s.MinTargetValue;
    default: return s.MaxTargetValue;
  }
}

constexpr SettingsControllerScript::ValueField kValueFields[] = {
    SettingsControllerScript::MinSource, SettingsControllerScript::MaxSource, SettingsControllerScript::MinTarget,
    SettingsControllerScript::MaxTarget};

// The typed text as a whole number; none for a text that is not one, however long.
std::optional<int64_t> ReadWholeNumber(std::string_view text) {
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front()))) text.remove_prefix(1);
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) text.remove_suffix(1);
  // from_chars stops at the first character that does not belong, so the end has to be compared
  // with the end of the text: " 42 " gives 42 after trimming, while "12x" and "+5" give none. A
  // number too long for 64 bits is reported as an error and gives none as well.
  int64_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

}  // namespace

SettingsControllerScript::SettingsControllerScript() = default;
SettingsControllerScript::~SettingsControllerScript() = default;

// The guard of the handlers: once it holds, SettingsOf(disp.get()) can be dereferenced.
bool SettingsControllerScript::Ready() const { return disp && disp->MyUserConf && SettingsOf(disp.get()); }

void SettingsControllerScript::Init(DispatcherScript& dispatcher) {
  // This comes before BuildUi, whose layout callback and label refreshes read the settings through
  // disp.
  disp = &dispatcher;
  themeSubscription = KolvuUiStyleProvider::ThemeChanged().Connect([this] { OnThemeChanged(); });
  BuildUi();
}

void SettingsControllerScript::BuildUi() {
  // Init and OnEnable both call this, and just the first call builds.
  if (uiBuilt) return;
  KolvuFullScreenPage& page = KolvuFullScreenPage::EnsureOn(*this, CanvasSortingOrder, std::string(ContentRootName),
                                                            [this] { return MinimalYXRatioPercentOf(disp.get()); }, true);
  dialogMetrics = page.Metrics();
  OwnSubscription(page.onLaidOut.Connect([this] { ApplyVirtualScreenLayout(); }));
  const DialogLayoutMetrics& m = dialogMetrics;
  contentRoot = page.Panel();
  KolvuDialogInputScope* scope = page.Scope();
  scope->SetCancelAction([this] { CancelChanges(); });

  scrollContent = page.AddScrollList("SettingsScroll");
  eng::RectTransform* c = scrollContent;

  const auto label = [&](const char* name) {
    eng::UiText* text = Scaffold::CreateLabel(c, name, m, eng::FontStyle::Normal, eng::TextAnchor::MiddleLeft);
    text->SetColor(KolvuUiStyleProvider::Current().BodyText);
    return text;
  };
  // `templ` is a reference to the member, which keeps the template for ApplyDropdownLayout to size
  // later.
  const auto dropdown = [&](const char* name, eng::RectTransform*& templ, std::function<void(int)> onChange) {
    return Scaffold::CreateDropdown(c, name, m, std::move(onChange), templ, scope);
  };
  // Handlers that only store a mapped value.
  const auto storing = [this](std::function<void(GameSettings&, int)> store) {
    // The returned handler owns `store`. It drops events raised while options are being refilled
    // and those that come before the settings are loaded.
    return [this, store = std::move(store)](int index) {
      if (suppressDropdownCallback || !Ready()) return;
      store(*SettingsOf(disp.get()), index);
      RefreshSaveButton();
    };
  };

  titleLabel = Scaffold::CreateTitle(c, "Title", "", m);
  languageLabel = label("LanguageLabel");
  languageDropdown = dropdown("LanguageDropdown", languageDropdownTemplateRt, [this](int i) { OnLanguageChanged(i); });
  std::tie(backgroundMusicVolumeLabel, backgroundMusicVolumeSlider, backgroundMusicVolumeValueLabel) =
      Scaffold::CreatePercentSlider(c, "BackgroundMusicVolume", m, [this](float v) { OnVolumeChanged(true, v); }, scope);
  std::tie(soundEffectsVolumeLabel, soundEffectsVolumeSlider, soundEffectsVolumeValueLabel) =
      Scaffold::CreatePercentSlider(c, "SoundEffectsVolume", m, [this](float v) { OnVolumeChanged(false, v); }, scope);
  gameLevelLabel = label("GameLevelLabel");
  gameLevelDropdown = dropdown("GameLevelDropdown", gameLevelDropdownTemplateRt, storing([](GameSettings& s, int i) {
                                 // Index 0 stands for level 1, so index 4 stores level 5;
                                 // SyncUiFromGameSettings subtracts the 1 again.
                                 s.CurrentGameLevel = std::clamp(i + 1, GameSettings::MinGameLevel, GameSettings::MaxGameLevel);
                               }));
  numberSignModeLabel = label("NumberSignModeLabel");
  numberSetButton = Scaffold::CreateActionButton(c, "NumberSetButton", "", [this] { OnNumberSetButtonClicked(); }, m, scope);
  numberRepresentationLabel = label("NumberRepresentationLabel");
  numberRepresentationDropdown = dropdown("NumberRepresentationDropdown", numberRepresentationDropdownTemplateRt,
                                          [this](int i) { OnRepresentationChanged(i); });
  highlightDisabledCellsLabel = label("HighlightDisabledCellsLabel");
  highlightDisabledCellsDropdown =
      dropdown("HighlightDisabledCellsDropdown", highlightDisabledCellsDropdownTemplateRt,
               storing([](GameSettings& s, int i) { s.HighlightDisabledCells = i != 1; }));
  requireTargetNumberLabel = label("RequireTargetNumberLabel");
  requireTargetNumberDropdown =
      dropdown("RequireTargetNumberDropdown", requireTargetNumberDropdownTemplateRt, storing([](GameSettings& s, int i) {
                 // The enum value is taken from the index directly, so kTargetingKeys has to
                 // follow the order of the enum. The clamp keeps the cast within 0 to 2.
                 s.TargetingMode = static_cast<TargetingMode>(std::clamp(i, 0, 2));
               }));
  baselessCellsLabel = label("BaselessCellsLabel");
  baselessCellsDropdown =
      dropdown("BaselessCellsDropdown", baselessCellsDropdownTemplateRt, storing([](GameSettings& s, int i) {
                 s.BaselessCellTreatment = static_cast<BaselessCellTreatment>(std::clamp(i, 0, 2));
               }));
  contradictingCellsLabel = label("ContradictingCellsLabel");
  contradictingCellsDropdown =
      dropdown("ContradictingCellsDropdown", contradictingCellsDropdownTemplateRt, storing([](GameSettings& s, int i) {
                 s.ContradictingCellTreatment = i > 0 ? ContradictingCellTreatment::Error : ContradictingCellTreatment::Disable;
               }));
  shareFormatLabel = label("ShareFormatLabel");
  shareFormatDropdown = dropdown("ShareFormatDropdown", shareFormatDropdownTemplateRt, [this](int i) { OnShareFormatChanged(i); });
  for (const ValueField field : kValueFields) {
    std::tie(valueLabels[field], valueInputs[field]) =
        Scaffold::CreateIntegerField(c, kValueRowNames[field], m, [this](const std::string&) { OnValueEditEnded(); }, scope);
    // While the player types, just the Save button follows. The text goes into the record and is
    // checked when editing ends, so no range message appears over a half-typed number.
    OwnSubscription(valueInputs[field]->onValueChanged.Connect([this](const std::string&) {
      if (!suppressUiCallback && Ready()) RefreshSaveButton();
    }));
    valueMessages[field] = Scaffold::CreateLabel(c, std::string(kValueRowNames[field]) + "Message", m,
                                                 eng::FontStyle::Normal, eng::TextAnchor::MiddleLeft);
    KolvuUgUiStyles::ApplyWarningLabel(valueMessages[field]);
    // A long message takes a second line rather than running out of the column.
    valueMessages[field]->SetWordWrap(true);
    auto* messageLayout = valueMessages[field]->GetComponent<eng::LayoutElement>();
    messageLayout->SetPreferredHeight(-1);
    messageLayout->SetFlexibleHeight(1);
    valueMessages[field]->gameObject()->SetActive(false);
  }
  resetButton = Scaffold::CreateActionButton(c, "ResetButton", "", [this] { ResetToDefaults(); }, m, scope);
  saveButton = Scaffold::CreateActionButton(c, "SaveButton", "", [this] { SaveChanges(); }, m, scope);
  cancelButton = Scaffold::CreateActionButton(c, "CancelButton", "", [this] { CancelChanges(); }, m, scope);
  scope->SetFirstFocus(languageDropdown);

  // Set before the three calls below, because each of them returns at once while it is false.
  uiBuilt = true;
  RefreshDropdownOptionLabels();
  ApplyLocalizedLabels();
  ApplyVirtualScreenLayout();
}

// Refills every dropdown in the current language. Language and level keep the index their dropdown
// has now, while the other indices are read from the settings, so a caller that wants a new
// language or level shown must set that dropdown first.
void SettingsControllerScript::RefreshDropdownOptionLabels() {
  if (!uiBuilt) return;
  const GameSettings* settings = SettingsOf(disp.get());
  const GameSettings& s = settings ? *settings : GameSettings::Standard();
  const DialogLayoutMetrics& m = dialogMetrics;
  const std::span<const NumberRepresentationPreference> choices = RepresentationChoices(s, IsFiniteNumberSet());
  // The old flag is restored at the end instead of being cleared, because SyncUiFromGameSettings
  // calls this with the flag already set and goes on setting controls afterwards.
  const bool before = suppressDropdownCallback;
  suppressDropdownCallback = true;

  std::vector<std::string> languages;
  // The options follow the order of SupportedLanguageCodes, which lets OnLanguageChanged use the
  // index to look up the code.
  for (std::string_view code : GameSettings::SupportedLanguageCodes) {
    languages.push_back(HexLocalization::Get("settings.lang." + std::string(code)));
  }
  std::vector<std::string> levels;
  for (int level = GameSettings::MinGameLevel; level <= GameSettings::MaxGameLevel; ++level) {
    levels.push_back(std::to_string(level));
  }
  std::vector<std::string> representations;
  for (const NumberRepresentationPreference choice : choices) {
    representations.push_back(
        HexLocalization::Get("settings.number_representation." + Lower(GameSettings::NumberRepresentationCodeOf(choice))));
  }
  struct Entry {
    eng::Dropdown* dropdown;
    eng::RectTransform* templ;
    std::vector<std::string> options;
    int index;
  };
  const Entry entries[] = {
      {languageDropdown, languageDropdownTemplateRt, languages, KeptIndex(languageDropdown, 6)},
      {gameLevelDropdown, gameLevelDropdownTemplateRt, levels, KeptIndex(gameLevelDropdown, 10)},
      {numberRepresentationDropdown, numberRepresentationDropdownTemplateRt, representations,
       IndexIn(choices, s.NumberRepresentation)},
      {highlightDisabledCellsDropdown, highlightDisabledCellsDropdownTemplateRt, Localized(kHighlightKeys),
       s.HighlightDisabledCells ? 0 : 1},
      {requireTargetNumberDropdown, requireTargetNumberDropdownTemplateRt, Localized(kTargetingKeys),
       std::clamp(static_cast<int>(s.TargetingMode), 0, 2)},
      {baselessCellsDropdown, baselessCellsDropdownTemplateRt, Localized(kBaselessKeys),
       std::clamp(static_cast<int>(s.BaselessCellTreatment), 0, 2)},
      {contradictingCellsDropdown, contradictingCellsDropdownTemplateRt, Localized(kContradictingKeys),
       static_cast<int>(s.ContradictingCellTreatment) > 0 ? 1 : 0},
      {shareFormatDropdown, shareFormatDropdownTemplateRt, Localized(kShareFormatKeys),
       ShareFormatDropdownHelper::IndexOf(s.ShareFormat)},
  };
  for (const Entry& e : entries) {
    // The template is sized by the number of options, which differs between dropdowns and, for the
    // representation, between number sets.
    Scaffold::ApplyDropdownLayout(e.dropdown, e.templ, static_cast<int>(e.options.size()), m);
    Fill(e.dropdown, e.options, e.index);
  }
  suppressDropdownCallback = before;
}

// Copies the record into the controls with both suppress flags set, so no handler writes back.
// Both flags are cleared at the end whatever they were before, so this is not meant to run inside
// another suppressed section.
void SettingsControllerScript::SyncUiFromGameSettings() {
  GameSettings* settings = SettingsOf(disp.get());
  if (!uiBuilt || !settings) return;
  // A representation the sign mode does not offer has to be replaced first; otherwise the dropdown
  // would show its first choice while the record held something else.
  settings->CoerceNumberRepresentationForSignMode();
  suppressUiCallback = true;
  suppressDropdownCallback = true;
  // Language and level come before RefreshDropdownOptionLabels, which keeps whatever index it
  // finds in these two.
  languageDropdown->SetValueWithoutNotify(LanguageIndex(settings->LanguageCode));
  gameLevelDropdown->SetValueWithoutNotify(std::clamp(settings->CurrentGameLevel - 1, 0, 9));
  RefreshDropdownOptionLabels();
  RefreshNumberSetButtonLabel();
  for (const ValueField field : kValueFields) {
    valueInputs[field]->SetTextWithoutNotify(std::to_string(SettingOf(*settings, field)));
  }
  const std::pair<eng::Slider*, eng::UiText*> sliders[] = {
      {backgroundMusicVolumeSlider, backgroundMusicVolumeValueLabel},
      {soundEffectsVolumeSlider, soundEffectsVolumeValueLabel}};
  const int percents[] = {settings->BackgroundMusicVolumePercent, settings->SoundEffectsVolumePercent};
  for (int i = 0; i < 2; ++i) {
    // The clamp serves the display; the stored percentage is not changed here.
    const int percent = std::clamp(percents[i], 0, 100);
    sliders[i].first->SetValueWithoutNotify(static_cast<float>(percent));
    sliders[i].second->SetText(std::to_string(percent) + "%");
  }
  RefreshFiniteSetDependentControls();
  suppressDropdownCallback = false;
  suppressUiCallback = false;
}

// False as well when the settings are not loaded or the code does not parse, so the screen then
// treats the set as infinite.
bool SettingsControllerScript::IsFiniteNumberSet() const {
  const GameSettings* settings = SettingsOf(disp.get());
  NumberSetSpec spec;
  return settings && NumberSet::TryParse(settings->ResolvedNumberSetCode(), spec) && spec.IsFinite();
}

// Greys out the representation and the four bounds for a finite set and enables them again for any
// other. It needs the number-set code already stored, since IsFiniteNumberSet reads it from the
// settings.
void SettingsControllerScript::RefreshFiniteSetDependentControls() {
  if (!uiBuilt) return;
  const bool finite = IsFiniteNumberSet();
  const KolvuUiPalette& p = KolvuUiStyleProvider::Current();
  numberRepresentationDropdown->SetInteractable(!finite);
  numberRepresentationLabel->SetColor(finite ? p.BodyTextDim : p.BodyText);
  for (const ValueField field : kValueFields) {
    valueInputs[field]->SetInteractable(!finite);
    valueLabels[field]->SetColor(finite ? p.BodyTextDim : p.BodyText);
  }
  // A finite set ignores the bounds, so they cannot stand in the way.
  CheckValueFields();
}

void SettingsControllerScript::RefreshNumberSetButtonLabel() {
  const GameSettings* settings = SettingsOf(disp.get());
  Scaffold::SetButtonLabel(numberSetButton, settings ? settings->ResolvedNumberSetCode() : "Z");
}

void SettingsControllerScript::OnEnable() {
  // The object can be enabled before Init has supplied the dispatcher; there is nothing to show
  // then.
  if (!disp) return;
  if (disp->GameAudioSCR) disp->GameAudioSCR->StopSfx();
  commitOnClose = false;
  BuildUi();
  SyncUiFromGameSettings();
  const GameSettings* settings = SettingsOf(disp.get());
  // The baseline is taken after the sync because the sync may coerce the representation. Taken
  // earlier, it would differ from the record and Save would light up without any edit.
  baselinePrefs = settings ? std::optional(GameSettingsPlayerPrefs::FromGameSettings(*settings)) : std::nullopt;
  RefreshSaveButton();
  ApplyLocalizedLabels();
  ApplyVirtualScreenLayout();
  if (auto* scroll = scrollContent ? scrollContent->GetComponentInParent<eng::ScrollRect>(true) : nullptr) {
    scroll->SetVerticalNormalizedPosition(1);
  }
}

// Runs however the screen gets hidden, so leaving by a way other than Save drops the edits too.
// The flag is reset afterwards so that one committed closing does not cover the next.
void SettingsControllerScript::OnDisable() {
  if (!uiBuilt) return;
  if (numberSetConfigurator) numberSetConfigurator->Hide();
  if (!commitOnClose) DiscardUnsavedChanges();
  commitOnClose = false;
}

// Dropping the subscription ends the theme callback, which captures `this`.
void SettingsControllerScript::OnDestroy() { themeSubscription = {}; }

// What a save would store: the running record, which already holds the dropdown and slider
// choices, with the typed bounds laid over it. A text that is no 32-bit number leaves the stored
// bound in place. Nothing is written to the record, so this can be called on each keystroke.
GameSettingsPlayerPrefs SettingsControllerScript::CaptureDraftFromUi() const {
  const GameSettings* settings = SettingsOf(disp.get());
  GameSettingsPlayerPrefs draft = GameSettingsPlayerPrefs::FromGameSettings(settings ? *settings : GameSettings::Standard());
  if (!settings) return draft;
  // The pointers are indexed by ValueField, so they stand in the enum's order.
  int32_t* fields[] = {&draft.MinSourceValue, &draft.MaxSourceValue, &draft.MinTargetValue, &draft.MaxTargetValue};
  for (const ValueField field : kValueFields) {
    *fields[field] = ParseInputInt(valueInputs[field], SettingOf(*settings, field));
  }
  return draft;
}

// False without a baseline, that is before the first OnEnable with loaded settings, and false
// while not Ready. SaveChanges and DiscardUnsavedChanges lean on that as their guard.
bool SettingsControllerScript::HasUnsavedChanges() const {
  if (!baselinePrefs || !Ready()) return false;
  const GameSettingsPlayerPrefs draft = CaptureDraftFromUi();
  return !baselinePrefs->Matches(&draft);
}

int32_t SettingsControllerScript::ParseInputInt(const eng::InputField* field, int32_t fallback) {
  if (!field) return fallback;
  const std::optional<int64_t> value = ReadWholeNumber(field->text());
  // The text is read as 64 bits and narrowed after this test, so 3000000000 gives the fallback
  // instead of wrapping round to a negative number.
  if (!value || *value < INT32_MIN || *value > INT32_MAX) return fallback;
  return static_cast<int32_t>(*value);
}

// The message for one bound, or none if it can be used. The limits come from the settings for this
// kind of bound, and a finite set has no problems because it ignores bounds. Only the two minimum
// fields are compared with their partner: with both values inside the limits, a minimum of 8 over
// a maximum of 5 gives one message, at the minimum.
std::optional<std::string> SettingsControllerScript::ValueFieldProblem(ValueField field) const {
  const GameSettings* settings = SettingsOf(disp.get());
  if (!settings || !uiBuilt || IsFiniteNumberSet()) return std::nullopt;
  const bool isTarget = field == MinTarget || field == MaxTarget;
  const bool isMaximum = field == MaxSource || field == MaxTarget;
  const GameSettings::BoundLimits limits = settings->StoredBoundLimits(isTarget, isMaximum);
  // An empty field keeps the stored value, which has to fit as well.
  const auto read = [&](ValueField f) -> std::optional<int64_t> {
    const std::string& text = valueInputs[f]->text();
    if (IsBlank(text)) return SettingOf(*settings, f);
    return ReadWholeNumber(text);
  };
  const std::optional<int64_t> value = read(field);
  if (!value || *value < limits.lowest || *value > limits.highest) {
    return HexLocalization::Format("settings.error.out_of_range",
                                   {"min", std::to_string(limits.lowest), "max", std::to_string(limits.highest)});
  }
  if (!isMaximum) {
    // The partner is read as typed, not as stored, so the comparison follows an edit that has not
    // ended. A maximum that cannot be read is skipped here, since its own field reports it.
    const std::optional<int64_t> maximum = read(field == MinSource ? MaxSource : MaxTarget);
    if (maximum && *value > *maximum) {
      return HexLocalization::Format("settings.error.min_above_max", {"max", std::to_string(*maximum)});
    }
  }
  return std::nullopt;
}

std::string SettingsControllerScript::ValueFieldMessage(ValueField field) const {
  const eng::UiText* message = valueMessages[field];
  // A hidden message counts as no message. activeSelf looks at the label's own switch, so the
  // answer does not depend on the screen being shown.
  return message && message->gameObject()->activeSelf() ? message->text() : std::string();
}

// Updates the messages of all four fields and tells whether none has a problem. The loop does not
// stop at the first problem, because later fields would then keep outdated messages.
bool SettingsControllerScript::CheckValueFields() {
  if (!uiBuilt) return true;
  bool accepted = true;
  for (const ValueField field : kValueFields) {
    const std::optional<std::string> problem = ValueFieldProblem(field);
    accepted = accepted && !problem;
    valueMessages[field]->SetText(problem.value_or(""));
    valueMessages[field]->gameObject()->SetActive(problem.has_value());
  }
  return accepted;
}

void SettingsControllerScript::RefreshSaveButton() {
  // Save depends on changes alone and stays enabled with a bound out of range; pressing it then
  // leads to the message.
  if (saveButton) saveButton->SetInteractable(HasUnsavedChanges());
}

void SettingsControllerScript::ApplyDraftFromUiToSettings() {
  GameSettings* settings = SettingsOf(disp.get());
  if (!settings) return;
  for (const ValueField field : kValueFields) {
    int32_t& value = SettingOf(*settings, field);
    // The present value is its own fallback, so an empty or unreadable field changes nothing.
    value = ParseInputInt(valueInputs[field], value);
  }
}

void SettingsControllerScript::ApplyVolumesFromSettings() {
  const GameSettings* settings = SettingsOf(disp.get());
  if (disp && disp->GameAudioSCR && settings) {
    disp->GameAudioSCR->ApplyVolumes(settings->BackgroundMusicVolumePercent, settings->SoundEffectsVolumePercent);
  }
}

void SettingsControllerScript::OnLanguageChanged(int index) {
  if (suppressDropdownCallback || !Ready()) return;
  // The index is checked before it selects a code.
  if (index < 0 || index >= static_cast<int>(GameSettings::SupportedLanguageCodes.size())) return;
  disp->ApplyLanguage(GameSettings::SupportedLanguageCodes[static_cast<size_t>(index)], false);
  // This refills the very dropdown that raised the event. The selection survives through
  // KeptIndex, and the suppress flag keeps the refill from coming back here.
  ApplyLocalizedLabels();
  RefreshSaveButton();
}

void SettingsControllerScript::OnRepresentationChanged(int index) {
  if (suppressDropdownCallback || !Ready()) return;
  GameSettings& settings = *SettingsOf(disp.get());
  // The same list that filled the dropdown, built again from the current settings, so the index
  // finds the choice the player saw.
  const std::span<const NumberRepresentationPreference> choices = RepresentationChoices(settings, IsFiniteNumberSet());
  if (index < 0 || index >= static_cast<int>(choices.size())) return;
  settings.NumberRepresentation = choices[static_cast<size_t>(index)];
  // The representation bounds what a bound may hold.
  CheckValueFields();
  RefreshSaveButton();
}

void SettingsControllerScript::OnShareFormatChanged(int index) {
  if (suppressDropdownCallback || !Ready()) return;
  if (index < 0 || index >= static_cast<int>(ShareFormatDropdownHelper::Formats.size())) return;
  SettingsOf(disp.get())->ShareFormat = ShareFormatDropdownHelper::FormatAt(index);
  RefreshSaveButton();
}

void SettingsControllerScript::OnVolumeChanged(bool music, float value) {
  if (suppressUiCallback || !Ready()) return;
  GameSettings& settings = *SettingsOf(disp.get());
  // Rounded to a whole percentage once, so the record, the label and the audio all get the same
  // number.
  const int percent = std::clamp(KolvuUiTheme::RoundHalfEven(value), 0, 100);
  (music ? settings.BackgroundMusicVolumePercent : settings.SoundEffectsVolumePercent) = percent;
  (music ? backgroundMusicVolumeValueLabel : soundEffectsVolumeValueLabel)->SetText(std::to_string(percent) + "%");
  ApplyVolumesFromSettings();
  RefreshSaveButton();
}

void SettingsControllerScript::OnValueEditEnded() {
  if (suppressUiCallback || !Ready()) return;
  // The bounds go into the record before the checks, so a field later left empty falls back to the
  // value typed last.
  ApplyDraftFromUiToSettings();
  CheckValueFields();
  RefreshSaveButton();
}

void SettingsControllerScript::OnNumberSetButtonClicked() {
  if (!Ready()) return;
  // The dialog is created at the first click and kept for later ones.
  if (!numberSetConfigurator) numberSetConfigurator = std::make_unique<NumberSetConfiguratorPresenter>(disp.get());
  // The parent is the canvas object rather than the scrolled column, which would move and clip the
  // dialog with its content; the panel is the fallback.
  auto* canvasRect = eng::RectTransform::Of(gameObject());
  numberSetConfigurator->Show(SettingsOf(disp.get())->ResolvedNumberSetCode(),
                              [this](const std::string& code) { OnNumberSetApplied(code); },
                              canvasRect ? canvasRect : contentRoot);
}

void SettingsControllerScript::OnNumberSetApplied(const std::string& code) {
  // A code the settings refuse changes nothing. The refreshes below read the stored code, so they
  // have to come after this call: the label shows it, the sign mode picks the representations, and
  // a finite set disables the bounds.
  if (!Ready() || !SettingsOf(disp.get())->SetNumberSetCode(code)) return;
  RefreshNumberSetButtonLabel();
  RefreshDropdownOptionLabels();
  RefreshFiniteSetDependentControls();
  RefreshSaveButton();
}

// Stores the edits and returns to the game, or stays on the screen if a bound cannot be used.
// HasUnsavedChanges is false while not Ready, so the settings and the dispatcher can be
// dereferenced after the first line.
void SettingsControllerScript::SaveChanges() {
  if (!HasUnsavedChanges()) return;
  // A bound the game cannot use as typed is not stored; its message says why.
  if (!CheckValueFields()) {
    // Scrolls to the first field with a message, in the order of the rows, since it may be out of
    // view from the Save button.
    for (const ValueField field : kValueFields) {
      if (!valueMessages[field]->gameObject()->activeSelf()) continue;
      KolvuDialogInputScope::ScrollIntoView(valueInputs[field]);
      break;
    }
    return;
  }
  // Needed even though OnValueEditEnded does the same: a field may still be in edit, and saving
  // writes the record, not the texts.
  ApplyDraftFromUiToSettings();
  GameSettings& settings = *SettingsOf(disp.get());
  disp->MyUserConf->SaveGameSettings();
  disp->ApplyLanguage(settings.LanguageCode, false);
  KolvuUiStyleProvider::ApplyFromGameSettings(settings);
  KolvuUiStyleProvider::ApplyAndRefresh();
  ApplyVolumesFromSettings();
  LeaveToGame(true);
}

void SettingsControllerScript::CancelChanges() {
  if (disp) LeaveToGame(false);
}

// The shared way out for Save and Cancel; `committed` tells OnDisable whether the edits stay.
void SettingsControllerScript::LeaveToGame(bool committed) {
  if (!disp) return;
  // This must be set before ShowOnly, which hides this screen and so leads to OnDisable; set
  // later, a save would be rolled back there.
  commitOnClose = committed;
  if (RecordsServices::Current().IsPanelOpen()) RecordsServices::Current().ClosePanel();
  disp->ShowOnly(disp->GameControllerGO);
  if (disp->GameControllerSCR) {
    // The game refreshes after the switch, when a cancelled edit has already been undone, so it
    // draws with the settings that remain.
    disp->GameControllerSCR->RefreshChoiceFieldFromSettings();
    disp->GameControllerSCR->RefreshPlayFieldFromSettings();
  }
  BarsServices::Current().AwardsBarRefreshTargetChip();
  if (disp->MenuControllerSCR) disp->MenuControllerSCR->arrangeButtons();
}

// Puts the baseline back into the running record. Language and volume took effect while the player
// was choosing, so restoring the fields is not enough and both are applied again.
void SettingsControllerScript::DiscardUnsavedChanges() {
  GameSettings* settings = SettingsOf(disp.get());
  if (!baselinePrefs || !settings || !HasUnsavedChanges()) return;
  baselinePrefs->ApplyTo(*settings);
  disp->ApplyLanguage(settings->LanguageCode, false);
  ApplyVolumesFromSettings();
}

// Puts the defaults into the running record and shows them, without calling SaveGameSettings. The
// baseline stays as it was, so Save lights up if the defaults differ from it, and Cancel still
// returns to the earlier settings.
void SettingsControllerScript::ResetToDefaults() {
  GameSettings* settings = SettingsOf(disp.get());
  if (!Ready()) return;
  settings->ApplyPersistedSettingsDefaults();
  disp->ApplyLanguage(settings->LanguageCode, false);
  KolvuUiStyleProvider::ApplyFromGameSettings(*settings);
  KolvuUiStyleProvider::ApplyAndRefresh();
  // The controls are refilled after the record has changed; the Save button comes last because it
  // compares the refilled texts with the baseline.
  SyncUiFromGameSettings();
  ApplyLocalizedLabels();
  ApplyVolumesFromSettings();
  RefreshSaveButton();
}

// Sets every text again in the language in use, including dropdown options and the number-set
// dialog once it exists. It is called after building, on each opening, after a language choice and
// after a reset.
void SettingsControllerScript::ApplyLocalizedLabels() {
  if (!uiBuilt) return;
  const std::pair<eng::UiText*, const char*> labels[] = {
      {titleLabel, "settings.title"},
      {languageLabel, "settings.language"},
      {backgroundMusicVolumeLabel, "settings.background_music_volume"},
      {soundEffectsVolumeLabel, "settings.sound_effects_volume"},
      {gameLevelLabel, "settings.game_level"},
      {numberSignModeLabel, "settings.number_sign_mode"},
      {numberRepresentationLabel, "settings.number_representation"},
      {highlightDisabledCellsLabel, "settings.highlight_disabled_cells"},
      {requireTargetNumberLabel, "settings.targeting_mode"},
      {baselessCellsLabel, "settings.baseless_cells"},
      {contradictingCellsLabel, "settings.contradicting_cells"},
      {shareFormatLabel, "settings.share_format"},
      {valueLabels[MinSource], kValueLabelKeys[MinSource]},
      {valueLabels[MaxSource], kValueLabelKeys[MaxSource]},
      {valueLabels[MinTarget], kValueLabelKeys[MinTarget]},
      {valueLabels[MaxTarget], kValueLabelKeys[MaxTarget]}};
  for (const auto& [label, key] : labels) label->SetText(HexLocalization::Get(key));
  Scaffold::SetButtonLabel(resetButton, HexLocalization::Get("settings.reset_defaults"));
  Scaffold::SetButtonLabel(saveButton, HexLocalization::Get("settings.save_changes"));
  Scaffold::SetButtonLabel(cancelButton, HexLocalization::Get("settings.cancel"));
  RefreshNumberSetButtonLabel();
  RefreshDropdownOptionLabels();
  // Messages follow the language too.
  CheckValueFields();
  if (numberSetConfigurator) numberSetConfigurator->RefreshLocalizedLabels();
}

void SettingsControllerScript::ApplyVirtualScreenLayout() {
  if (!uiBuilt || !SettingsOf(disp.get())) return;
  // The metrics are renewed first, since RefreshDropdownOptionLabels sizes the dropdown templates
  // from this member.
  dialogMetrics = DialogLayoutMetrics::Compute(MinimalYXRatioPercentOf(disp.get()));
  Scaffold::ApplyDialogMetrics(scrollContent, dialogMetrics);
  RefreshDropdownOptionLabels();
}

// Styles the existing controls again in the new theme's colours; nothing is rebuilt, so selections
// and typed texts stay.
void SettingsControllerScript::OnThemeChanged() {
  if (!uiBuilt) return;
  KolvuUgUiStyles::ApplyPanelBackground(contentRoot->gameObject()->GetComponent<eng::UiImage>());
  KolvuUgUiStyles::ApplyTitleLabel(titleLabel);
  // The representation label and the four bound labels are left out here because their colour
  // depends on whether the set is finite.
  for (eng::UiText* label : {languageLabel, backgroundMusicVolumeLabel, soundEffectsVolumeLabel, gameLevelLabel,
                             numberSignModeLabel, highlightDisabledCellsLabel, requireTargetNumberLabel,
                             baselessCellsLabel, contradictingCellsLabel, shareFormatLabel}) {
    KolvuUgUiStyles::ApplyBodyLabel(label);
  }
  for (eng::Button* button : {resetButton, saveButton, cancelButton, numberSetButton}) {
    MobileUiFontScale::ApplyMenuActionButton(button, dialogMetrics);
  }
  for (eng::Dropdown* dropdown : {languageDropdown, gameLevelDropdown, numberRepresentationDropdown,
                                  highlightDisabledCellsDropdown, requireTargetNumberDropdown, baselessCellsDropdown,
                                  contradictingCellsDropdown, shareFormatDropdown}) {
    KolvuUgUiStyles::ApplyDropdown(dropdown);
  }
  for (eng::InputField* input : valueInputs) KolvuUgUiStyles::ApplyInputField(input, nullptr);
  // This comes last: it gives the labels left out above their normal or dimmed colour from the new
  // palette.
  RefreshFiniteSetDependentControls();
}

}  // namespace qm
