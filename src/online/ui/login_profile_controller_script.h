/*
 * Button handlers drive the account views through private routines. A handler such as
 * OnLoginClicked can be refused at once, for example while offline; otherwise its routine runs
 * with Busy() true and auth.status_working as the status. The routine ends by leaving a result key
 * and, where the outcome calls for it, another view. The status is stored as a key with an
 * optional detail instead of finished text, so that a language change can rebuild the label.
 * Widget pointers start null, so code that touches a widget needs BuildUiIfNeeded to have run
 * first.
 */
#pragma once

// The account screen: login, registration, e-mail verification, the profile of a logged-in player
// and the change of the anonymous or account name, one view at a time under a status line. Each
// action is a routine on this component, so leaving the screen stops it at its current wait.
// Passwords are used as typed and never shown unless the player unmasks them; names and e-mails
// from the server are drawn as plain text.

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/handle.h"
#include "engine/core/routine.h"
#include "src/foundation/online_services.h"
#include "src/foundation/ui/dialog_layout_metrics.h"

namespace eng {
class Button;
class Canvas;
class GameObject;
class InputField;
class RectTransform;
class Toggle;
class UiText;
}  // namespace eng

namespace qm {

class DispatcherScript;
class KolvuDialogInputScope;

class LoginProfileControllerScript final : public ILoginProfileController {
 public:
  static constexpr std::string_view ContentRootName = "VirtualScreenLoginContent";
  static constexpr int CanvasSortingOrder = 100;
  // Applies to the password as typed, spaces included: "short77" has 7 characters and is refused
  // before a request is sent.
  static constexpr std::size_t MinPasswordLength = 8;
  // Counted after trimming when a profile is changed: " ab " is four typed characters but a
  // two-character name, so it is refused.
  static constexpr std::size_t MinUsernameLength = 3;

  LoginProfileControllerScript();
  ~LoginProfileControllerScript() override;

  void Init(DispatcherScript& disp) override;
  void OnConnectivityChanged() override;
  void ApplyLocalizedLabels() override;

  void BuildUiIfNeeded();
  void RefreshView();
  // While offline the buttons that need the server are greyed, and those that just switch views,
  // such as auth_show_register, stay usable. The register button also needs the age toggle on.
  void RefreshAuthAvailability();
  // `detail` none: the key's text alone.
  void ShowStatus(std::string key, std::optional<std::string> detail = std::nullopt);

  void ShowLoginForm();
  void ShowRegisterForm();
  void ShowVerifyForm();
  // The target depends on the session: the profile for a logged-in player whose new address waits
  // for its code, the login form for a player who has not logged in.
  void BackFromVerifyForm();
  void OnChangeNameClicked();
  void BackFromChangeNameForm();
  // May be called in the middle of an action. The routine then stops at its wait, so an answer
  // that arrives later changes neither the session nor the status.
  void BackToGame();
  // Nothing happens to the account until Yes is pressed; No just hides the overlay. The callback
  // is taken by value because it has to outlive this call.
  void ShowConfirmDialog(const std::string& message, std::function<void()> onYes);
  void HideConfirmDialog();
  void OnConfirmYes();
  void ClearLoginFormFields();
  void ResetPasswordField(eng::InputField* field);

  void OnLoginClicked();
  void OnRegisterClicked();
  void OnVerifyClicked();
  void OnResendClicked();
  void OnChangeNameSubmitClicked();
  void OnLogoutClicked();
  void OnDeleteAccountClicked();

  // True from the start of an action to its end. Leaving the screen must clear it too, because a
  // stopped routine no longer reaches its own Done().
  bool Busy() const { return busy; }
  // The localization key, not the text on screen, so it stays the same when the language changes.
  const std::optional<std::string>& StatusKey() const { return currentStatusKey; }
  const std::optional<std::string>& StatusDetail() const { return currentStatusDetail; }
  eng::UiText* StatusLabel() const { return statusLabel; }

  void OnEnable() override;
  void OnDisable() override;

 private:
  // Keeps the keys next to the widgets they label, so that the texts can be looked up again after
  // a language change without rebuilding the form.
  struct LocalizedInput {
    eng::UiText* Label = nullptr;
    eng::UiText* Hint = nullptr;
    eng::InputField* Input = nullptr;
    std::string LabelKey;
    std::string HintKey;
  };
  struct LocalizedButton {
    eng::Button* Button = nullptr;
    std::string LabelKey;
  };
  // Ties a password field to its unmask switch. IsVisible starts false, which matches a field that
  // opens masked.
  struct PasswordVisibilityControl {
    eng::InputField* Input = nullptr;
    eng::UiText* ToggleLabel = nullptr;
    eng::Toggle* Switch = nullptr;
    bool IsVisible = false;
  };

  eng::UiText* CreateLabelIn(eng::RectTransform* parent, std::string name, float size, bool italic);
  eng::InputField* CreateInputRow(eng::RectTransform* parent, const std::string& labelKey, bool password, bool email,
                                  const std::string& hintKey = "");
  // The label comes back through the reference parameter, so the caller can keep it, as in
  // ageConfirmToggleLabel, and translate it later.
  eng::Toggle* CreateToggleRow(eng::RectTransform* parent, std::string name, eng::UiText*& label);
  eng::Button* CreateButton(eng::RectTransform* parent, const std::string& labelKey, std::function<void()> onClick);
  void AddPasswordVisibilityToggle(eng::RectTransform* fieldRect, eng::InputField* field);
  void RefreshPasswordToggleLabel(const PasswordVisibilityControl& control);
  static void StylePasswordToggleLabel(eng::UiText* label);
  void BuildConfirmOverlay();
  void RefreshStatusLabel();
  void RefreshLongNameLabel();
  void ApplyVirtualScreenLayout();
  void ShowOnlyView(eng::GameObject* view);

  // Offline: shows the offline status; the action does not start.
  bool TryBlockAuthWhenOffline();
  void Working();
  // Clears just the flag. The status and the view stay as the routine left them, so both should be
  // set by the time this runs.
  void Done() { busy = false; }
  void StartAction(eng::Routine routine);
  void RefreshUpperMenu();
  void ShowRegisterFailure(const ApiResult& result);

  eng::Routine LoginRoutine();
  eng::Routine RegisterRoutine();
  eng::Routine VerifyRoutine();
  eng::Routine ResendRoutine();
  // The name is passed by value because the routine outlives the click that started it; a
  // reference to the caller's string could dangle after the first wait.
  eng::Routine AnonymousNameRoutine(std::string shortName);
  eng::Routine ProfileRoutine(std::string username, std::string email);
  eng::Routine LogoutRoutine();
  eng::Routine DeleteRoutine();

  eng::Handle<DispatcherScript> disp;
  eng::Canvas* canvas = nullptr;
  eng::RectTransform* contentRoot = nullptr;
  eng::RectTransform* scrollContent = nullptr;
  eng::UiText* titleLabel = nullptr;
  eng::UiText* statusLabel = nullptr;
  eng::GameObject* loggedInPanel = nullptr;
  eng::Button* backToGameButton = nullptr;
  eng::GameObject* loginForm = nullptr;
  eng::GameObject* registerForm = nullptr;
  eng::GameObject* verifyForm = nullptr;
  eng::GameObject* changeNamePanel = nullptr;
  eng::InputField* loginField = nullptr;
  eng::InputField* loginPasswordField = nullptr;
  eng::Toggle* stayLoggedInToggle = nullptr;
  eng::InputField* registerUsernameField = nullptr;
  eng::InputField* registerEmailField = nullptr;
  eng::InputField* registerPasswordField = nullptr;
  eng::InputField* registerConfirmPasswordField = nullptr;
  eng::Toggle* importLocalToggle = nullptr;
  eng::Toggle* ageConfirmToggle = nullptr;
  eng::InputField* verifyTokenField = nullptr;
  eng::InputField* resendEmailField = nullptr;
  eng::InputField* changeNameShortField = nullptr;
  eng::InputField* changeNameUsernameField = nullptr;
  eng::InputField* changeNameEmailField = nullptr;
  eng::UiText* profileUsernameLabel = nullptr;
  eng::UiText* profileEmailLabel = nullptr;
  eng::UiText* profilePendingEmailLabel = nullptr;
  eng::UiText* changeNameAnonHintLabel = nullptr;
  eng::UiText* changeNameLongNameLabel = nullptr;
  eng::GameObject* changeNameAnonSection = nullptr;
  eng::GameObject* changeNameRegisteredSection = nullptr;
  // Guards against building the widgets a second time, which would also add duplicate entries to
  // the localized lists.
  bool uiBuilt = false;
  bool busy = false;
  DialogLayoutMetrics dialogMetrics;
  KolvuDialogInputScope* inputScope = nullptr;
  std::vector<LocalizedInput> localizedInputs;
  std::vector<LocalizedButton> localizedButtons;
  std::vector<PasswordVisibilityControl> passwordVisibilityControls;
  eng::UiText* importLocalToggleLabel = nullptr;
  eng::UiText* ageConfirmToggleLabel = nullptr;
  eng::UiText* stayLoggedInToggleLabel = nullptr;
  eng::Button* loginButton = nullptr;
  eng::Button* registerButton = nullptr;
  eng::Button* verifyButton = nullptr;
  eng::Button* resendButton = nullptr;
  eng::Button* logoutButton = nullptr;
  eng::Button* deleteAccountButton = nullptr;
  eng::Button* changeNameFromLoginButton = nullptr;
  eng::Button* changeNameFromProfileButton = nullptr;
  eng::Button* changeNameSubmitButton = nullptr;
  eng::GameObject* confirmOverlay = nullptr;
  eng::UiText* confirmLabel = nullptr;
  KolvuDialogInputScope* confirmInputScope = nullptr;
  eng::Button* confirmNoButton = nullptr;
  eng::Button* confirmYesButton = nullptr;
  // Empty until a dialog is opened. Calling an empty std::function throws, so it has to be checked
  // or set before it is run.
  std::function<void()> pendingConfirmAction;
  std::optional<std::string> currentStatusKey;
  // The variable part of the status, such as the new long name or the address that waits for its
  // code. It is kept apart from the key so that both can be formatted again in another language.
  std::optional<std::string> currentStatusDetail;
};

}  // namespace qm
