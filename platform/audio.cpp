/*
 * Mixes PCM buffers of different formats into 16-bit stereo and keeps their play cursors, with one
 * mutex around all mixer state. Callers hold integer handles, which are checked against the buffer
 * slots on every use. Cursors move by one of three routes: the SDL callback, the virtual clock, or
 * direct calls to audio_mix. Public calls that read or change a cursor first catch up with the
 * virtual clock. The mixer has to be open before a buffer can be created, and the last close
 * invalidates the handles still in use.
 */
#include "platform/audio.h"

#include <SDL.h>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/platform.h"

namespace plat {
namespace {

// Decides what moves the cursors: Sdl the device callback, Headless the elapsed virtual ticks in
// catch_up, Unplugged nothing but audio_mix.
enum class Mode { Closed, Sdl, Headless, Unplugged };

struct Buffer {
  bool used = false;
  // Part of the handle. It goes up when the slot is freed, so the handle just released no longer
  // matches once the slot is reused.
  uint16_t generation = 0;
  AudioFormat format;
  std::vector<uint8_t> data;
  int64_t frames = 0;     // whole blocks in data
  uint64_t pos = 0;       // play cursor in source frames, 32.32 fixed point
  uint64_t step = 0;      // source frames per device frame, 32.32
  bool playing = false;
  bool loop = false;
  int32_t attenuation = 0;
  int32_t gain = 65536;   // Q16
};

struct Mixer {
  std::mutex lock;
  Mode mode = Mode::Closed;
  int open_count = 0;
  SDL_AudioDeviceID device = 0;
  // Slots are reused but never erased, because a handle contains the slot's index. Growing the
  // vector can move the buffers, so a Buffer pointer is good only while the lock is held.
  std::vector<Buffer> buffers;
  std::vector<int32_t> accum;
  uint32_t last_ticks = 0;
  uint64_t tick_remainder = 0;
};

// Never destroyed: sounds owned by global objects are released after static destructors ran.
Mixer& mixer() {
  static Mixer* m = new Mixer;
  return *m;
}

int32_t gain_of(int32_t attenuation) {
  // The bottom of the range is true silence; the formula alone would still give a gain of 1 there.
  // Elsewhere -2000 (20 dB down) gives 65536 * 0.1, rounded to 6554.
  if (attenuation <= kAttenuationMin) return 0;
  return static_cast<int32_t>(std::lround(65536.0 * std::pow(10.0, attenuation / 2000.0)));
}

Buffer* find(Mixer& m, AudioBuffer b) {
  // The low 16 bits hold the slot plus one, which keeps 0 free for "no buffer"; the high 16 hold
  // the generation. Slot 2 at generation 5 is 0x00050003.
  int slot = (b & 0xFFFF) - 1;
  if (b <= 0 || slot < 0 || slot >= static_cast<int>(m.buffers.size())) return nullptr;
  Buffer& buf = m.buffers[slot];
  if (!buf.used || buf.generation != static_cast<uint16_t>(b >> 16)) return nullptr;
  return &buf;
}

// Moves a cursor on by `frames` device frames without producing sound.
void advance(Buffer& b, int64_t frames) {
  uint64_t end = static_cast<uint64_t>(b.frames) << 32;
  // The product needs 128 bits: at 192,000 Hz the step is about 4.35 * 2^32, and catch_up may pass
  // up to 2^30 frames at once.
  unsigned __int128 p = static_cast<unsigned __int128>(b.step) * static_cast<uint64_t>(frames) + b.pos;
  if (p < end) {
    b.pos = static_cast<uint64_t>(p);
  } else if (b.loop) {
    b.pos = static_cast<uint64_t>(p % end);
  } else {
    b.playing = false;
    b.pos = 0;  // a one-shot play that ran out starts over next time
  }
}

// A full-scale jump (65,535) times a 16-bit fraction does not fit 32 bits.
inline int32_t Blend(int32_t a, int32_t b, int32_t frac) {
  // The result lies between a and b, so narrowing after the shift loses nothing: a = 0, b = 100
  // and frac = 0x8000 give 50.
  return a + static_cast<int32_t>((static_cast<int64_t>(b - a) * frac) >> 16);
}

// Adds one buffer's sound to acc (interleaved stereo), linear interpolation between source frames.
template <int Bits, int Channels>
void mix_into(Buffer& b, int32_t* acc, int frames) {
  const int64_t n = b.frames;
  const int32_t gain = b.gain;
  auto get = [&](int64_t f, int c) -> int32_t {
    if constexpr (Bits == 8) {
      // Unsigned 8-bit samples are centred on 128. Shifting them to the 16-bit scale lets both
      // depths share one gain path: 0 becomes -32768, 128 becomes 0 and 255 becomes 32512.
      return (static_cast<int32_t>(b.data[f * Channels + c]) - 128) << 8;
    } else {
      return reinterpret_cast<const int16_t*>(b.data.data())[f * Channels + c];
    }
  };
  uint64_t pos = b.pos;
  for (int i = 0; i < frames; ++i) {
    int64_t idx = static_cast<int64_t>(pos >> 32);
    if (idx >= n) {
      if (!b.loop) {
        b.playing = false;
        b.pos = 0;
        return;
      }
      // A loop shorter than one step can be passed more than once per device frame.
      pos %= static_cast<uint64_t>(n) << 32;
      idx = static_cast<int64_t>(pos >> 32);
    }
    // The last frame of a loop blends into frame 0, so the seam is interpolated too. A one-shot
    // has nothing after its last frame and holds it.
    int64_t next = idx + 1 < n ? idx + 1 : (b.loop ? 0 : idx);
    int32_t frac = static_cast<int32_t>((pos >> 16) & 0xFFFF);
    int32_t l0 = get(idx, 0), l1 = get(next, 0);
    int32_t l = Blend(l0, l1, frac);
    int32_t r = l;
    if constexpr (Channels == 2) r = Blend(get(idx, 1), get(next, 1), frac);
    // Sums stay in 32 bits and are not clamped here, so loud buffers can still cancel each other
    // out before mix_locked limits the total.
    acc[2 * i] += static_cast<int32_t>((static_cast<int64_t>(l) * gain) >> 16);
    acc[2 * i + 1] += static_cast<int32_t>((static_cast<int64_t>(r) * gain) >> 16);
    pos += b.step;
  }
  // A one-shot that ends exactly with this block stops now, not on the next pass, as it does in
  // advance. A loop may keep a cursor past its end; the next pass wraps it.
  if (static_cast<int64_t>(pos >> 32) >= n && !b.loop) {
    b.playing = false;
    b.pos = 0;
    return;
  }
  b.pos = pos;
}

void mix_locked(Mixer& m, int16_t* out, int frames) {
  if (frames <= 0) return;
  if (!out) {
    for (Buffer& b : m.buffers)
      if (b.used && b.playing) advance(b, frames);
    return;
  }
  // The scratch buffer only grows, so passes of a steady size do not allocate again inside the
  // device callback.
  if (static_cast<int>(m.accum.size()) < frames * 2) m.accum.resize(frames * 2);
  int32_t* acc = m.accum.data();
  std::fill(acc, acc + frames * 2, 0);
  for (Buffer& b : m.buffers) {
    if (!b.used || !b.playing || b.frames == 0) continue;
    // A silent buffer still moves on, so it ends or loops on time and is at the right place if its
    // level is raised later.
    if (b.gain == 0) {
      advance(b, frames);
      continue;
    }
    if (b.format.bits == 16) {
      if (b.format.channels == 2) mix_into<16, 2>(b, acc, frames);
      else mix_into<16, 1>(b, acc, frames);
    } else {
      if (b.format.channels == 2) mix_into<8, 2>(b, acc, frames);
      else mix_into<8, 1>(b, acc, frames);
    }
  }
  for (int i = 0; i < frames * 2; ++i) out[i] = static_cast<int16_t>(std::clamp(acc[i], -32768, 32767));
}

// Headless: the cursors follow the virtual clock, caught up whenever a buffer is looked at.
void catch_up(Mixer& m) {
  if (m.mode != Mode::Headless) return;
  uint32_t now = ticks_peek();
  // Unsigned subtraction stays correct when the tick counter wraps around.
  uint32_t elapsed = now - m.last_ticks;
  m.last_ticks = now;
  uint64_t total = static_cast<uint64_t>(elapsed) * kAudioRate + m.tick_remainder;
  // Carries the part of a frame that whole milliseconds leave over. One millisecond is 44.1
  // frames: 44 are played and 100 is kept, so ten such steps give 441 frames and not 440.
  m.tick_remainder = total % 1000;
  mix_locked(m, nullptr, static_cast<int>(std::min<uint64_t>(total / 1000, 1u << 30)));
}

void sdl_pull(void*, Uint8* stream, int len) {
  Mixer& m = mixer();
  std::lock_guard<std::mutex> g(m.lock);
  mix_locked(m, reinterpret_cast<int16_t*>(stream), len / (2 * kAudioChannels));
}

// The sound libraries below SDL write their own error lines while they look for a card; on a
// machine without one that is a screenful that reads like a crash. They are kept off the error
// stream, and the program says once that it goes on without sound.
SDL_AudioDeviceID open_sdl_device() {
  std::fflush(stderr);
  const int saved = dup(STDERR_FILENO);
  const int quiet = open("/dev/null", O_WRONLY | O_CLOEXEC);
  if (saved >= 0 && quiet >= 0) dup2(quiet, STDERR_FILENO);
  SDL_AudioDeviceID device = 0;
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) == 0) {
    SDL_AudioSpec want{};
    want.freq = kAudioRate;
    want.format = AUDIO_S16SYS;
    want.channels = kAudioChannels;
    want.samples = 1024;
    want.callback = sdl_pull;
    SDL_AudioSpec have{};
    // With no format changes allowed, SDL converts for the card if it must, and sdl_pull can rely
    // on 16-bit stereo at kAudioRate.
    device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (device == 0) SDL_QuitSubSystem(SDL_INIT_AUDIO);
  }
  std::fflush(stderr);
  if (saved >= 0 && quiet >= 0) dup2(saved, STDERR_FILENO);
  if (saved >= 0) close(saved);
  if (quiet >= 0) close(quiet);
  return device;
}

void say_no_sound_once() {
  static std::atomic<bool> said{false};
  if (!said.exchange(true)) std::fprintf(stderr, "No sound device found: the game goes on without sound.\n");
}

bool open_as(Mode mode) {
  Mixer& m = mixer();
  std::lock_guard<std::mutex> g(m.lock);
  // Later opens only count. The mode of the first one stays in force, even if another was asked
  // for.
  if (m.open_count > 0) {
    ++m.open_count;
    return true;
  }
  if (mode == Mode::Sdl) {
    m.device = open_sdl_device();
    if (m.device == 0) {
      say_no_sound_once();
      return false;
    }
    // SDL opens devices paused. A callback that starts now waits for the mixer lock until the mode
    // and count below are set.
    SDL_PauseAudioDevice(m.device, 0);
  }
  if (mode == Mode::Headless) {
    // Starts the clock at the moment of opening, so time that passed before is not played.
    m.last_ticks = ticks_peek();
    m.tick_remainder = 0;
  }
  m.mode = mode;
  m.open_count = 1;
  return true;
}

}  // namespace

bool audio_format_supported(const AudioFormat& f) {
  return (f.channels == 1 || f.channels == 2) && (f.bits == 8 || f.bits == 16) && f.rate >= 1000 &&
         f.rate <= 192000;
}

bool audio_open() { return open_as(headless() ? Mode::Headless : Mode::Sdl); }
bool audio_open_unplugged() { return open_as(Mode::Unplugged); }

void audio_close() {
  Mixer& m = mixer();
  SDL_AudioDeviceID device = 0;
  {
    std::lock_guard<std::mutex> g(m.lock);
    if (m.open_count == 0) return;
    if (--m.open_count > 0) return;
    device = m.device;
    m.device = 0;
    m.mode = Mode::Closed;
    for (Buffer& b : m.buffers) {
      // The slots outlive the close, so the generation must change here for old handles to stay
      // dead after a reopen.
      if (b.used) ++b.generation;
      b.used = false;
      b.data = {};
    }
  }
  // Closing waits for the pull callback, which takes the mixer lock: never hold it here.
  if (device) {
    SDL_CloseAudioDevice(device);
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
  }
}

bool audio_is_open() {
  Mixer& m = mixer();
  std::lock_guard<std::mutex> g(m.lock);
  return m.open_count > 0;
}

AudioBuffer audio_create(const AudioFormat& f, int32_t bytes) {
  if (!audio_format_supported(f) || bytes < f.block_align()) return 0;
  Mixer& m = mixer();
  std::lock_guard<std::mutex> g(m.lock);
  if (m.open_count == 0) return 0;
  catch_up(m);
  size_t slot = 0;
  while (slot < m.buffers.size() && m.buffers[slot].used) ++slot;
  // The slot plus one has to fit the handle's low 16 bits, so 0xFFFE is the last usable slot.
  if (slot >= 0xFFFF) return 0;
  if (slot == m.buffers.size()) m.buffers.emplace_back();
  Buffer& b = m.buffers[slot];
  uint16_t generation = b.generation;
  b = Buffer{};
  b.generation = generation;
  b.used = true;
  b.format = f;
  // A partial block at the end is dropped: 10 bytes of 16-bit stereo give 2 frames and 8 bytes of
  // data. The size check above ensures at least one frame, which the modulo in advance depends on.
  b.frames = bytes / f.block_align();
  b.data.assign(static_cast<size_t>(b.frames * f.block_align()), f.bits == 8 ? 0x80 : 0);
  // A 22,050 Hz buffer gets 0x80000000, half a source frame per device frame.
  b.step = (static_cast<uint64_t>(f.rate) << 32) / kAudioRate;
  return static_cast<AudioBuffer>((static_cast<int32_t>(generation) << 16) | static_cast<int32_t>(slot + 1));
}

void audio_release(AudioBuffer h) {
  Mixer& m = mixer();
  std::lock_guard<std::mutex> g(m.lock);
  if (Buffer* b = find(m, h)) {
    b->used = false;
    b->playing = false;
    b->data = {};
    ++b->generation;
  }
}

bool audio_write(AudioBuffer h, int32_t offset, const void* data, int32_t n) {
  Mixer& m = mixer();
  std::lock_guard<std::mutex> g(m.lock);
  Buffer* b = find(m, h);
  if (!b || offset < 0 || n < 0 || static_cast<size_t>(n) > b->data.size() ||
      static_cast<size_t>(offset) >= b->data.size())
    return false;
  catch_up(m);
  // As n is at most the buffer's size, one wrap is enough. With 100 bytes, offset 80 and n = 50,
  // 20 bytes go to the end and 30 to the start.
  size_t first = std::min(static_cast<size_t>(n), b->data.size() - offset);
  std::memcpy(b->data.data() + offset, data, first);
  std::memcpy(b->data.data(), static_cast<const uint8_t*>(data) + first, n - first);
  return true;
}

bool audio_play(AudioBuffer h, bool loop) {
  Mixer& m = mixer();
  std::lock_guard<std::mutex> g(m.lock);
  Buffer* b = find(m, h);
  if (!b) return false;
  // Must come before playing is set, or the buffer would be moved on by time that passed before it
  // started.
  catch_up(m);
  b->loop = loop;
  b->playing = true;
  return true;
}

void audio_stop(AudioBuffer h) {
  Mixer& m = mixer();
  std::lock_guard<std::mutex> g(m.lock);
  if (Buffer* b = find(m, h)) {
    // Plays out the time up to now first, so the cursor rests where the stop happened.
    catch_up(m);
    b->playing = false;
  }
}

bool audio_is_playing(AudioBuffer h) {
  Mixer& m = mixer();
  std::lock_guard<std::mutex> g(m.lock);
  Buffer* b = find(m, h);
  if (!b) return false;
  catch_up(m);
  return b->playing;
}

void audio_set_position(AudioBuffer h, int32_t offset) {
  Mixer& m = mixer();
  std::lock_guard<std::mutex> g(m.lock);
  Buffer* b = find(m, h);
  if (!b) return;
  catch_up(m);
  // Rounds down to a whole frame and keeps the cursor inside the data: offset 10 in 16-bit stereo
  // is frame 2, and an offset past the end becomes the last frame.
  int64_t frame = std::clamp<int64_t>(offset / b->format.block_align(), 0, b->frames - 1);
  b->pos = static_cast<uint64_t>(frame) << 32;
}

int32_t audio_position(AudioBuffer h) {
  Mixer& m = mixer();
  std::lock_guard<std::mutex> g(m.lock);
  Buffer* b = find(m, h);
  if (!b) return -1;
  catch_up(m);
  int64_t frame = static_cast<int64_t>(b->pos >> 32);
  // A loop's cursor can rest past the end between mixing passes; it is reported as the start.
  if (frame >= b->frames) frame = 0;
  return static_cast<int32_t>(frame * b->format.block_align());
}

void audio_set_attenuation(AudioBuffer h, int32_t hundredths_db) {
  Mixer& m = mixer();
  std::lock_guard<std::mutex> g(m.lock);
  if (Buffer* b = find(m, h)) {
    catch_up(m);
    b->attenuation = std::clamp(hundredths_db, kAttenuationMin, kAttenuationMax);
    b->gain = gain_of(b->attenuation);
  }
}

int32_t audio_attenuation(AudioBuffer h) {
  Mixer& m = mixer();
  std::lock_guard<std::mutex> g(m.lock);
  Buffer* b = find(m, h);
  return b ? b->attenuation : kAttenuationMin;
}

uint32_t audio_clock_ms() { return ticks_peek(); }

namespace {

// Where idle streams sleep. A generation count tells a wake from a spurious return.
struct Waker {
  std::mutex lock;
  std::condition_variable cv;
  uint64_t generation = 0;
};

Waker& waker() {
  static Waker* w = new Waker;
  return *w;
}

}  // namespace

void audio_idle(uint32_t up_to_ms) {
  bool is_headless;
  {
    Mixer& m = mixer();
    std::lock_guard<std::mutex> g(m.lock);
    is_headless = m.mode == Mode::Headless;
  }
  if (is_headless || up_to_ms <= 1) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return;
  }
  Waker& w = waker();
  std::unique_lock<std::mutex> g(w.lock);
  // Read under the lock, so a later wake is noticed even if this thread is not yet asleep. A wake
  // that came before this call does not shorten the wait.
  const uint64_t seen = w.generation;
  w.cv.wait_for(g, std::chrono::milliseconds(up_to_ms), [&] { return w.generation != seen; });
}

void audio_wake() {
  Waker& w = waker();
  {
    std::lock_guard<std::mutex> g(w.lock);
    ++w.generation;
  }
  w.cv.notify_all();
}

void audio_mix(int16_t* out, int frames) {
  Mixer& m = mixer();
  bool unplugged;
  {
    std::lock_guard<std::mutex> g(m.lock);
    mix_locked(m, out, frames);
    // Noted under the lock but acted on after it is released, so the mixer lock is not held while
    // the waker's is taken.
    unplugged = m.mode == Mode::Unplugged;
  }
  // Unplugged, the caller moves the cursors at its own pace, not the clock's: a stream waiting
  // for room looks again after every pass.
  if (unplugged) audio_wake();
}

}  // namespace plat
