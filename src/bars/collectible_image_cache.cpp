/*
 * Supplies award pictures by key, answering at once with a placeholder and later, through a
 * callback, with the downloaded picture. GetSprite records the placeholder and the waiting
 * callback, then starts DownloadRoutine on the host component; when that ends, Notify calls those
 * who wait for the key. Failed downloads are reported too, with the sprite already shown. The
 * state is shared by all callers and has no lock.
 */
#include "src/bars/collectible_image_cache.h"

#include <cctype>
#include <cmath>
#include <map>
#include <utility>
#include <vector>

#include "engine/core/log.h"
#include "engine/platform/http_client.h"
#include "engine/world/shape_raster.h"
#include "engine/world/texture.h"
#include "src/foundation/uri_text.h"
#include "src/online/vestro_api_client.h"
#include "src/online/vestro_api_config.h"

namespace qm {

namespace {

struct CacheState {
  // Holds the placeholder from the first request on, so an entry here does not prove that a real
  // picture has arrived.
  std::map<std::string, CollectibleImageCache::SpritePtr> cache;
  // A key's presence matters even with an empty list of callbacks: it stops a second download for
  // the same key.
  std::map<std::string, std::vector<CollectibleImageCache::ReadyCallback>> pending;
  CollectibleImageCache::SpritePtr fallbackSprite;
};

CacheState& State() {
  static CacheState state;
  return state;
}

bool StartsWithIgnoringCase(std::string_view text, std::string_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (size_t i = 0; i < prefix.size(); ++i) {
    // tolower is undefined for negative values, which a plain char can have, hence the casts.
    if (std::tolower(static_cast<unsigned char>(text[i])) != std::tolower(static_cast<unsigned char>(prefix[i]))) {
      return false;
    }
  }
  return true;
}

bool EndsWithIgnoringCase(std::string_view text, std::string_view suffix) {
  // The length is compared first because the subtraction would wrap around for a text shorter than
  // the suffix.
  return text.size() >= suffix.size() && StartsWithIgnoringCase(text.substr(text.size() - suffix.size()), suffix);
}

std::string_view TrimTrailingSlashes(std::string_view text) {
  while (!text.empty() && text.back() == '/') text.remove_suffix(1);
  return text;
}

CollectibleImageCache::SpritePtr Placeholder() {
  if (auto sprite = eng::LoadSprite(CollectibleImageCache::PlaceholderResource)) return sprite;
  return CollectibleImageCache::GetFallbackSprite();
}

}  // namespace

CollectibleImageCache::SpritePtr CollectibleImageCache::GetSprite(const std::optional<std::string>& imageUrl,
                                                                  const std::optional<std::string>& code,
                                                                  ReadyCallback onReady, const eng::Object* requester) {
  // Given a requester, the callback is wrapped so that it is dropped once that object is gone;
  // without one it runs unconditionally.
  if (onReady && requester) {
    onReady = [owner = eng::Handle<const eng::Object>(requester), inner = std::move(onReady)](SpritePtr sprite) {
      if (owner) inner(std::move(sprite));
    };
  }
  // The code wins over the address, so requests with the same code share one picture even if their
  // addresses differ.
  const std::string key = code && !code->empty() ? *code : imageUrl.value_or("");
  CacheState& state = State();
  if (const auto cached = state.cache.find(key); cached != state.cache.end() && cached->second) {
    if (onReady) {
      // While the key is pending the cached sprite is only the placeholder, so the callback waits
      // for the result. Otherwise it runs right here, before GetSprite returns.
      if (const auto waiting = state.pending.find(key); waiting != state.pending.end()) {
        waiting->second.push_back(std::move(onReady));
      } else {
        onReady(cached->second);
      }
    }
    return cached->second;
  }
  SpritePtr placeholder = Placeholder();
  state.cache[key] = placeholder;
  // Has to be read before the next line, where operator[] creates the entry.
  const bool wasPending = state.pending.contains(key);
  auto& waiting = state.pending[key];
  if (onReady) waiting.push_back(std::move(onReady));
  if (wasPending) return placeholder;
  const std::optional<std::string> resolved = ResolveImageUrl(imageUrl.value_or(""));
  eng::Component* host = AuthRuntime::CoroutineHost();
  if (!resolved || resolved->empty() || !host) return placeholder;
  host->StartRoutine(DownloadRoutine(*resolved, key));
  return placeholder;
}

std::optional<std::string> CollectibleImageCache::ResolveImageUrl(std::string_view imageUrl) {
  if (imageUrl.empty()) return std::nullopt;
  if (StartsWithIgnoringCase(imageUrl, "http://") || StartsWithIgnoringCase(imageUrl, "https://")) {
    return std::string(imageUrl);
  }
  std::string_view root = TrimTrailingSlashes(VestroAPIConfig::BaseUrl());
  // The base address ends in the API path, but pictures hang off the server's root: a base ending
  // in /api/v1/ loses its slash, then the seven characters of /api/v1, then any slash left before
  // them.
  if (EndsWithIgnoringCase(root, "/api/v1")) root.remove_suffix(7);
  root = TrimTrailingSlashes(root);
  std::string path(imageUrl);
  if (path.front() != '/') path.insert(path.begin(), '/');
  return std::string(root) + path;
}

std::string CollectibleImageCache::PrizeImagePath(std::string_view code) {
  std::string lower(code);
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return "/static/collectibles/" + UriText::EscapeDataString(lower) + ".png";
}

// Takes its strings by value because the routine outlives the call that started it.
eng::Routine CollectibleImageCache::DownloadRoutine(std::string resolvedUrl, std::string key) {
  SpritePtr downloaded;
  if (eng::HttpClient::IsAllowedUrl(resolvedUrl)) {
    eng::HttpRequestSpec spec;
    spec.url = resolvedUrl;
    spec.timeoutSeconds = VestroAPIConfig::TimeoutSeconds();
    spec.connectTimeoutSeconds = std::min(spec.connectTimeoutSeconds, spec.timeoutSeconds);
    spec.maxResponseBytes = MaxPictureBytes;
    auto request = std::make_unique<eng::HttpRequest>(std::move(spec));
    // Suspends until the request is done; the routine's frame owns the request, so the raw pointer
    // stays valid meanwhile.
    co_await eng::WaitUntil([r = request.get()] { return r->IsDone(); });
    const eng::HttpResult& result = request->Result();
    if (result.transportOk && result.status >= 200 && result.status < 300) {
      const auto* bytes = reinterpret_cast<const uint8_t*>(result.body.data());
      if (auto texture = eng::Texture2D::DecodePNG({bytes, result.body.size()}, MaxPictureSide)) {
        downloaded = eng::Sprite::Create(std::move(texture));
      }
    }
  } else {
    eng::Log::Warning("CollectibleImageCache: refused picture address (https or loopback only)");
  }
  CacheState& state = State();
  if (downloaded) {
    // Stored before Notify, so a callback that asks for the key again gets the new picture.
    state.cache[key] = downloaded;
    Notify(key, downloaded);
  } else {
    // Whatever went wrong, the requester keeps showing the placeholder.
    const auto cached = state.cache.find(key);
    Notify(key, cached != state.cache.end() && cached->second ? cached->second : GetFallbackSprite());
  }
}

void CollectibleImageCache::Notify(const std::string& key, const SpritePtr& sprite) {
  CacheState& state = State();
  const auto it = state.pending.find(key);
  if (it == state.pending.end()) return;
  // The callbacks are moved out and the entry erased before any of them runs, because a callback
  // may call GetSprite and change the pending map.
  std::vector<ReadyCallback> callbacks = std::move(it->second);
  state.pending.erase(it);
  for (const ReadyCallback& callback : callbacks) {
    if (!callback) continue;
    // One callback that throws must not keep the rest from being told.
    try {
      callback(sprite);
    } catch (const std::exception& e) {
      eng::Log::Warning(std::string("CollectibleImageCache: a picture callback failed: ") + e.what());
    }
  }
}

CollectibleImageCache::SpritePtr CollectibleImageCache::GetFallbackSprite() {
  CacheState& state = State();
  if (state.fallbackSprite) return state.fallbackSprite;
  // A blue square in a two-pixel darker frame.
  auto texture = eng::shape_raster::Paint(64, 64, [](float dx, float dy) {
    // Half of 64 is 32, so offsets below 30 leave two pixels on each side for the frame.
    const bool inner = std::abs(dx) < 30 && std::abs(dy) < 30;
    return inner ? eng::Color{0.25f, 0.45f, 0.85f, 1} : eng::Color{0.12f, 0.22f, 0.45f, 1};
  });
  texture->name = "CollectibleFallback";
  state.fallbackSprite = eng::Sprite::Create(std::move(texture));
  return state.fallbackSprite;
}

void CollectibleImageCache::ResetForTests() { State() = CacheState(); }

}  // namespace qm
