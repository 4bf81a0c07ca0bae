#pragma once

// Pictures of collectibles and prizes for the awards bar, the gallery and the mailbox. A request
// gets a sprite at once (the one known, or the placeholder) and its callback the downloaded one
// later. Each key (the code, else the URL) is fetched at most once per run; a key whose download
// failed or that had no address keeps the placeholder until the process ends.
//
// Downloads go only to https hosts or loopback http, are capped in bytes and in pixels (checked
// before decoding), and a callback whose requester was destroyed meanwhile is dropped.

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "engine/core/handle.h"
#include "engine/core/routine.h"
#include "engine/world/sprite.h"

namespace qm {

class CollectibleImageCache {
 public:
  using SpritePtr = std::shared_ptr<const eng::Sprite>;
  using ReadyCallback = std::function<void(SpritePtr)>;

  static constexpr std::string_view PlaceholderResource = "Collectibles/placeholder_award";
  static constexpr std::size_t MaxPictureBytes = 512 * 1024;
  static constexpr int MaxPictureSide = 1024;

  // The sprite to show now. `onReady` gets the final sprite later, or at once for a settled key;
  // with a requester, only while the requester lives.
  static SpritePtr GetSprite(const std::optional<std::string>& imageUrl, const std::optional<std::string>& code,
                             ReadyCallback onReady, const eng::Object* requester = nullptr);
  // An absolute http(s) URL as it is, a path resolved against the server root; none when empty.
  static std::optional<std::string> ResolveImageUrl(std::string_view imageUrl);
  // The path of a prize's picture: "/static/collectibles/" + the lower-case, escaped code + ".png".
  static std::string PrizeImagePath(std::string_view code);
  static eng::Routine DownloadRoutine(std::string resolvedUrl, std::string key);
  // Hands the sprite to the key's waiting callbacks, once.
  static void Notify(const std::string& key, const SpritePtr& sprite);
  // The 64 x 64 framed square drawn when the placeholder resource is missing.
  static SpritePtr GetFallbackSprite();

  static void ResetForTests();
};

}  // namespace qm
