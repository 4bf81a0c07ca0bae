// The upper menu in the whole scene against the game server on loopback, as an anonymous player:
// its buttons on the bar and in the portrait dropdown, the icons that follow the server, the user
// label, the logo's tooltip and the keyboard.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "engine/platform/screen.h"
#include "engine/ui/event_system.h"
#include "engine/ui/graphic.h"
#include "engine/ui/selectable.h"
#include "engine/ui/ui_text.h"
#include "src/bars/competition_mailbox_service.h"
#include "src/bars/target_info_bar_controller.h"
#include "src/bars/upper_menu_controller_script.h"
#include "src/foundation/hex_localization.h"
#include "src/foundation/installation_services.h"
#include "src/foundation/ui/kolvu_dialog_input.h"
#include "src/online/auth_session.h"
#include "src/online/vestro_connectivity_service.h"
#include "src/records/library/library_records_runtime.h"
#include "src/shell/game_controller_script.h"
#include "testing/bars/bars_scene_testing.h"

namespace qm {
namespace {

using eng::KeyCode;
using testing::ScriptedReply;

const std::string kInstallation = "0123456789abcdef0123456789abcdef";

// A null object counts as hidden, and so does one whose parent is inactive, such as a button in
// the closed dropdown. A negative check therefore passes for a missing object as well.
bool Shown(const eng::GameObject* object) { return object && object->activeInHierarchy(); }

// Joins the records services and a registered anonymous player to the bars scene. Start has to
// come first in a test, because `upper` is null until then and Button reads through it.
class UpperMenuSceneTest : public test_support::BarsSceneFixture {
 public:
  UpperMenuSceneTest() {
    // The server dates its competition periods by the real clock.
    harness.wallClock().Set(std::chrono::system_clock::now());
    // Installed before StartScene runs, so the scene finds the records services in place from its
    // first frame.
    RecordsServices::Install(&records);
    RegisterAnonymousPlayer(kInstallation, "Mira");
  }
  // The body runs before the members are destroyed, so the services let go of `records` while it
  // still exists.
  ~UpperMenuSceneTest() override { RecordsServices::Install(nullptr); }

  UpperMenuControllerScript* Start() {
    StartScene();
    // Tests begin with competitions already fetched, which the full mailbox picture depends on. A
    // timeout is recorded as a failure but does not stop Start.
    EXPECT_TRUE(FramesUntil([] { return !CompetitionMailboxService::ActiveItems().empty(); }));
    Frames(3);
    upper = disp->UpperMenuControllerGO->GetComponent<UpperMenuControllerScript>();
    // Null if the component is missing, which is why tests wrap the call in ASSERT_TRUE.
    return upper;
  }
  // The three frames let the bar take up the new size before a test reads its layout.
  void Resize(int width, int height) {
    harness.SetScreen(width, height, 160);
    Frames(3);
  }

  // Looks the button up by name, so the same call works whether it hangs on the bar or in the
  // dropdown.
  eng::GameObject* Button(std::string_view name) const { return upper->ActionButton(name); }
  eng::GameObject* Selected() const { return eng::EventSystem::current()->currentSelectedGameObject(); }
  bool BoardTakesInput() const { return !disp->IsBlockingGameInputForOverlay(); }
  // Every screen and panel the bar opens closed again, the board shown.
  void BackToBoard() {
    records.ClosePanel();
    // The mailbox may not exist yet, for instance when another button was tapped first.
    if (bars.Mailbox()) bars.Mailbox()->Hide();
    disp->ShowOnly(disp->GameControllerGO);
    Frames(3);
  }

  struct Target {
    const char* button;
    std::function<bool()> opened;
  };
  // The conditions read the state when they are called, not when the list is made, so FramesUntil
  // can poll them while a screen is opening.
  std::vector<Target> Targets() {
    return {{"MenuButton", [this] { return Shown(disp->MenuControllerGO); }},
            {"GameManagerButton", [this] { return records.IsPanelOpen(); }},
            {"SettingsButton", [this] { return Shown(disp->SettingsControllerGO); }},
            {"LoginProfileButton", [this] { return Shown(disp->LoginProfileControllerGO); }},
            {"MailboxButton", [this] { return bars.Mailbox() && bars.Mailbox()->IsVisible(); }}};
  }

  LibraryRecordsRuntime records;
  UpperMenuControllerScript* upper = nullptr;
};

// Each round starts with the board shown and the dropdown closed, which BackToBoard and the check
// after the tap keep true for the next target.
TEST_F(UpperMenuSceneTest, EachButtonOpensItsScreenFromTheBarAndFromTheDropdown) {
  ASSERT_TRUE(Start());
  for (const bool portrait : {false, true}) {
    portrait ? Resize(540, 960) : Resize(1600, 900);
    ASSERT_EQ(upper->PortraitModeActive(), portrait);
    for (const Target& target : Targets()) {
      if (portrait) {
        // Has to be checked before the toggle is tapped, since the tap shows the buttons.
        EXPECT_FALSE(Shown(Button(target.button))) << target.button << " waits in the closed dropdown";
        Tap(upper->PortraitToggle());
        ASSERT_TRUE(upper->PortraitDropdownOpen());
        // The buttons are moved between the panel and the dropdown, not duplicated, so the parent
        // tells which form is in use.
        EXPECT_EQ(Button(target.button)->parent(), upper->PortraitDropdown());
      } else {
        EXPECT_EQ(Button(target.button)->parent(), upper->UpperPanel()->gameObject());
      }
      Tap(Button(target.button));
      EXPECT_TRUE(FramesUntil(target.opened)) << target.button << (portrait ? " in portrait" : " in landscape");
      // Using a button closes the dropdown as well; in landscape this holds trivially.
      EXPECT_FALSE(upper->PortraitDropdownOpen());
      if (portrait) {
        // A later sibling is drawn over an earlier one, so the toggle needs a lower index than the
        // overlay root to be covered.
        EXPECT_LT(upper->PortraitToggle()->GetSiblingIndex(), disp->UiOverlayRoot()->gameObject()->GetSiblingIndex())
            << "what " << target.button << " opened covers the toggle";
      }
      BackToBoard();
    }
  }
}

// Goes through three states in order: online with unread items, offline, and online again with
// nothing listed. Each change is waited for, because the icons follow the services some frames
// later.
TEST_F(UpperMenuSceneTest, TheOnlineAndMailboxIconsFollowTheServer) {
  ASSERT_TRUE(Start());
  // A reference and not a copy, so changes made to upper->pictures below are seen through it too.
  const UpperMenuControllerScript::Pictures& pictures = upper->pictures;
  EXPECT_EQ(upper->OnlineStatusIcon()->sprite(), pictures.onlineStatusOnlineSprite);
  // The awards bar's coin is the upper menu's score picture, whatever the scene gave it.
  const auto coin = [&] { return harness.Find("Award_coins")->Find("Icon")->GetComponent<eng::UiImage>()->sprite(); };
  // The lambda reads through the found object without a null check, so the award has to exist
  // before it is called.
  ASSERT_TRUE(FramesUntil([&] { return harness.Find("Award_coins") != nullptr; }));
  EXPECT_EQ(coin(), upper->ScoreIconSprite());
  // Kept separately, because `pictures` shows the replaced score picture once the field is
  // overwritten.
  const UpperMenuControllerScript::SpritePtr score = upper->pictures.scoreIconSprite;
  upper->pictures.scoreIconSprite = pictures.gameManagerSprite;
  // The coin takes the new picture on a refresh of the level info, not on the assignment itself.
  upper->RefreshLevelInfo();
  EXPECT_EQ(coin(), pictures.gameManagerSprite);
  upper->pictures.scoreIconSprite = score;
  ASSERT_TRUE(CompetitionMailboxService::HasUnreadMailboxItems());
  EXPECT_EQ(upper->MailboxIcon()->sprite(), pictures.fullMailboxSprite);
  EXPECT_TRUE(upper->MailboxButton()->IsInteractable());

  // The server stops answering: offline, the mailbox cannot be opened, even by its action.
  server.Hooks().Script("GET", "/health", ScriptedReply::Answer(500, "{}"));
  ASSERT_TRUE(FramesUntil([] { return !VestroConnectivityService::IsOnline(); }, 30));
  Frames(2);
  EXPECT_EQ(upper->OnlineStatusIcon()->sprite(), pictures.onlineStatusOfflineSprite);
  EXPECT_TRUE(upper->OnlineStatusIcon()->enabled());
  upper->OpenPortraitDropdown();
  EXPECT_FALSE(upper->MailboxButton()->IsInteractable());
  Frames(3);
  Screenshot("upper_menu_offline_540.png", 540, 960);
  // Calling the action directly goes past the disabled button, so this shows that the action
  // itself refuses while offline. It still closes the dropdown.
  upper->MailboxButtonClick();
  // Gives a mailbox that was wrongly opened time to appear before the check below.
  Frames(10);
  EXPECT_FALSE(upper->PortraitDropdownOpen());
  EXPECT_FALSE(bars.Mailbox() && bars.Mailbox()->IsVisible());

  // Back online, with every competition started: the reconnection refresh empties the mailbox.
  server.Hooks().ClearScripts();
  // Scripted after ClearScripts, which would otherwise remove this reply along with the failing
  // health answer.
  server.Hooks().Script("GET", "/api/v1/competitions/active", ScriptedReply::Answer(200, R"({"items":[]})"));
  ASSERT_TRUE(FramesUntil([] { return VestroConnectivityService::IsOnline(); }, 30));
  ASSERT_TRUE(FramesUntil([&] { return upper->MailboxIcon()->sprite() == pictures.emptyMailboxSprite; }));
  EXPECT_EQ(upper->OnlineStatusIcon()->sprite(), pictures.onlineStatusOnlineSprite);
  // Whether the button can be used depends on the connection, not on the contents: an empty
  // mailbox still opens.
  EXPECT_TRUE(upper->MailboxButton()->IsInteractable());
}

// Walks down the choices of UpperMenuUserDisplay::Resolve in the running scene, changing the
// services and refreshing the label before each check.
TEST_F(UpperMenuSceneTest, TheUserLabelShowsTheAccountTheAnonymousNameOrADash) {
  ASSERT_TRUE(Start());
  eng::UiText* label = upper->UserLabel();
  ASSERT_TRUE(label);
  EXPECT_EQ(label->gameObject()->name(), "UserInfo");
  const auto shows = [&](const std::string& text, eng::FontStyle style) {
    upper->RefreshLevelInfo();
    EXPECT_EQ(label->text(), text);
    EXPECT_EQ(label->fontStyle(), style) << text;
  };
  // With an empty long name the label would show the short name, and the next check would compare
  // the wrong text.
  ASSERT_FALSE(AnonymousUserService::LongName().empty());
  shows(AnonymousUserService::LongName(), eng::FontStyle::Italic);
  // An empty long name makes the label fall back to the short one.
  AnonymousUserService::ApplyRegistration("Mira", "");
  shows("Mira", eng::FontStyle::Italic);
  // A name is text, never markup.
  AnonymousUserService::ApplyRegistration("<b>Mira</b>", "");
  shows("<b>Mira</b>", eng::FontStyle::Italic);
  EXPECT_FALSE(label->richText());

  // The anonymous registration is still in place here, so the change to the account name proves
  // that the account takes precedence.
  AuthSession::Instance().SetTokens("access", std::nullopt, false);
  ApiUserProfileResponse account;
  account.id = 7;
  account.username = "mira";
  AuthSession::Instance().SetCurrentUser(account);
  shows("mira", eng::FontStyle::Normal);
  // An account without a name gives the dash; it does not fall back to the anonymous name.
  account.username = "";
  AuthSession::Instance().SetCurrentUser(account);
  shows("-", eng::FontStyle::Normal);

  AuthSession::Instance().Clear();
  // Both identities have to go: with the registration left, the label would show the anonymous
  // name. The dash is upright here, because the player is no longer anonymous.
  AnonymousUserService::ClearRegistrationForRePrompt();
  shows("-", eng::FontStyle::Normal);
}

TEST_F(UpperMenuSceneTest, ASquareScreenKeepsTheButtonsOnTheBarAndTurningPutsThemBack) {
  ASSERT_TRUE(Start());
  // Used for the square screen and again after turning back from portrait, where it shows that
  // parents and anchors are restored.
  const auto expectOnTheBar = [&](const char* how) {
    EXPECT_FALSE(upper->PortraitModeActive()) << how;
    EXPECT_FALSE(Shown(upper->PortraitToggle())) << how;
    EXPECT_FALSE(Shown(upper->PortraitDropdown())) << how;
    const std::vector<std::pair<const char*, UpperMenuSlot>> slots = {
        {"MenuButton", UpperMenuControllerScript::MenuSlot},
        {"GameManagerButton", UpperMenuControllerScript::GameManagerSlot},
        {"SettingsButton", UpperMenuControllerScript::SettingsSlot},
        {"LoginProfileButton", UpperMenuControllerScript::LoginSlot},
        {"MailboxButton", UpperMenuControllerScript::MailboxSlot}};
    for (const auto& [name, slot] : slots) {
      eng::GameObject* button = Button(name);
      // A failed ASSERT leaves only the lambda, so the steps after the call still run.
      ASSERT_TRUE(Shown(button)) << name << " " << how;
      EXPECT_EQ(button->parent(), upper->UpperPanel()->gameObject()) << name << " " << how;
      EXPECT_FLOAT_EQ(eng::RectTransform::Of(button)->anchorMin().x, slot.from) << name << " " << how;
      EXPECT_FLOAT_EQ(eng::RectTransform::Of(button)->anchorMax().x, slot.to) << name << " " << how;
    }
  };
  // Portrait needs width < height, and 900 < 900 is false.
  Resize(900, 900);
  expectOnTheBar("square");

  // Portrait: the label stays right of a camera cut-out and the buttons move into the dropdown.
  Resize(540, 960);
  ASSERT_TRUE(upper->PortraitModeActive());
  EXPECT_TRUE(Shown(upper->PortraitToggle()));
  EXPECT_GE(upper->UserLabel()->rectTransform()->anchorMin().x, 0.55f);
  const eng::Rect panel = upper->UpperPanel()->worldRect();
  const eng::Rect toggle = eng::RectTransform::Of(upper->PortraitToggle())->worldRect();
  // The toggle's right edge meets the panel's, within one unit for rounding.
  EXPECT_NEAR(toggle.x + toggle.width, panel.x + panel.width, 1);
  EXPECT_NEAR(toggle.height, panel.height, 1);
  upper->OpenPortraitDropdown();
  Frames(2);
  const eng::Rect dropdown = eng::RectTransform::Of(upper->PortraitDropdown())->worldRect();
  // y grows upwards, so y + height is the dropdown's top edge and toggle.y the toggle's bottom
  // edge.
  EXPECT_NEAR(dropdown.y + dropdown.height, toggle.y, 1) << "it hangs under the toggle";
  // Five buttons of two bar heights each make ten bar heights.
  EXPECT_NEAR(dropdown.height, 10 * panel.height, 1);
  // Starts one unit above the dropdown, so the first button may touch its top edge and still pass
  // the strict comparison.
  float lastTop = dropdown.y + dropdown.height + 1;
  // The names are in order from top to bottom, so each button's top must lie below the previous
  // one's.
  for (std::string_view name : UpperMenuControllerScript::PortraitButtonNames) {
    const eng::Rect button = eng::RectTransform::Of(Button(name))->worldRect();
    EXPECT_LT(button.y + button.height, lastTop) << name << " below the one before";
    lastTop = button.y + button.height;
  }
  // A tap beside the dropdown closes it.
  input.script().Tap({40, 480});
  Frames(3);
  EXPECT_FALSE(upper->PortraitDropdownOpen());
  EXPECT_FALSE(Shown(Button("MenuButton")));

  // Turning with the dropdown open is the harder case: it has to close and give its buttons back
  // to the panel.
  upper->OpenPortraitDropdown();
  Resize(1600, 900);
  expectOnTheBar("turned with the dropdown open");
  EXPECT_FALSE(upper->PortraitDropdownOpen());
}

// The timing is counted in frames: the tooltip is still shown 200 frames after the tap and gone
// after at least 253, including the three that Resize runs.
TEST_F(UpperMenuSceneTest, TheLogoTooltipTogglesHidesAfterFourSecondsAndStaysOnTheCanvas) {
  ASSERT_TRUE(Start());
  eng::GameObject* logo = upper->GameLogoButton()->gameObject();
  // Half a unit of slack at the screen's sides absorbs rounding. The tooltip's top must lie less
  // than 5 units below the logo, which also catches one that stayed behind after turning.
  const auto inside = [&](const char* how) {
    const eng::Rect tip = eng::RectTransform::Of(upper->GameLogoTooltip())->worldRect();
    const eng::Rect logoRect = eng::RectTransform::Of(logo)->worldRect();
    EXPECT_GE(tip.x, -0.5f) << how;
    EXPECT_LE(tip.x + tip.width, static_cast<float>(eng::Screen::width()) + 0.5f) << how;
    // Four canvas units below the logo's bottom edge.
    EXPECT_LT(tip.y + tip.height, logoRect.y) << how;
    EXPECT_GT(tip.y + tip.height, logoRect.y - 5) << how;
  };
  EXPECT_TRUE(upper->GameLogoButton()->IsInteractable());
  Tap(logo);
  ASSERT_TRUE(Shown(upper->GameLogoTooltip()));
  EXPECT_EQ(upper->GameLogoTooltip()->Find("Label")->GetComponent<eng::UiText>()->text(), "QUELMIRA");
  inside("portrait");
  Tap(logo);
  EXPECT_FALSE(Shown(upper->GameLogoTooltip())) << "a second tap hides it";

  Tap(logo);
  Frames(200);
  EXPECT_TRUE(Shown(upper->GameLogoTooltip()));
  Resize(1600, 900);
  inside("landscape");
  // Turning must not restart the countdown; if it did, these 50 frames would be too few to hide
  // the tooltip.
  Frames(50);
  EXPECT_FALSE(Shown(upper->GameLogoTooltip())) << "gone after four seconds";
  // One tap is enough here, so hiding by time leaves the toggle in the same state as hiding by
  // hand.
  Tap(logo);
  EXPECT_TRUE(Shown(upper->GameLogoTooltip())) << "and back for four more";
  inside("landscape");
}

TEST_F(UpperMenuSceneTest, WithoutTheLogoPictureTheLogoIsHiddenAndCannotBeTapped) {
  ASSERT_TRUE(Start());
  Resize(1600, 900);
  // Init reads the pictures again, so the field is cleared first and Init is run a second time on
  // the finished bar.
  upper->pictures.quelmiraGameLogoSprite = nullptr;
  upper->Init(*disp);
  Frames(2);
  EXPECT_FALSE(upper->GameLogoIcon()->enabled());
  EXPECT_FALSE(upper->GameLogoButton()->IsInteractable());
  // The tap is sent to the object although its button is disabled, and it must have no effect.
  Tap(upper->GameLogoButton()->gameObject());
  EXPECT_FALSE(Shown(upper->GameLogoTooltip()));
  // The rest of the bar is unharmed.
  EXPECT_TRUE(upper->OnlineStatusIcon()->enabled());
  // Counted in landscape, where the five action buttons are children of the panel; a second Init
  // that built them again would raise the number.
  EXPECT_EQ(upper->UpperPanel()->gameObject()->children().size(), 8u) << "nothing made twice";
}

// Both forms run the same steps and differ only in the arrow keys and in whether Tab opens the
// dropdown.
TEST_F(UpperMenuSceneTest, TheKeyboardReachesEveryButtonInBothForms) {
  ASSERT_TRUE(Start());
  driver.Attach(*disp);
  for (const bool portrait : {false, true}) {
    portrait ? Resize(540, 960) : Resize(1600, 900);
    const char* form = portrait ? "portrait" : "landscape";
    Press(KeyCode::Tab);
    ASSERT_TRUE(upper->HasKeyboardFocus()) << form;
    EXPECT_EQ(upper->PortraitDropdownOpen(), portrait);
    // While the bar has the focus the board must not react to the same keys.
    EXPECT_FALSE(BoardTakesInput()) << form;
    EXPECT_EQ(Selected(), Button("MenuButton")) << form;
    // Towards the games button: left on the bar, down in the dropdown.
    Press(portrait ? KeyCode::DownArrow : KeyCode::LeftArrow);
    EXPECT_EQ(Selected(), Button("GameManagerButton")) << form;
    Press(portrait ? KeyCode::UpArrow : KeyCode::RightArrow);
    EXPECT_EQ(Selected(), Button("MenuButton")) << form;
    // Moves to the games button again, so that Return has the records panel to open.
    Press(portrait ? KeyCode::DownArrow : KeyCode::LeftArrow);
    Press(KeyCode::Return);
    EXPECT_TRUE(records.IsPanelOpen()) << form;
    // Choosing a button gives up the focus, so the opened screen does not share the keys with the
    // bar.
    EXPECT_FALSE(upper->HasKeyboardFocus()) << form;
    EXPECT_FALSE(upper->PortraitDropdownOpen()) << form;
    BackToBoard();

    // Escape leaves the bar (and closes the dropdown) and gives the keys back to the board.
    Press(KeyCode::Tab);
    ASSERT_TRUE(upper->HasKeyboardFocus()) << form;
    const std::string before = driver.Cell(0, 0)->Text();
    Press(KeyCode::Escape);
    EXPECT_FALSE(upper->HasKeyboardFocus()) << form;
    EXPECT_FALSE(upper->PortraitDropdownOpen()) << form;
    EXPECT_TRUE(BoardTakesInput()) << form;
  }
  // The board's own keys still play: a tapped cell of the solution takes its value from the keys.
  HexaScript* cell = nullptr;
  GameEntry entry{};
  // An entry holds the cell's two coordinates and then its value. The first entry whose cell is
  // still in state None is taken.
  for (const GameEntry& e : *driver.CurrentGame().sol) {
    if (!cell && driver.Cell(e[0], e[1])->MyState() == HexaState::None) {
      cell = driver.Cell(e[0], e[1]);
      entry = e;
    }
  }
  ASSERT_TRUE(cell);
  driver.Tap(cell);
  const std::string value = std::to_string(entry[2]);
  // Digit key codes equal their character codes, so the cast is enough for them; the minus sign is
  // mapped by name. A value of -12 is typed as Minus, 1, 2.
  for (char c : value) Press(c == '-' ? KeyCode::Minus : static_cast<KeyCode>(c));
  Press(KeyCode::Return);
  EXPECT_EQ(cell->Text(), value);

  // Screens with keys of their own keep Tab.
  disp->ShowOnly(disp->SettingsControllerGO);
  Frames(2);
  // The settings screen is open, so Tab must not move the focus to the bar.
  Press(KeyCode::Tab);
  EXPECT_FALSE(upper->HasKeyboardFocus());
}

// Takes two languages, two modes and two screen sizes, eight pictures in all, then the dropdown,
// the tooltip and the keyboard selection in portrait.
TEST_F(UpperMenuSceneTest, Screenshots) {
  ASSERT_TRUE(Start());
  for (const char* language : {"en", "de"}) {
    disp->ApplyLanguage(language, false);
    for (const GameModeType mode : {GameModeType::Vezuzazuv, GameModeType::Hexcreator}) {
      disp->SetMainStateGameMode(MainStateType::NewGame, mode);
      // The new game has to be running before the bar is pictured.
      ASSERT_TRUE(FramesUntil([&] { return disp->MainState() == MainStateType::InGame; }));
      const std::string name = std::string("upper_menu_") + language +
                               (mode == GameModeType::Hexcreator ? "_creator" : "_player");
      Resize(540, 960);
      Frames(20);
      Screenshot(name + "_540.png", 540, 960);
      Resize(1600, 900);
      Frames(20);
      Screenshot(name + "_1600.png", 1600, 900);
    }
  }
  // The loop ends in landscape, and the dropdown belongs to portrait.
  Resize(540, 960);
  upper->OpenPortraitDropdown();
  Frames(3);
  Screenshot("upper_menu_dropdown_540.png", 540, 960);
  // Closed first, so the open dropdown is not in the tooltip's picture.
  upper->ClosePortraitDropdown();
  upper->OnGameLogoClicked();
  Frames(3);
  Screenshot("upper_menu_tooltip_540.png", 540, 960);
  // In portrait Tab opens the dropdown on the menu button and the down key moves on to the games
  // button, so the picture shows a moved selection.
  Press(KeyCode::Tab);
  Press(KeyCode::DownArrow);
  Screenshot("upper_menu_keyboard_540.png", 540, 960);
}

}  // namespace
}  // namespace qm
