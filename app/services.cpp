/*
 * Loads the server settings and the puzzle's number rules, then gives the records, online, bars
 * and tutorial services one runtime each.
 */
#include "app/services.h"

#include "src/bars/bars_runtime.h"
#include "src/foundation/online_services.h"
#include "src/online/ui/online_runtime.h"
#include "src/online/vestro_api_config.h"
#include "src/puzzle/rules/bars_services.h"
#include "src/puzzle/numbers/puzzle_number_rules.h"
#include "src/puzzle/rules/records_services.h"
#include "src/puzzle/rules/tutorial_services.h"
#include "src/records/library/library_records_runtime.h"
#include "src/tutorial/tutorial_runtime.h"

namespace qm {

void InstallSubsystems() {
  // Before the first scene: where the server is.
  VestroAPIConfig::LoadFromResources();
  InstallPuzzleNumberRules();
  // The services receive plain addresses, so the runtimes are static: they outlive any Session,
  // and a second call installs the same objects again.
  static LibraryRecordsRuntime records;
  RecordsServices::Install(&records);
  static OnlineRuntime online;
  OnlineServices::Install(&online);
  static BarsRuntime bars;
  BarsServices::Install(&bars);
  static TutorialRuntime tutorial;
  TutorialServices::Install(&tutorial);
}

}  // namespace qm
