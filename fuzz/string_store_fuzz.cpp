// Reads arbitrary bytes as a saved-games tree. The reader never throws: it accepts or refuses with
// a reason and leaves the store untouched on refusal. An accepted tree writes, reads back to the
// same text, lists every folder, and each entry is the one its own path finds.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "src/foundation/string_store.h"
#include "src/foundation/string_store_ops.h"

namespace {

void ListAll(const qm::StringStore& store, const std::string& path, const qm::StringStoreNode& folder) {
  if (qm::StringStoreOps::List(store, path).size() > folder.Children.size()) std::abort();
  for (const auto& child : folder.Children) {
    if (!child->Name || child->Name->empty() || child->Name->find('/') != std::string::npos) std::abort();
    if (folder.FindChild(*child->Name) != child.get()) std::abort();
    if (child->IsFolder) ListAll(store, qm::StringStoreOps::CombinePath(path, *child->Name), *child);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  qm::StringStore store;
  store.Save("Tavrimel/kept", "old");
  const std::string before = qm::StringStoreJson::ToJson(store);

  std::string error;
  if (!qm::StringStoreJson::TryPopulateFromJson(text, store, error)) {
    if (error.empty() || qm::StringStoreJson::ToJson(store) != before) std::abort();
    return 0;
  }
  if (!error.empty()) std::abort();

  const std::string json = qm::StringStoreJson::ToJson(store);
  qm::StringStore again;
  if (!qm::StringStoreJson::TryPopulateFromJson(json, again, error)) std::abort();
  if (qm::StringStoreJson::ToJson(again) != json) std::abort();
  ListAll(store, "", store.Root);
  return 0;
}
