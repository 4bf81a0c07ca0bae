/*
 * Plays clips through SDL_mixer while keeping its own record of who plays what and where. One
 * process-wide Output holds the device format, the pause state, the owner of each mixer channel
 * and the list of live sources. A source works out its position from AudioNow, not from the mixer,
 * and gets channels through StartChannel, which may take one from another sound. Because channels
 * change hands this way, a source acts on a channel only while the serial in its Voice matches the
 * channel's owner. The output must be open before a source can start a sound.
 */
#include "engine/audio/audio.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cmath>

#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/platform/resources.h"

namespace eng {
namespace {

constexpr int kChannels = 32;

// Who last started a sound on a channel. The entry stays after the sound ends by itself, so a
// matching serial means "not reused", not "still audible".
struct ChannelOwner {
  uint64_t serial = 0;  // 0: nobody's
  int priority = 0;
};

// For a tail view, Mix_FreeChunk frees only the chunk header; the samples belong to the clip.
struct ChunkDeleter {
  void operator()(Mix_Chunk* chunk) const { Mix_FreeChunk(chunk); }
};

// The output and the bookkeeping every source shares.
struct Output {
  bool tried = false;
  bool open = false;
  int frequency = 0;
  int channels = 0;
  int bytesPerFrame = 0;
  bool paused = false;
  double pauseStart = 0;
  double pausedTotal = 0;
  float volume = 1;
  uint64_t serial = 0;
  std::vector<ChannelOwner> owners;
  std::vector<AudioSource*> sources;
};

Output& Out() {
  static Output output;
  return output;
}

// Audio time: real time that passed while the output was not paused.
double AudioNow() {
  // Example: paused at 10 s and resumed at 14 s, audio time stays at 10 during the pause,
  // pausedTotal becomes 4, and a clock of 15 s reads as 11.
  const Output& out = Out();
  const double now = std::max(Time::realtimeSinceStartup(), out.pauseStart);
  return (out.paused ? out.pauseStart : now) - out.pausedTotal;
}

bool TryOpen() {
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
  if (Mix_OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 1024) != 0) {
    // Undoing the init lets the next attempt choose its driver afresh, which the dummy fallback in
    // Open depends on.
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return false;
  }
  return true;
}

// Starts `chunk` on a free channel, or on the least important busy one no more important than
// `priority`; -1 when neither exists.
int StartChannel(Mix_Chunk* chunk, int loops, int priority, uint64_t& serial) {
  Output& out = Out();
  // Channel -1 asks for any free channel; the result is negative when there is none.
  int channel = Mix_PlayChannel(-1, chunk, loops);
  if (channel < 0) {
    int victim = -1;
    for (int c = 0; c < static_cast<int>(out.owners.size()); ++c) {
      const ChannelOwner& owner = out.owners[static_cast<size_t>(c)];
      // A larger number is less important. For a new sound of 128 and busy channels of 64, 128 and
      // 200, the 200 is taken; if all were 64, none would be. Ties go to the lowest channel.
      if (owner.priority >= priority && (victim < 0 || owner.priority > out.owners[static_cast<size_t>(victim)].priority)) victim = c;
    }
    if (victim < 0) return -1;
    Mix_HaltChannel(victim);
    channel = Mix_PlayChannel(victim, chunk, loops);
  }
  if (channel < 0 || channel >= static_cast<int>(out.owners.size())) return -1;
  // Counting starts at 1, so 0 stays free to mean nobody. Storing the new serial also disowns the
  // previous voice, which finds out through Owned().
  serial = ++out.serial;
  out.owners[static_cast<size_t>(channel)] = {serial, priority};
  return channel;
}

int ChannelVolume(float volume) {
  // Clamped after multiplying, so a one-shot scale above 1 cannot pass full volume. Source 0.5 and
  // listener 0.5 give 0.25 of 128, which is 32.
  return static_cast<int>(std::lround(std::clamp(volume * Out().volume, 0.0f, 1.0f) * MIX_MAX_VOLUME));
}

}  // namespace

// ---- AudioDevice, AudioListener ----

bool AudioDevice::Open(Mode mode) {
  Output& out = Out();
  if (out.tried) return out.open;
  out.tried = true;
  Mix_Init(MIX_INIT_OGG);
  bool open = mode == Mode::Default && TryOpen();
  if (!open) {
    SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, "dummy", SDL_HINT_OVERRIDE);  // over SDL_AUDIODRIVER too
    open = TryOpen();
    if (open && mode == Mode::Default) Log::Warning("Audio: no output device; playing silently");
  }
  if (!open) {
    // `tried` stays set, so later calls return false without another attempt.
    Log::Warning(std::string("Audio: cannot open any output: ") + Mix_GetError());
    return false;
  }
  // Asks what the device really uses. 16-bit stereo gives 16 / 8 * 2 = 4 bytes per frame.
  Uint16 format = 0;
  Mix_QuerySpec(&out.frequency, &format, &out.channels);
  out.bytesPerFrame = SDL_AUDIO_BITSIZE(format) / 8 * out.channels;
  Mix_AllocateChannels(kChannels);
  out.owners.assign(kChannels, {});
  out.open = true;
  return true;
}

bool AudioDevice::IsOpen() { return Out().open; }

// Clearing the owners makes every voice un-owned. The serial counter is not reset, so old voices
// cannot match a channel after the output is opened again.
void AudioDevice::Close() {
  Output& out = Out();
  if (!out.open) return;
  Mix_HaltChannel(-1);
  Mix_CloseAudio();
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
  out.open = false;
  out.tried = false;
  out.owners.clear();
}

bool AudioListener::pause() { return Out().paused; }

void AudioListener::SetPause(bool paused) {
  Output& out = Out();
  // A repeated pause must not move pauseStart, or the time already paused would be lost from the
  // count.
  if (paused == out.paused) return;
  const double now = std::max(Time::realtimeSinceStartup(), out.pauseStart);
  if (paused) {
    out.pauseStart = now;
  } else {
    out.pausedTotal += now - out.pauseStart;
  }
  out.paused = paused;
  if (!out.open) return;
  if (paused) {
    Mix_Pause(-1);
    return;
  }
  // This resumes every channel, including those of sources paused on their own, so the loop pauses
  // these again.
  Mix_Resume(-1);
  for (AudioSource* source : out.sources) {
    if (source->paused_) source->ForEachChannel([](int channel) { Mix_Pause(channel); });
  }
}

float AudioListener::volume() { return Out().volume; }

void AudioListener::SetVolume(float volume) {
  Out().volume = std::clamp(volume, 0.0f, 1.0f);
  for (AudioSource* source : Out().sources) source->ApplyVolumes();
}

// ---- AudioClip ----

AudioClip::AudioClip(std::string name, Mix_Chunk* chunk) : name_(std::move(name)), chunk_(chunk) {
  // Decoding converts samples to the output's format, so that format gives the length: 352800
  // bytes at 4 bytes per frame and 44100 Hz are 2 s.
  const Output& out = Out();
  if (out.frequency > 0 && out.bytesPerFrame > 0) {
    length_ = static_cast<float>(static_cast<double>(chunk->alen) / out.bytesPerFrame / out.frequency);
  }
}

AudioClip::~AudioClip() { Mix_FreeChunk(chunk_); }

std::shared_ptr<AudioClip> AudioClip::FromFile(const std::filesystem::path& file) {
  if (!AudioDevice::Open()) return nullptr;
  // The stream is closed here: SDL_mixer does not free it on every failure path.
  SDL_RWops* rw = SDL_RWFromFile(file.string().c_str(), "rb");
  Mix_Chunk* chunk = rw ? Mix_LoadWAV_RW(rw, 0) : nullptr;
  if (rw) SDL_RWclose(rw);
  if (!chunk) {
    Log::Warning("AudioClip: cannot decode " + file.string() + ": " + Mix_GetError());
    return nullptr;
  }
  return std::shared_ptr<AudioClip>(new AudioClip(file.stem().string(), chunk));
}

std::shared_ptr<AudioClip> AudioClip::Load(std::string_view resourcePath) {
  const auto file = Resources::Find(resourcePath, {".wav", ".ogg"});
  if (!file) return nullptr;
  return FromFile(*file);
}

// ---- AudioSource ----

// One sound on one mixer channel. `view` is the tail of the clip when playback began past 0.
struct AudioSource::Voice {
  // Keeps the samples alive while they play. `view` points into them and is declared later, so it
  // is destroyed first.
  std::shared_ptr<AudioClip> clip;
  int channel = -1;
  uint64_t serial = 0;
  std::unique_ptr<Mix_Chunk, ChunkDeleter> view;
  double start = 0;  // audio time
  double tail = 0;   // seconds the view lasts
  float volumeScale = 1;

  // The channel still plays this voice (not reused by another sound since).
  bool Owned() const {
    const Output& out = Out();
    return out.open && channel >= 0 && channel < static_cast<int>(out.owners.size()) &&
           out.owners[static_cast<size_t>(channel)].serial == serial;
  }
};

// The list holds plain pointers, so the destructor must take this one out again.
AudioSource::AudioSource() { Out().sources.push_back(this); }

AudioSource::~AudioSource() {
  if (main_) HaltVoice(*main_);
  for (Voice& voice : oneShots_) HaltVoice(voice);
  std::erase(Out().sources, this);
}

// Leaves the channel alone when another sound has taken it over.
void AudioSource::HaltVoice(Voice& voice) {
  if (voice.Owned()) {
    Mix_HaltChannel(voice.channel);
    Out().owners[static_cast<size_t>(voice.channel)].serial = 0;
  }
  voice.channel = -1;
}

void AudioSource::ForEachChannel(void (*action)(int)) {
  if (main_ && main_->Owned()) action(main_->channel);
  for (const Voice& voice : oneShots_) {
    if (voice.Owned()) action(voice.channel);
  }
}

void AudioSource::ApplyVolumes() {
  if (main_ && main_->Owned()) Mix_Volume(main_->channel, ChannelVolume(volume_));
  for (const Voice& voice : oneShots_) {
    if (voice.Owned()) Mix_Volume(voice.channel, ChannelVolume(volume_ * voice.volumeScale));
  }
}

// Goes by clip length, so a one-shot that got no channel still counts for its full time. Nothing
// is removed during a pause, because start times are shifted only in UnPause.
void AudioSource::PruneOneShots() const {
  const double now = AudioNow();
  std::erase_if(oneShots_, [&](const Voice& voice) { return !paused_ && now - voice.start >= voice.clip->length(); });
}

double AudioSource::Elapsed() const { return paused_ ? 0 : AudioNow() - mark_; }

void AudioSource::SetClip(std::shared_ptr<AudioClip> clip) {
  if (clip == clip_) return;
  // Stop saves the old clip's position, so the rewind must come after it.
  Stop();
  clip_ = std::move(clip);
  position_ = 0;
}

void AudioSource::SetLoop(bool loop) {
  if (loop == loop_) return;
  const bool restart = isPlaying();
  // Read before loop_ changes, since time() depends on it: 7 s into a looping 3 s clip becomes
  // position 1.
  position_ = time();
  mark_ = AudioNow();
  loop_ = loop;
  if (restart) StartClip();
}

void AudioSource::SetVolume(float volume) {
  volume_ = std::clamp(volume, 0.0f, 1.0f);
  ApplyVolumes();
}

void AudioSource::SetPriority(int priority) { priority_ = std::clamp(priority, 0, 256); }

// Starts clip_ at position_ on a new channel. If no channel is available the voice is silent, but
// the position still advances with the clock.
void AudioSource::StartClip() {
  if (main_) HaltVoice(*main_);
  main_.reset();
  const Output& out = Out();
  if (!clip_ || !out.open) return;
  Mix_Chunk* whole = clip_->chunk_;
  const auto frame = static_cast<Uint32>(out.bytesPerFrame);
  // Rounded to whole frames so that samples and channels stay aligned: 1.5 s at 44100 Hz and 4
  // bytes per frame is byte 264600.
  const auto offset = std::min(static_cast<Uint32>(position_ * out.frequency) * frame, whole->alen / frame * frame);
  auto voice = std::make_unique<Voice>();
  voice->clip = clip_;
  voice->start = AudioNow();
  Mix_Chunk* chunk = whole;
  if (offset > 0) {
    // SDL_mixer plays chunks from their start, so a later position plays a tail view of the clip.
    voice->view.reset(Mix_QuickLoad_RAW(whole->abuf + offset, whole->alen - offset));
    voice->tail = static_cast<double>(whole->alen - offset) / out.bytesPerFrame / out.frequency;
    chunk = voice->view.get();
  }
  // A tail plays once even when looping, because repeating it would skip the clip's beginning;
  // Update switches to the whole clip afterwards.
  if (chunk) voice->channel = StartChannel(chunk, loop_ && offset == 0 ? -1 : 0, priority_, voice->serial);
  main_ = std::move(voice);
  ApplyVolumes();
  // A channel started during a pause would run at once, so it is paused here.
  if (main_->Owned() && (paused_ || out.paused)) Mix_Pause(main_->channel);
}

void AudioSource::Play() {
  if (!clip_) return;
  if (!isActiveAndEnabled()) {
    Log::Warning("AudioSource: cannot play a disabled audio source on " + name());
    return;
  }
  // Taken before the state below changes. A clip that ran to its end reads 0 here and so starts
  // over.
  position_ = time();
  playing_ = true;
  paused_ = false;
  mark_ = AudioNow();
  StartClip();
}

void AudioSource::Stop() {
  // Must come before playing_ is cleared, or the time played since mark_ would be lost.
  position_ = time();
  playing_ = false;
  paused_ = false;
  if (main_) HaltVoice(*main_);
  main_.reset();
  for (Voice& voice : oneShots_) HaltVoice(voice);
  oneShots_.clear();
}

void AudioSource::Pause() {
  if (paused_) return;
  position_ = time();
  mark_ = AudioNow();  // one-shot start times shift by the pause when it ends
  paused_ = true;
  ForEachChannel([](int channel) { Mix_Pause(channel); });
}

void AudioSource::UnPause() {
  if (!paused_) return;
  const double now = AudioNow();
  // Example: a one-shot started at 5 and paused from 6 to 9 now starts at 8, so it still counts as
  // 1 s played.
  for (Voice& voice : oneShots_) voice.start += now - mark_;
  paused_ = false;
  mark_ = now;
  // Under the global pause the channels stay paused; SetPause(false) resumes them later.
  if (!Out().paused) ForEachChannel([](int channel) { Mix_Resume(channel); });
}

void AudioSource::PlayOneShot(const std::shared_ptr<AudioClip>& clip, float volumeScale) {
  if (!clip || !Out().open) return;
  if (!isActiveAndEnabled()) {
    Log::Warning("AudioSource: cannot play a disabled audio source on " + name());
    return;
  }
  PruneOneShots();
  Voice& voice = oneShots_.emplace_back();
  voice.clip = clip;
  voice.volumeScale = std::max(volumeScale, 0.0f);
  // While paused, mark_ is the moment of the pause, so the shift in UnPause turns this start into
  // the moment of resuming.
  voice.start = paused_ ? mark_ : AudioNow();
  voice.channel = StartChannel(clip->chunk_, 0, priority_, voice.serial);
  if (voice.Owned()) {
    Mix_Volume(voice.channel, ChannelVolume(volume_ * voice.volumeScale));
    if (paused_ || Out().paused) Mix_Pause(voice.channel);
  }
}

bool AudioSource::isPlaying() const {
  if (paused_) return false;
  PruneOneShots();
  if (!oneShots_.empty()) return true;
  if (!playing_ || !clip_) return false;
  return loop_ || position_ + Elapsed() < clip_->length();
}

float AudioSource::time() const {
  if (!clip_ || clip_->length() <= 0) return 0;
  const double length = clip_->length();
  const double t = position_ + (playing_ ? Elapsed() : 0);
  if (loop_) return static_cast<float>(std::fmod(t, length));
  // Holds even before Update has noticed the end and stopped the source.
  if (playing_ && t >= length) return 0;  // ran to its end
  return static_cast<float>(std::min(t, length));
}

// Without a clip the position becomes 0. A source that is not playing only stores it for the next
// Play.
void AudioSource::SetTime(float seconds) {
  const double length = clip_ ? clip_->length() : 0;
  position_ = std::clamp(static_cast<double>(seconds), 0.0, length);
  mark_ = AudioNow();
  if (playing_) StartClip();
}

void AudioSource::OnEnable() {
  if (playOnAwake) Play();
}

void AudioSource::OnDisable() { Stop(); }

void AudioSource::Update() {
  if (!playing_ || paused_ || !clip_) return;
  const double t = position_ + Elapsed();
  const double length = clip_->length();
  if (!loop_ && t >= length) {
    Stop();
    position_ = 0;
    return;
  }
  // A loop started from a later position goes on from the clip's start once the tail has played.
  if (loop_ && main_ && main_->view && main_->Owned() && AudioNow() - main_->start >= main_->tail) {
    // Example: a 3 s clip started at 2 has a 1 s tail; an Update after 1.02 s sets position 0.02
    // and plays the whole clip.
    position_ = std::fmod(t, length);
    mark_ = AudioNow();
    // Freeing the view also halts it if it is still playing. With no view left, this switch
    // happens once per StartClip.
    main_->view.reset();
    main_->start = mark_;
    // Reuses the owned channel directly, so its serial and volume stay valid.
    Mix_PlayChannel(main_->channel, clip_->chunk_, -1);
  }
}

}  // namespace eng
