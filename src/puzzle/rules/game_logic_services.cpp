#include "src/puzzle/rules/game_logic_services.h"

#include <utility>

#include "src/foundation/user_conf.h"
#include "src/puzzle/record/game.h"
#include "src/puzzle/record/game_list.h"

namespace qm {

namespace {

eng::Routine EndAtOnce() { co_return; }

eng::Routine FailOffline(std::function<void(ApiResult, bool)> onComplete) {
  ApiResult result;
  result.ErrorDetail = "offline";
  if (onComplete) onComplete(std::move(result), false);
  co_return;
}

class StandInServices final : public GameLogicServices {
 public:
  void RefreshTargetChip() override {}
  void RefreshCreatorTargetingWidgets() override {}
  void HideAwardsGallery() override {}
  void RefreshLevelInfo() override {
    if (GameSettings* settings = UserConf::Instance().MyGameSettings) settings->ApplyLevelDefaults();
  }
  bool IsCompetitionActive() const override { return false; }
  const GameList* ActiveGameList(int32_t& currentIndex) const override {
    // The index is written even though no list is returned, so the caller does not read an unset
    // value.
    currentIndex = 0;
    return nullptr;
  }
  eng::Routine CompetitionHandleSolveRoutine(Game, int32_t) override { return EndAtOnce(); }
  eng::Routine GameListHandleSolveRoutine(Game) override { return EndAtOnce(); }
  bool ShouldFreeze() const override { return false; }
  eng::Routine PostSolveRoutine(Game, int32_t) override { return EndAtOnce(); }
  eng::Routine PutScore(std::string, int64_t, std::function<void(ApiResult, bool)> onComplete) override {
    return FailOffline(std::move(onComplete));
  }
};

GameLogicServices*& Installed() {
  // A local static exists from the first call on, whatever order other static objects are built
  // in.
  static GameLogicServices* installed = nullptr;
  return installed;
}

}  // namespace

void GameLogicServices::Install(GameLogicServices* services) { Installed() = services; }

GameLogicServices& GameLogicServices::Current() {
  static StandInServices standIn;
  GameLogicServices* installed = Installed();
  return installed ? *installed : standIn;
}

}  // namespace qm
