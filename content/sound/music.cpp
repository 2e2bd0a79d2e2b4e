// The music: short looping pieces on pentatonic scales, one per track number, each with its own
// tempo, mood and instruments, plus the movies' soundtracks. 44,100 Hz stereo.
#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "soundgen.h"
#include "synth.h"

namespace soundgen {
namespace {

using synth::Bus;
using synth::drum;
using synth::noise;
using synth::note;
using synth::note_hz;
using synth::Rng;
using synth::Voice;

struct Style {
  int bpm;
  double key;        // semitones from A4 of the tonic
  bool minor;
  Voice lead, counter;
  int drums;         // 0 none, 1 light, 2 march, 3 battle, 4 gallop
  double pad;        // pad level
  double seconds;    // about this long
};

const std::map<int, Style>& styles() {
  static const std::map<int, Style> s = {
      {30, {92, 3, false, Voice::Pluck, Voice::Flute, 1, 0.18, 30}},     // start menu
      {31, {72, 0, false, Voice::Flute, Voice::Bell, 0, 0.22, 30}},      // stage intro and ending
      {40, {112, 5, false, Voice::Pluck, Voice::Marimba, 1, 0.14, 28}},  // board tracks
      {50, {104, 3, false, Voice::Marimba, Voice::Flute, 1, 0.14, 28}},
      {60, {118, 7, false, Voice::Reed, Voice::Pluck, 1, 0.12, 28}},
      {70, {96, -2, false, Voice::Flute, Voice::Pluck, 1, 0.16, 30}},
      {80, {108, 2, false, Voice::Bell, Voice::Pluck, 1, 0.14, 28}},
      {81, {100, 0, true, Voice::Reed, Voice::Brass, 2, 0.16, 26}},      // siege entry
      {90, {150, 5, false, Voice::Pluck, Voice::Reed, 4, 0.10, 24}},     // horse race
      {100, {126, 3, false, Voice::Marimba, Voice::Bell, 1, 0.10, 24}},  // dice gamble
      {110, {110, 7, false, Voice::Pluck, Voice::Marimba, 1, 0.12, 26}}, // stores
      {120, {84, 2, false, Voice::Flute, Voice::Pluck, 0, 0.18, 28}},    // study, hotel, hospital
      {130, {98, 0, false, Voice::Marimba, Voice::Flute, 1, 0.14, 28}},  // lobby
      {140, {112, 3, false, Voice::Brass, Voice::Bell, 2, 0.14, 24}},    // ranking
      {160, {132, -3, true, Voice::Reed, Voice::Brass, 3, 0.12, 24}},    // battles
      {170, {140, 2, true, Voice::Brass, Voice::Reed, 3, 0.12, 24}},
  };
  return s;
}

// Degrees of the scale in semitones, two octaves of the pentatonic.
std::vector<double> scale_of(bool minor) {
  std::vector<double> base = minor ? std::vector<double>{0, 3, 5, 7, 10} : std::vector<double>{0, 2, 4, 7, 9};
  std::vector<double> out;
  for (int oct = -1; oct <= 1; ++oct)
    for (double d : base) out.push_back(d + 12 * oct);
  return out;
}

// Chord roots (semitones above the tonic) of a four-bar progression.
std::vector<double> progression(bool minor, Rng& rng) {
  static const std::vector<std::vector<double>> major = {{0, 9, 5, 7}, {0, 5, 9, 7}, {0, 7, 9, 5}, {0, 4, 5, 7}};
  static const std::vector<std::vector<double>> minor_p = {{0, 8, 3, 10}, {0, 10, 8, 7}, {0, 5, 8, 10}};
  const auto& set = minor ? minor_p : major;
  return set[rng.below(static_cast<int>(set.size()))];
}

// A melody bar: rhythm in eighths, pitch index walking over the scale, chord tones on strong beats.
struct Motif {
  std::vector<int> lengths;  // in eighths, summing to 8
  std::vector<int> steps;    // scale steps from the previous note
};

Motif make_motif(Rng& rng) {
  static const std::vector<std::vector<int>> rhythms = {
      {2, 2, 2, 2}, {3, 1, 2, 2}, {2, 1, 1, 2, 2}, {1, 1, 2, 1, 1, 2}, {4, 2, 2}, {2, 2, 4}, {3, 3, 2}};
  Motif m;
  m.lengths = rhythms[rng.below(static_cast<int>(rhythms.size()))];
  for (size_t i = 0; i < m.lengths.size(); ++i) m.steps.push_back(rng.below(5) - 2);
  return m;
}

void compose(Bus& b, const Style& st, Rng& rng, double start, int bars) {
  double beat = 60.0 / st.bpm;
  double eighth = beat / 2;
  auto scale = scale_of(st.minor);
  auto prog = progression(st.minor, rng);
  std::vector<Motif> motifs = {make_motif(rng), make_motif(rng), make_motif(rng)};
  int pos = 5;  // index into scale: the tonic of the middle octave
  for (int bar = 0; bar < bars; ++bar) {
    double t0 = start + bar * 4 * beat;
    double root = st.key + prog[bar % 4];
    bool last = bar == bars - 1;
    // Pad: the chord, held for the bar.
    // The sixth and third of a major key carry minor chords; the third, sixth and seventh of a
    // minor key carry major ones.
    double degree = prog[bar % 4];
    double third = st.minor ? ((degree == 3 || degree == 8 || degree == 10) ? 4 : 3) : ((degree == 4 || degree == 9) ? 3 : 4);
    if (st.pad > 0)
      for (double iv : {0.0, third, 7.0}) note(b, Voice::Pad, t0, 4 * beat, note_hz(root + iv - 12), st.pad, 0);
    // Bass: root on 1, fifth on 3 (root again on the last bar).
    note(b, Voice::Bass, t0, 2 * beat, note_hz(root - 24), 0.45, 0);
    note(b, Voice::Bass, t0 + 2 * beat, 2 * beat, note_hz(root - 24 + (last ? 0 : 7)), 0.38, 0);
    // Melody: phrases of four bars, the second phrase answering the first.
    const Motif& m = last ? motifs[2] : motifs[(bar % 4 == 3) ? 2 : (bar / 2) % 2];
    double t = t0;
    for (size_t i = 0; i < m.lengths.size(); ++i) {
      pos = std::clamp(pos + m.steps[i], 3, static_cast<int>(scale.size()) - 2);
      double pitch = st.key + scale[pos] + 12;
      if (last && i + 1 == m.lengths.size()) pitch = st.key + 12;  // home at the end
      double len = m.lengths[i] * eighth;
      note(b, st.lead, t, len * (st.lead == Voice::Pluck || st.lead == Voice::Bell ? 1.6 : 0.95), note_hz(pitch),
           0.42, -0.25);
      t += len;
    }
    // Counter-line: a note on beats 2 and 4, a third or a sixth under the melody's register.
    if (bar % 2 == 1 || st.counter == Voice::Bell) {
      for (int k : {1, 3}) {
        double p = st.key + scale[std::clamp(pos - 2 + (k == 3 ? 1 : 0), 0, static_cast<int>(scale.size()) - 1)];
        note(b, st.counter, t0 + k * beat, beat * 0.9, note_hz(p + 12), 0.22, 0.35);
      }
    }
    // Percussion.
    for (int k = 0; k < 8; ++k) {
      double tt = t0 + k * eighth;
      switch (st.drums) {
        case 1:
          if (k == 0) drum(b, rng, tt, 0.25, 120, 60, 0.32);
          if (k % 2 == 1) drum(b, rng, tt, 0.06, 900, 650, 0.10, 0.3);
          break;
        case 2:
          if (k % 2 == 0) drum(b, rng, tt, 0.3, 110, 55, k == 0 ? 0.45 : 0.25);
          if (k == 6 || k == 7) drum(b, rng, tt, 0.1, 220, 160, 0.18);
          break;
        case 3:
          if (k == 0 || k == 3 || k == 6) drum(b, rng, tt, 0.45, 85, 42, 0.55);
          if (k % 2 == 1) noise(b, rng, tt, 0.05, 6000, 4000, 1, 0.06, 0.001, 0.4);
          break;
        case 4:
          drum(b, rng, tt, 0.08, 300, 150, k % 2 ? 0.12 : 0.2, -0.2);
          if (k % 4 == 0) drum(b, rng, tt, 0.25, 110, 60, 0.3);
          break;
        default:
          break;
      }
    }
  }
}

// A whole number of four-bar phrases, then a quiet half second: a track that does not loop loses
// its last half ring of sound, and a looping one comes round again without a gap.
void render(Bus& b, const Style& st, uint64_t seed) {
  Rng rng(seed);
  double bar_seconds = 4 * 60.0 / st.bpm;
  int bars = std::max(4, static_cast<int>(st.seconds / bar_seconds + 0.5) / 4 * 4);
  compose(b, st, rng, 0.05, bars);
  synth::room(b, 0.22, 1.2);
  size_t length = static_cast<size_t>((0.05 + bars * bar_seconds + 0.5) * b.rate);
  b.ensure(length);
  b.l.resize(length);
  b.r.resize(length);
  synth::finish(b, 0.8);
}

}  // namespace

std::vector<int> music_tracks() {
  std::vector<int> t;
  for (auto& [n, s] : styles()) t.push_back(n);
  return t;
}

bool make_music(int track, const std::string& wav_path) {
  auto it = styles().find(track);
  if (it == styles().end()) return false;
  Bus b(44100, it->second.seconds, true);
  render(b, it->second, 0xB6E0000u + static_cast<uint64_t>(track) * 7919);
  synth::master_loudness(b, synth::kFileLufs, 0.89, 12);
  return synth::write_wav(wav_path, b);
}

bool make_movie_audio(const std::string& movie, double seconds, const std::string& wav_path) {
  // The opening is the menu's theme on bells; endings are bright, defeats sombre.
  Style st{80, 3, false, Voice::Bell, Voice::Flute, 0, 0.2, seconds};
  if (movie.rfind("lose", 0) == 0) st = Style{66, -3, true, Voice::Flute, Voice::Pluck, 0, 0.22, seconds};
  else if (movie != "open") st = Style{96, 3, false, Voice::Brass, Voice::Bell, 2, 0.18, seconds};
  Bus b(44100, seconds, true);
  Rng rng = Rng::of(movie);
  double bar_seconds = 4 * 60.0 / st.bpm;
  // Whole bars until the picture's end (the last one fades out with it): a soundtrack that stopped
  // a bar early left seconds of silence before the menu's music.
  int bars = std::max(2, static_cast<int>(std::ceil((seconds - 0.3) / bar_seconds)));
  compose(b, st, rng, 0.3, bars);
  synth::room(b, 0.3, 1.4);
  b.l.resize(static_cast<size_t>(seconds * b.rate));
  b.r.resize(b.l.size());
  synth::finish(b, 0.75);
  // Fade the last second so the picture's fade-out and the sound end together.
  size_t fade = static_cast<size_t>(b.rate);
  for (size_t i = 0; i < fade && i < b.frames(); ++i) {
    float g = static_cast<float>(i) / static_cast<float>(fade);
    b.l[b.frames() - 1 - i] *= g;
    b.r[b.frames() - 1 - i] *= g;
  }
  synth::master_loudness(b, synth::kMovieLufs, 0.89, 12);
  return synth::write_wav(wav_path, b);
}

}  // namespace soundgen
