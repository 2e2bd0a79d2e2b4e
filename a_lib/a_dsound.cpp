#include "a_lib/a_dsound.h"

#include <mpg123.h>

#include <algorithm>
#include <cstring>
#include <mutex>
#include <vector>

#include "a_lib/a_util.h"
#include "a_lib/a_wingdi.h"
#include "platform/platform.h"

A_DSOUND_DEVICE a_dsound_device;

int a_init_sound(void* window) {
  if (a_dsound_device.open) return 1;
  if (!plat::audio_open()) return 0;  // no device: the game goes on silent
  a_dsound_device.open = 1;
  a_dsound_device.window = window;
  return 1;
}

void a_close_sound() {
  if (!a_dsound_device.open) return;
  a_dsound_device.open = 0;
  a_dsound_device.window = nullptr;
  plat::audio_close();
}

int32_t a_volume_to_attenuation(int32_t percent) {
  int64_t db = static_cast<int64_t>(percent) * 2000 / 100 - 2000;
  return static_cast<int32_t>(std::clamp<int64_t>(db, plat::kAttenuationMin, plat::kAttenuationMax));
}

// ---- Wave sounds -------------------------------------------------------------------------------

int A_WAVE_SOUND::load(const char* name) {
  loaded_ = 0;
  int32_t size = 0;
  A_WAVEFORMATEX* format = nullptr;
  uint8_t* data = nullptr;
  if (a_wave_load(name, &size, &format, &data) != 0) return 0;
  int ok = create_buffer(size, format);
  if (ok && !fill(0, size, data)) {
    free();
    ok = 0;
  }
  A_FREE(format);
  A_FREE(data);
  return ok;
}

int A_WAVE_SOUND::create_buffer(int32_t size, const A_WAVEFORMATEX* format) {
  free();
  if (!format || format->format_tag != A_WAVE_FORMAT_PCM) return 0;
  plat::AudioFormat f;
  f.channels = format->channels;
  f.rate = static_cast<int>(std::min<uint32_t>(format->samples_per_sec, 1u << 30));
  f.bits = format->bits_per_sample;
  buffer_ = plat::audio_create(f, size);
  return buffer_ != 0;
}

int A_WAVE_SOUND::fill(int32_t offset, int32_t length, const void* data) {
  if (!buffer_) return 0;
  return plat::audio_write(buffer_, offset, data, length) ? 1 : 0;
}

void A_WAVE_SOUND::free() {
  if (!buffer_) return;
  plat::audio_stop(buffer_);
  plat::audio_release(buffer_);
  buffer_ = 0;
}

int A_WAVE_SOUND::play(int rewind, int loop) {
  if (!buffer_) return 0;
  plat::audio_stop(buffer_);
  if (rewind) plat::audio_set_position(buffer_, 0);
  return plat::audio_play(buffer_, loop != 0) ? 1 : 0;
}

int A_WAVE_SOUND::is_stopped() { return plat::audio_is_playing(buffer_) ? 0 : 1; }

void A_WAVE_SOUND::stop() {
  if (buffer_) plat::audio_stop(buffer_);
}

void A_WAVE_SOUND::set_volume(int32_t percent) {
  if (buffer_) plat::audio_set_attenuation(buffer_, a_volume_to_attenuation(percent));
}

// ---- MP3 stream --------------------------------------------------------------------------------

namespace {

// A feed decoder that gives 16-bit interleaved PCM at the stream's own rate and channel count.
mpg123_handle* new_decoder() {
  static std::once_flag once;
  std::call_once(once, [] { mpg123_init(); });
  int err = 0;
  mpg123_handle* mh = mpg123_new(nullptr, &err);
  if (!mh) return nullptr;
  // Diagnostics stay out of the game's output.
  mpg123_param(mh, MPG123_ADD_FLAGS, MPG123_QUIET, 0);
  mpg123_format_none(mh);
  const long* rates = nullptr;
  size_t count = 0;
  mpg123_rates(&rates, &count);
  for (size_t i = 0; i < count; ++i) mpg123_format(mh, rates[i], MPG123_MONO | MPG123_STEREO, MPG123_ENC_SIGNED_16);
  if (mpg123_open_feed(mh) != MPG123_OK) {
    mpg123_delete(mh);
    return nullptr;
  }
  return mh;
}

bool frame_found(int r) { return r == MPG123_OK || r == MPG123_NEW_FORMAT; }

}  // namespace

int A_MP3_STREAM::open(const char* name) {
  close();  // never re-initialise a stream whose thread may still run
  bit_rate_ = duration_ = loop_ = 0;
  position_ = 0;
  start_offset_ = 0;
  frames_decoded_ = frames_skipped_ = 0;
  format_ = {};
  open_ = 1;
  mpg123_handle* mh = new_decoder();
  bool ok = mh && name && file_.open_read(name) != 0;
  if (ok) {
    int32_t n = file_.seek(0) ? file_.read(read_buffer_, A_MP3_RING_SIZE) : 0;
    ok = n > 0 && mpg123_feed(mh, read_buffer_, static_cast<size_t>(n)) == MPG123_OK;
    int r = MPG123_NEED_MORE;
    if (ok) {
      do r = mpg123_framebyframe_next(mh);
      while (!frame_found(r) && r != MPG123_NEED_MORE && r != MPG123_DONE && r != MPG123_ERR);
    }
    mpg123_frameinfo fi{};
    ok = ok && frame_found(r) && mpg123_info(mh, &fi) == MPG123_OK;
    // A free-format stream (bit rate 0) would divide by zero in every timing formula: refuse it.
    ok = ok && fi.bitrate > 0 && fi.rate > 0;
    if (ok) {
      bit_rate_ = fi.bitrate;
      int channels = fi.mode == MPG123_M_MONO ? 1 : 2;
      format_.format_tag = A_WAVE_FORMAT_PCM;
      format_.channels = static_cast<uint16_t>(channels);
      format_.samples_per_sec = static_cast<uint32_t>(fi.rate);
      format_.bits_per_sample = 16;
      format_.block_align = static_cast<uint16_t>(channels * 2);
      format_.avg_bytes_per_sec = static_cast<uint32_t>(fi.rate * channels * 2);
      duration_ = file_.size() / bit_rate_ * 8;
      plat::AudioFormat f{channels, static_cast<int>(fi.rate), 16};
      ring_ = plat::audio_create(f, A_MP3_RING_SIZE);
      ok = ring_ != 0;
    }
  }
  if (mh) mpg123_delete(mh);
  if (ok) return 1;
  open_ = 0;
  bit_rate_ = 0;
  file_.close();
  plat::message_box("error", "failed to open MP3");
  return 0;
}

int A_MP3_STREAM::play(int32_t start_ms, int loop) {
  if (!open_ || play_state() != A_MP3_STOPPED || thread_running()) return 0;
  plat::audio_stop(ring_);
  loop_ = loop;
  frames_decoded_ = frames_skipped_ = 0;
  // Playback from 0 waits the time that 8,192 bytes of MPEG data take.
  start_offset_ = start_ms - 65536 / bit_rate_;
  // What the thread will count from, so no reading between here and its start shows the last play.
  position_ = start_offset_ < 0 ? static_cast<int32_t>(static_cast<int64_t>(start_offset_) * bit_rate_ / 8) : 0;
  // The lead-in counts from this call, however late the thread is scheduled.
  lead_in_start_.store(plat::audio_clock_ms(), std::memory_order_relaxed);
  play_state_.store(A_MP3_STARTED, std::memory_order_release);
  // Marked running before the thread exists: a thread that ends at once clears the mark itself.
  thread_id_.store(1, std::memory_order_release);
  // Nothing of the game waits on the music: the headless clock need not hand it turns.
  if (a_spawn_thread(&A_MP3_STREAM::thread_proc, this, /*awaited=*/false) == -1) {
    thread_id_.store(0, std::memory_order_release);
    stop();
    return 0;
  }
  return 1;
}

void A_MP3_STREAM::stop() {
  if (!open_) return;
  if (play_state() == A_MP3_STOPPED && !thread_running()) return;
  plat::audio_stop(ring_);
  play_state_.store(A_MP3_STOPPED, std::memory_order_release);
  plat::audio_wake();
  // Every wait of the thread watches the play state and is woken above, so it ends within a few
  // milliseconds; the bound only keeps a broken thread from hanging the game.
  uint64_t give_up = plat::real_ms() + 5000;
  while (thread_running() && plat::real_ms() < give_up) plat::audio_idle();
  if (thread_running()) a_log("mp3 stream thread did not stop");
  // The thread may have started the buffer after the first stop; it must not go on looping.
  plat::audio_stop(ring_);
}

int A_MP3_STREAM::close() {
  if (!open_) return 0;
  stop();
  plat::audio_release(ring_);
  ring_ = 0;
  open_ = 0;
  file_.close();
  return 1;
}

int32_t A_MP3_STREAM::get_position() {
  if (play_state() == A_MP3_STOPPED || bit_rate_ <= 0) return 0;
  return static_cast<int32_t>(static_cast<int64_t>(position_.load()) * 8 / bit_rate_);
}

void A_MP3_STREAM::set_volume(int32_t percent) {
  if (ring_) plat::audio_set_attenuation(ring_, a_volume_to_attenuation(percent));
}

void A_MP3_STREAM::thread_proc(void* self) {
  static_cast<A_MP3_STREAM*>(self)->stream();
  a_end_thread();
}

// Free bytes of the ring ahead of the write offset; -1 when the buffer is gone (device closed).
int32_t A_MP3_STREAM::free_space(int32_t write_offset) {
  int32_t cursor = plat::audio_position(ring_);
  if (cursor < 0) return -1;
  int32_t space = cursor - write_offset;
  return space <= 0 ? space + A_MP3_RING_SIZE : space;
}

// Sleeps until the ring has more than `bytes` free; false when playback was stopped meanwhile.
// A closed device stops playback: there is nothing left to play into. A full ring holds most of a
// second of sound, so the thread sleeps until an eighth of it more than it needs has played out
// and then decodes that much at once, a handful of wake-ups a second.
bool A_MP3_STREAM::wait_for_space(int32_t write_offset, int32_t bytes) {
  const int64_t bytes_per_second =
      std::max<int64_t>(1, static_cast<int64_t>(format_.avg_bytes_per_sec));
  while (play_state() != A_MP3_STOPPED) {
    uint32_t now = plat::audio_clock_ms();  // read first: the cursor below is at least this late
    int32_t space = free_space(write_offset);
    if (space < 0) {
      play_state_.store(A_MP3_STOPPED, std::memory_order_release);
      return false;
    }
    if (space > bytes) return true;
    idle_clock_.store(now, std::memory_order_release);
    int64_t wanted = static_cast<int64_t>(bytes) - space + A_MP3_RING_SIZE / 8;
    plat::audio_idle(static_cast<uint32_t>(std::clamp<int64_t>(wanted * 1000 / bytes_per_second, 1, 100)));
  }
  return false;
}

void A_MP3_STREAM::stream() {
  // Lead-in: the position counts up from below zero until the start offset is reached.
  int32_t offset = start_offset_.load();
  if (offset < 0) {
    uint32_t t0 = lead_in_start_.load(std::memory_order_relaxed);
    while (play_state() != A_MP3_STOPPED) {
      uint32_t now = plat::audio_clock_ms();
      int64_t p = (static_cast<int64_t>(offset) + static_cast<int32_t>(now - t0)) * bit_rate_ / 8;
      position_ = static_cast<int32_t>(p);
      if (p >= 0) break;
      idle_clock_.store(now, std::memory_order_release);
      // The lead-in ends when the clock reaches the start offset: sleep until then.
      plat::audio_idle(static_cast<uint32_t>(std::clamp<int64_t>(-p * 8 / std::max(1, bit_rate_), 1, 100)));
    }
  }
  position_ = 0;
  std::vector<unsigned char> zeros(A_MP3_RING_SIZE, 0);
  plat::audio_set_position(ring_, 0);
  plat::audio_write(ring_, 0, zeros.data(), A_MP3_RING_SIZE);
  int32_t w = 0;
  bool started = false;

  while (play_state() != A_MP3_STOPPED) {  // one pass per play-through
    mpg123_handle* mh = new_decoder();
    if (!mh || !file_.seek(0)) {
      if (mh) mpg123_delete(mh);
      break;
    }
    while (play_state() != A_MP3_STOPPED) {
      int32_t n = file_.read(read_buffer_, A_MP3_RING_SIZE);
      if (n <= 0) {  // end of the file: let the ring drain to half before the pass ends
        wait_for_space(w, A_MP3_SCRATCH_SIZE);
        break;
      }
      mpg123_feed(mh, read_buffer_, static_cast<size_t>(n));
      for (;;) {
        int r = mpg123_framebyframe_next(mh);
        if (!frame_found(r)) {
          if (r == MPG123_NEED_MORE || r == MPG123_DONE || r == MPG123_ERR) break;
          continue;
        }
        mpg123_frameinfo fi{};
        mpg123_info(mh, &fi);
        bool skip = static_cast<int64_t>(position_.load()) * 8 <
                    static_cast<int64_t>(bit_rate_) * start_offset_.load();
        position_ += fi.framesize;
        if (skip) {
          ++frames_skipped_;
          continue;
        }
        off_t sample = 0;
        unsigned char* pcm = nullptr;
        size_t bytes = 0;
        r = mpg123_framebyframe_decode(mh, &sample, &pcm, &bytes);
        ++frames_decoded_;
        if (!frame_found(r) || bytes == 0 || bytes > A_MP3_SCRATCH_SIZE) continue;
        if (!wait_for_space(w, static_cast<int32_t>(bytes))) break;
        plat::audio_write(ring_, w, pcm, static_cast<int32_t>(bytes));
        w += static_cast<int32_t>(bytes);
        if (w >= A_MP3_RING_SIZE) w -= A_MP3_RING_SIZE;
        if (!started) {
          started = true;
          int32_t expected = A_MP3_STARTED;
          play_state_.compare_exchange_strong(expected, A_MP3_PLAYING);
          plat::audio_play(ring_, true);
          plat::audio_set_position(ring_, 0);
          start_offset_ = 0;  // later passes skip nothing
        }
      }
    }
    mpg123_delete(mh);
    if (!loop_) {
      plat::audio_stop(ring_);
      play_state_.store(A_MP3_STOPPED, std::memory_order_release);
      break;
    }
  }
  thread_id_.store(0, std::memory_order_release);
}
