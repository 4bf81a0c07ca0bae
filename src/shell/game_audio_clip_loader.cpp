/*
 * Builds the resource path from folder and name, so "click" loads "Media/click".
 */
#include "src/shell/game_audio_clip_loader.h"

#include <string>

#include "engine/audio/audio.h"

namespace qm {

std::shared_ptr<eng::AudioClip> GameAudioClipLoader::LoadClip(std::string_view name) {
  return eng::AudioClip::Load(std::string(MediaFolder) + std::string(name));
}

}  // namespace qm
