// The game's sound manager: effects from wave files on 32 channels and one music track streamed
// from an MP3 file. Every failure is silent: a sound that cannot be loaded is simply not heard.
#pragma once

#include <cstdint>

#include "a_lib/a_dsound.h"

constexpr int SOUND_CHANNEL_COUNT = 32;
constexpr int SOUND_PATH_SIZE = 96;   // a channel path holds at most 95 bytes
constexpr int MUSIC_NAME_SIZE = 64;   // the music name at most 63
constexpr int32_t SOUND_GUARD_SIZE = 1048576;

struct SoundChannel {
  A_WAVE_SOUND sound;
  int32_t in_use = 0;
  char path[SOUND_PATH_SIZE] = {};
};

class SoundManagerType {
 public:
  SoundManagerType();
  virtual ~SoundManagerType();
  SoundManagerType(const SoundManagerType&) = delete;
  SoundManagerType& operator=(const SoundManagerType&) = delete;

  // Opens the device; the device flag (0: every play request does nothing).
  int InitSound(void* window);
  void ShutdownSound();
  void PlayWave(const char* path, int no_overlap);
  int PlaySoundEffect(int n, int no_overlap);
  void StopWave(const char* path);
  void StopAllWaves();
  void SetEffectsVolume(int32_t percent);
  void PlayMusic(const char* path, int loop);
  void SetMusicVolume(int32_t percent);
  void StopMusic();
  int CloseMusic();
  // Off: music requests keep their checks but open and decode nothing (a run nobody hears).
  void SetMusicDecoded(bool on) { music_decoded_ = on; }

  // State, for the game's screens and for tests.
  int32_t effects_volume() const { return effects_volume_; }
  int32_t music_volume() const { return music_volume_; }
  int32_t device() const { return device_; }
  int32_t music_open() const { return music_open_; }
  const char* music_name() const { return music_name_; }
  int32_t round_robin() const { return round_robin_; }
  SoundChannel& channel(int i) { return channels_[i]; }
  A_MP3_STREAM& music() { return music_; }
  // Test hook: a stray write over a guard zone (a fault elsewhere) must stop music from starting.
  unsigned char* guard_zone(int which) { return which == 1 ? guard1_ : guard2_; }

 private:
  // Plays `path` on a channel; `effect` selects the effect rule for a full set of channels.
  int play_on_channel(const char* path, int no_overlap, bool effect);
  bool guards_intact() const;

  int32_t effects_volume_ = 0;
  int32_t music_volume_ = 0;
  char music_name_[MUSIC_NAME_SIZE] = {};
  int32_t device_ = 0;
  SoundChannel channels_[SOUND_CHANNEL_COUNT];
  unsigned char guard1_[SOUND_GUARD_SIZE];
  A_MP3_STREAM music_;
  int32_t music_open_ = 0;
  unsigned char guard2_[SOUND_GUARD_SIZE];
  int32_t round_robin_ = 0;
  void* window_ = nullptr;
  bool initialised_once_ = false;
  bool music_decoded_ = true;
};

extern SoundManagerType SoundManager;
