#pragma once

// Loads the game's sound clips from the "Media/" resources.

#include <memory>
#include <string_view>

namespace eng {
class AudioClip;
}

namespace qm {

class GameAudioClipLoader {
 public:
  static constexpr std::string_view MediaFolder = "Media/";
  // The clip "Media/<name>"; null when it is missing (every use of a missing clip does nothing).
  static std::shared_ptr<eng::AudioClip> LoadClip(std::string_view name);
};

}  // namespace qm
