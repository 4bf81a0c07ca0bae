#pragma once

// What the feature endpoint clients share: the app query, and reading an answer body into a record
// so that a body that is no usable record gives none instead of an error (ReadAnswerObject, with the
// member readers, sits with the wire records in online_services.h).

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "engine/core/routine.h"
#include "src/foundation/my_json_util.h"
#include "src/foundation/online_services.h"

namespace qm {

// "app=" and the escaped application code.
std::string AppQuery();

// A routine: one request through the client ("GET", "PUT", "PATCH", "POST" or "DELETE"), waited for; its
// outcome lands in `result`.
eng::Routine SendForResult(std::string method, std::string path, std::string body, bool useAuth,
                           std::shared_ptr<ApiResult> result);

// A client callback that reads a successful, non-empty body with `read` and hands on the result
// with the record (none otherwise).
template <class Record, class Reader>
std::function<void(ApiResult)> DeliverRecord(std::function<void(ApiResult, std::optional<Record>)> onComplete,
                                             Reader read) {
  return [onComplete = std::move(onComplete), read = std::move(read)](ApiResult result) {
    std::optional<Record> record;
    if (result.Success && !result.Body.empty()) record = read(result.Body);
    if (onComplete) onComplete(std::move(result), std::move(record));
  };
}

}  // namespace qm
