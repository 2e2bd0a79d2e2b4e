/*
 * A request for a wave first looks for a channel that already holds the path, then takes over
 * another channel and loads it, from decoded data kept in memory when the file is unchanged. Music
 * runs apart from the channels, as a single open stream that is closed before another track is
 * opened. InitSound has to succeed first, since play requests return at once while the device flag
 * is 0. Volumes are stored here and handed to a sound when it starts; only the music volume also
 * reaches a stream already open.
 */
#include "foundation/sound.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <unordered_map>
#include <vector>

#include "a_lib/a_util.h"
#include "a_lib/wave.h"
#include "platform/platform.h"

SoundManagerType SoundManager;

namespace {
constexpr int32_t START_VOLUME = 50;

// Sounds kept, decoded, for their next load: a channel loads its sound again whenever another sound
// took it over (the effects share channel 0 once all are in use). Kept by the file's real path and
// used only while the file's size and change time are those it was read with.
struct KeptWave {
  A_WAVEFORMATEX format{};
  std::vector<uint8_t> data;
  int64_t fileSize = 0, changed = 0;
  uint64_t lastUse = 0;
};
// 16 MiB for all kept waves together. A single wave is kept only up to an eighth of that, 2 MiB,
// so one long sound cannot push out most of the others.
constexpr size_t kKeptWaveLimit = size_t{16} << 20;
std::unordered_map<std::string, KeptWave> KeptWaves;
size_t KeptWaveBytes = 0;
uint64_t KeptWaveTick = 0;

bool FileStamp(const std::string& real, int64_t* size, int64_t* changed) {
  struct stat st {};
  if (stat(real.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
  *size = st.st_size;
  *changed = static_cast<int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
  return true;
}

// If filling fails the new buffer is released again, so a failed load leaves no silent buffer
// behind.
int FillSound(A_WAVE_SOUND& sound, const A_WAVEFORMATEX* format, const uint8_t* data, int32_t size) {
  int ok = sound.create_buffer(size, format);
  if (ok && !sound.fill(0, size, data)) {
    sound.free();
    ok = 0;
  }
  return ok;
}

// As A_WAVE_SOUND::load, from the kept copy when there is one.
int LoadWave(A_WAVE_SOUND& sound, const char* path) {
  const std::string real = plat::resolve_read(path);
  int64_t fileSize = 0, changed = 0;
  if (real.empty() || !FileStamp(real, &fileSize, &changed)) return sound.load(path);  // a package entry
  if (auto it = KeptWaves.find(real); it != KeptWaves.end()) {
    KeptWave& w = it->second;
    if (w.fileSize == fileSize && w.changed == changed) {
      w.lastUse = ++KeptWaveTick;
      return FillSound(sound, &w.format, w.data.data(), static_cast<int32_t>(w.data.size()));
    }
    // The file changed since it was read. The byte count must drop before the erase, while the
    // entry's size can still be read.
    KeptWaveBytes -= w.data.size();
    KeptWaves.erase(it);
  }
  int32_t size = 0;
  A_WAVEFORMATEX* format = nullptr;
  uint8_t* data = nullptr;
  if (a_wave_load(path, &size, &format, &data) != 0) return 0;
  const int ok = FillSound(sound, format, data, size);
  if (ok && format && size >= 0 && static_cast<size_t>(size) <= kKeptWaveLimit / 8) {
    // This always makes a new entry, because a stale one was erased above, so adding its size
    // below counts nothing twice.
    KeptWave& w = KeptWaves[real];
    w.format = *format;
    w.data.assign(data, data + size);
    w.fileSize = fileSize;
    w.changed = changed;
    w.lastUse = ++KeptWaveTick;
    KeptWaveBytes += w.data.size();
    // Drops the least recently used waves until the total fits. The wave just added has the
    // highest tick and is at most 2 MiB, so the loop ends before reaching it.
    while (KeptWaveBytes > kKeptWaveLimit) {
      auto oldest = std::min_element(KeptWaves.begin(), KeptWaves.end(), [](const auto& a, const auto& b) {
        return a.second.lastUse < b.second.lastUse;
      });
      KeptWaveBytes -= oldest->second.data.size();
      KeptWaves.erase(oldest);
    }
  }
  A_FREE(format);
  A_FREE(data);
  return ok;
}
}  // namespace

SoundManagerType::SoundManagerType() {
  for (SoundChannel& c : channels_) {
    c.in_use = 0;
    c.path[0] = '\0';
  }
}

SoundManagerType::~SoundManagerType() {
  for (SoundChannel& c : channels_) c.sound.free();
}

int SoundManagerType::InitSound(void* window) {
  window_ = window;
  if (music_open_) CloseMusic();
  device_ = a_init_sound(window);
  // Buffers made for the previous device are released. The old paths may stay, since a path counts
  // only while in_use is set.
  for (SoundChannel& c : channels_) {
    c.sound.free();
    c.in_use = 0;
  }
  // The player's levels outlive a restart of the device (the end movies release and re-open it),
  // so only the first start sets the start volumes.
  if (!initialised_once_) {
    effects_volume_ = START_VOLUME;
    music_volume_ = START_VOLUME;
    initialised_once_ = true;
  }
  music_open_ = 0;
  round_robin_ = 0;
  // guards_intact expects every guard byte to be 0xFF, so PlayMusic refuses to start until this
  // has run.
  std::memset(guard1_, 0xFF, sizeof guard1_);
  std::memset(guard2_, 0xFF, sizeof guard2_);
  return device_;
}

void SoundManagerType::ShutdownSound() {
  a_close_sound();
  device_ = 0;
}

int SoundManagerType::play_on_channel(const char* path, int no_overlap, bool effect) {
  if (!device_ || !path || std::strlen(path) >= SOUND_PATH_SIZE) return 0;
  for (SoundChannel& c : channels_) {
    if (!c.in_use || std::strcmp(c.path, path) != 0) continue;
    if (effects_volume_ <= 0) return 0;
    if (c.sound.is_stopped()) {
      c.sound.set_volume(effects_volume_);
      return c.sound.play(1, 0);
    }
    // The copy already playing satisfies the request, so the caller gets its own non-zero flag
    // back as success.
    if (no_overlap) return no_overlap;
    break;  // a second copy on another channel
  }
  int chosen = -1;
  for (int i = 0; i < SOUND_CHANNEL_COUNT && chosen < 0; ++i)
    if (!channels_[i].in_use) chosen = i;
  // With every channel in use, an effect takes channel 0 even if it is still playing. Other waves
  // only take a stopped channel, searching from round_robin_: from 30, with 30 and 31 busy and 0
  // stopped, the third step gives (30 + 2) % 32 = 0 and the next search starts at 1.
  if (chosen < 0 && effect) chosen = 0;
  for (int k = 0; k < SOUND_CHANNEL_COUNT && chosen < 0; ++k) {
    int i = (round_robin_ + k) % SOUND_CHANNEL_COUNT;
    if (channels_[i].sound.is_stopped()) {
      chosen = i;
      round_robin_ = (i + 1) % SOUND_CHANNEL_COUNT;
    }
  }
  if (chosen < 0) return 0;  // all 32 still playing
  SoundChannel& c = channels_[chosen];
  if (c.in_use) {
    c.sound.stop();
    c.sound.free();
    // Cleared before loading, so if the load fails the channel counts as free.
    c.in_use = 0;
  }
  if (!LoadWave(c.sound, path)) return 0;
  c.in_use = 1;
  std::snprintf(c.path, sizeof c.path, "%s", path);
  // Checked after loading, so a muted request still leaves the sound on its channel, ready to
  // start once the volume is raised.
  if (effects_volume_ <= 0) return 0;
  c.sound.set_volume(effects_volume_);
  return c.sound.play(1, 0);
}

void SoundManagerType::PlayWave(const char* path, int no_overlap) { play_on_channel(path, no_overlap, false); }

int SoundManagerType::PlaySoundEffect(int n, int no_overlap) {
  char path[32];
  std::snprintf(path, sizeof path, "snd\\%.3d.wav", n);
  return play_on_channel(path, no_overlap, true);
}

void SoundManagerType::StopWave(const char* path) {
  if (!path) return;
  // Goes through all channels, since overlapping copies of one path can sit on several. The sounds
  // stay loaded, so a later request replays them without loading.
  for (SoundChannel& c : channels_)
    if (c.in_use && std::strcmp(c.path, path) == 0) c.sound.stop();
}

void SoundManagerType::StopAllWaves() {
  for (SoundChannel& c : channels_) {
    if (!c.in_use) continue;
    c.sound.stop();
    c.sound.free();
    c.in_use = 0;
  }
}

void SoundManagerType::SetEffectsVolume(int32_t percent) { effects_volume_ = percent; }

bool SoundManagerType::guards_intact() const {
  // Every byte is looked at (no early way out), so the loop runs in wide steps.
  uint64_t all = ~uint64_t{0};
  for (const unsigned char* zone : {guard1_, guard2_}) {
    for (int32_t i = 0; i < SOUND_GUARD_SIZE; i += 8) {
      uint64_t word;
      std::memcpy(&word, zone + i, 8);
      // A single cleared bit in either zone survives the AND and makes the final comparison fail.
      // The zone size is a multiple of 8, so the steps cover it exactly.
      all &= word;
    }
  }
  return all == ~uint64_t{0};
}

void SoundManagerType::PlayMusic(const char* path, int loop) {
  if (!device_ || !path) return;
  if (!guards_intact()) {
    plat::message_box("", "mp3 error");
    return;
  }
  if (std::strlen(path) >= MUSIC_NAME_SIZE || !music_decoded_) return;
  if (music_open_) {
    if (std::strcmp(path, music_name_) == 0) {
      // A request for the current track leaves it running, so repeated calls do not restart it;
      // only a stopped one begins again from 0.
      if (music_.play_state() != A_MP3_STOPPED || music_volume_ <= 0) return;
      music_.set_volume(music_volume_);
      music_.play(0, loop);
      return;
    }
    music_.close();
    music_open_ = 0;
  }
  if (!a_file_exists(path) || !music_.open(path)) return;
  music_open_ = 1;
  std::snprintf(music_name_, sizeof music_name_, "%s", path);
  // At volume 0 the track is opened but not started; SetMusicVolume starts it once the level
  // rises.
  if (music_volume_ > 0) {
    music_.set_volume(music_volume_);
    music_.play(0, loop);
  }
}

void SoundManagerType::SetMusicVolume(int32_t percent) {
  if (!device_ || percent == music_volume_) return;
  if (music_open_) {
    if (percent <= 0) {
      music_.stop();
      music_.set_volume(0);
    } else {
      music_.set_volume(percent);
      // A playing stream refuses this; a stopped one restarts from its beginning.
      music_.play(music_.get_position(), 1);
    }
  }
  music_volume_ = percent;
}

void SoundManagerType::StopMusic() {
  // The stream stays open, so PlayMusic with the same path can restart it without opening the file
  // again.
  if (music_open_) music_.stop();
}

int SoundManagerType::CloseMusic() {
  if (!music_open_) return 0;
  int result = music_.close();
  music_open_ = 0;
  return result;
}
