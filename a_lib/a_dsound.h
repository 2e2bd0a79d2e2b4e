// The base library's sound layer: the sound device, wave sounds in static buffers and the MP3
// music stream fed by a thread of its own.
#pragma once

#include <atomic>
#include <cstdint>

#include "a_lib/a_file.h"
#include "a_lib/wave.h"
#include "platform/audio.h"

// ---- Device ------------------------------------------------------------------------------------

struct A_DSOUND_DEVICE {
  int32_t open = 0;
  void* window = nullptr;
};
extern A_DSOUND_DEVICE a_dsound_device;

// 1 when the device is open (44,100 Hz, 16-bit stereo); 0, silently, when there is none.
int a_init_sound(void* window);
// Safe to call twice.
void a_close_sound();

// A volume percentage as attenuation in hundredths of a decibel: 100 is 0 dB, 0 is -20 dB (not
// silence). Never above 0 dB, whatever the percentage.
int32_t a_volume_to_attenuation(int32_t percent);

// ---- Wave sounds (UI thread only) --------------------------------------------------------------

class A_WAVE_SOUND {
 public:
  int load(const char* name);
  int create_buffer(int32_t size, const A_WAVEFORMATEX* format);
  int fill(int32_t offset, int32_t length, const void* data);
  void free();
  int play(int rewind, int loop);
  int is_stopped();
  void stop();
  void set_volume(int32_t percent);

  plat::AudioBuffer buffer() const { return buffer_; }

 private:
  plat::AudioBuffer buffer_ = 0;
  int32_t loaded_ = 0;
};

// ---- MP3 stream --------------------------------------------------------------------------------

constexpr int32_t A_MP3_RING_SIZE = 163840;    // the streaming buffer, also the read block
constexpr int32_t A_MP3_SCRATCH_SIZE = 81920;  // half a ring: the end-of-track threshold

enum A_MP3_PLAY_STATE : int32_t { A_MP3_STOPPED = 0, A_MP3_STARTED = 1, A_MP3_PLAYING = 2 };

class A_MP3_STREAM {
 public:
  A_MP3_STREAM() = default;
  ~A_MP3_STREAM() { close(); }
  A_MP3_STREAM(const A_MP3_STREAM&) = delete;
  A_MP3_STREAM& operator=(const A_MP3_STREAM&) = delete;

  int open(const char* name);
  int play(int32_t start_ms, int loop);
  void stop();
  int close();
  // Milliseconds of MPEG data consumed since playback (re)started, ahead of what is audible.
  int32_t get_position();
  void set_volume(int32_t percent);

  bool is_open() const { return open_ != 0; }
  int32_t bit_rate() const { return bit_rate_; }
  int32_t duration() const { return duration_; }
  int32_t play_state() const { return play_state_.load(std::memory_order_acquire); }
  bool thread_running() const { return thread_id_.load(std::memory_order_acquire) != 0; }
  const A_WAVEFORMATEX& format() const { return format_; }
  plat::AudioBuffer buffer() const { return ring_; }
  // Frames of the current play that were decoded, and that were only parsed to reach the start.
  int32_t frames_decoded() const { return frames_decoded_.load(); }
  int32_t frames_skipped() const { return frames_skipped_.load(); }
  // The clock reading (audio_clock_ms) at which the thread last found nothing to do, the lead-in
  // still running or the ring full, and went idle: whoever moves the headless clock on can wait
  // for the thread to catch up before moving it further.
  uint32_t idle_clock() const { return idle_clock_.load(std::memory_order_acquire); }

 private:
  static void thread_proc(void* self);
  void stream();
  int32_t free_space(int32_t write_offset);
  bool wait_for_space(int32_t write_offset, int32_t bytes);

  int32_t open_ = 0;
  int32_t bit_rate_ = 0;  // kbit/s of the first frame
  int32_t duration_ = 0;  // ms
  std::atomic<int32_t> position_{0};
  std::atomic<int32_t> play_state_{A_MP3_STOPPED};
  int32_t loop_ = 0;
  std::atomic<int32_t> start_offset_{0};
  std::atomic<uint32_t> lead_in_start_{0};
  A_FILE file_;
  unsigned char read_buffer_[A_MP3_RING_SIZE];
  A_WAVEFORMATEX format_{};
  plat::AudioBuffer ring_ = 0;
  std::atomic<int64_t> thread_id_{0};
  std::atomic<int32_t> frames_decoded_{0};
  std::atomic<int32_t> frames_skipped_{0};
  std::atomic<uint32_t> idle_clock_{0};
};
