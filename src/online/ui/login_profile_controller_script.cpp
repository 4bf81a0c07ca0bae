/*
 * Builds and runs the account screen: one scrolling page with login, register, verify, profile and
 * rename sections, and a confirmation overlay on top. The widgets are built once, from Init or the
 * first OnEnable, and are listed by localisation key so that ApplyLocalizedLabels can relabel
 * them. A click handler checks busy and the connection, sets busy and starts a routine, which
 * sends the request, shows a status, switches the view and ends with Done. RefreshView derives the
 * profile panel and the button states from AuthSession, AnonymousUserService and the panels'
 * active flags, so panels must be switched before it is called.
 */
#include "src/online/ui/login_profile_controller_script.h"

#include <algorithm>
#include <memory>
#include <utility>

#include "engine/ui/graphic.h"
#include "engine/ui/input_field.h"
#include "engine/ui/layout.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/selectable.h"
#include "engine/ui/ui_text.h"
#include "src/foundation/hex_localization.h"
#include "src/foundation/installation_services.h"
#include "src/foundation/my_json_util.h"
#include "src/foundation/text_util.h"
#include "src/foundation/user_conf.h"
#include "src/foundation/ui/kolvu_dialog_input.h"
#include "src/foundation/ui/kolvu_full_screen_page.h"
#include "src/foundation/ui/kolvu_ug_ui_dialog_scaffold.h"
#include "src/foundation/ui/kolvu_ug_ui_styles.h"
#include "src/foundation/ui/kolvu_ui_build_util.h"
#include "src/foundation/ui/kolvu_ui_theme.h"
#include "src/foundation/ui/mobile_ui_font_scale.h"
#include "src/online/account_flows.h"
#include "src/online/anonymous_user_api.h"
#include "src/online/api_answer.h"
#include "src/online/auth_session.h"
#include "src/online/user_prefs_sync_service.h"
#include "src/online/vestro_connectivity_service.h"
#include "src/shell/dispatcher_script.h"
#include "src/shell/game_audio.h"
#include "src/shell/screen_settings.h"

namespace qm {
namespace {

using Scaffold = KolvuUgUiDialogScaffold;
using kolvu_detail::Stretch;

// Wide enough for "Verbergen" and its kin without shrinking.
constexpr float PasswordToggleWidth = 120;

// Makes an object name from a localisation key: "auth.field.login" becomes "auth_field_login".
std::string ObjectNameOf(std::string key) {
  std::replace(key.begin(), key.end(), '.', '_');
  return key;
}

// Names, mail addresses and tokens are sent trimmed. Passwords, the login name and the short name
// go through AsTyped, so their spaces reach the next step unchanged. Both give an empty string for
// a missing field.
std::string Trimmed(const eng::InputField* field) { return field ? std::string(TrimWhiteSpace(field->text())) : ""; }
std::string AsTyped(const eng::InputField* field) { return field ? field->text() : ""; }

// Builds a request body in which each member is a JSON string; going through JsonValue leaves
// quotes and backslashes in user input to the serialiser.
std::string Body(std::initializer_list<std::pair<const char*, std::string>> members) {
  JsonValue body = JsonValue::object();
  for (const auto& [key, value] : members) body[key] = value;
  return MyJsonUtil::ToJson(body);
}

// Null is accepted because some callers, such as OnDisable by way of HideConfirmDialog, check
// nothing before they hide a panel.
void SetActive(eng::GameObject* go, bool on) {
  if (go) go->SetActive(on);
}
bool IsActive(const eng::GameObject* go) { return go && go->activeSelf(); }

void SetInteractable(eng::Selectable* control, bool on) {
  if (control) control->SetInteractable(on);
}

}  // namespace

LoginProfileControllerScript::LoginProfileControllerScript() = default;
LoginProfileControllerScript::~LoginProfileControllerScript() = default;

void LoginProfileControllerScript::Init(DispatcherScript& dispatcher) {
  // Set before the build so that the page can take its ratio from the dispatcher. If OnEnable has
  // built the page already, the ratio callback still finds the dispatcher, since it reads disp at
  // each call.
  disp = &dispatcher;
  BuildUiIfNeeded();
}

// ---- build ----

eng::UiText* LoginProfileControllerScript::CreateLabelIn(eng::RectTransform* parent, std::string name, float size,
                                                         bool italic) {
  eng::UiText* label = Scaffold::CreateLabel(parent, std::move(name), dialogMetrics,
                                             italic ? eng::FontStyle::Italic : eng::FontStyle::Normal,
                                             eng::TextAnchor::MiddleCenter);
  label->SetFontSize(MobileUiFontScale::ScaledTmpFontSize(size));
  label->SetColor(KolvuUiTheme::BodyText);
  // Some of these labels show player names and mail addresses; with rich text on, tags typed into
  // a name would be rendered as markup.
  label->SetRichText(false);
  label->SetWordWrap(true);
  return label;
}

eng::InputField* LoginProfileControllerScript::CreateInputRow(eng::RectTransform* parent, const std::string& labelKey,
                                                             bool password, bool email, const std::string& hintKey) {
  // Adds the caption, the optional hint and the field to the parent in that order, without any
  // text. ApplyLocalizedLabels fills them in later from the entry made in localizedInputs at the
  // end, so a row missing from that list would stay blank.
  const DialogLayoutMetrics& m = dialogMetrics;
  eng::UiText* caption = Scaffold::CreateLabel(parent, labelKey + "_label", m, eng::FontStyle::Normal,
                                               eng::TextAnchor::MiddleLeft);
  caption->SetFontSize(MobileUiFontScale::ScaledTmpFontSize(22));
  caption->SetColor(KolvuUiTheme::BodyText);
  eng::UiText* hint = nullptr;
  if (!hintKey.empty()) {
    hint = Scaffold::CreateLabel(parent, labelKey + "_hint", m, eng::FontStyle::Italic, eng::TextAnchor::MiddleLeft);
    hint->SetFontSize(MobileUiFontScale::ScaledTmpFontSize(18.7f));
    hint->SetColor(KolvuUiTheme::BodyTextDim);
    hint->SetWordWrap(true);
  }
  eng::InputField* field = Scaffold::CreateTextFieldRow(parent, ObjectNameOf(labelKey), m, inputScope);
  // Password wins if both flags are set.
  field->SetContentType(password ? eng::InputField::ContentType::Password
                        : email  ? eng::InputField::ContentType::EmailAddress
                                 : eng::InputField::ContentType::Standard);
  eng::RectTransform* area = field->textViewport();
  eng::UiText* placeholder = Scaffold::CreateLabel(area, "Placeholder", m, eng::FontStyle::Italic,
                                                   eng::TextAnchor::MiddleLeft);
  Stretch(eng::RectTransform::Of(placeholder->gameObject()), 6, 6);
  placeholder->SetColor(KolvuUiTheme::BodyTextDim);
  // The placeholder lies over the field's text area and must not take the taps meant for the
  // field.
  placeholder->SetRaycastTarget(false);
  field->SetPlaceholder(placeholder);
  if (password) {
    // The text area ends 128 units (120 + 8) from its right anchor, while the toggle covers the
    // strip from 4 to 124 units inside the field's right edge, so typed text does not run under
    // it.
    area->SetOffsetMax({-(PasswordToggleWidth + 8), area->offsetMax().y});
    AddPasswordVisibilityToggle(eng::RectTransform::Of(field->gameObject()), field);
  }
  localizedInputs.push_back({caption, hint, field, labelKey, hintKey});
  return field;
}

eng::Toggle* LoginProfileControllerScript::CreateToggleRow(eng::RectTransform* parent, std::string name,
                                                           eng::UiText*& label) {
  // Builds a row of checkbox and caption, switched off. The caption goes back through the
  // reference parameter and is not entered in any list, so a new toggle row also needs its own
  // line in ApplyLocalizedLabels.
  const DialogLayoutMetrics& m = dialogMetrics;
  eng::RectTransform* row = eng::CreateUiObject(std::move(name), parent);
  auto* rowLayout = row->gameObject()->AddComponent<eng::LayoutElement>();
  rowLayout->SetMinHeight(m.Spacing + m.InputFieldHeight);
  auto* hlg = row->gameObject()->AddComponent<eng::HorizontalLayoutGroup>();
  hlg->SetSpacing(12);
  hlg->SetPadding({4, 4, 4, 4});
  hlg->SetChildAlignment(eng::TextAnchor::MiddleLeft);
  hlg->SetChildControlWidth(true);
  hlg->SetChildControlHeight(true);
  hlg->SetChildForceExpandWidth(false);
  hlg->SetChildForceExpandHeight(false);

  eng::RectTransform* box = eng::CreateUiObject("Checkbox", row);
  auto* boxLayout = box->gameObject()->AddComponent<eng::LayoutElement>();
  // Minimum and preferred size are equal and the flexible size is 0, which keeps the box at 36 by
  // 36; the caption, with flexible width 1, takes the rest of the row.
  boxLayout->SetMinWidth(36);
  boxLayout->SetPreferredWidth(36);
  boxLayout->SetMinHeight(36);
  boxLayout->SetPreferredHeight(36);
  boxLayout->SetFlexibleWidth(0);
  boxLayout->SetFlexibleHeight(0);
  KolvuUgUiStyles::ApplySolidFill(box->gameObject()->AddComponent<eng::UiImage>(), KolvuUiTheme::FieldBorder);
  // The nested insets draw the border: 2 units on each side of the 36-unit box leave a 32-unit
  // field, and 4 more on each side leave a 24-unit mark.
  eng::RectTransform* inner = Stretch(eng::CreateUiObject("Inner", box), 2, 2, 2, 2);
  auto* innerImage = inner->gameObject()->AddComponent<eng::UiImage>();
  KolvuUgUiStyles::ApplySolidFill(innerImage, KolvuUiTheme::FieldBackground);
  eng::RectTransform* mark = Stretch(eng::CreateUiObject("Checkmark", inner), 4, 4, 4, 4);
  auto* markImage = mark->gameObject()->AddComponent<eng::UiImage>();
  KolvuUgUiStyles::ApplySolidFill(markImage, KolvuUiTheme::ButtonBackground);
  markImage->SetRaycastTarget(false);
  auto* toggle = box->gameObject()->AddComponent<eng::Toggle>();
  // The toggle sits on the outer box but tints the inner field, and shows or hides the mark as its
  // on state.
  toggle->SetTargetGraphic(innerImage);
  toggle->SetGraphic(markImage);
  toggle->SetIsOnWithoutNotify(false);

  label = Scaffold::CreateLabel(row, "Label", m, eng::FontStyle::Normal, eng::TextAnchor::MiddleLeft);
  auto* labelLayout = label->GetComponent<eng::LayoutElement>();
  labelLayout->SetFlexibleWidth(1);
  labelLayout->SetMinHeight(m.InputFieldHeight);
  label->SetWordWrap(true);
  label->SetColor(KolvuUiTheme::BodyText);
  Scaffold::RegisterFocusable(inputScope, toggle);
  return toggle;
}

eng::Button* LoginProfileControllerScript::CreateButton(eng::RectTransform* parent, const std::string& labelKey,
                                                       std::function<void()> onClick) {
  // The text is set at once and the key is kept for later language changes. That list also reaches
  // the buttons for which no member is stored, such as those that switch between forms.
  eng::Button* button = Scaffold::CreateActionButton(parent, ObjectNameOf(labelKey), HexLocalization::Get(labelKey),
                                                     std::move(onClick), dialogMetrics, inputScope);
  localizedButtons.push_back({button, labelKey});
  return button;
}

void LoginProfileControllerScript::AddPasswordVisibilityToggle(eng::RectTransform* fieldRect, eng::InputField* field) {
  eng::RectTransform* rect = eng::CreateUiObject("PasswordVisibility", fieldRect);
  // Anchored to the field's right edge over its full height, then made 8 units shorter and moved 4
  // units inwards: in a field 60 units high the toggle is 52 high, with 4 units free above and
  // below.
  rect->SetAnchorMin({1, 0});
  rect->SetAnchorMax({1, 1});
  rect->SetPivot({1, 0.5f});
  rect->SetSizeDelta({PasswordToggleWidth, -8});
  rect->SetAnchoredPosition({-4, 0});
  auto* face = rect->gameObject()->AddComponent<eng::UiImage>();
  KolvuUgUiStyles::ApplySolidFill(face, KolvuUiTheme::ButtonBackground);
  // A toggle, not a button: the toolkit restyles every button as a full-size menu action.
  auto* toggle = rect->gameObject()->AddComponent<eng::Toggle>();
  toggle->SetTargetGraphic(face);
  eng::RectTransform* labelRect = Stretch(eng::CreateUiObject("Label", rect), 4, 4, 4, 4);
  auto* label = labelRect->gameObject()->AddComponent<eng::UiText>();
  StylePasswordToggleLabel(label);
  // The handler below keeps the index and not a reference, because a later push_back may move the
  // elements. This holds only as long as entries are neither removed nor reordered.
  const std::size_t index = passwordVisibilityControls.size();
  passwordVisibilityControls.push_back({field, label, toggle, false});
  RefreshPasswordToggleLabel(passwordVisibilityControls.back());
  Scaffold::RegisterFocusable(inputScope, toggle);
  OwnSubscription(toggle->onValueChanged.Connect([this, index](bool visible) {
    PasswordVisibilityControl& control = passwordVisibilityControls[index];
    control.IsVisible = visible;
    // Switching the content type is all that shows or masks the password; the text itself is not
    // touched.
    control.Input->SetContentType(visible ? eng::InputField::ContentType::Standard
                                          : eng::InputField::ContentType::Password);
    RefreshPasswordToggleLabel(control);
  }));
}

void LoginProfileControllerScript::RefreshPasswordToggleLabel(const PasswordVisibilityControl& control) {
  if (control.ToggleLabel) {
    // The label names what a tap will do, not the present state: a visible password shows the
    // "hide" text.
    control.ToggleLabel->SetText(HexLocalization::Get(control.IsVisible ? "auth.password_hide" : "auth.password_show"));
  }
}

void LoginProfileControllerScript::BuildUiIfNeeded() {
  // Builds all sections in one go, whichever will be shown first. Handlers may use the widgets
  // without null checks only because this runs before any of them can be clicked.
  if (uiBuilt) return;
  KolvuFullScreenPage& page = KolvuFullScreenPage::EnsureOn(*this, CanvasSortingOrder, std::string(ContentRootName),
                                                            [this] { return MinimalYXRatioPercentOf(disp.get()); }, true);
  dialogMetrics = page.Metrics();
  // A layout signal that arrives during the build is harmless: ApplyVirtualScreenLayout returns
  // while uiBuilt is still false.
  OwnSubscription(page.onLaidOut.Connect([this] { ApplyVirtualScreenLayout(); }));
  const DialogLayoutMetrics& m = dialogMetrics;
  contentRoot = page.Panel();
  inputScope = page.Scope();
  // Cancel leaves the screen from whichever form is open; it does not step back to the previous
  // form. The Back buttons inside the forms do that.
  inputScope->SetCancelAction([this] { BackToGame(); });

  scrollContent = page.AddScrollList("LoginScroll");
  eng::RectTransform* c = scrollContent;

  titleLabel = Scaffold::CreateTitle(c, "Title", "", m);
  statusLabel = Scaffold::CreateLabel(c, "Status", m, eng::FontStyle::Italic, eng::TextAnchor::MiddleCenter);
  statusLabel->SetColor(KolvuUiTheme::BodyText);
  // Status lines can carry server error details, names and addresses, which must appear literally.
  statusLabel->SetRichText(false);
  statusLabel->SetWordWrap(true);
  statusLabel->GetComponent<eng::LayoutElement>()->SetPreferredHeight(-1);

  // Each section lets its layout group control the height of its children, so rows of different
  // height, such as wrapped hints, stack by their own layout values.
  const auto section = [&](const char* name) {
    eng::RectTransform* rect = Scaffold::CreateVerticalSection(c, name, m, eng::TextAnchor::UpperCenter);
    rect->GetComponent<eng::VerticalLayoutGroup>()->SetChildControlHeight(true);
    return rect;
  };

  eng::RectTransform* login = section("LoginForm");
  loginForm = login->gameObject();
  loginField = CreateInputRow(login, "auth.field.login", false, false);
  loginPasswordField = CreateInputRow(login, "auth.field.password", true, false);
  stayLoggedInToggle = CreateToggleRow(login, "StayLoggedInToggle", stayLoggedInToggleLabel);
  loginButton = CreateButton(login, "auth.login", [this] { OnLoginClicked(); });
  CreateButton(login, "auth.show_register", [this] { ShowRegisterForm(); });
  CreateButton(login, "auth.show_verify", [this] { ShowVerifyForm(); });
  changeNameFromLoginButton = CreateButton(login, "auth.change_player_name", [this] { OnChangeNameClicked(); });

  // The register form reuses keys of the login form, so object names such as "auth_field_password"
  // occur more than once on the page. Use the stored members, not a lookup by name.
  eng::RectTransform* reg = section("RegisterForm");
  registerForm = reg->gameObject();
  registerUsernameField = CreateInputRow(reg, "auth.field.username", false, false, "auth.field.username_hint");
  registerEmailField = CreateInputRow(reg, "auth.field.email", false, true);
  registerPasswordField = CreateInputRow(reg, "auth.field.password", true, false);
  registerConfirmPasswordField = CreateInputRow(reg, "auth.field.confirm_password", true, false);
  ageConfirmToggle = CreateToggleRow(reg, "AgeConfirmToggle", ageConfirmToggleLabel);
  // The register button depends on this box, so each change has to recompute the button states.
  OwnSubscription(ageConfirmToggle->onValueChanged.Connect([this](bool) { RefreshAuthAvailability(); }));
  importLocalToggle = CreateToggleRow(reg, "ImportLocalToggle", importLocalToggleLabel);
  registerButton = CreateButton(reg, "auth.register", [this] { OnRegisterClicked(); });
  CreateButton(reg, "auth.back_to_login", [this] { ShowLoginForm(); });

  eng::RectTransform* verify = section("VerifyForm");
  verifyForm = verify->gameObject();
  verifyTokenField = CreateInputRow(verify, "auth.field.verify_token", false, false);
  resendEmailField = CreateInputRow(verify, "auth.field.email", false, true);
  verifyButton = CreateButton(verify, "auth.verify", [this] { OnVerifyClicked(); });
  resendButton = CreateButton(verify, "auth.resend", [this] { OnResendClicked(); });
  CreateButton(verify, "auth.back_to_login", [this] { BackFromVerifyForm(); });

  eng::RectTransform* profile = section("LoggedInPanel");
  loggedInPanel = profile->gameObject();
  profileUsernameLabel = CreateLabelIn(profile, "ProfileUsername", 22, false);
  profileEmailLabel = CreateLabelIn(profile, "ProfileEmail", 22, false);
  profilePendingEmailLabel = CreateLabelIn(profile, "ProfilePendingEmail", 22, true);
  profilePendingEmailLabel->gameObject()->SetActive(false);
  changeNameFromProfileButton = CreateButton(profile, "auth.change_player_name", [this] { OnChangeNameClicked(); });
  logoutButton = CreateButton(profile, "auth.logout", [this] { OnLogoutClicked(); });
  deleteAccountButton = CreateButton(profile, "auth.delete_account", [this] { OnDeleteAccountClicked(); });

  // One panel serves both kinds of player: an anonymous section and an account section, of which
  // OnChangeNameClicked shows one, above shared Save and Back buttons.
  eng::RectTransform* rename = section("ChangeNamePanel");
  changeNamePanel = rename->gameObject();
  eng::RectTransform* anon = Scaffold::CreateVerticalSection(rename, "ChangeNameAnon", m, eng::TextAnchor::UpperCenter);
  anon->GetComponent<eng::VerticalLayoutGroup>()->SetChildControlHeight(true);
  changeNameAnonSection = anon->gameObject();
  changeNameAnonHintLabel = CreateLabelIn(anon, "ChangeNameAnonHint", 22, true);
  changeNameAnonHintLabel->SetAlignment(eng::HorizontalAlignment::Left, eng::VerticalAlignment::Middle);
  changeNameLongNameLabel = CreateLabelIn(anon, "ChangeNameLong", 22, false);
  changeNameShortField = CreateInputRow(anon, "auth.field.short_name", false, false, "auth.field.short_name_hint");
  eng::RectTransform* account =
      Scaffold::CreateVerticalSection(rename, "ChangeNameRegistered", m, eng::TextAnchor::UpperCenter);
  account->GetComponent<eng::VerticalLayoutGroup>()->SetChildControlHeight(true);
  changeNameRegisteredSection = account->gameObject();
  changeNameUsernameField = CreateInputRow(account, "auth.field.username", false, false, "auth.field.username_hint");
  changeNameEmailField = CreateInputRow(account, "auth.field.email", false, true);
  changeNameSubmitButton = CreateButton(rename, "auth.change_name_save", [this] { OnChangeNameSubmitClicked(); });
  CreateButton(rename, "auth.change_name_back", [this] { BackFromChangeNameForm(); });

  // Added to the scroll content and not to a section, so it stays visible under each of the views.
  backToGameButton = CreateButton(c, "auth.back", [this] { BackToGame(); });
  inputScope->SetFirstFocus(loginField);

  BuildConfirmOverlay();

  // Must precede the calls below: ApplyLocalizedLabels, RefreshView and ApplyVirtualScreenLayout
  // all return at once while this is false, and the page would come up without texts.
  uiBuilt = true;
  // For a player who is already logged in, the RefreshView inside this call replaces the login
  // form with the profile.
  ShowLoginForm();
  SetActive(registerForm, false);
  SetActive(verifyForm, false);
  SetActive(changeNamePanel, false);
  ApplyLocalizedLabels();
  ApplyVirtualScreenLayout();
}

void LoginProfileControllerScript::BuildConfirmOverlay() {
  // The overlay hangs on the content root, beside the scroll list, and has an input scope of its
  // own, so cancel closes the dialog and does not leave the screen. It has to exist before the
  // first ApplyLocalizedLabels, which relabels its two buttons without checking them.
  const DialogLayoutMetrics& m = dialogMetrics;
  eng::RectTransform* overlay = Stretch(eng::CreateUiObject("ConfirmOverlay", contentRoot));
  KolvuUgUiStyles::ApplySolidFill(overlay->gameObject()->AddComponent<eng::UiImage>(), KolvuUiTheme::ModalOverlay);
  confirmOverlay = overlay->gameObject();
  KolvuDialogInputHub::EnsureExists();
  confirmInputScope = KolvuDialogInputScope::Attach(overlay);
  confirmInputScope->SetCancelAction([this] { HideConfirmDialog(); });

  // Across the column and as tall as its content: the toolkit's buttons are taller than a fixed box allows.
  eng::RectTransform* box = eng::CreateUiObject("ConfirmBox", overlay);
  box->SetAnchorMin({0, 0.5f});
  box->SetAnchorMax({1, 0.5f});
  box->SetPivot({0.5f, 0.5f});
  // Leaves 24 units on either side: in a content root 600 units wide the box is 552 wide. Its
  // height follows from FitHeight below.
  box->SetOffsetMin({24, 0});
  box->SetOffsetMax({-24, 0});
  KolvuUgUiStyles::ApplyPanelBackground(box->gameObject()->AddComponent<eng::UiImage>());
  auto* column = kolvu_detail::AddColumn(box, 16, eng::TextAnchor::UpperCenter, true);
  column->SetPadding({24, 24, 20, 20});
  kolvu_detail::FitHeight(box);

  confirmLabel = Scaffold::CreateLabel(box, "ConfirmText", m, eng::FontStyle::Normal, eng::TextAnchor::MiddleLeft);
  confirmLabel->SetAlignment(eng::HorizontalAlignment::Left, eng::VerticalAlignment::Top);
  confirmLabel->SetColor(KolvuUiTheme::BodyText);
  confirmLabel->SetWordWrap(true);
  auto* textLayout = confirmLabel->GetComponent<eng::LayoutElement>();
  // The text asks for three label rows and may be squeezed to two.
  textLayout->SetMinHeight(2 * m.LabelRowHeight);
  textLayout->SetPreferredHeight(3 * m.LabelRowHeight);
  textLayout->SetFlexibleHeight(1);
  eng::RectTransform* answers = eng::CreateUiObject("Answers", box);
  auto* answersRow = answers->gameObject()->AddComponent<eng::HorizontalLayoutGroup>();
  answersRow->SetSpacing(16);
  answersRow->SetChildControlWidth(true);
  answersRow->SetChildControlHeight(true);
  answersRow->SetChildForceExpandWidth(true);
  answersRow->SetChildForceExpandHeight(false);
  // The two answers are made by the scaffold directly and are not in localizedButtons, so
  // ApplyLocalizedLabels sets their texts separately.
  confirmNoButton = Scaffold::CreateActionButton(answers, "No", HexLocalization::Get("panel.no"),
                                                 [this] { HideConfirmDialog(); }, m, confirmInputScope);
  confirmYesButton = Scaffold::CreateActionButton(answers, "Yes", HexLocalization::Get("panel.yes"),
                                                  [this] { OnConfirmYes(); }, m, confirmInputScope);
  for (eng::Button* button : {confirmNoButton, confirmYesButton}) {
    auto* layout = button->GetComponent<eng::LayoutElement>();
    // Equal flexible widths split the row evenly, with at least 120 units for each answer.
    layout->SetFlexibleWidth(1);
    layout->SetMinWidth(120);
  }
  // Focus starts on No, so that pressing confirm straight away declines.
  confirmInputScope->SetFirstFocus(confirmNoButton);
  confirmOverlay->SetActive(false);
}

// ---- labels and views ----

void LoginProfileControllerScript::ApplyLocalizedLabels() {
  // Writes the texts again from their keys, so it can be called after any language change. It ends
  // with RefreshView because the profile lines are formatted there.
  if (!uiBuilt) return;
  titleLabel->SetText(HexLocalization::Get("auth.title"));
  RefreshStatusLabel();
  for (const LocalizedInput& row : localizedInputs) {
    const std::string caption = HexLocalization::Get(row.LabelKey);
    row.Label->SetText(caption);
    if (row.Hint) {
      row.Hint->SetText(row.HintKey.empty() ? "" : HexLocalization::Get(row.HintKey));
      row.Hint->gameObject()->SetActive(!row.HintKey.empty());
    }
    // The field hands out its placeholder as a more general type, hence the cast. It shows the
    // same text as the caption.
    if (auto* placeholder = dynamic_cast<eng::UiText*>(row.Input->placeholder())) placeholder->SetText(caption);
  }
  importLocalToggleLabel->SetText(HexLocalization::Get("auth.import_local"));
  stayLoggedInToggleLabel->SetText(HexLocalization::Get("auth.stay_logged_in"));
  ageConfirmToggleLabel->SetText(HexLocalization::Get("auth.confirm_age_16"));
  changeNameAnonHintLabel->SetText(HexLocalization::Get("auth.change_name_anon_hint"));
  RefreshLongNameLabel();
  for (const PasswordVisibilityControl& control : passwordVisibilityControls) RefreshPasswordToggleLabel(control);
  for (const LocalizedButton& entry : localizedButtons) {
    Scaffold::SetButtonLabel(entry.Button, HexLocalization::Get(entry.LabelKey));
  }
  Scaffold::SetButtonLabel(confirmNoButton, HexLocalization::Get("panel.no"));
  Scaffold::SetButtonLabel(confirmYesButton, HexLocalization::Get("panel.yes"));
  RefreshView();
}

void LoginProfileControllerScript::RefreshLongNameLabel() {
  if (!changeNameLongNameLabel) return;
  const std::string longName = AnonymousUserService::LongName();
  // Without a long name the line stays blank, as otherwise the format would show a caption with
  // nothing after it.
  changeNameLongNameLabel->SetText(longName.empty() ? ""
                                                    : HexLocalization::Format("auth.change_name_long",
                                                                              {"long_name", longName}));
}

void LoginProfileControllerScript::RefreshView() {
  if (!uiBuilt) return;
  const AuthSession& session = AuthSession::Instance();
  const bool loggedIn = session.IsLoggedIn();
  // The open form is read from the panels' own active flags, so a caller leaving a form must
  // deactivate it first. If verifyForm is still active for a logged-in player, for example, the
  // profile stays hidden.
  const bool renaming = IsActive(changeNamePanel);
  const bool verifying = IsActive(verifyForm);
  const bool profileShown = loggedIn && !renaming && !verifying;
  SetActive(loggedInPanel, profileShown);
  // Only the profile is brought up here. When nobody is logged in, no form is opened in its place;
  // callers use ShowLoginForm for that.
  if (profileShown) {
    SetActive(loginForm, false);
    SetActive(registerForm, false);
    SetActive(changeNamePanel, false);
  }
  if (loggedIn) {
    const std::optional<ApiUserProfileResponse>& user = session.CurrentUser();
    // A session can be logged in without a loaded profile; the lines then show empty values.
    const std::string name = user ? user->username : "";
    const std::string email = user ? user->email : "";
    const std::string pending = user ? user->pending_email : "";
    profileUsernameLabel->SetText(HexLocalization::Format("auth.profile_username", {"username", name}));
    profileEmailLabel->SetText(HexLocalization::Format("auth.profile_email", {"email", email}));
    profilePendingEmailLabel->gameObject()->SetActive(!pending.empty());
    profilePendingEmailLabel->SetText(pending.empty() ? "" : HexLocalization::Format("auth.pending_email", {"email", pending}));
  }
  // Renaming from the login form is offered only to an active anonymous player; a logged-in one
  // has the button in the profile.
  SetActive(changeNameFromLoginButton->gameObject(),
            !renaming && !loggedIn && AnonymousUserService::IsAnonymousActive() && IsActive(loginForm));
  RefreshAuthAvailability();
}

void LoginProfileControllerScript::RefreshAuthAvailability() {
  if (!uiBuilt) return;
  const bool online = VestroConnectivityService::IsOnline();
  // Only buttons that start or lead to a server action are listed. Those that switch forms or go
  // back to the game stay usable offline.
  for (eng::Button* button : {loginButton, verifyButton, resendButton, logoutButton, deleteAccountButton,
                              changeNameFromLoginButton, changeNameFromProfileButton, changeNameSubmitButton}) {
    SetInteractable(button, online);
  }
  // Being online with the age box unticked enables login but not registration.
  SetInteractable(registerButton, online && ageConfirmToggle->isOn());
}

void LoginProfileControllerScript::OnConnectivityChanged() { RefreshAuthAvailability(); }

void LoginProfileControllerScript::ShowStatus(std::string key, std::optional<std::string> detail) {
  // The key and the detail are kept, not the finished text, so that RefreshStatusLabel can show
  // the same message in another language later.
  currentStatusKey = std::move(key);
  currentStatusDetail = std::move(detail);
  RefreshStatusLabel();
}

void LoginProfileControllerScript::RefreshStatusLabel() {
  if (!statusLabel) return;
  // No key gives a blank line, a key alone is looked up, and a key with a detail is formatted. An
  // empty detail still counts as one: it takes the Format branch, so the "detail" parameter is
  // filled with nothing.
  if (!currentStatusKey) {
    statusLabel->SetText("");
  } else if (!currentStatusDetail) {
    statusLabel->SetText(HexLocalization::Get(*currentStatusKey));
  } else {
    statusLabel->SetText(HexLocalization::Format(*currentStatusKey, {"detail", *currentStatusDetail}));
  }
}

void LoginProfileControllerScript::ShowOnlyView(eng::GameObject* view) {
  // Touches only the active flags. Button states and texts are left alone, so callers refresh them
  // where the new view needs it.
  for (eng::GameObject* each : {loginForm, registerForm, verifyForm, changeNamePanel, loggedInPanel}) {
    SetActive(each, each == view);
  }
}

void LoginProfileControllerScript::ShowLoginForm() {
  // The form must be active before ApplyLocalizedLabels, because the RefreshView at its end shows
  // the rename button only if loginForm is active. A current status message survives, since only
  // the form fields are cleared.
  if (!loginForm) return;
  ClearLoginFormFields();
  ShowOnlyView(loginForm);
  ApplyLocalizedLabels();
}

void LoginProfileControllerScript::ShowRegisterForm() {
  ShowOnlyView(registerForm);
  // The age has to be confirmed anew each time the form opens. Setting the box without
  // notification skips its handler, so the availability is refreshed by hand; the text fields keep
  // what was typed.
  ageConfirmToggle->SetIsOnWithoutNotify(false);
  importLocalToggle->SetIsOnWithoutNotify(false);
  RefreshAuthAvailability();
}

void LoginProfileControllerScript::ShowVerifyForm() { ShowOnlyView(verifyForm); }

void LoginProfileControllerScript::BackFromVerifyForm() {
  // A logged-in player got here by changing the mail address and returns to the profile; anyone
  // else returns to the login form.
  if (!AuthSession::Instance().IsLoggedIn()) {
    ShowLoginForm();
    return;
  }
  // Hidden first, because RefreshView would otherwise treat verification as still open and keep
  // the profile away.
  SetActive(verifyForm, false);
  RefreshView();
}

void LoginProfileControllerScript::OnChangeNameClicked() {
  const bool loggedIn = AuthSession::Instance().IsLoggedIn();
  // With neither an account nor an anonymous identity there is no name to change.
  if (!loggedIn && !AnonymousUserService::IsAnonymousActive()) return;
  ShowOnlyView(changeNamePanel);
  SetActive(changeNameAnonSection, !loggedIn);
  SetActive(changeNameRegisteredSection, loggedIn);
  if (loggedIn) {
    const std::optional<ApiUserProfileResponse>& user = AuthSession::Instance().CurrentUser();
    // Both values are filled in because saving sends both; a player who changes only the name
    // sends the present address along.
    changeNameUsernameField->SetTextWithoutNotify(user ? user->username : "");
    changeNameEmailField->SetTextWithoutNotify(user ? user->email : "");
    inputScope->SetFirstFocus(changeNameUsernameField);
  } else {
    changeNameShortField->SetTextWithoutNotify(AnonymousUserService::ShortName());
    RefreshLongNameLabel();
    inputScope->SetFirstFocus(changeNameShortField);
  }
  RefreshAuthAvailability();
}

void LoginProfileControllerScript::BackFromChangeNameForm() {
  if (!AuthSession::Instance().IsLoggedIn()) {
    ShowLoginForm();
    return;
  }
  // As with the verify form, the panel must be inactive before RefreshView can show the profile.
  SetActive(changeNamePanel, false);
  RefreshView();
}

void LoginProfileControllerScript::BackToGame() {
  if (!disp) return;
  disp->ShowOnly(disp->GameControllerGO);
}

void LoginProfileControllerScript::ShowConfirmDialog(const std::string& message, std::function<void()> onYes) {
  if (!confirmOverlay) return;
  // Only one question can be pending; asking again replaces the earlier action.
  pendingConfirmAction = std::move(onYes);
  confirmLabel->SetText(message);
  confirmOverlay->SetActive(true);
  confirmInputScope->Activate();
}

void LoginProfileControllerScript::HideConfirmDialog() {
  if (confirmInputScope) confirmInputScope->Deactivate();
  SetActive(confirmOverlay, false);
  // No, cancel and leaving the page all end here. Dropping the action ensures that a dismissed
  // question cannot be carried out later.
  pendingConfirmAction = nullptr;
}

void LoginProfileControllerScript::OnConfirmYes() {
  // Taken out first, because HideConfirmDialog clears the stored action. Closing before running it
  // also lets the action open another dialog without having it closed again.
  std::function<void()> action = std::move(pendingConfirmAction);
  HideConfirmDialog();
  if (action) action();
}

void LoginProfileControllerScript::ClearLoginFormFields() {
  if (loginField) loginField->SetTextWithoutNotify("");
  ResetPasswordField(loginPasswordField);
  if (stayLoggedInToggle) stayLoggedInToggle->SetIsOnWithoutNotify(false);
}

void LoginProfileControllerScript::ResetPasswordField(eng::InputField* field) {
  if (!field) return;
  for (PasswordVisibilityControl& control : passwordVisibilityControls) {
    if (control.Input != field) continue;
    // The switch is set back without notification, so its handler does not run; the flag, the
    // label and the content type must be reset here as well. Otherwise a field left visible would
    // show the next password in clear text.
    control.IsVisible = false;
    if (control.Switch) control.Switch->SetIsOnWithoutNotify(false);
    RefreshPasswordToggleLabel(control);
  }
  field->SetContentType(eng::InputField::ContentType::Password);
  field->SetTextWithoutNotify("");
}

void LoginProfileControllerScript::ApplyVirtualScreenLayout() {
  // Without settings the metrics taken from the page at build time stay in use.
  if (!uiBuilt || !SettingsOf(disp.get())) return;
  dialogMetrics = DialogLayoutMetrics::Compute(MinimalYXRatioPercentOf(disp.get()));
  Scaffold::ApplyDialogMetrics(scrollContent, dialogMetrics);
}

void LoginProfileControllerScript::StylePasswordToggleLabel(eng::UiText* label) {
  const float size = MobileUiFontScale::ScaledTmpFontSize(16);
  label->SetFontSize(size);
  label->SetAlignment(eng::HorizontalAlignment::Center, eng::VerticalAlignment::Middle);
  label->SetWordWrap(false);
  // A long translation is kept on one line and shrinks from the scaled size of 16 down to 8 at the
  // least.
  label->SetAutoSize(true);
  label->SetFontSizeMin(8);
  label->SetFontSizeMax(size);
  label->SetColor(KolvuUiTheme::ButtonText);
  label->SetRaycastTarget(false);
}

// ---- lifecycle ----

void LoginProfileControllerScript::OnEnable() {
  if (disp && disp->GameAudioSCR) disp->GameAudioSCR->StopSfx();
  // Needed here too, since the page may be enabled before Init has run.
  BuildUiIfNeeded();
  // A player who is not logged in finds an empty login form at each visit, with no password left
  // from the last one.
  if (!AuthSession::Instance().IsLoggedIn()) ClearLoginFormFields();
  ApplyLocalizedLabels();
  RefreshView();
  ApplyVirtualScreenLayout();
  if (inputScope) inputScope->Activate();
}

void LoginProfileControllerScript::OnDisable() {
  HideConfirmDialog();
  if (inputScope) inputScope->Deactivate();
  // An action cut short by leaving the page may never reach Done; without this the buttons would
  // ignore every click on the next visit.
  busy = false;
}

// ---- actions ----

bool LoginProfileControllerScript::TryBlockAuthWhenOffline() {
  // Returns true if the action must stop, after showing why. Callers test busy first, so a click
  // during a running action does not overwrite that action's status with the offline message.
  if (VestroConnectivityService::IsOnline()) return false;
  ShowStatus("auth.error_offline");
  return true;
}

void LoginProfileControllerScript::Working() {
  // Blocks further actions until the routine ends, which is why each routine calls Done on all its
  // paths, early returns included.
  busy = true;
  ShowStatus("auth.status_working");
}

void LoginProfileControllerScript::StartAction(eng::Routine routine) { StartRoutine(std::move(routine)); }

void LoginProfileControllerScript::RefreshUpperMenu() {
  if (disp && disp->UpperMenuControllerSCR) disp->UpperMenuControllerSCR->RefreshLevelInfo();
}

void LoginProfileControllerScript::OnLoginClicked() {
  if (busy || TryBlockAuthWhenOffline()) return;
  Working();
  StartAction(LoginRoutine());
}

eng::Routine LoginProfileControllerScript::LoginRoutine() {
  // The callback shares ownership of the result, so it still writes to valid memory if this
  // routine is destroyed before the answer arrives. The other routines hold their answers the same
  // way.
  auto result = std::make_shared<AccountFlows::LoginResult>();
  eng::Routine login = AccountFlows::LoginRoutine(
      disp.get(), disp ? disp->MyUserConf : nullptr, AsTyped(loginField), AsTyped(loginPasswordField),
      stayLoggedInToggle->isOn(), [result](AccountFlows::LoginResult r) { *result = std::move(r); });
  co_await std::move(login);
  switch (result->outcome) {
    case AccountFlows::LoginOutcome::Offline:
      ShowStatus("auth.error_offline");
      break;
    case AccountFlows::LoginOutcome::EmailNotVerified:
      ShowStatus("auth.error_email_not_verified");
      // The address is taken from the register form, so it is there right after a registration and
      // empty if nothing was typed there.
      resendEmailField->SetTextWithoutNotify(AsTyped(registerEmailField));
      ShowVerifyForm();
      break;
    case AccountFlows::LoginOutcome::Failed:
      ShowStatus("auth.error_login_failed", result->detail);
      break;
    case AccountFlows::LoginOutcome::LoggedIn:
      // Clears the password before the view changes; RefreshView then brings up the profile, as
      // the session is now logged in.
      ClearLoginFormFields();
      ApplyLocalizedLabels();
      RefreshView();
      // A login whose data did not arrive says so rather than "logged in".
      if (result->importFailed) {
        // If both flags are set, the import failure is the one reported, with the sync error as
        // its detail.
        ShowStatus("auth.error_import_failed", result->syncError);
      } else if (result->syncFailed) {
        ShowStatus("auth.error_sync_failed");
      } else {
        ShowStatus("auth.status_logged_in");
      }
      break;
  }
  Done();
}

void LoginProfileControllerScript::OnRegisterClicked() {
  // The age box is checked here as well as through the button state, so a call that does not come
  // from the button cannot get past it.
  if (busy || !ageConfirmToggle->isOn() || TryBlockAuthWhenOffline()) return;
  Working();
  StartAction(RegisterRoutine());
}

eng::Routine LoginProfileControllerScript::RegisterRoutine() {
  // Both checks run before anything is sent, the mismatch first. The password is not trimmed, so a
  // trailing space in one of the two fields counts as a mismatch.
  const std::string password = AsTyped(registerPasswordField);
  if (password != AsTyped(registerConfirmPasswordField)) {
    ShowStatus("auth.error_password_mismatch");
    Done();
    co_return;
  }
  // Counts UTF-16 units: a letter is one, an emoji outside the basic plane two.
  if (Utf16Length(password) < MinPasswordLength) {
    ShowStatus("auth.error_password_too_short");
    Done();
    co_return;
  }
  AuthSession& session = AuthSession::Instance();
  // The wish to import local data is noted in the session before the request and withdrawn below
  // if the registration fails, so it cannot apply to a later login by mistake.
  session.SetPendingLocalImport(importLocalToggle->isOn());
  const std::string email = Trimmed(registerEmailField);
  auto answer = std::make_shared<ApiResult>();
  eng::Routine send = SendForResult(
      "POST", "/auth/register",
      Body({{"username", Trimmed(registerUsernameField)}, {"email", email}, {"password", password}}), false, answer);
  co_await std::move(send);
  if (answer->Success) {
    // Carried over so that another mail can be requested without typing the address again.
    resendEmailField->SetTextWithoutNotify(email);
    ShowVerifyForm();
    ShowStatus("auth.status_register_success");
  } else {
    ShowRegisterFailure(*answer);
    session.SetPendingLocalImport(false);
  }
  Done();
}

void LoginProfileControllerScript::ShowRegisterFailure(const ApiResult& result) {
  // The server's messages are recognised by their exact wording. If it changes there, the player
  // gets the general failure text with the raw message as detail.
  if (result.ErrorDetail == "Password must be at least 8 characters.") {
    ShowStatus("auth.error_password_too_short");
  } else if (result.ErrorDetail == "Username must be at least 3 characters.") {
    ShowStatus("auth.error_username_too_short");
  } else {
    ShowStatus("auth.error_register_failed", result.ErrorDetail);
  }
}

void LoginProfileControllerScript::OnVerifyClicked() {
  if (busy || TryBlockAuthWhenOffline()) return;
  Working();
  StartAction(VerifyRoutine());
}

eng::Routine LoginProfileControllerScript::VerifyRoutine() {
  auto answer = std::make_shared<ApiResult>();
  eng::Routine send =
      SendForResult("POST", "/auth/verify-email", Body({{"token", Trimmed(verifyTokenField)}}), false, answer);
  co_await std::move(send);
  // A rejected token stays in the field so that it can be corrected; the two success paths clear
  // it.
  if (!answer->Success) {
    ShowStatus("auth.error_verify_failed", answer->ErrorDetail);
  } else if (!AuthSession::Instance().IsLoggedIn()) {
    verifyTokenField->SetTextWithoutNotify("");
    ShowLoginForm();
    ShowStatus("auth.status_verify_success");
  } else {
    // The profile is fetched before RefreshView, which formats its lines from the session and
    // would still show the old address.
    co_await UserPrefsSyncService::FetchCurrentUserRoutine();
    verifyTokenField->SetTextWithoutNotify("");
    // Both panels have to be inactive for RefreshView to show the profile.
    SetActive(changeNamePanel, false);
    SetActive(verifyForm, false);
    RefreshView();
    ShowStatus("auth.status_email_updated");
    RefreshUpperMenu();
  }
  Done();
}

void LoginProfileControllerScript::OnResendClicked() {
  if (busy || TryBlockAuthWhenOffline()) return;
  Working();
  StartAction(ResendRoutine());
}

eng::Routine LoginProfileControllerScript::ResendRoutine() {
  auto answer = std::make_shared<ApiResult>();
  eng::Routine send = SendForResult("POST", "/auth/resend-verification", Body({{"email", Trimmed(resendEmailField)}}),
                                    false, answer);
  co_await std::move(send);
  // The form stays open in either case, and the server's error detail is not shown.
  ShowStatus(answer->Success ? "auth.status_resend_success" : "auth.error_resend_failed");
  Done();
}

void LoginProfileControllerScript::OnChangeNameSubmitClicked() {
  if (busy || TryBlockAuthWhenOffline()) return;
  if (!AuthSession::Instance().IsLoggedIn()) {
    const std::string shortName = AsTyped(changeNameShortField);
    std::string errorKey;
    // The validator supplies the localisation key of the problem, which is shown as it is. All
    // input checks in this method return before Working, so a refused input leaves the screen free
    // for another try.
    if (!AnonymousUserService::TryValidateShortName(shortName, errorKey)) {
      ShowStatus(errorKey);
      return;
    }
    Working();
    StartAction(AnonymousNameRoutine(shortName));
    return;
  }
  const std::string username = Trimmed(changeNameUsernameField);
  const std::string email = Trimmed(changeNameEmailField);
  if (Utf16Length(username) < MinUsernameLength) {
    ShowStatus("auth.error_username_too_short");
    return;
  }
  if (email.empty()) {
    // Uses the general message with an empty detail, as there is no server answer to quote.
    ShowStatus("auth.error_change_name_failed", "");
    return;
  }
  Working();
  StartAction(ProfileRoutine(username, email));
}

eng::Routine LoginProfileControllerScript::AnonymousNameRoutine(std::string shortName) {
  // The name is passed by value because the routine outlives the click handler whose local it was;
  // a reference would dangle after the first suspension. ProfileRoutine takes its strings by value
  // for the same reason.
  auto got = std::make_shared<std::pair<ApiResult, std::optional<ApiAnonymousUserResponse>>>();
  eng::Routine request = AnonymousUserApi::Register(
      AnonymousUserService::EnsureInstallationId(), shortName,
      [got](ApiResult result, std::optional<ApiAnonymousUserResponse> user) {
        *got = {std::move(result), std::move(user)};
      });
  co_await std::move(request);
  // The presence of a user decides on success; the result is used only for its error text.
  if (got->second) {
    // The names are stored as the server returned them, not as typed.
    AnonymousUserService::ApplyRegistration(got->second->short_name, got->second->long_name);
    RefreshLongNameLabel();
    RefreshUpperMenu();
    ShowStatus("auth.status_name_changed", got->second->long_name);
  } else {
    ShowStatus("auth.error_change_name_failed", got->first.ErrorDetail);
  }
  Done();
}

eng::Routine LoginProfileControllerScript::ProfileRoutine(std::string username, std::string email) {
  auto answer = std::make_shared<ApiResult>();
  eng::Routine send =
      SendForResult("PATCH", "/users/me", Body({{"username", username}, {"email", email}}), true, answer);
  co_await std::move(send);
  // A successful answer whose body yields no profile is treated as a failure and ends in the last
  // branch below.
  const auto profile = answer->Success ? ApiUserProfileResponse::FromJson(answer->Body) : std::nullopt;
  if (profile) {
    // The session is updated first, because RefreshView reads the name and the addresses from it.
    AuthSession::Instance().SetCurrentUser(profile);
    RefreshUpperMenu();
    // No pending address means the change is complete and the profile returns. Otherwise the new
    // address awaits confirmation: it goes into the resend field and the verify form opens.
    if (profile->pending_email.empty()) {
      ShowStatus("auth.status_profile_updated");
      SetActive(changeNamePanel, false);
      RefreshView();
    } else {
      resendEmailField->SetTextWithoutNotify(profile->pending_email);
      ShowStatus("auth.status_email_change_pending", profile->pending_email);
      ShowVerifyForm();
    }
  } else if (answer->ErrorDetail == "Username already taken") {
    ShowStatus("auth.error_username_taken");
  } else if (answer->ErrorDetail == "Email already registered") {
    ShowStatus("auth.error_email_taken");
  } else {
    ShowStatus("auth.error_change_name_failed", answer->ErrorDetail);
  }
  Done();
}

void LoginProfileControllerScript::OnLogoutClicked() {
  if (busy || TryBlockAuthWhenOffline()) return;
  // Sets busy without Working, so the previous status stays on screen during the logout.
  busy = true;
  StartAction(LogoutRoutine());
}

eng::Routine LoginProfileControllerScript::LogoutRoutine() {
  // Starts as false, so a logout that never reports back counts as failed.
  auto loggedOut = std::make_shared<bool>(false);
  eng::Routine logout = AccountFlows::LogoutRoutine(disp.get(), disp ? disp->MyUserConf : nullptr,
                                                    [loggedOut](bool ok) { *loggedOut = ok; });
  co_await std::move(logout);
  if (*loggedOut) {
    ShowLoginForm();
    ShowStatus("auth.status_logged_out");
  } else {
    ShowStatus("auth.error_offline");
  }
  Done();
}

void LoginProfileControllerScript::OnDeleteAccountClicked() {
  if (busy) return;
  if (TryBlockAuthWhenOffline()) return;
  ShowConfirmDialog(HexLocalization::Get("auth.confirm_delete_account"), [this] {
    // Checked again because the connection may have dropped, or another action started, while the
    // question was open.
    if (busy || TryBlockAuthWhenOffline()) return;
    Working();
    StartAction(DeleteRoutine());
  });
}

eng::Routine LoginProfileControllerScript::DeleteRoutine() {
  auto answer = std::make_shared<ApiResult>();
  eng::Routine send = SendForResult("DELETE", "/users/me", "", true, answer);
  co_await std::move(send);
  // Local data is cleaned up only after the server has deleted the account; on failure the player
  // stays logged in and can try again.
  if (!answer->Success) {
    ShowStatus("auth.error_delete_failed", answer->ErrorDetail);
    Done();
    co_return;
  }
  // The account no longer exists on the server, so only the local part of a logout is run.
  eng::Routine cleanUp = AccountFlows::LocalLogoutRoutine(disp.get(), disp ? disp->MyUserConf : nullptr);
  co_await std::move(cleanUp);
  RefreshUpperMenu();
  // Must follow the clean-up: while the session still counts as logged in, the RefreshView inside
  // this call would bring the profile back.
  ShowLoginForm();
  ShowStatus("auth.status_account_deleted");
  Done();
}

}  // namespace qm
