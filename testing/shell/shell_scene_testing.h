#pragma once

// Test support: the harness and the process-wide state a test of the whole shell scene starts
// from and leaves behind (UI system, number rules, an own preference store, settings, the dispatcher's and the
// editing machine's statics).

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/input/input.h"
#include "engine/platform/player_prefs.h"
#include "engine/platform/scene_templates.h"
#include "engine/ui/input_field.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/selectable.h"
#include "engine/ui/ui_text.h"
#include "engine/ui/ui_system.h"
#include "engine/world/world_renderer.h"
#include "src/foundation/game_settings.h"
#include "src/foundation/installation_services.h"
#include "src/foundation/user_conf.h"
#include "src/puzzle/editing/user_event_machine.h"
#include "src/puzzle/numbers/allowed_numbers.h"
#include "src/puzzle/numbers/number_representation.h"
#include "src/puzzle/numbers/puzzle_number_rules.h"
#include "src/shell/dispatcher_script.h"
#include "src/shell/game_controller_script.h"
#include "testing/foundation/temp_dir_testing.h"
#include "testing/harness.h"
#include "testing/shell/play_screen_driver_testing.h"

namespace qm::test_support {

// The process-wide state a shell scene leaves behind, back to what a fresh process has.
inline void ResetShellProcessState() {
  UserEventMachine::ResetInstanceForTests();
  AllowedNumbers::ResetForTests();
  NumberRepresentation::ResetForTests();
  eng::SceneTemplates::Clear();
  DispatcherScript::ResetForTests();
  UserConf::ResetInstance();
  GameSettings::Standard() = GameSettings();
}

// A first start asks an unnamed anonymous player for a name; this answers it with `name` when the
// question shows, and does nothing otherwise.
inline void AnswerTheNameQuestionIfAsked(qm::testing::Harness& harness, const std::string& name) {
  eng::GameObject* field = harness.Find("AnonymousNameInput");
  if (!field || !field->activeInHierarchy()) return;
  field->GetComponentInChildren<eng::InputField>(true)->SetText(name);
  if (auto* confirm = harness.FindComponent<eng::Button>("ConfirmAnonymousName")) confirm->onClick.Emit();
}

// Where the links of a label's visible text are, top to bottom, each once, with a point on each.
inline std::vector<std::pair<eng::Vec2, std::string>> LinkPoints(eng::UiText* label) {
  std::vector<std::pair<eng::Vec2, std::string>> found;
  const eng::Rect area = label->rectTransform()->worldRect();
  std::string last;
  for (float y = area.yMax() - 2; y > area.yMin(); y -= 4) {
    for (float x = area.xMin() + 2; x < area.xMax(); x += 8) {
      const std::string* id = label->GetLinkAt({x, y});
      if (id && *id != last) found.emplace_back(eng::Vec2{x, y}, last = *id);
      if (id) break;
    }
  }
  return found;
}

class ShellSceneState : public ::testing::Test {
 protected:
  // `drawWorld`: the board's sprites are drawn, below the canvases (for screenshots).
  explicit ShellSceneState(bool drawWorld = false) {
    if (drawWorld) worldBelowUi.emplace(harness.engine());
    eng::UiSystem::Install();
    InstallPuzzleNumberRules();
    eng::PlayerPrefs::Open(dir.path() / "prefs.sqlite");
    // As after a first run: the language was chosen. Tests of the choice delete the key.
    FirstRunLanguageService::MarkSelected();
    GameSettings::Standard() = GameSettings();
    UserConf::ResetInstance();
    DispatcherScript::ResetForTests();
  }
  ~ShellSceneState() override {
    // The scene first: screens leaving it still read the settings.
    if (eng::GameObject* root = harness.Find("Dispatcher")) eng::Destroy(root);
    ResetShellProcessState();
    eng::PlayerPrefs::Close();
  }

  qm::testing::TempDir dir;
  qm::testing::Harness harness{{.width = 540, .height = 960, .dpi = 160}};
  std::optional<eng::WorldRenderer> worldBelowUi;
};

// A shell scene with the world drawn, touch input and a player's hand.
class PlayableShellScene : public ShellSceneState {
 protected:
  PlayableShellScene() : ShellSceneState(true) {}

  eng::InputSystem input{harness.engine()};
  PlayScreenDriver driver{harness, input};
  DispatcherScript* disp = nullptr;
  GameControllerScript* screen = nullptr;
};

}  // namespace qm::test_support
