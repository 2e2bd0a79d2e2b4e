// lr_soundgen: writes the game's sound effects, music tracks (as WAV for the MP3 encoder) and the
// movies' pictures and soundtracks.
//   lr_soundgen effects DIR            every effect under DIR (snd/000.wav ...)
//   lr_soundgen music TRACK FILE.wav   one music track
//   lr_soundgen movie-audio NAME FILE.wav
//   lr_soundgen movie-frames NAME      raw 800x600 RGB frames at 25 per second on stdout
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "soundgen.h"

int main(int argc, char** argv) {
  std::string mode = argc > 1 ? argv[1] : "";
  if (mode == "effects" && argc == 3) {
    int n = soundgen::make_effects(argv[2]);
    return n > 0 ? 0 : 1;
  }
  if (mode == "music" && argc == 4) {
    if (soundgen::make_music(std::atoi(argv[2]), argv[3])) return 0;
    std::fprintf(stderr, "lr_soundgen: no music track %s\n", argv[2]);
    return 1;
  }
  if (mode == "movie-audio" && argc == 4) {
    double s = soundgen::movie_seconds(argv[2]);
    return s > 0 && soundgen::make_movie_audio(argv[2], s, argv[3]) ? 0 : 1;
  }
  if (mode == "movie-frames" && argc == 3) return soundgen::make_movie_frames(argv[2], stdout) ? 0 : 1;
  std::fprintf(stderr, "usage: lr_soundgen effects DIR | music TRACK FILE.wav | movie-audio NAME FILE.wav | "
                       "movie-frames NAME\n");
  return 2;
}
