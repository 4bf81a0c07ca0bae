#pragma once

// Where the game server is and how long a request may take. Set from the constants, then once from
// the text "vestro_api" before the first scene loads: the copy in the data folder
// ("vestro_api.txt", which scripts/play writes) when there is one, else the shipped resource.

#include <string>
#include <string_view>

namespace qm {

class VestroAPIConfig {
 public:
  static constexpr std::string_view DefaultBaseUrl = "https://api.quelmira.net/api/v1";
  static constexpr int DefaultTimeoutSeconds = 30;
  static constexpr std::string_view ResourceName = "vestro_api";

  static const std::string& BaseUrl();
  static int TimeoutSeconds();

  // The run-on-load step of the application.
  static void LoadFromResources();
  // Applies one configuration text over the values in force (lines "KEY=value", "#" comments).
  static void ApplyText(std::string_view text);
  // Back to the constants.
  static void Reset();
};

}  // namespace qm
