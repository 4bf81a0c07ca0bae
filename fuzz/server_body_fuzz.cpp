// Reads arbitrary bytes as a game-server request body, the way every route does: the size and
// depth caps, the typed field reader, and the solve check of a competition. Nothing may crash;
// a refusal carries a status the client tells apart and a detail; an answer is valid JSON.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "server/competition_rules.h"
#include "server/json_body.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  nlohmann::json body;
  qm::server::BodyError error;
  if (!qm::server::ReadJsonObject(text, body, error, 1 << 16, 32)) {
    if (error.detail.empty() || (error.status != 400 && error.status != 413 && error.status != 422)) std::abort();
    return 0;
  }
  if (!body.is_object()) std::abort();

  qm::server::FieldReader fields(body);
  fields.Text("username", 3, 32);
  fields.OptionalText("email", 254);
  fields.Int("total_score", 0);
  fields.OptionalBool("newsletter_opt_in", false);
  const auto answer = nlohmann::json::parse(qm::server::ValidationBody(fields.Problems()), nullptr, false);
  if (answer.is_discarded() || !answer["detail"].is_array()) std::abort();
  if (fields.Ok() != fields.Problems().empty()) std::abort();

  // The solve check reads the player's solution and a task, both of any shape here.
  const qm::server::ChainRules rules;
  const nlohmann::json task = body.contains("task") ? body["task"] : body;
  const nlohmann::json solution = body.contains("sol") ? body["sol"] : nlohmann::json::array();
  const std::string verdict = rules.CheckSolve(task, solution);
  (void)verdict;
  (void)qm::server::Dump(body);
  return 0;
}
