// The content generator's parts: effects, music and movies.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

namespace soundgen {

// Writes every effect under out_dir (snd/000.wav ...); the number written, -1 on failure.
int make_effects(const std::string& out_dir);
std::vector<std::string> effect_names();

std::vector<int> music_tracks();
bool make_music(int track, const std::string& wav_path);

// Movies: "open", "end00".."end02", "lose00".."lose02".
constexpr int kMovieWidth = 800, kMovieHeight = 600, kMovieFps = 25;
double movie_seconds(const std::string& movie);
bool make_movie_audio(const std::string& movie, double seconds, const std::string& wav_path);
// Writes the frames as raw 24-bit RGB to out; false for an unknown movie or a write error.
bool make_movie_frames(const std::string& movie, FILE* out);

}  // namespace soundgen
