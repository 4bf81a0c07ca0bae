#include "src/online/api_answer.h"

#include "src/foundation/application_settings.h"
#include "src/foundation/uri_text.h"

namespace qm {

std::string AppQuery() { return "app=" + UriText::EscapeDataString(ApplicationSettings::AppCode); }

std::optional<JsonValue> ReadAnswerObject(std::string_view body) {
  try {
    return MyJsonUtil::FromJson(body);
  } catch (const JsonReadError&) {
    return std::nullopt;
  }
}

}  // namespace qm
