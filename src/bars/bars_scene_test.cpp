// The awards bar, its gallery and the game message bar in the whole scene, against the game
// server on loopback: an anonymous player whose collectibles the server lists.
#include <gtest/gtest.h>

#include <string>


#include <nlohmann/json.hpp>

#include "engine/backend/headless_backend.h"
#include "engine/input/input.h"
#include "engine/platform/png.h"
#include "engine/ui/graphic.h"
#include "engine/ui/dropdown.h"
#include "engine/ui/input_field.h"
#include "engine/ui/scroll_rect.h"
#include "engine/ui/selectable.h"
#include "engine/ui/ui_system.h"
#include "engine/ui/ui_text.h"
#include "engine/world/world_renderer.h"
#include "src/bars/awards_bar_controller.h"
#include "src/bars/awards_gallery_overlay_presenter.h"
#include "src/bars/bars_runtime.h"
#include "src/bars/collectible_image_cache.h"
#include "src/bars/game_message_bar_controller.h"
#include "src/bars/game_message_bar_text_fit.h"
#include "src/foundation/hex_localization.h"
#include "src/foundation/installation_services.h"
#include "src/foundation/ui/mobile_ui_font_scale.h"
#include "src/foundation/ui/kolvu_dialog_input.h"
#include "src/online/vestro_online_services.h"
#include "src/puzzle/rules/game_logic.h"
#include "src/shell/game_controller_script.h"
#include "src/shell/menu_controller_script.h"
#include "src/shell/shell_scene.h"
#include "testing/online/online_testing.h"
#include "testing/screenshot_path.h"
#include "testing/bars/bars_scene_testing.h"
#include "testing/shell/shell_scene_testing.h"

namespace qm {
namespace {

using testing::ScriptedReply;
using nlohmann::json;

const std::string kInstallation = "0123456789abcdef0123456789abcdef";

// The rating doubles as the id, so items of one list need different ratings to have different ids.
// The picture address has no host: ruby gives /static/collectibles/ruby.png, which the image cache
// joins to the server's root.
json Item(const std::string& code, const std::string& name, int rating, int quantity) {
  return {{"id", rating},          {"code", code},         {"name", name},
          {"rating", rating},      {"quantity", quantity}, {"image_url", "/static/collectibles/" + code + ".png"}};
}

// Runs each test against a scripted server. The collectibles answer is scripted before Start, so
// that it is already in place when the scene comes online and asks for the list.
class BarsSceneTest : public test_support::BarsSceneFixture {
 public:
  BarsSceneTest() { RegisterAnonymousPlayer(kInstallation, "Mira"); }

  void ListCollectibles(const std::vector<json>& items) {
    // Starting from json::array() makes an empty vector come out as [], where a default json value
    // would stay null.
    json list = json::array();
    for (const json& item : items) list.push_back(item);
    server.Hooks().Script("GET", "/api/v1/collectibles", ScriptedReply::Answer(200, json{{"items", list}}.dump()));
  }
  void ListNoCollectibles() {
    server.Hooks().Script("GET", "/api/v1/collectibles", ScriptedReply::Answer(200, R"({"items":[]})"));
  }

  // The scene, started and online, with the awards bar drawn.
  DispatcherScript* Start() {
    StartScene();
    // The coins chip does not depend on the collectibles list, so it serves as the sign that the
    // bar is drawn even when the list is empty. EXPECT is used because the ASSERT macros need a
    // function that returns void.
    EXPECT_TRUE(FramesUntil([&] { return harness.Find("Award_coins") != nullptr; }, 20));
    return disp;
  }

  // Gives an empty string when the chip or its count is missing, so a comparison with an expected
  // number fails instead of crashing the test.
  std::string CountOf(const std::string& code) {
    eng::GameObject* chip = harness.Find("Award_" + code);
    if (!chip) return "";
    auto* count = chip->Find("Count") ? chip->Find("Count")->GetComponent<eng::UiText>() : nullptr;
    return count ? count->text() : "";
  }
  // Null when the chip or its icon is missing, and null also differs from the placeholder; a
  // caller that waits for the picture to change should first know that the chip exists.
  CollectibleImageCache::SpritePtr IconOf(const std::string& objectName) {
    eng::GameObject* chip = harness.Find(objectName);
    eng::GameObject* icon = chip ? chip->Find("Icon") : nullptr;
    return icon ? icon->GetComponent<eng::UiImage>()->sprite() : nullptr;
  }
  // Tests compare this with an icon by pointer, which relies on LoadSprite handing out the same
  // sprite for the same resource.
  CollectibleImageCache::SpritePtr Placeholder() { return eng::LoadSprite(CollectibleImageCache::PlaceholderResource); }
};

TEST_F(BarsSceneTest, TheAwardsBarShowsCoinsAndCollectiblesAndRefreshesOnReconnection) {
  // The ratings are given out of order so that the order on screen must come from sorting, and
  // crown has a quantity of 0 to show that an award nobody owns gets no chip.
  ListCollectibles({Item("ruby", "Ruby", 6, 2), Item("gold_star", "Gold Star", 3, 1), Item("crown", "Crown", 8, 0),
                    Item("laurel", "Laurel", 7, 1)});
  // Status and content type are both right and only the bytes are wrong, so the failure comes from
  // decoding the picture and not from the request.
  server.Hooks().Script("GET", "/static/collectibles/gold_star.png", ScriptedReply::Answer(200, "broken", "image/png"));
  // Far beyond a picture's byte cap.
  server.Hooks().Script("GET", "/static/collectibles/laurel.png",
                        ScriptedReply::Answer(200, std::string(8, '\x89') + std::string(2 << 20, 'x'), "image/png"));
  DispatcherScript* disp = Start();
  ASSERT_TRUE(FramesUntil([&] { return harness.Find("Award_ruby") != nullptr; }));
  // The coins come from the player's own total score and not from the server's list.
  EXPECT_EQ(CountOf("coins"), std::to_string(disp->MyUserConf->GetTotalScoreValue()));
  EXPECT_EQ(CountOf("ruby"), "2");
  EXPECT_EQ(CountOf("gold_star"), "1");
  EXPECT_FALSE(harness.Find("Award_crown"));  // none owned

  // A new total, from a win or a synchronised pull, reaches the coins.
  disp->MyUserConf->MyGameSettings->TotalScore = 321;
  // Only the stored total was changed and no refresh was called, so the bar has to notice the new
  // value by itself within these frames.
  harness.StepFrames(2);
  EXPECT_EQ(CountOf("coins"), "321");

  // Coins at the right end, then the collectibles leftwards by rating.
  harness.StepFrames(2);
  // Compares the left edges: gold_star with rating 3 must lie between the coins and ruby with
  // rating 6.
  const auto x = [&](const char* name) { return eng::RectTransform::Of(harness.Find(name))->worldRect().x; };
  EXPECT_GT(x("Award_coins"), x("Award_gold_star"));
  EXPECT_GT(x("Award_gold_star"), x("Award_ruby"));

  // The picture that arrives replaces the placeholder; the broken one keeps it.
  ASSERT_TRUE(FramesUntil([&] { return IconOf("Award_ruby") != Placeholder(); }));
  // The drawn fallback square is 64 wide, so a width of 128 also rules out that sprite.
  EXPECT_EQ(IconOf("Award_ruby")->texture()->width(), 128);
  // A picture that must not change gives nothing to wait for, so a fixed number of frames gives
  // the bad downloads time to finish and be turned down.
  harness.StepFrames(30);
  EXPECT_EQ(IconOf("Award_gold_star"), Placeholder());
  EXPECT_EQ(IconOf("Award_laurel"), Placeholder());
  EXPECT_TRUE(IconOf("Award_coins"));

  // Offline nothing changes; back online the list is fetched again and drawn.
  ListCollectibles({Item("ruby", "Ruby", 6, 3), Item("emerald", "Emerald", 4, 1)});
  // The list on the server already says 3 rubies and an emerald at this point, so a fetch made
  // while offline would show up in the checks below as a changed count or a new chip.
  server.Hooks().Script("GET", "/health", ScriptedReply::Answer(500, "{}"));
  ASSERT_TRUE(FramesUntil([] { return !VestroConnectivityService::IsOnline(); }, 30));
  harness.StepFrames(5);
  EXPECT_EQ(CountOf("ruby"), "2");
  EXPECT_FALSE(harness.Find("Award_emerald"));
  // Clearing removes the failing health answer so that the service can come back, but it removes
  // the collectibles script too, which is why the list is set again.
  server.Hooks().ClearScripts();
  ListCollectibles({Item("ruby", "Ruby", 6, 3), Item("emerald", "Emerald", 4, 1)});
  ASSERT_TRUE(FramesUntil([] { return VestroConnectivityService::IsOnline(); }, 30));
  ASSERT_TRUE(FramesUntil([&] { return harness.Find("Award_emerald") != nullptr; }));
  EXPECT_EQ(CountOf("ruby"), "3");
  // The new list replaces the old one and is not merged into it: gold_star is absent from the
  // second answer, so its chip has to go.
  EXPECT_FALSE(harness.Find("Award_gold_star"));
}

TEST_F(BarsSceneTest, AFaultyListLeavesTheShownAwards) {
  ListCollectibles({Item("ruby", "Ruby", 6, 2)});
  DispatcherScript* disp = Start();
  ASSERT_TRUE(FramesUntil([&] { return harness.Find("Award_ruby") != nullptr; }));
  // Three kinds of failure: JSON cut off in the middle under status 200, a web page under status
  // 200, and a 503 with well-formed JSON. None of them may replace the cached ruby.
  for (const auto& reply : {ScriptedReply::Answer(200, R"({"items":[{"code":)"), ScriptedReply::Answer(200, "<html/>", "text/html"),
                            ScriptedReply::Answer(503, R"({"detail":"down"})")}) {
    server.Hooks().Script("GET", "/api/v1/collectibles", reply);
    bool done = false;
    // The lambda captures nothing and takes its pointers as parameters, because parameters are
    // copied into the coroutine's frame while captures would stay in a temporary lambda object
    // that is gone after the first suspension.
    disp->StartRoutine([](DispatcherScript* d, bool* flag) -> eng::Routine {
      eng::Routine refresh = AwardsBarController::RefreshRoutine(d);
      co_await std::move(refresh);
      *flag = true;
    }(disp, &done));
    // Waiting for the flag matters: the old count is on screen already, so without it the checks
    // would pass before the faulty answer was even handled.
    ASSERT_TRUE(FramesUntil([&] { return done; }));
    ASSERT_EQ(AwardsBarController::CachedEntries().size(), 1u);
    EXPECT_EQ(CountOf("ruby"), "2");
  }
}

TEST_F(BarsSceneTest, TheGalleryListsTheAwardsFullScreenAndCloses) {
  ListCollectibles({Item("ruby", "Ruby", 6, 2), Item("sapphire", "Sapphire", 5, 1)});
  DispatcherScript* disp = Start();
  ASSERT_TRUE(FramesUntil([&] { return harness.Find("Award_ruby") != nullptr; }));
  AwardsBarController* bar = AwardsBarController::EnsureOn(disp);
  ASSERT_TRUE(bar && bar->Gallery());
  eng::GameObject* row = bar->gameObject()->Find("Content");
  ASSERT_TRUE(row);
  // Emitting onClick runs the button's handlers directly, without a pointer position or a hit
  // test.
  row->GetComponent<eng::Button>()->onClick.Emit();
  harness.Step();
  eng::GameObject* root = harness.Find("AwardsGalleryRoot");
  ASSERT_TRUE(root && root->activeInHierarchy());
  const eng::Rect full = eng::RectTransform::Of(root)->worldRect();
  EXPECT_NEAR(full.width, 540, 1);
  EXPECT_NEAR(full.height, 960, 1);
  // The open gallery holds a dialog input scope. Both ways of closing it are checked below for
  // giving the scope back.
  EXPECT_TRUE(KolvuDialogInputHub::HasActiveScope());
  auto label = [&](const char* name) { return harness.Find(name)->Find("Label")->GetComponent<eng::UiText>()->text(); };
  // The coins' name comes from the localization table, while the names of collectibles are shown
  // as the server sent them.
  EXPECT_EQ(label("AwardRow_coins"), HexLocalization::Get("awards.coins") + "  x" +
                                         std::to_string(disp->MyUserConf->GetTotalScoreValue()));
  EXPECT_EQ(label("AwardRow_sapphire"), "Sapphire  x1");
  EXPECT_EQ(label("AwardRow_ruby"), "Ruby  x2");
  // Names come from the server, so markup in them must appear as plain characters.
  EXPECT_FALSE(harness.Find("AwardRow_ruby")->Find("Label")->GetComponent<eng::UiText>()->richText());
  harness.StepFrames(30);
  Screenshot("bars_gallery_540.png", 540, 960);

  // A new screen size lays the rows out again.
  harness.SetScreen(1600, 900, 160);
  harness.StepFrames(3);
  // The root pointer is the one taken before the resize, so this shows that the open gallery
  // itself was laid out again and not built anew.
  EXPECT_NEAR(eng::RectTransform::Of(root)->worldRect().width, 1600, 1);
  harness.StepFrames(30);
  Screenshot("bars_gallery_1600.png", 1600, 900);

  harness.Find("CloseAwardsGallery")->GetComponent<eng::Button>()->onClick.Emit();
  harness.Step();
  // Closing only deactivates the root, and the same pointer is used again when the row reopens the
  // gallery.
  EXPECT_FALSE(root->activeInHierarchy());
  EXPECT_FALSE(KolvuDialogInputHub::HasActiveScope());

  // The cancel key closes it as the button does.
  row->GetComponent<eng::Button>()->onClick.Emit();
  harness.Step();
  ASSERT_TRUE(root->activeInHierarchy());
  input.script().Press(eng::KeyCode::Escape);
  harness.StepFrames(3);
  EXPECT_FALSE(root->activeInHierarchy());
  EXPECT_FALSE(KolvuDialogInputHub::HasActiveScope());
  // The key press must end with the gallery: if it also reached the game screen, the main state
  // could have left InGame.
  EXPECT_EQ(disp->MainState(), MainStateType::InGame);
}

TEST_F(BarsSceneTest, TheMessageBarShowsFitsScrollsAndEditsInCreatorMode) {
  ListNoCollectibles();
  DispatcherScript* disp = Start();
  GameControllerScript* play = disp->GameControllerSCR;
  GameMessageBarController* bar = GameMessageBarController::EnsureOn(disp);
  ASSERT_TRUE(bar);
  // Held by reference, so the checks after each call to show read the bar's current state.
  const BarScrollLine& line = bar->ReadOnlyLine();
  // Puts the message into the current game and refreshes through the game controller, the way play
  // does, then lets two frames pass for the layout.
  const auto show = [&](std::optional<std::string> msg) {
    play->MyGameLogic()->CurrentGame()->msg = std::move(msg);
    play->RefreshGameMessageBar();
    harness.StepFrames(2);
  };

  show("Three in a row");
  EXPECT_EQ(line.label->text(), "Three in a row");
  EXPECT_FALSE(line.label->richText());
  // A text that fits needs no scrolling: the arrow zones are hidden, dragging is off and the font
  // keeps its largest size.
  EXPECT_FALSE(line.leftZone->gameObject()->activeSelf());
  EXPECT_FALSE(line.scroll->horizontal);
  EXPECT_FLOAT_EQ(line.label->fontSize(), GameMessageBarTextFit::ScaledFontSizeMax());

  // Too long to fit even at the smallest font size, so the line switches to scrolling; the tags in
  // front must count as ordinary text.
  show("<b>not bold</b> " + std::string(40, 'w') + " the end of a long message");
  EXPECT_TRUE(line.leftZone->gameObject()->activeSelf());
  EXPECT_TRUE(line.rightZone->gameObject()->activeSelf());
  EXPECT_TRUE(line.scroll->horizontal);
  EXPECT_FALSE(line.label->autoSize());
  EXPECT_FLOAT_EQ(line.label->fontSize(), GameMessageBarTextFit::ScaledFontSizeMin());
  // A new message starts at its left end, offset 0; scrolling right makes the offset negative.
  EXPECT_FLOAT_EQ(line.content->anchoredPosition().x, 0);
  const float view = line.viewport->rect().width;
  const float overflow = line.content->rect().width - view;
  // The hidden part must be wider than the view, so that a single step of a quarter view is not
  // cut short by the end of the text.
  ASSERT_GT(overflow, view);
  line.rightZone->GetComponent<eng::Button>()->onClick.Emit();
  EXPECT_NEAR(line.content->anchoredPosition().x, -0.25f * view, 0.01f);
  // Forty steps of a quarter view would cover ten views, yet the offset must stop at the end of
  // the text. With a view of 400 and an overflow of 1000, each click moves 100, the offset stays
  // at -1000, and one click back gives -900.
  for (int i = 0; i < 40; ++i) line.rightZone->GetComponent<eng::Button>()->onClick.Emit();
  EXPECT_NEAR(line.content->anchoredPosition().x, -overflow, 0.01f);
  line.leftZone->GetComponent<eng::Button>()->onClick.Emit();
  EXPECT_NEAR(line.content->anchoredPosition().x, -overflow + 0.25f * view, 0.01f);
  harness.StepFrames(20);
  Screenshot("bars_play_scrolling_540.png", 540, 960);

  // A game without a message must empty the line and not leave the previous text standing.
  show(std::nullopt);
  EXPECT_EQ(line.label->text(), "");
  EXPECT_FALSE(line.leftZone->gameObject()->activeSelf());

  // Creator mode: the band is the input for the game's message.
  disp->SetMainStateGameMode(MainStateType::NewGame, GameModeType::Hexcreator);
  // The switch goes through NewGame first, and the editor is checked only once the state is InGame
  // again.
  ASSERT_TRUE(FramesUntil([&] { return disp->MainState() == MainStateType::InGame; }));
  harness.StepFrames(2);
  const BarTextInput& editor = bar->Editor();
  ASSERT_TRUE(editor.input && editor.input->gameObject()->activeInHierarchy());
  EXPECT_FALSE(line.scroll->gameObject()->activeInHierarchy());
  // Setting the text runs the field's change handling, which trims the blanks at both ends before
  // the message is stored in the game.
  editor.input->SetText("  Find the seven  ");
  EXPECT_EQ(play->MyGameLogic()->CurrentGame()->msg, "Find the seven");
  // The placeholder's own wording counts as no message, so the game's msg becomes empty and does
  // not hold this text.
  editor.input->SetText("<GAME MESSAGE>");
  EXPECT_FALSE(play->MyGameLogic()->CurrentGame()->msg);
  editor.input->SetText("Find the seven");
  harness.StepFrames(20);
  Screenshot("bars_creator_540.png", 540, 960);

  // The list band above is the working list's editor, at the placeholder's width when empty.
  eng::GameObject* band = AwardsBarController::EnsureOn(disp)->gameObject()->Find("ListMessage");
  ASSERT_TRUE(band && band->activeInHierarchy());
  // The lower bound is 96 + 16 = 112, with half a unit of tolerance.
  EXPECT_GE(eng::RectTransform::Of(band)->rect().width, 96 + 16 - 0.5f);

  harness.SetScreen(1600, 900, 160);
  harness.StepFrames(30);
  Screenshot("bars_creator_1600.png", 1600, 900);
}

TEST_F(BarsSceneTest, TheListBandHidesBlankTextFitsLongTextAndEditsTheWorkingList) {
  ListNoCollectibles();
  DispatcherScript* disp = Start();
  AwardsBarController* bar = AwardsBarController::EnsureOn(disp);
  eng::GameObject* band = bar->gameObject()->Find("ListMessage");
  ASSERT_TRUE(band);
  const float barWidth = eng::RectTransform::Of(bar->gameObject())->rect().width;
  const auto width = [&] { return eng::RectTransform::Of(band)->rect().width; };
  auto* label = band->Find("ReadOnlyScroll/Viewport/Content/ReadOnlyLabel")->GetComponent<eng::UiText>();
  eng::GameObject* right = band->Find("ScrollRightZone");

  // With false as the second argument the band is read-only, and a text of nothing but blanks
  // hides it.
  bar->SetListMessage("   ", false);
  EXPECT_FALSE(band->activeSelf());

  bar->SetListMessage("Spring set", false);
  EXPECT_TRUE(band->activeSelf());
  // For a short text the band shrinks to its content and does not take a fixed share of the bar.
  EXPECT_LT(width(), 0.5f * barWidth);
  EXPECT_FALSE(right->activeSelf());
  EXPECT_FLOAT_EQ(label->fontSize(), GameMessageBarTextFit::ScaledFontSizeMax());
  EXPECT_FALSE(label->richText());

  bar->SetListMessage("A list of " + std::string(60, 'm') + " games", false);
  // A long text widens the band only up to three quarters of the bar; beyond that the font drops
  // to its smallest size and scrolling begins.
  EXPECT_NEAR(width(), 0.75f * barWidth, 0.5f);
  EXPECT_TRUE(right->activeSelf());
  EXPECT_FLOAT_EQ(label->fontSize(), GameMessageBarTextFit::ScaledFontSizeMin());
  auto* content = eng::RectTransform::Of(band->Find("ReadOnlyScroll/Viewport/Content"));
  const float view = eng::RectTransform::Of(band->Find("ReadOnlyScroll/Viewport"))->rect().width;
  right->GetComponent<eng::Button>()->onClick.Emit();
  EXPECT_NEAR(content->anchoredPosition().x, -0.25f * view, 0.01f);
  // One step right is followed by two steps left: the first returns from a quarter view to 0, and
  // the second must stay at 0 and not move past the start.
  band->Find("ScrollLeftZone")->GetComponent<eng::Button>()->onClick.Emit();
  band->Find("ScrollLeftZone")->GetComponent<eng::Button>()->onClick.Emit();
  EXPECT_FLOAT_EQ(content->anchoredPosition().x, 0);

  // Editable, the band stays even when empty, at least as wide as the placeholder's room.
  bar->SetListMessage(std::nullopt, true);
  EXPECT_TRUE(band->activeSelf());
  EXPECT_GE(width(), 96 + 16 - 0.5f);
  auto* input = band->Find("EditorInput")->GetComponent<eng::InputField>();
  input->SetText("  Spring set ");
  // What is typed goes trimmed to the dispatcher's working list, and the placeholder's wording
  // again clears the message.
  EXPECT_EQ(disp->GameListWorking.List.msg, "Spring set");
  input->SetText("<List Message>");
  EXPECT_FALSE(disp->GameListWorking.List.msg);
  EXPECT_FALSE(bar->ListMessageText());
}

// The list session and the competition session are not built yet: the seam stands in for them.
class ListPlaySeam final : public BarsServices {
 public:
  // Passes the index on unchecked, so a test can send positions outside the list. An empty list is
  // reported as null, which means that no list is being played.
  const GameList* GameListSessionList(int32_t& currentIndex) const override {
    currentIndex = index;
    return list.Count() > 0 ? &list : nullptr;
  }
  bool CompetitionIsActive() const override { return competing; }
  GameList list;
  int32_t index = 0;
  bool competing = false;
};

TEST_F(BarsSceneTest, DuringListPlayTheBarShowsThePositionAndHidesARepeatedListMessage) {
  ListNoCollectibles();
  DispatcherScript* disp = Start();
  GameMessageBarController* bar = GameMessageBarController::EnsureOn(disp);
  ASSERT_TRUE(bar);
  Game* game = disp->GameControllerSCR->MyGameLogic()->CurrentGame();
  ListPlaySeam seam;
  // Puts the local seam in place of the fixture's one for the whole program, so the last line of
  // the test has to install bars again before seam goes out of scope.
  BarsServices::Install(&seam);
  // Fills the list with blank games, since only their number matters here, and leaves the list's
  // message as it was.
  const auto refresh = [&](int32_t games, int32_t index) {
    seam.list.games.assign(static_cast<size_t>(games), Game());
    seam.index = index;
    bar->RefreshFromGame();
    harness.StepFrames(1);
  };
  // The height of one dropdown row: the scaled size of font 22 plus 4.
  const float row = MobileUiFontScale::ScaledTmpFontSize(22) + 4;

  seam.list.msg = "  Spring set ";
  game->msg = "Spring set";
  refresh(12, 2);
  // Both messages are equal once the blanks are trimmed, so the bar does not repeat what the list
  // band already says.
  EXPECT_EQ(bar->ReadOnlyLine().label->text(), "");
  ASSERT_TRUE(bar->ProgressRoot()->activeInHierarchy());
  EXPECT_EQ(bar->ProgressDropdown()->options().size(), 12u);
  // The index counts from 0 and the caption from 1, so index 2 of 12 games reads 3/12.
  EXPECT_EQ(bar->ProgressDropdown()->captionText()->text(), "3/12");
  // Twelve options, but the opened list is only six rows high plus 4; with two games below it
  // shrinks to two rows.
  EXPECT_NEAR(bar->ProgressTemplate()->rect().height, row * 6 + 4, 0.01f);
  EXPECT_GE(bar->ProgressTemplate()->rect().width, 72);

  game->msg = "spring set";
  // The messages now differ in case alone, which is enough to show the game's own. Index 7 lies
  // beyond two games and is clamped to the last, value 1 and caption 2/2; -3 below is clamped to
  // 0.
  refresh(2, 7);
  EXPECT_EQ(bar->ReadOnlyLine().label->text(), "spring set");
  EXPECT_EQ(bar->ProgressDropdown()->value(), 1);
  EXPECT_EQ(bar->ProgressDropdown()->captionText()->text(), "2/2");
  EXPECT_NEAR(bar->ProgressTemplate()->rect().height, row * 2 + 4, 0.01f);
  refresh(2, -3);
  EXPECT_EQ(bar->ProgressDropdown()->value(), 0);

  // A competition status of blanks counts as none.
  seam.competing = true;
  bar->SetCompetitionStatus("   ");
  EXPECT_EQ(bar->ReadOnlyLine().label->text(), "spring set");
  // A real status takes the place of the game's message while a competition is active.
  bar->SetCompetitionStatus("Daily 2/3");
  EXPECT_EQ(bar->ReadOnlyLine().label->text(), "Daily 2/3");

  // With no games left the seam returns null for the list, and the progress display must
  // disappear.
  seam.list.games.clear();
  seam.competing = false;
  bar->RefreshFromGame();
  EXPECT_FALSE(bar->ProgressRoot()->activeSelf());
  BarsServices::Install(&bars);
}

TEST_F(BarsSceneTest, PlayScreenScreenshots) {
  // Emerald's quantity of 12 puts a count of two digits into the pictures.
  ListCollectibles({Item("ruby", "Ruby", 6, 2), Item("gold_star", "Gold Star", 3, 1), Item("emerald", "Emerald", 4, 12)});
  DispatcherScript* disp = Start();
  ASSERT_TRUE(FramesUntil([&] { return IconOf("Award_ruby") != Placeholder(); }));
  disp->GameControllerSCR->MyGameLogic()->CurrentGame()->msg = "Reach the target from the two sources";
  disp->GameControllerSCR->RefreshGameMessageBar();
  harness.StepFrames(450);
  Screenshot("bars_play_540.png", 540, 960);
  harness.SetScreen(1600, 900, 160);
  harness.StepFrames(30);
  Screenshot("bars_play_1600.png", 1600, 900);
}

}  // namespace
}  // namespace qm
