// The game's little synthesiser: instruments, noises, voices and a stereo bus with a room, used to
// make every sound effect, the music and the movie soundtracks. Everything is deterministic.
#pragma once

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

namespace synth {

constexpr double kPi = 3.14159265358979323846;

// A small deterministic generator (xorshift), seeded from a name so each sound is reproducible.
class Rng {
 public:
  explicit Rng(uint64_t seed) : s_(seed ? seed : 0x9E3779B97F4A7C15ull) {}
  static Rng of(const std::string& name);
  uint64_t next() {
    s_ ^= s_ << 13;
    s_ ^= s_ >> 7;
    s_ ^= s_ << 17;
    return s_;
  }
  double uniform() { return static_cast<double>(next() >> 11) / 9007199254740992.0; }  // [0, 1)
  double range(double a, double b) { return a + (b - a) * uniform(); }
  int below(int n) { return n > 0 ? static_cast<int>(next() % static_cast<uint64_t>(n)) : 0; }

 private:
  uint64_t s_;
};

inline double note_hz(double semitones_from_a4) { return 440.0 * std::pow(2.0, semitones_from_a4 / 12.0); }

enum class Voice { Sine, Pluck, Bell, Flute, Reed, Brass, Bass, Marimba, Pad };

// A stereo bus of float samples at one rate. Mono sounds use the left channel only.
struct Bus {
  int rate = 22050;
  bool stereo = false;
  std::vector<float> l, r;

  Bus(int rate_, double seconds, bool stereo_);
  size_t frames() const { return l.size(); }
  void ensure(size_t n);
  // Adds one sample at frame i, panned (-1 left .. 1 right) when stereo.
  void add(size_t i, double v, double pan = 0) {
    if (i >= l.size()) ensure(i + 1);
    if (!stereo) {
      l[i] += static_cast<float>(v);
      return;
    }
    double a = (pan + 1) * kPi / 4;
    l[i] += static_cast<float>(v * std::cos(a) * 1.4142);
    r[i] += static_cast<float>(v * std::sin(a) * 1.4142);
  }
};

// A note of an instrument: start and length in seconds, frequency in Hz.
void note(Bus& b, Voice v, double start, double length, double hz, double amp, double pan = 0);
// Filtered noise: the band-pass centre sweeps from f0 to f1 Hz (q about 0.5 .. 8), with an
// attack and an exponential decay.
void noise(Bus& b, Rng& rng, double start, double length, double f0, double f1, double q, double amp,
           double attack = 0.002, double pan = 0);
// A drum: a sine whose pitch falls from f0 to f1, plus a click of noise.
void drum(Bus& b, Rng& rng, double start, double length, double f0, double f1, double amp, double pan = 0);
// A sung vowel ('a', 'e', 'i', 'o', 'u') from a glottal pulse through three formants, pitch
// gliding f0 -> f1; `rough` adds breath.
void vowel(Bus& b, Rng& rng, double start, double length, char vowel_from, char vowel_to, double f0, double f1,
           double amp, double rough = 0.1, double pan = 0);
// A room: a few damped comb filters and all-passes; `wet` is the share sent to it.
void room(Bus& b, double wet, double size = 1.0);
// Scales to the peak, with a short fade at both ends so nothing clicks.
void finish(Bus& b, double peak);
// The game's loudness target: -18 LUFS as heard at the default volumes. Music and effects play
// through their volume settings (50 %, i.e. -10 dB, by default), movies at full level. So music
// tracks and effects are mastered 10 dB above the target (kFileLufs, reached with a peak limiter)
// and movie soundtracks to the target itself.
constexpr double kHeardLufs = -18.0;
constexpr double kFileLufs = kHeardLufs + 10.0;
constexpr double kMovieLufs = kHeardLufs;
// Integrated loudness (ITU-R BS.1770: K-weighting, 400 ms blocks, absolute and relative gates); a
// sound shorter than one block is measured as one block.
double loudness_lufs(const Bus& b);
// Scales the sound to the loudness, but never so far that a sample passes `peak`.
void normalize_loudness(Bus& b, double lufs, double peak);
// Brings the sound to a loudness its peaks alone would not allow: gain towards `lufs`, then a
// look-ahead limiter holds the peaks at `peak`, reducing by at most `max_reduction_db` (a sharp
// sound stays below the target rather than be flattened). A few rounds, each measured again.
void master_loudness(Bus& b, double lufs, double peak, double max_reduction_db);
// Trims trailing near-silence (keeping `tail` seconds after the last sound).
void trim(Bus& b, double tail);

bool write_wav(const std::string& path, const Bus& b);

}  // namespace synth
