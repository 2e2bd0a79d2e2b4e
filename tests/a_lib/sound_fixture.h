// Small builders for sound tests: RIFF/WAVE bytes, tones, and a wait for the stream thread.
#pragma once

#include <chrono>
#include <cmath>
#include <cstdint>
#include <functional>
#include <string>
#include <thread>

#include "a_lib/a_dsound.h"
#include "platform/platform.h"

namespace soundtest {

inline std::string le16(uint32_t v) { return {static_cast<char>(v & 0xFF), static_cast<char>((v >> 8) & 0xFF)}; }
inline std::string le32(uint32_t v) { return le16(v & 0xFFFF) + le16(v >> 16); }

inline std::string chunk(const std::string& id, const std::string& payload, int64_t declared = -1) {
  std::string c = id + le32(static_cast<uint32_t>(declared < 0 ? payload.size() : declared)) + payload;
  if (payload.size() & 1) c += '\0';
  return c;
}

inline std::string riff(const std::string& form, const std::string& chunks) {
  return "RIFF" + le32(static_cast<uint32_t>(4 + chunks.size())) + form + chunks;
}

inline std::string fmt_block(uint16_t tag, uint16_t channels, uint32_t rate, uint16_t bits) {
  uint16_t align = static_cast<uint16_t>(channels * bits / 8);
  return le16(tag) + le16(channels) + le32(rate) + le32(rate * align) + le16(align) + le16(bits);
}

// 16-bit PCM samples: a sine of `amplitude` at `hz`, the same on every channel.
inline std::string sine_pcm(int rate, int channels, int frames, double hz, double amplitude) {
  std::string out;
  out.reserve(static_cast<size_t>(frames) * channels * 2);
  for (int i = 0; i < frames; ++i) {
    auto v = static_cast<int16_t>(std::lround(amplitude * std::sin(2 * M_PI * hz * i / rate)));
    for (int c = 0; c < channels; ++c) out += le16(static_cast<uint16_t>(v));
  }
  return out;
}

// A complete 16-bit PCM wave file of `ms` milliseconds.
inline std::string pcm_wave(int ms, int rate = 22050, int channels = 1) {
  int frames = rate * ms / 1000;
  return riff("WAVE", chunk("fmt ", fmt_block(1, static_cast<uint16_t>(channels), static_cast<uint32_t>(rate), 16)) +
                          chunk("data", sine_pcm(rate, channels, frames, 440, 8000)));
}

// Polls `done` with short real sleeps (the stream thread runs in real time) up to `ms`.
inline bool wait_real(const std::function<bool()>& done, int ms = 5000) {
  for (int i = 0; i < ms; ++i) {
    if (done()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return done();
}

// What play_virtual waits for after each step; a fixture with a stream thread sets it (and clears
// it before the stream goes).
inline std::function<bool()>& caught_up() {
  static std::function<bool()> f;
  return f;
}

// True once the stream's thread has ended or has seen the clock as it stands now and gone idle.
// The thread must never fall a ring behind the clock: the cursor would lap what it has written.
inline std::function<bool()> stream_caught_up(const A_MP3_STREAM& s) {
  return [&s] {
    return !s.thread_running() || s.play_state() == A_MP3_STOPPED ||
           static_cast<int32_t>(s.idle_clock() - plat::ticks_peek()) >= 0;
  };
}

// Moves the virtual clock on in small steps, after each one waiting (boundedly) for the stream
// thread to catch up, however busy the machine is.
inline void play_virtual(int ms, int step = 20) {
  std::this_thread::sleep_for(std::chrono::milliseconds(30));
  bool wait = static_cast<bool>(caught_up());
  for (int t = 0; t < ms; t += step) {
    plat::advance_virtual(static_cast<uint32_t>(step));
    // A thread stuck for ten seconds is not waited for again: the test's own checks will tell.
    if (wait) wait = wait_real(caught_up(), 10000);
    else std::this_thread::sleep_for(std::chrono::milliseconds(3));
  }
}

}  // namespace soundtest
