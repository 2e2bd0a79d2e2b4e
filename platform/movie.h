// Movie playback: MPEG-1 or MPEG-2 video with MP2 or MP3 sound in an MPEG program stream, decoded
// with FFmpeg's libraries. The caller supplies the bytes (its own file object) and a sink that
// shows each frame and says when to stop; the sound goes through the mixer (audio.h).
#pragma once

#include <cstdint>

namespace plat {

struct MovieSource {
  void* ctx = nullptr;
  int32_t (*read)(void* ctx, void* buffer, int32_t n) = nullptr;  // bytes read, 0 at the end
  bool (*seek)(void* ctx, int64_t offset) = nullptr;               // from the start
  int64_t size = 0;
};

struct MovieSink {
  void* ctx = nullptr;
  // A frame scaled to the box, width x height RGB555 pixels packed row by row, due now.
  void (*frame)(void* ctx, const uint16_t* pixels, int width, int height) = nullptr;
  // Asked about once a millisecond; true ends playback.
  bool (*stop_requested)(void* ctx) = nullptr;
};

enum class MovieResult { Ended, Stopped, NotAMovie };

struct MovieStats {
  int frames_shown = 0;
  int frames_decoded = 0;
  int64_t audio_bytes = 0;  // 44,100 Hz 16-bit stereo handed to the mixer
  // Measured on the mixer's play cursor: the most any sound was reached after its time on the
  // movie's clock, and the sound not yet played when the movie returned.
  int64_t audio_late_ms = 0;
  int64_t audio_unplayed_bytes = 0;
};

// Plays the movie paced by the clock of platform.h (the virtual clock when headless) and returns
// when it has ended or the sink asked to stop. The sound plays only when a sound device can be
// opened; without one the movie is silent.
MovieResult play_movie(const MovieSource& source, int width, int height, const MovieSink& sink,
                       MovieStats* stats = nullptr);

}  // namespace plat
