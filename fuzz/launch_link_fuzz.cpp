// Reads arbitrary text as the link the app was started with and as the target a short link
// resolves to, through the records runtime the start-up asks: at most one slot is ever pending,
// and consuming the short id empties it.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "engine/platform/application.h"
#include "fuzz/records_fuzz_setup.h"
#include "src/records/records_runtime.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text = RecordsFuzzText(data, size);
  qm::RecordsRuntime records;
  eng::Application::SetAbsoluteURL(text);
  records.TryCaptureFromApplicationUrl();
  const qm::LaunchLinkSlots& slots = records.Slots();
  const int filled = (slots.pendingGame ? 1 : 0) + (slots.pendingList ? 1 : 0) +
                     (slots.pendingHostedListId.empty() ? 0 : 1) + (slots.pendingShortId.empty() ? 0 : 1);
  if (filled > 1 || records.HasPendingSharedDeepLink() != (filled == 1)) std::abort();
  const bool hadShort = records.HasPendingShortId();
  if (hadShort && records.ConsumePendingShortId().empty()) std::abort();
  if (records.HasPendingShortId()) std::abort();
  records.TryApplyResolvedTarget(text);
  if (records.Slots().pendingGame && records.Slots().pendingList) std::abort();
  return 0;
}
