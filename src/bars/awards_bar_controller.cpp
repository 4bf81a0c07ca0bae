/*
 * Builds and updates a strip of award chips and, over its left part, a band with a list message.
 * The static entry points go through EnsureOn, which finds or creates the bar and rebinds an
 * existing one before they act on it. Award data flows from the server or a grant into one shared
 * cache, then through AwardsDisplayList::Build into chips that RefreshDisplay destroys and
 * recreates. List text flows through SetListMessage into RefreshListMessage, which picks the
 * read-only line or the editor and then fits the band. A fit needs real layout sizes, so one that
 * comes too early sets pendingListMessageFit and LateUpdate tries again.
 */
#include "src/bars/awards_bar_controller.h"
#include "src/bars/target_info_bar_controller.h"
#include "src/bars/upper_menu_controller_script.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <utility>

#include "engine/platform/screen.h"
#include "engine/text/font.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "engine/ui/input_field.h"
#include "engine/ui/layout.h"
#include "engine/ui/scroll_rect.h"
#include "engine/ui/selectable.h"
#include "engine/ui/ui_text.h"
#include "engine/world/sprite.h"
#include "src/bars/awards_gallery_overlay_presenter.h"
#include "src/bars/collectible_image_cache.h"
#include "src/bars/game_message_bar_text_fit.h"
#include "src/foundation/field_background_config.h"
#include "src/foundation/game_modes.h"
#include "src/foundation/game_settings.h"
#include "src/foundation/installation_services.h"
#include "src/foundation/my_util.h"
#include "src/foundation/online_services.h"
#include "src/foundation/text_util.h"
#include "src/foundation/ui/kolvu_ug_ui_styles.h"
#include "src/foundation/ui/virtual_screen_ui_layout.h"
#include "src/foundation/user_conf.h"
#include "src/foundation/virtual_screen.h"
#include "src/puzzle/record/game_list.h"
#include "src/puzzle/record/game_message.h"
#include "src/puzzle/rules/bars_services.h"
#include "src/puzzle/rules/tutorial_services.h"
#include "src/shell/dispatcher_script.h"
#include "src/shell/screen_settings.h"

namespace qm {

namespace {

// Created on first use and handed out by mutable reference, so the entries survive the destruction
// of a bar and a new bar can draw them at once.
std::vector<CollectibleEntry>& Cache() {
  static std::vector<CollectibleEntry> cache;
  return cache;
}

// Carries the fetch result from the callback to the coroutine. If the callback does not run,
// success stays false and the cache is left as it was.
struct RefreshOutcome {
  bool success = false;
  std::optional<CollectibleApi::Entries> list;
};

// Lowest rating first. std::sort is not stable, so entries with equal ratings may change places.
void SortByRating(std::vector<CollectibleEntry>& entries) {
  std::sort(entries.begin(), entries.end(), [](const auto& a, const auto& b) { return a.rating < b.rating; });
}

// The sizes are compared first because std::equal with three iterators would otherwise read past
// the end of a shorter b. The casts keep negative char values away from std::tolower, where they
// are undefined.
bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

// Goes from the last child to the first because the list is held by reference: an entry that
// leaves it during the walk does not shift those still to be visited.
void DestroyChildren(eng::RectTransform* parent) {
  if (!parent) return;
  const auto& children = parent->gameObject()->children();
  for (size_t i = children.size(); i-- > 0;) eng::Destroy(children[i]);
}

// Equal minimum and preferred sizes with no flexible share leave a layout group no room to squeeze
// or stretch the object.
eng::LayoutElement* FixedSize(eng::GameObject* object, float width, float height) {
  auto* element = object->GetOrAddComponent<eng::LayoutElement>();
  element->SetMinWidth(width);
  element->SetPreferredWidth(width);
  element->SetMinHeight(height);
  element->SetPreferredHeight(height);
  element->SetFlexibleWidth(0);
  element->SetFlexibleHeight(0);
  return element;
}

}  // namespace

// ---- display list and layout ----

eng::GameObject* UpperMenuObjectOf(const DispatcherScript* disp) { return disp ? disp->UpperMenuControllerGO : nullptr; }

eng::RectTransform* FindMenuCanvasRect(const DispatcherScript* disp) {
  eng::GameObject* menu = UpperMenuObjectOf(disp);
  if (!menu) return nullptr;
  if (auto* canvas = menu->GetComponentInChildren<eng::Canvas>(true)) {
    if (auto* rect = canvas->GetComponent<eng::RectTransform>()) return rect;
  }
  return menu->GetComponent<eng::RectTransform>();
}

// Case is ignored, so an entry coded "Coins" is treated as the coins too.
bool AwardsDisplayList::IsCoin(const CollectibleEntry& entry) { return EqualsIgnoringCase(entry.code, CoinCode); }

// The coins are listed even at zero, so the result is never empty. A total of -5 shows as 0 and
// one of 3000000000 as 2147483647.
std::vector<CollectibleEntry> AwardsDisplayList::Build(const std::vector<CollectibleEntry>& earned, int64_t totalScore) {
  std::vector<CollectibleEntry> list;
  CollectibleEntry coins;
  coins.code = std::string(CoinCode);
  coins.name = std::string(CoinCode);
  // The lowest possible rating keeps the coins in front even if the list is sorted by rating
  // later.
  coins.rating = std::numeric_limits<int32_t>::min();
  // The clamp works on 64 bits before the cast; casting first could turn a large total into a
  // negative count.
  coins.quantity = static_cast<int32_t>(std::clamp<int64_t>(totalScore, 0, std::numeric_limits<int32_t>::max()));
  list.push_back(std::move(coins));
  for (const CollectibleEntry& entry : earned) {
    // An earned coins entry is dropped because the total score already supplies that chip; keeping
    // it would show coins twice.
    if (entry.quantity <= 0 || IsCoin(entry)) continue;
    list.push_back(entry);
  }
  return list;
}

void AwardsBarLayout::ApplyAwardRow(eng::HorizontalLayoutGroup* row) {
  if (!row) return;
  row->SetSpacing(10);
  // Together with the reversed arrangement this puts the first child, the coins, at the right end
  // and lets later ones follow to the left.
  row->SetChildAlignment(eng::TextAnchor::MiddleRight);
  row->SetReverseArrangement(true);
  row->SetChildControlWidth(true);
  row->SetChildControlHeight(true);
  row->SetChildForceExpandWidth(false);
  row->SetChildForceExpandHeight(false);
  row->SetPadding({2, 4, 0, 0});
}

// Estimates the width from the digit count without measuring text. At font size 20, 345 has three
// digits and gets 20 * 1.86 = 37.2, while 7 would get 0.62 em and is raised to one em, 20. The
// sign is not counted, and the widening to long long gives even the lowest int32_t an absolute
// value.
float AwardsBarLayout::CountWidth(float fontSize, int32_t quantity) {
  const int digits = static_cast<int>(std::to_string(std::llabs(static_cast<long long>(quantity))).size());
  return std::max(1.0f, fontSize) * std::max(1.0f, CountDigitEmWidth * static_cast<float>(std::max(1, digits)));
}

// The two settings are percentages of the virtual screen's height: a span of 4 percent on a height
// of 1000 gives 40. The result is at least 1, so sizes derived from it stay positive.
float AwardsBarLayout::BarHeightFromVirtualScreen(float minimalYXRatioPercent) {
  const float height = VirtualScreen::ComputeCurrent(minimalYXRatioPercent).Height();
  return std::max(1.0f, (GameSettings::AwardsBarToYPercent - GameSettings::AwardsBarFromYPercent) * height / 100);
}

eng::Color AwardsBarLayout::CountTextColor(eng::Color barColor) { return MyUtil::getOppositeBlackWhiteColor(barColor); }

void AwardsBarLayout::ApplyListMessageWidth(eng::RectTransform* rect, float width, float barWidth) {
  if (!rect) return;
  // On a bar 400 wide a request for 350 is cut to 300, and a request below 1 becomes 1. A bar
  // width below 1 counts as 1.
  width = width < 1 ? 1 : std::min(width, ListMessageWidthPercent * std::max(1.0f, barWidth));
  // Both anchors sit on the left edge, so the right offset is the width itself, while the vertical
  // anchors keep the band as high as the bar.
  rect->SetAnchorMin({0, 0});
  rect->SetAnchorMax({0, 1});
  rect->SetPivot({0, 0.5f});
  rect->SetOffsetMin({0, 0});
  rect->SetOffsetMax({width, 0});
}

// ---- statics ----

AwardsBarController::AwardsBarController() = default;
// Defined here, where AwardsGalleryOverlayPresenter is a complete type, because the unique_ptr
// member must be able to delete it.
AwardsBarController::~AwardsBarController() = default;

const std::vector<CollectibleEntry>& AwardsBarController::CachedEntries() { return Cache(); }
void AwardsBarController::ResetCacheForTests() { Cache().clear(); }

// More than a lookup: an existing bar goes through Rebind on each call, which redraws its chips
// and refreshes its message. Callers must accept a null result when there is no menu canvas.
AwardsBarController* AwardsBarController::EnsureOn(DispatcherScript* disp) {
  return EnsureBarUnderMenu<AwardsBarController>(disp, "AwardsBar");
}

void PlaceBelowOverlays(eng::RectTransform* bar, eng::RectTransform* canvasRect) {
  if (!bar || !canvasRect) return;
  bar->gameObject()->SetAsLastSibling();
  // A copy, because SetAsLastSibling changes the order of the canvas's children during the walk.
  // The moved objects keep their order among themselves: tutorial, bar, overlay becomes bar,
  // tutorial, overlay.
  const std::vector<eng::GameObject*> children = canvasRect->gameObject()->children();
  for (eng::GameObject* child : children) {
    const std::string& name = child->name();
    // The tutorial talks over the bars; the overlays cover everything.
    if (name == "TutorialTextBar" || name == "TutorialTextBarBottom" || name == "TutorialEdgeNav" ||
        name == "UiOverlayRoot" || name == "AwardsGalleryRoot" || name == "CompetitionMailboxRoot") {
      child->SetAsLastSibling();
    }
  }
}

bool TutorialHidesGameBars(const DispatcherScript* disp) {
  return disp && disp->TutorialSession && disp->TutorialSession->HidesGameBars();
}

void AwardsBarController::SetBarVisible(DispatcherScript* disp, bool visible) {
  // The visibility must be set after EnsureOn, since rebinding an existing bar runs
  // RefreshDisplay, which activates it.
  if (AwardsBarController* bar = EnsureOn(disp)) bar->gameObject()->SetActive(visible);
}

void AwardsBarController::HideGallery(DispatcherScript* disp) {
  if (AwardsBarController* bar = EnsureOn(disp); bar && bar->gallery) bar->gallery->Hide();
}

void AwardsBarController::SyncListMessage(DispatcherScript* disp) {
  if (AwardsBarController* bar = EnsureOn(disp)) bar->ApplyListMessageFromContext();
}

// Changes the cache without redrawing, so the chips show the grant at the next RefreshDisplay. The
// code is matched exactly, case included. An unknown code becomes a new entry that uses the code
// as its name until a reload replaces the cache.
void AwardsBarController::ApplyGrantedAward(const std::string& collectibleCode, int32_t grantedQuantity) {
  if (grantedQuantity <= 0 || collectibleCode.empty()) return;
  std::vector<CollectibleEntry>& cache = Cache();
  const auto it = std::find_if(cache.begin(), cache.end(), [&](const auto& e) { return e.code == collectibleCode; });
  if (it != cache.end()) {
    // Added in 64 bits and capped, so 2147483640 plus 100 gives 2147483647 instead of overflowing.
    it->quantity = static_cast<int32_t>(
        std::min<int64_t>(int64_t{it->quantity} + grantedQuantity, std::numeric_limits<int32_t>::max()));
  } else {
    CollectibleEntry entry;
    entry.code = collectibleCode;
    entry.name = collectibleCode;
    entry.quantity = grantedQuantity;
    cache.push_back(std::move(entry));
  }
  SortByRating(cache);
}

// There are three outcomes while online: without a logged-in or anonymous user the cache is
// emptied, a successful fetch replaces it, and a failed fetch keeps the old entries. The bar is
// redrawn in each case.
eng::Routine AwardsBarController::RefreshRoutine(DispatcherScript* disp) {
  OnlineServices& online = OnlineServices::Current();
  if (!online.IsOnline()) co_return;
  // Shared ownership keeps the result valid for the callback even if the coroutine's frame is gone
  // by the time it runs.
  auto outcome = std::make_shared<RefreshOutcome>();
  // Read once before the wait, so a login or logout during the fetch does not change which branch
  // is taken afterwards.
  const bool identified = online.IsLoggedIn() || AnonymousUserService::IsAnonymousActive();
  if (identified) {
    eng::Routine fetch =
        CollectibleApi::GetCollectibles([outcome](ApiResult result, std::optional<CollectibleApi::Entries> list) {
          outcome->success = result.Success;
          outcome->list = std::move(list);
        });
    co_await std::move(fetch);
  }
  if (!identified) {
    Cache().clear();
  } else if (outcome->success && outcome->list) {
    // The entries keep the order in which they arrived; sorting by rating happens when an award is
    // granted.
    Cache() = std::move(*outcome->list);
  }
  // The bar is looked up after the fetch instead of being held across the wait, during which it
  // could have been replaced.
  if (AwardsBarController* bar = EnsureOn(disp)) bar->RefreshDisplay();
}

// Prefers the icon the upper menu already uses, so both places show the same coin. Otherwise it
// tries the resource as a single sprite, then takes the first of its sprites, and returns null if
// there are none.
std::shared_ptr<const eng::Sprite> AwardsBarController::LoadCoinSprite(DispatcherScript* disp) {
  eng::GameObject* menu = UpperMenuObjectOf(disp);
  if (auto* upper = menu ? menu->GetComponent<UpperMenuControllerScript>() : nullptr) {
    if (upper->ScoreIconSprite()) return upper->ScoreIconSprite();
  }
  if (auto sprite = eng::LoadSprite("UpperMenu/score_256x256")) return sprite;
  const auto all = eng::LoadAllSprites("UpperMenu/score_256x256");
  return all.empty() ? nullptr : all.front();
}

// ---- building ----

void AwardsBarController::Build(DispatcherScript* dispatcher) {
  disp = dispatcher;
  barRect = eng::RectTransform::Of(gameObject());
  // At this point contentRect is still null, so this only records the screen size and places the
  // bar. The padding therefore follows once the content exists, and no chips are made until a
  // later RefreshDisplay.
  ApplyLayout();
  auto* background = gameObject()->AddComponent<eng::UiImage>();
  KolvuUgUiStyles::ApplySolidFill(background, FieldBackgroundConfig::UpperMenuBar());
  background->SetRaycastTarget(false);
  contentRect = eng::CreateUiObject("Content", barRect);
  contentRect->gameObject()->layer = 5;
  ApplyContentPadding();
  AwardsBarLayout::ApplyAwardRow(contentRect->gameObject()->AddComponent<eng::HorizontalLayoutGroup>());
  EnsureListMessageBand();
  EnsureClickTarget();
  gallery = std::make_unique<AwardsGalleryOverlayPresenter>(disp ? eng::RectTransform::Of(disp->gameObject()) : nullptr,
                                                            disp);
  gallery->EnsureBuilt();
}

// Keeps the existing objects and adds what is missing. ApplyLayout comes after the row and band
// are ready because it redraws the chips for the new bounds, and the message comes last so that it
// is fitted to the final bar width.
void AwardsBarController::Rebind(DispatcherScript* dispatcher) {
  disp = dispatcher;
  barRect = eng::RectTransform::Of(gameObject());
  if (auto* image = GetComponent<eng::UiImage>()) {
    image->SetRaycastTarget(false);
    image->SetColor(FieldBackgroundConfig::UpperMenuBar());
  }
  const auto& children = gameObject()->children();
  // Chips with this name do not belong to this bar: RefreshTargetChip passes that work to
  // TargetInfoBarController.
  for (size_t i = children.size(); i-- > 0;) {
    if (children[i]->name() == "TargetChip") eng::Destroy(children[i]);
  }
  if (contentRect) AwardsBarLayout::ApplyAwardRow(contentRect->GetComponent<eng::HorizontalLayoutGroup>());
  EnsureListMessageBand();
  EnsureClickTarget();
  if (!gallery) {
    gallery = std::make_unique<AwardsGalleryOverlayPresenter>(disp ? eng::RectTransform::Of(disp->gameObject()) : nullptr,
                                                              disp);
  }
  ApplyLayout();
  RefreshListMessage();
}

// May be called repeatedly: the click handler is connected only while barButton is null, so one
// tap does not open the gallery several times. A button on the bar object itself is disabled,
// leaving the content row as the tap area.
void AwardsBarController::EnsureClickTarget() {
  if (auto* own = GetComponent<eng::Button>()) own->SetInteractable(false);
  if (!contentRect) return;
  if (!barButton) {
    auto* image = contentRect->gameObject()->GetOrAddComponent<eng::UiImage>();
    // Fully transparent, yet needed: the image is the graphic that receives taps in the gaps
    // between chips, whose icons and counts do not take them.
    KolvuUgUiStyles::ApplySolidFill(image, {1, 1, 1, 0});
    image->SetRaycastTarget(true);
    barButton = contentRect->gameObject()->AddComponent<eng::Button>();
    barButton->SetTargetGraphic(image);
    barButton->SetTransition(eng::Selectable::Transition::None);
    barButton->OwnSubscription(barButton->onClick.Connect([this] { OpenGallery(); }));
  }
  // The clipping belongs to the content row, so chips are cut at its edge while the message band,
  // a sibling of the row, is not affected.
  if (auto* mask = GetComponent<eng::RectMask2D>()) eng::Destroy(mask);
  contentRect->gameObject()->GetOrAddComponent<eng::RectMask2D>();
}

void AwardsBarController::ApplyLayout() {
  // Storing the size here is what stops Update from laying the bar out again on the next frame.
  lastScreenWidth = eng::Screen::width();
  lastScreenHeight = eng::Screen::height();
  VirtualScreenUiLayout::ApplyHorizontalBounds(barRect, GameSettings::AwardsBarFromYPercent / 100,
                                               GameSettings::AwardsBarToYPercent / 100, MinimalYXRatioPercentOf(disp));
  ApplyContentPadding();
  // Icon and font sizes are computed when a chip is created, so a new bar height means recreating
  // the chips.
  if (contentRect) RefreshDisplay();
  // The fit is left to LateUpdate and requested only for a shown band.
  if (listMessageRect && listMessageRect->gameObject()->activeSelf()) pendingListMessageFit = true;
}

// Before the first layout the rectangle can have no height; the value computed from the virtual
// screen then stands in, so chips are not created with a size near zero.
float AwardsBarController::ResolveBarHeight() const {
  const float height = barRect ? barRect->rect().height : 0;
  return height >= 1 ? height : AwardsBarLayout::BarHeightFromVirtualScreen(MinimalYXRatioPercentOf(disp));
}

void AwardsBarController::ApplyContentPadding() {
  if (!contentRect) return;
  const float h = ResolveBarHeight();
  // A bar 100 high gets 12 at the sides and 8 above and below. At 40 the side value of 4.8 is
  // raised to 6, while 3.2 stays above its minimum of 2.
  const float x = std::max(6.0f, 0.12f * h);
  const float y = std::max(2.0f, 0.08f * h);
  PlaceStretched(contentRect, {0, 0}, {1, 1}, x, y, x, y);
}

// ---- chips ----

void AwardsBarController::RefreshDisplay() {
  if (!contentRect) return;
  // Redrawing also shows a hidden bar, so code that wants it hidden must deactivate it afterwards.
  gameObject()->SetActive(true);
  DestroyChildren(contentRect);
  const int64_t score = disp && disp->MyUserConf ? disp->MyUserConf->GetTotalScoreValue() : 0;
  for (const CollectibleEntry& entry : AwardsDisplayList::Build(Cache(), score)) CreateAwardChip(entry);
}

// The chip's width is the sum of its parts. With a bar height of 50 the icon is 41 and the gap 4,
// since 0.08 * 41 is below the minimum; a count of 12 at font size 30 takes 37.2, which makes the
// chip 82.2 wide.
void AwardsBarController::CreateAwardChip(const CollectibleEntry& entry) {
  const float h = std::max(1.0f, ResolveBarHeight());
  const float iconSize = AwardsBarLayout::IconHeightFraction * h;
  const float fontSize = std::min(GameMessageBarTextFit::ScaledFontSizeMax(), 0.9f * h);
  const float countWidth = AwardsBarLayout::CountWidth(fontSize, entry.quantity);
  const float spacing = std::max(4.0f, 0.08f * iconSize);

  eng::RectTransform* chip = eng::CreateUiObject("Award_" + entry.code, contentRect);
  auto* row = chip->gameObject()->AddComponent<eng::HorizontalLayoutGroup>();
  row->SetSpacing(spacing);
  row->SetChildAlignment(eng::TextAnchor::MiddleLeft);
  row->SetChildControlWidth(true);
  row->SetChildControlHeight(true);
  row->SetChildForceExpandWidth(false);
  row->SetChildForceExpandHeight(false);
  FixedSize(chip->gameObject(), countWidth + iconSize + spacing, iconSize);

  eng::RectTransform* iconRect = eng::CreateUiObject("Icon", chip);
  iconRect->SetAnchorMin({0.5f, 0.5f});
  iconRect->SetAnchorMax({0.5f, 0.5f});
  iconRect->SetPivot({0.5f, 0.5f});
  iconRect->SetSizeDelta({iconSize, iconSize});
  FixedSize(iconRect->gameObject(), iconSize, iconSize);
  auto* icon = iconRect->gameObject()->AddComponent<eng::UiImage>();
  icon->SetPreserveAspect(true);
  icon->SetColor({1, 1, 1, 1});
  icon->SetRaycastTarget(false);
  if (AwardsDisplayList::IsCoin(entry)) {
    icon->SetSprite(LoadCoinSprite(disp));
  } else {
    // The callback may run after a redraw has destroyed this icon, so it goes through a handle and
    // does nothing when that yields null. The sprite returned by the call itself is shown in the
    // meantime.
    eng::Handle<eng::UiImage> handle(icon);
    icon->SetSprite(CollectibleImageCache::GetSprite(
        entry.image_url, entry.code,
        [handle, iconSize](CollectibleImageCache::SpritePtr sprite) {
          if (eng::UiImage* image = handle.get()) {
            image->SetSprite(std::move(sprite));
            image->rectTransform()->SetSizeDelta({iconSize, iconSize});
          }
        },
        icon));
  }

  eng::RectTransform* countRect = eng::CreateUiObject("Count", chip);
  FixedSize(countRect->gameObject(), countWidth, iconSize);
  auto* count = countRect->gameObject()->AddComponent<eng::UiText>();
  count->SetFont(eng::Font::Default());
  count->SetRichText(false);
  count->SetText(std::to_string(entry.quantity));
  // The text colour follows the bar's actual background, so the count contrasts with it; the
  // configured colour serves only when the bar has no image.
  const auto* barImage = GetComponent<eng::UiImage>();
  count->SetColor(AwardsBarLayout::CountTextColor(barImage ? barImage->color() : FieldBackgroundConfig::UpperMenuBar()));
  count->SetAutoSize(false);
  count->SetWordWrap(false);
  // The reserved width is an estimate, so digits that turn out wider run over its edge instead of
  // being wrapped or cut.
  count->SetOverflowMode(eng::UiText::OverflowMode::Overflow);
  count->SetFontSize(fontSize);
  count->SetFontSizeMin(fontSize);
  count->SetFontSizeMax(fontSize);
  count->SetAlignment(eng::HorizontalAlignment::Left, eng::VerticalAlignment::Middle);
  count->SetRaycastTarget(false);
}

void AwardsBarController::RefreshTargetChip() {
  if (TargetInfoBarController* bar = TargetInfoBarController::EnsureOn(disp)) bar->RefreshTargetChip();
}

void AwardsBarController::OpenGallery() {
  if (gallery) gallery->Show();
}

// ---- list-message band ----

void AwardsBarController::ApplyListMessageFromContext() {
  // A session list with at least one game wins, even in creator mode, and is read-only. Next comes
  // the working list in creator mode, editable; otherwise there is no message and the band is
  // hidden.
  int32_t index = 0;
  if (const GameList* list = BarsServices::Current().GameListSessionList(index); list && list->Count() > 0) {
    SetListMessage(list->msg.value_or(""), false);
  } else if (disp && disp->GameMode() == GameModeType::Hexcreator) {
    // The working list must be started before its message is read.
    disp->GameListWorking.EnsureStarted();
    SetListMessage(disp->GameListWorking.List.msg, true);
  } else {
    SetListMessage(std::nullopt, false);
  }
}

void AwardsBarController::SetListMessage(std::optional<std::string> text, bool editable) {
  listMessageEditable = editable;
  // Blank text is stored as no text, so one test covers both: a read-only band is then hidden and
  // an editable one shows its placeholder.
  listMessageText = text && !IsBlank(*text) ? std::move(text) : std::nullopt;
  RefreshListMessage();
}

void AwardsBarController::RefreshListMessage() {
  EnsureListMessageBand();
  if (!listMessageRect) return;
  if (!listMessageEditable && !listMessageText) {
    listMessageRect->gameObject()->SetActive(false);
    // A hidden band has nothing to fit, so a request left from earlier is dropped.
    pendingListMessageFit = false;
    return;
  }
  listMessageRect->gameObject()->SetActive(true);
  listMessageReadOnlyRoot->SetActive(!listMessageEditable);
  listMessageEditorRoot->SetActive(listMessageEditable);
  // The edge zones are not covered by the two roots switched above, so they are hidden separately
  // until a fit finds that the line must scroll.
  listLine.ShowEdges(false, AwardsBarLayout::ListMessageHorizontalPadding);
  listMessageBackground->SetRaycastTarget(listMessageEditable);
  const float size = GameMessageBarTextFit::ScaledFontSizeMax();
  if (listMessageEditable) {
    listEditor.placeholder->SetText(GameMessage::ResolveListPlaceholderText());
    // While the flag is set OnListMessageInputChanged returns at once, so text put in by code is
    // not written back to the working list as if the player had typed it.
    suppressListMessageCallback = true;
    listEditor.input->SetTextWithoutNotify(listMessageText.value_or(""));
    suppressListMessageCallback = false;
    StyleListMessageLabelOn(listEditor.text, size);
    StyleListMessageLabelOn(listEditor.placeholder, size);
    // Must follow the styling call, which sets the normal message colour on the placeholder too.
    listEditor.placeholder->SetColor({0.25f, 0.25f, 0.25f, 0.55f});
  } else {
    listLine.label->SetText(listMessageText.value_or(""));
  }
  // The last child is drawn on top, which keeps the band over chips that reach this far left.
  listMessageRect->gameObject()->SetAsLastSibling();
  pendingListMessageFit = !ApplyListMessageFit();
}

// When the structure is complete and of the current version, only its placement and background are
// reset. That widens the band to its whole zone, so a fit has to follow. In other cases the band
// is rebuilt; the text and mode live in separate fields and survive.
void AwardsBarController::EnsureListMessageBand() {
  if (!barRect) return;
  if (builtListMessageStructureVersion == ListMessageStructureVersion && listLine.Complete() && listMessageRect &&
      listMessageBackground && listEditor.input && listMessageEditorRoot && listMessageReadOnlyRoot) {
    listMessageRect->SetAnchorMin({0, 0});
    listMessageRect->SetAnchorMax({AwardsBarLayout::ListMessageZoneEndPercent, 1});
    listMessageRect->SetPivot({0, 0.5f});
    listMessageRect->SetOffsetMin({0, 0});
    listMessageRect->SetOffsetMax({0, 0});
    listMessageBackground->SetColor(AwardsBarLayout::ListMessageBackground);
    listMessageBackground->SetRaycastTarget(listMessageEditable);
    return;
  }
  const std::vector<eng::GameObject*> children = gameObject()->children();
  for (eng::GameObject* child : children) {
    if (child->name() != "ListMessage") continue;
    // Renamed and deactivated first, so the old band is neither shown nor mistaken for the new one
    // while its destruction is pending.
    child->SetName("ListMessage_Obsolete");
    child->SetActive(false);
    eng::Destroy(child);
  }
  // These point into the band just destroyed and must not be used again.
  listLine = {};
  listEditor = {};
  listMessageRect = nullptr;
  listMessageBackground = nullptr;
  listMessageReadOnlyRoot = listMessageEditorRoot = nullptr;
  BuildListMessageBand();
}

void AwardsBarController::BuildListMessageBand() {
  listMessageRect = PlaceStretched(eng::CreateUiObject("ListMessage", barRect), {0, 0},
                                   {AwardsBarLayout::ListMessageZoneEndPercent, 1});
  listMessageRect->SetPivot({0, 0.5f});
  listMessageBackground = listMessageRect->gameObject()->AddComponent<eng::UiImage>();
  KolvuUgUiStyles::ApplySolidFill(listMessageBackground, AwardsBarLayout::ListMessageBackground);
  listMessageBackground->SetRaycastTarget(false);
  listLine = BarScrollLine::Build(listMessageRect, {AwardsBarLayout::ListMessageColor, false,
                                                    AwardsBarLayout::ListMessageHorizontalPadding,
                                                    [this](bool forward) { ScrollListMessage(forward); }});
  StyleListMessageLabelOn(listLine.label, GameMessageBarTextFit::ScaledFontSizeMax());
  listMessageReadOnlyRoot = listLine.scrollRt->gameObject();
  listEditor = BarTextInput::Build(listMessageRect, {"EditorInput", "Text Area"}, 8, 2, AwardsBarLayout::ListMessageColor);
  // Takes the right zone's place in the sibling order, so the editor does not end up last, on top
  // of the edge zone.
  listEditor.root->gameObject()->SetSiblingIndex(static_cast<int>(listLine.rightZone->gameObject()->GetSiblingIndex()));
  listEditor.placeholder->SetText(GameMessage::ResolveListPlaceholderText());
  StyleListMessageLabelOn(listEditor.text, GameMessageBarTextFit::ScaledFontSizeMax());
  StyleListMessageLabelOn(listEditor.placeholder, GameMessageBarTextFit::ScaledFontSizeMax());
  listEditor.placeholder->SetColor({0.25f, 0.25f, 0.25f, 0.55f});
  // The input field owns the subscription, so the handler goes away with the field when the band
  // is rebuilt.
  listEditor.input->OwnSubscription(
      listEditor.input->onValueChanged.Connect([this](const std::string& value) { OnListMessageInputChanged(value); }));
  listMessageEditorRoot = listEditor.root->gameObject();
  // Both the editor and the band start hidden; RefreshListMessage decides what to show.
  listMessageEditorRoot->SetActive(false);
  listMessageRect->gameObject()->SetActive(false);
  // Recorded at the end, so EnsureListMessageBand accepts the structure only after it has been
  // built.
  builtListMessageStructureVersion = ListMessageStructureVersion;
}

void AwardsBarController::StyleListMessageLabelOn(eng::UiText* label, float fontSize) const {
  if (!label) return;
  // The shared style goes first so that the size, colour and alignment set below take precedence
  // over it.
  GameMessageBarTextFit::ApplyBaseTextStyle(label);
  const float size = std::max(1.0f, fontSize);
  label->SetAutoSize(false);
  label->SetFontSize(size);
  label->SetFontSizeMin(size);
  label->SetFontSizeMax(size);
  label->SetColor(AwardsBarLayout::ListMessageColor);
  label->SetAlignment(eng::HorizontalAlignment::Left, eng::VerticalAlignment::Middle);
  label->SetRaycastTarget(false);
}

// Returns false when a size is not known yet and the fit must be repeated, true when it is done or
// there is nothing to fit. A read-only line is tried at the largest font, then at the smallest,
// and scrolls only if that is still too wide. With a viewport of 284, text measuring 500 and then
// 260 gets a snug band of 276; if the second measure were 320, it would scroll.
bool AwardsBarController::ApplyListMessageFit() {
  if (!listMessageRect) return true;
  const float barWidth = barRect ? barRect->rect().width : 0;
  if (barWidth <= 1) return false;
  if (listMessageEditable) {
    ApplyEditableListMessageFit();
    return true;
  }
  if (!listLine.Complete()) return true;
  // Measuring starts from the widest allowed band; a band left narrow by a shorter message would
  // make the new text seem too long.
  AwardsBarLayout::ApplyListMessageWidth(listMessageRect, AwardsBarLayout::ListMessageWidthPercent * barWidth, barWidth);
  listLine.ShowEdges(false, AwardsBarLayout::ListMessageHorizontalPadding);
  // Without this the viewport would still report its width from before the band was resized.
  eng::Canvas::ForceUpdateCanvases();
  const float view = listLine.viewport->rect().width;
  if (view <= 1) return false;
  listLine.SetLineWidths(view, view, false);
  StyleListMessageLabelOn(listLine.label, GameMessageBarTextFit::ScaledFontSizeMax());
  listLine.label->ForceMeshUpdate();
  float preferred = listLine.label->preferredWidth();
  // The message is not blank here, so a width of almost nothing means the text has not been
  // measured properly yet.
  if (preferred <= 1) return false;
  if (GameMessageBarTextFit::NeedsHorizontalScroll(preferred, view, 1)) {
    StyleListMessageLabelOn(listLine.label, GameMessageBarTextFit::ScaledFontSizeMin());
    listLine.label->ForceMeshUpdate();
    preferred = listLine.label->preferredWidth();
    if (GameMessageBarTextFit::NeedsHorizontalScroll(preferred, view, 1)) {
      listLine.ShowEdges(true, AwardsBarLayout::ListMessageHorizontalPadding);
      listLine.SetLineWidths(preferred, preferred, true);
      // A scrolling message starts at its beginning.
      listLine.scroll->SetHorizontalNormalizedPosition(0);
      eng::LayoutRebuilder::ForceRebuildLayoutImmediate(listLine.content);
      return true;
    }
  }
  ApplySnugListMessage(preferred, barWidth);
  return true;
}

// The extra 16 is the horizontal padding of 8 on both sides. Text 100 wide gives a band of 116; on
// a bar 400 wide the band stops at 300.
void AwardsBarController::ApplySnugListMessage(float textWidth, float barWidth) {
  const float width = std::min(std::max(16.0f, std::max(0.0f, textWidth) + 16),
                               AwardsBarLayout::ListMessageWidthPercent * std::max(1.0f, barWidth));
  AwardsBarLayout::ApplyListMessageWidth(listMessageRect, width, barWidth);
  listLine.ShowEdges(false, AwardsBarLayout::ListMessageHorizontalPadding);
  listLine.SetLineWidths(textWidth, textWidth, false);
}

// The editor keeps the largest font and does not shrink its text. It relies on ApplyListMessageFit
// having checked that barRect exists and has a width. Text 50 wide is raised to the minimum of 96,
// giving a band of 112 with padding, again up to three quarters of the bar.
void AwardsBarController::ApplyEditableListMessageFit() {
  listLine.ShowEdges(false, AwardsBarLayout::ListMessageHorizontalPadding);
  const float size = GameMessageBarTextFit::ScaledFontSizeMax();
  StyleListMessageLabelOn(listEditor.text, size);
  StyleListMessageLabelOn(listEditor.placeholder, size);
  listEditor.placeholder->SetColor({0.25f, 0.25f, 0.25f, 0.55f});
  // An empty field is measured by its placeholder, so the hint fits as well.
  eng::UiText* measured = listMessageText ? listEditor.text : listEditor.placeholder;
  measured->ForceMeshUpdate();
  const float width = std::max(AwardsBarLayout::ListMessageMinEditableInnerWidth, measured->preferredWidth());
  const float barWidth = barRect->rect().width;
  AwardsBarLayout::ApplyListMessageWidth(
      listMessageRect, std::min(width + 2 * AwardsBarLayout::ListMessageHorizontalPadding,
                                AwardsBarLayout::ListMessageWidthPercent * std::max(1.0f, barWidth)),
      barWidth);
}

void AwardsBarController::ScrollListMessage(bool forward) { listLine.Step(forward); }

// Stores the clamped text here and in the working list, then refits so the band follows the
// typing. The field's own text is not rewritten, which leaves the player's input undisturbed.
void AwardsBarController::OnListMessageInputChanged(const std::string& value) {
  if (suppressListMessageCallback || !listMessageEditable || !disp) return;
  listMessageText = GameMessage::ClampIgnoringPlaceholder(value);
  disp->GameListWorking.EnsureStarted();
  disp->GameListWorking.List.msg = listMessageText;
  pendingListMessageFit = !ApplyListMessageFit();
}

// ---- per frame ----

void AwardsBarController::Update() {
  if (gallery) gallery->TickLayout();
  // Screen changes are found by comparing sizes each frame. The settings must be present, because
  // the layout depends on the ratio taken from the dispatcher.
  if (barRect && disp && SettingsOf(disp) &&
      (eng::Screen::width() != lastScreenWidth || eng::Screen::height() != lastScreenHeight)) {
    ApplyLayout();
  }
}

// Repeats the fit each frame until it succeeds. If the band is not visible the request is dropped,
// and RefreshListMessage fits the band anew when it is shown again.
void AwardsBarController::LateUpdate() {
  if (!pendingListMessageFit) return;
  if (!listMessageRect || !listMessageRect->gameObject()->activeInHierarchy()) {
    pendingListMessageFit = false;
    return;
  }
  pendingListMessageFit = !ApplyListMessageFit();
}

}  // namespace qm
