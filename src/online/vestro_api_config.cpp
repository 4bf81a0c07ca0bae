/*
 * Holds the server address and time-out that the API client reads, as one process-wide Config that
 * starts from the defaults. LoadFromResources picks one text, the copy in the persistent data
 * folder or else the resource, and ApplyText lays its `KEY=value` lines over the current values.
 * Lines it cannot use are skipped, so a bad entry leaves the earlier value in place.
 */
#include "src/online/vestro_api_config.h"

#include <charconv>
#include <fstream>

#include "engine/core/log.h"
#include "engine/platform/application.h"
#include "engine/platform/resources.h"
#include "src/foundation/text_util.h"

namespace qm {

namespace {

struct Config {
  std::string baseUrl{VestroAPIConfig::DefaultBaseUrl};
  int timeoutSeconds = VestroAPIConfig::DefaultTimeoutSeconds;
};

Config& TheConfig() {
  static Config config;
  return config;
}

// The configuration is tiny; a larger file is not ours.
constexpr std::size_t MaxConfigBytes = 64 * 1024;

std::optional<std::string> ReadDataFolderCopy() {
  const auto path = eng::Application::persistentDataPath() / (std::string(VestroAPIConfig::ResourceName) + ".txt");
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  // One byte beyond the limit is asked for, so a file of exactly 65536 bytes passes and 65537 read
  // bytes reveal a larger one.
  std::string text(MaxConfigBytes + 1, '\0');
  in.read(text.data(), static_cast<std::streamsize>(text.size()));
  text.resize(static_cast<std::size_t>(in.gcount()));
  if (text.size() > MaxConfigBytes) {
    eng::Log::Warning("VestroAPIConfig: " + path.string() + " is too large; ignored");
    return std::nullopt;
  }
  return text;
}

}  // namespace

const std::string& VestroAPIConfig::BaseUrl() { return TheConfig().baseUrl; }

int VestroAPIConfig::TimeoutSeconds() { return TheConfig().timeoutSeconds; }

void VestroAPIConfig::Reset() { TheConfig() = Config{}; }

void VestroAPIConfig::ApplyText(std::string_view text) {
  Config& config = TheConfig();
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    const std::string_view line = TrimWhiteSpace(text.substr(0, end));
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    if (line.empty() || line.front() == '#') continue;
    const std::size_t eq = line.find('=');
    if (eq == std::string_view::npos || eq == 0) continue;
    const std::string_view key = TrimWhiteSpace(line.substr(0, eq));
    const std::string_view value = TrimWhiteSpace(line.substr(eq + 1));
    if (key == "API_BASE_URL" && !value.empty()) {
      // The client appends paths that begin with a slash, so "host/api//" is stored as "host/api".
      std::string_view url = value;
      while (!url.empty() && url.back() == '/') url.remove_suffix(1);
      // Only slashes would leave no server at all.
      if (!url.empty()) config.baseUrl = std::string(url);
    } else if (key == "REQUEST_TIMEOUT_SECONDS") {
      int seconds = 0;
      const auto [ptr, ec] = std::from_chars(value.data(), value.data() + value.size(), seconds);
      // The whole value must be a positive int: "30s" stops before the end, "0" is not positive,
      // and a number too large for int sets ec.
      if (ec == std::errc() && ptr == value.data() + value.size() && seconds > 0) config.timeoutSeconds = seconds;
    }
  }
}

void VestroAPIConfig::LoadFromResources() {
  // An empty file in the data folder still counts as found, so the resource is then not read.
  std::optional<std::string> text = ReadDataFolderCopy();
  if (!text) text = eng::Resources::LoadText(ResourceName);
  if (text) ApplyText(*text);
  eng::Log::Info("VestroAPIConfig: server " + BaseUrl() + ", time-out " + std::to_string(TimeoutSeconds()) + " s");
}

}  // namespace qm
