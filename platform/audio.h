// Sound output: our own software mixer behind buffers that behave like the game's sound buffers.
// A buffer holds PCM in its own format and is played from its play cursor, once or looping, at an
// attenuation in hundredths of a decibel. The SDL backend pulls the mix from the sound card; the
// headless backend has a virtual device whose play cursors follow the virtual clock, and nothing
// is heard.
#pragma once

#include <cstdint>

namespace plat {

// The device's own format: 44,100 Hz, 16-bit, stereo.
constexpr int kAudioRate = 44100;
constexpr int kAudioChannels = 2;
// Attenuation range in hundredths of a decibel: 0 is full level, -10000 is silence.
constexpr int32_t kAttenuationMin = -10000;
constexpr int32_t kAttenuationMax = 0;

struct AudioFormat {
  int channels = 2;        // 1 or 2
  int rate = kAudioRate;   // samples per second, 1,000 to 192,000
  int bits = 16;           // 8 (unsigned) or 16 (signed)
  int block_align() const { return channels * bits / 8; }
};
bool audio_format_supported(const AudioFormat& f);

// A buffer handle; 0 is no buffer.
using AudioBuffer = int32_t;

// Opens the device; counted, so every successful open needs one audio_close. False when there is
// no device (the caller then goes on silent).
bool audio_open();
void audio_close();
bool audio_is_open();

// A silent buffer of `bytes` bytes (whole blocks) in the given format; 0 when the device is not
// open, the format is not supported or the size is 0.
AudioBuffer audio_create(const AudioFormat& f, int32_t bytes);
void audio_release(AudioBuffer b);
// Copies n bytes in at offset, wrapping at the buffer's end. False for a bad handle or range.
bool audio_write(AudioBuffer b, int32_t offset, const void* data, int32_t n);
bool audio_play(AudioBuffer b, bool loop);
void audio_stop(AudioBuffer b);  // the play cursor stays
bool audio_is_playing(AudioBuffer b);
void audio_set_position(AudioBuffer b, int32_t offset);
int32_t audio_position(AudioBuffer b);  // the play cursor in bytes, -1 for a bad handle
// Clamped to kAttenuationMin .. kAttenuationMax: the buffers never amplify.
void audio_set_attenuation(AudioBuffer b, int32_t hundredths_db);
int32_t audio_attenuation(AudioBuffer b);

// The clock the play cursors follow, read without moving it (headless: the virtual clock).
uint32_t audio_clock_ms();
// Waits for the cursors to move on: at most `up_to_ms` milliseconds, less when audio_wake is
// called or (unplugged) a mix pass runs. A streaming thread passes the time its buffer can still
// play, so it wakes a few times a second instead of every millisecond. Headless this is a short
// real pause that leaves the virtual clock alone: the cursors move only as fast as the game's own
// clock, so a longer sleep would only let the stream fall behind it.
void audio_idle(uint32_t up_to_ms = 1);
// Ends every audio_idle under way at once (a stream that was stopped need not sleep on).
void audio_wake();

// The mixer itself: mixes `frames` device frames of every playing buffer into out (interleaved
// 16-bit stereo) and moves their cursors; with out null only the cursors move. The device calls
// it; tests and the benchmark call it directly on buffers of a device they did not open.
void audio_mix(int16_t* out, int frames);
// Opens the mixer without any output at all, for tests and benchmarks (cursors move only through
// audio_mix). Counted like audio_open.
bool audio_open_unplugged();

}  // namespace plat
