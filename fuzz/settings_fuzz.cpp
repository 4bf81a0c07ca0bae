// Reads arbitrary bytes as a stored settings text, as the load does. Reading may only fail with the
// JSON reader's error; a record that reads has its value bounds in order and inside its own
// representation, and writing it and reading that back changes nothing.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <utility>

#include "src/foundation/game_settings.h"
#include "src/foundation/game_settings_player_prefs.h"
#include "src/foundation/my_json_util.h"
#include "src/foundation/number_rules.h"
#include "src/puzzle/numbers/puzzle_number_rules.h"

namespace {

qm::GameSettings Read(std::string_view text) {
  qm::GameSettings record;
  qm::GameSettingsPlayerPrefs::FromJson(text).ApplyTo(record);
  record.ApplyLevelDefaults();
  record.BringValueRangesIntoEffect();
  return record;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool installed = (qm::InstallPuzzleNumberRules(), true);
  (void)installed;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  qm::GameSettings record;
  try {
    record = Read(text);
  } catch (const qm::JsonReadError&) {
    return 0;
  }
  const auto range = qm::NumberRules::Current().RepresentationRange(record.NumberRepresentationCode());
  if (!range) std::abort();
  for (const auto& [low, high] : {std::pair{record.MinSourceValue, record.MaxSourceValue},
                                 std::pair{record.MinTargetValue, record.MaxTargetValue}}) {
    if (low > high || low < range->min || high > range->max) std::abort();
  }
  const std::string json = qm::GameSettingsPlayerPrefs::FromGameSettings(record).ToJson();
  if (qm::GameSettingsPlayerPrefs::FromGameSettings(Read(json)).ToJson() != json) std::abort();
  return 0;
}
