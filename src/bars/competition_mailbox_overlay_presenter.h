#pragma once

// The competition mailbox: a full-screen overlay listing the player's active competitions, one
// row each with the prize picture, the title, a line with the period, the progress and the time
// left, and two small buttons: "X" cancels the competition, "XX" leaves its tournament. A tap on
// the row starts the competition with the game the server hands out. While it is open the play
// screen's bars are hidden and its keyboard scope keeps game input away.

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "engine/core/draw.h"
#include "engine/core/handle.h"
#include "engine/core/routine.h"
#include "engine/ui/rect_transform.h"
#include "src/bars/overlay_list_frame.h"
#include "src/foundation/ui/dialog_layout_metrics.h"
#include "src/online/competition_api.h"

namespace eng {
class Button;
class Component;
class LayoutElement;
class UiText;
}  // namespace eng

namespace qm {

class CompetitionSessionController;
class DispatcherScript;
class KolvuDialogInputScope;

class CompetitionMailboxOverlayLayout {
 public:
  static constexpr int OverlaySortingOrder = 110;
  static constexpr float RowHeightButtonMultiplier = 1.75f;
  static constexpr float RowControlSizeButtonMultiplier = 0.75f;
  static constexpr float PrizeIconInnerFraction = 0.78f;
  static constexpr float PrizeIconMaxWidthPercent = 12;
  static constexpr float RowTitleFontWidthPercent = 3.4f;
  static constexpr float RowDetailFontWidthPercent = 2.5f;
  static constexpr float RowControlMaxWidthPercent = 5.5f;
  static constexpr float ActionFontControlFraction = 0.42f;
  static constexpr float TextLineHeightEm = 1.4f;
  static constexpr float AverageGlyphWidthEm = 0.55f;
  static constexpr float LongestTitleChars = 22;
  static constexpr float RowPaddingMinFraction = 0.08f;
  static constexpr eng::Color DetailTextColor{0.2f, 0.22f, 0.18f, 0.9f};
  static constexpr eng::Color StartedRowColor{0.82f, 0.98f, 0.82f, 1};
  static constexpr eng::Color ProgressRowColorFrom{0.78f, 0.95f, 0.72f, 1};
  static constexpr eng::Color ProgressRowColorTo{0.70f, 0.90f, 0.62f, 1};
  static constexpr eng::Color ActionButtonColor{1, 1, 1, 0.55f};
  static constexpr eng::Color TooltipColor{0.12f, 0.14f, 0.18f, 0.95f};
  static constexpr float HoverTooltipSeconds = 2.5f;
  static constexpr float PressTooltipSeconds = 3.5f;
  static constexpr float TooltipLiftPixels = 40;

  struct RowMetrics {
    float RowHeight = 0;
    float Padding = 0;
    float InnerHeight = 0;
    float PrizeIconSize = 0;
    float TitleFontSize = 0;
    float DetailFontSize = 0;
    float RowControlSize = 0;
    float ActionFontSize = 0;
    float TextMinWidth = 0;
  };
  static RowMetrics Compute(const DialogLayoutMetrics& m);
};

class CompetitionMailboxOverlayPresenter {
 public:
  using ActiveCompetition = CompetitionApi::ActiveCompetition;
  using TimePoint = std::chrono::system_clock::time_point;

  CompetitionMailboxOverlayPresenter(eng::RectTransform* parent, DispatcherScript* disp, eng::Component* coroutineHost,
                                     CompetitionSessionController* session);
  ~CompetitionMailboxOverlayPresenter();

  void EnsureBuilt();
  void Show();
  void Hide();
  void TickLayout();
  bool IsVisible() const;
  eng::GameObject* Root() const { return root.get(); }
  eng::GameObject* Tooltip() const { return tooltipRoot.get(); }
  DispatcherScript* Dispatcher() const { return disp; }

  // ---- row texts and colours ----
  static eng::Color GetRowBackgroundColor(const ActiveCompetition& item);
  static std::string FormatTitleLine(const ActiveCompetition& item);
  static std::string FormatDetailLine(const ActiveCompetition& item, TimePoint nowUtc);
  static std::string FormatProgressStatus(const ActiveCompetition& item);
  static std::string FormatCountdown(const std::optional<AnswerDateTime>& endsAt, TimePoint nowUtc);
  static std::optional<std::string> PrizeImageUrl(std::string_view prizeCode);
  // The wall clock as countdowns read it: after a jump back it keeps running on from where it
  // was, so a countdown never grows again.
  static TimePoint CountdownNow();
  static void ResetCountdownClockForTests();

  // ---- actions (routines on the routine host) ----
  eng::Routine StartCompetitionRoutine(int32_t competitionId);
  eng::Routine CancelCompetitionRoutine(int32_t competitionId);
  eng::Routine UnsubscribeTournamentRoutine(int32_t tournamentId);

 private:
  void BuildUi();
  void ApplyChromeLayout();
  void ApplyScrollInsets();
  void RefreshLocalizedLabels();
  void RebuildList();
  void CreateCompetitionRow(const ActiveCompetition& item, const CompetitionMailboxOverlayLayout::RowMetrics& rm,
                            TimePoint now);
  void CreatePrizeIcon(eng::RectTransform* row, const std::string& prizeCode, float size);
  eng::UiText* CreateRowLabel(eng::RectTransform* parent, const std::string& text, bool bold, float fontSize);
  void CreateActionButton(eng::RectTransform* row, const std::string& caption, const std::string& tooltipKey,
                          std::function<void()> onClick, float size);
  void EnsureTooltip();
  void ShowTooltip(const std::string& text, eng::RectTransform* button, bool pressed);
  void HideTooltip();
  void SetPlayBarsVisible(bool visible);
  void StartOnHost(eng::Routine routine);
  bool IsServerReachable() const;
  float Ratio() const;
  // A cancel or leave request that delivers into `result`: when it succeeds the list is refreshed
  // and the rows rebuilt.
  eng::Routine ListActionRoutine(eng::Routine request, std::shared_ptr<ApiResult> result, std::string failurePrefix);

  eng::Handle<eng::RectTransform> parent;
  DispatcherScript* disp = nullptr;
  eng::Handle<eng::Component> coroutineHost;
  eng::Handle<CompetitionSessionController> session;
  eng::Handle<eng::GameObject> root;
  // The root, panel, title, scroll host with the rows, footer with the close button and the scope.
  OverlayListFrame frame;
  eng::RectTransform* emptyRt = nullptr;
  eng::UiText* emptyLabel = nullptr;
  eng::LayoutElement* emptyLayoutElement = nullptr;
  DialogLayoutMetrics dialogMetrics;
  eng::Handle<eng::GameObject> tooltipRoot;
  eng::UiText* tooltipLabel = nullptr;
  eng::RoutineHandle tooltipHideRoutine;
  int lastScreenWidth = 0;
  int lastScreenHeight = 0;
  // Routines that outlive the presenter find it gone.
  std::shared_ptr<CompetitionMailboxOverlayPresenter*> self;
};

}  // namespace qm
