// Every sound effect the game plays, by file name: button taps, dice, coins, fanfares, voices,
// battle noises and event stings. 22,050 Hz mono.
#include <cstdio>
#include <filesystem>
#include <functional>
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
using synth::vowel;

using Recipe = std::function<void(Bus&, Rng&)>;

// Semitones from A4 of the notes the effects use (a major pentatonic around C).
constexpr double G4 = -2, A4n = 0, C5 = 3, D5 = 5, E5 = 7, G5 = 10, A5 = 12, C6 = 15, D6 = 17, E6 = 19, G6 = 22;
// Eb4 sits three semitones above C4 (-9 to -6), so a falling G4, Eb4, C4 gives the minor colour of
// the defeat stings, where E4 would sound major.
constexpr double C4 = -9, E4 = -5, Eb4 = -6, G3 = -14, C3 = -21;

// Starts the notes step seconds apart but gives each one len seconds, so with len above step they
// ring over one another. With step 0.06 and len 0.3, five notes start at 0, 0.06, 0.12, 0.18 and
// 0.24, and the last is asked to run until 0.54.
void arpeggio(Bus& b, Voice v, double start, double step, std::initializer_list<double> semis, double len,
              double amp) {
  double t = start;
  for (double s : semis) {
    note(b, v, t, len, note_hz(s), amp);
    t += step;
  }
}

// A single noise sweep from f0 to f1: rising if f1 is the higher, falling otherwise. The last
// argument is tied to the length, so a 0.16 s whoosh passes 0.064 and a longer one keeps the same
// proportion.
void whoosh(Bus& b, Rng& r, double start, double len, double f0, double f1, double amp) {
  noise(b, r, start, len, f0, f1, 1.5, amp, len * 0.4);
}

// Two bell notes at random, unrelated pitches, the second 4 ms late, under a short falling noise
// burst. The pitches come from r, so two clashes in one recipe differ. Each draw is in its own
// statement, which fixes their order; swapping the first two lines would change the pitches drawn.
void clash(Bus& b, Rng& r, double start, double amp) {
  note(b, Voice::Bell, start, 0.5, r.range(850, 1100), amp * 0.6);
  note(b, Voice::Bell, start + 0.004, 0.4, r.range(1300, 1700), amp * 0.4);
  noise(b, r, start, 0.12, 5000, 2500, 0.8, amp * 0.8);
}

// The noise tail runs 20 percent longer than the drum, so a boom outlasts its len: 0.6 asks for
// 0.72 s of noise. Leave that margin when placing something after it.
void boom(Bus& b, Rng& r, double start, double len, double amp) {
  drum(b, r, start, len, 90, 32, amp);
  noise(b, r, start, len * 1.2, 900, 90, 0.7, amp * 0.9, 0.004);
}

// Plays the notes detached, each filling 90 percent of its step, then holds the last for last_len
// and doubles it an octave lower at half level. For {G4, C5, E5} with step 0.12 and last_len 0.45,
// the starts are 0, 0.12 and 0.24, the lengths 0.108, 0.108 and 0.45, and E4 joins the final E5.
void fanfare(Bus& b, double start, std::initializer_list<double> semis, double step, double last_len, double amp) {
  double t = start;
  size_t i = 0;
  for (double s : semis) {
    // The last note is found by position, not by pitch, because a list may repeat its final pitch
    // earlier, as {G4, C5, E5, G5, E5, G5} does. The increment comes first so that the count
    // reaches size() on the final note.
    bool last = ++i == semis.size();
    note(b, Voice::Brass, t, last ? last_len : step * 0.9, note_hz(s), amp);
    if (last) note(b, Voice::Brass, t, last_len, note_hz(s - 12), amp * 0.5);
    t += step;
  }
}

void chord(Bus& b, Voice v, double start, double len, std::initializer_list<double> semis, double amp) {
  for (double s : semis) note(b, v, start, len, note_hz(s), amp);
}

// One stride every 0.42 s, each of three quick hits. Stopping 0.3 s early leaves room for a whole
// stride, whose last hit ends 0.29 s after its start. For 4.0 seconds that gives nine strides, the
// last starting at 3.36; for 0.3 seconds or less nothing is played.
void gallop(Bus& b, Rng& r, double seconds) {
  for (double t = 0; t < seconds - 0.3; t += 0.42) {
    for (double d : {0.0, 0.09, 0.2}) drum(b, r, t + d, 0.09, r.range(260, 320), 120, 0.6);
    noise(b, r, t, 0.05, 2500, 1500, 1, 0.15);
  }
}

// Maps each output path, relative to the output folder, to the recipe that draws it. Building the
// map makes no sound: the recipes run later, in make_effects, after this function has returned.
// They must therefore hold loop variables by value, as a reference to one would dangle by then.
std::map<std::string, Recipe> catalogue() {
  std::map<std::string, Recipe> m;
  // A name is a key, so adding the same one again replaces the earlier recipe without a warning.
  // Check the numbered loops as well as the single entries before choosing a new name.
  auto add = [&](const std::string& name, Recipe r) { m[name] = std::move(r); };

  // Interface.
  add("snd/000.wav", [](Bus& b, Rng& r) {
    note(b, Voice::Marimba, 0, 0.18, note_hz(G5), 0.8);
    noise(b, r, 0, 0.02, 4000, 3000, 2, 0.2);
  });
  add("snd/001.wav", [](Bus& b, Rng&) {
    note(b, Voice::Marimba, 0, 0.15, note_hz(E5), 0.7);
    note(b, Voice::Marimba, 0.07, 0.2, note_hz(C5), 0.7);
  });
  // Nine clicks at uneven gaps, then one lower knock. t has already moved past the ninth click
  // when the loop ends, so the knock lands between about 0.34 and 0.7 s, depending on the draws.
  add("snd/002.wav", [](Bus& b, Rng& r) {
    double t = 0;
    for (int i = 0; i < 9; ++i) {
      noise(b, r, t, 0.035, r.range(2200, 3600), 1800, 5, 0.8);
      drum(b, r, t, 0.04, r.range(700, 900), 500, 0.25);
      t += r.range(0.035, 0.075);
    }
    drum(b, r, t + 0.02, 0.08, 600, 400, 0.4);
  });
  add("snd/045.wav", [](Bus& b, Rng& r) {
    for (int i = 0; i < 3; ++i) noise(b, r, i * 0.05, 0.035, r.range(2400, 3400), 1900, 5, 0.8);
  });
  add("snd/055.wav", [](Bus& b, Rng&) {
    note(b, Voice::Sine, 0, 0.1, 330, 0.7);
    note(b, Voice::Sine, 0.1, 0.14, 262, 0.7);
  });
  add("snd/048.wav", [](Bus& b, Rng&) {
    note(b, Voice::Reed, 0, 0.11, 220, 0.6);
    note(b, Voice::Reed, 0.16, 0.14, 208, 0.6);
  });
  add("snd/075.wav", [](Bus& b, Rng& r) { noise(b, r, 0, 0.03, 3200, 2600, 6, 0.9); });
  add("snd/061.wav", [](Bus& b, Rng& r) {
    drum(b, r, 0, 0.08, 900, 500, 0.6);
    note(b, Voice::Bell, 0.03, 0.5, note_hz(A5), 0.4);
  });

  // The board.
  add("snd/014.wav", [](Bus& b, Rng& r) {
    drum(b, r, 0, 0.12, 190, 110, 0.8);
    noise(b, r, 0, 0.04, 1200, 600, 1, 0.15);
  });
  add("snd/015.wav", [](Bus& b, Rng& r) { whoosh(b, r, 0, 0.16, 600, 2600, 0.9); });
  add("snd/016.wav", [](Bus& b, Rng&) {
    note(b, Voice::Marimba, 0, 0.2, note_hz(C6), 0.6);
    note(b, Voice::Bell, 0.02, 0.4, note_hz(G6), 0.25);
  });
  add("snd/017.wav", [](Bus& b, Rng& r) {
    note(b, Voice::Bell, 0, 0.35, note_hz(E6), 0.4);
    whoosh(b, r, 0, 0.2, 1500, 5000, 0.5);
  });
  add("snd/042.wav", [](Bus& b, Rng&) {
    note(b, Voice::Bell, 0, 0.5, note_hz(E6), 0.45);
    note(b, Voice::Bell, 0.12, 0.6, note_hz(G5), 0.45);
  });
  add("snd/043.wav", [](Bus& b, Rng& r) {
    double t = 0;
    for (int i = 0; i < 6; ++i) {
      note(b, Voice::Bell, t, 0.18, r.range(2600, 4000), 0.35);
      t += r.range(0.035, 0.07);
    }
  });
  add("snd/044.wav", [](Bus& b, Rng&) { arpeggio(b, Voice::Marimba, 0, 0.06, {C5, E5, G5, C6, E6}, 0.3, 0.6); });
  // The noise rolls for 0.6 s and the drum and bell strike at 0.55, just before it ends, so no gap
  // opens between the roll and the hit.
  add("snd/046.wav", [](Bus& b, Rng& r) {
    noise(b, r, 0, 0.6, 320, 520, 9, 0.8, 0.25);
    drum(b, r, 0.55, 0.3, 110, 60, 0.8);
    note(b, Voice::Bell, 0.55, 1.2, note_hz(G4), 0.35);
  });
  add("snd/047.wav", [](Bus& b, Rng&) { fanfare(b, 0, {G4, C5, E5}, 0.12, 0.45, 0.5); });
  add("snd/049.wav", [](Bus& b, Rng&) { arpeggio(b, Voice::Flute, 0, 0.22, {E5, D5, A4n}, 0.32, 0.6); });
  add("snd/069.wav", [](Bus& b, Rng&) {
    note(b, Voice::Pad, 0, 0.9, note_hz(C5), 0.35);
    arpeggio(b, Voice::Bell, 0.05, 0.1, {C6, E6, G6}, 0.6, 0.3);
  });
  add("snd/072.wav", [](Bus& b, Rng&) { fanfare(b, 0, {C5, E5, G5, C6}, 0.11, 0.6, 0.5); });
  add("snd/073.wav", [](Bus& b, Rng& r) {
    note(b, Voice::Pluck, 0, 0.3, note_hz(C5), 0.8);
    noise(b, r, 0, 0.05, 2000, 900, 1, 0.15);
  });
  add("snd/074.wav", [](Bus& b, Rng& r) { noise(b, r, 0, 0.2, 1500, 4200, 0.7, 0.7, 0.05); });
  add("snd/076.wav", [](Bus& b, Rng&) {
    note(b, Voice::Bell, 0, 0.25, 1800, 0.4);
    note(b, Voice::Bell, 0.05, 0.3, 2350, 0.35);
  });
  add("snd/077.wav", [](Bus& b, Rng& r) {
    noise(b, r, 0, 0.12, 3000, 6000, 2, 0.4, 0.06);
    note(b, Voice::Bell, 0.08, 0.7, 1320, 0.45);
  });
  add("snd/078.wav", [](Bus& b, Rng& r) {
    drum(b, r, 0, 0.25, 130, 60, 0.9);
    note(b, Voice::Sine, 0.02, 0.3, 98, 0.3);
  });
  // The two bells are a fifth apart (110 and 165 Hz), the upper one quieter and 10 ms later, so
  // they blend into one large gong stroke.
  add("snd/080.wav", [](Bus& b, Rng& r) {
    drum(b, r, 0, 0.5, 80, 45, 0.7);
    note(b, Voice::Bell, 0, 2.2, 110, 0.5);
    note(b, Voice::Bell, 0.01, 2.0, 165, 0.2);
  });
  add("snd/081.wav", [](Bus& b, Rng& r) {
    drum(b, r, 0, 0.3, 110, 55, 0.6);
    fanfare(b, 0.02, {C5, E5, G5}, 0.1, 0.7, 0.4);
    chord(b, Voice::Brass, 0.32, 0.7, {C4, E4}, 0.25);
  });
  add("snd/082.wav", [](Bus& b, Rng& r) {
    boom(b, r, 0, 0.6, 0.8);
    arpeggio(b, Voice::Brass, 0.1, 0.18, {G4, Eb4, C4}, 0.35, 0.35);
  });
  add("snd/231.wav", [](Bus& b, Rng& r) {
    arpeggio(b, Voice::Flute, 0, 0.2, {G4 + 12, Eb4 + 12, C5}, 0.3, 0.55);
    drum(b, r, 0.6, 0.4, 90, 50, 0.5);
  });

  // Studies, buildings, cards.
  add("snd/020.wav", [](Bus& b, Rng&) { arpeggio(b, Voice::Bell, 0, 0.09, {C5, E5, G5, C6}, 0.7, 0.4); });
  add("snd/021.wav", [](Bus& b, Rng&) { arpeggio(b, Voice::Flute, 0, 0.12, {G5, A5, C6}, 0.35, 0.5); });
  // The knocks start at 0, 0.14 and 0.28 and the chord waits until 0.45, after the last knock has
  // run its 0.1 s.
  add("snd/030.wav", [](Bus& b, Rng& r) {
    for (int i = 0; i < 3; ++i) drum(b, r, i * 0.14, 0.1, 420, 300, 0.6);
    chord(b, Voice::Bell, 0.45, 0.8, {C5, G5}, 0.3);
  });
  add("snd/031.wav", [](Bus& b, Rng& r) {
    noise(b, r, 0, 0.7, 2200, 180, 0.9, 0.9);
    drum(b, r, 0.05, 0.5, 95, 40, 0.7);
  });
  add("snd/070.wav", [](Bus& b, Rng& r) {
    whoosh(b, r, 0, 0.25, 400, 3200, 0.6);
    note(b, Voice::Bell, 0.2, 0.6, note_hz(A5), 0.4);
  });
  add("snd/071.wav", [](Bus& b, Rng& r) {
    whoosh(b, r, 0, 0.25, 300, 2600, 0.6);
    note(b, Voice::Bell, 0.2, 0.6, note_hz(D6), 0.4);
  });
  for (int card = 0; card < 40; ++card) {
    char name[32];
    std::snprintf(name, sizeof name, "snd/%03d.wav", 200 + card);
    // Length, starting pitch, voice, note count and melody are all worked out from the card
    // number. Card 7 gets a 0.24 s whoosh from 920 Hz, then three bell notes, E6, D5 and G5, at
    // 0.12, 0.20 and 0.28.
    add(name, [card](Bus& b, Rng& r) {
      static const double scale[] = {C5, D5, E5, G5, A5, C6, D6, E6};
      // The starting pitch reaches 2840 Hz at card 39, still under 3500, so the sweep rises for
      // the whole set. It also tells apart cards 24 numbers apart, which share their length, voice
      // and notes.
      whoosh(b, r, 0, 0.18 + 0.02 * (card % 4), 500 + 60 * card, 3500, 0.4);
      double t = 0.12;
      for (int k = 0; k < 2 + card % 3; ++k) {
        // Steps through every second entry of the scale and wraps at its eight entries, so the
        // index stays in range for any card. Changing the size of scale means changing the 8 too.
        note(b, card % 2 ? Voice::Bell : Voice::Marimba, t, 0.5, note_hz(scale[(card + 2 * k) % 8]), 0.35);
        t += 0.08;
      }
    });
  }

  // Results of mini-games and battles.
  add("snd/090.wav", [](Bus& b, Rng&) { fanfare(b, 0, {C5, C5, G5, C6}, 0.12, 0.7, 0.5); });
  add("snd/091.wav", [](Bus& b, Rng&) { fanfare(b, 0, {G4, D5, G5}, 0.14, 0.7, 0.5); });
  add("snd/092.wav", [](Bus& b, Rng&) { fanfare(b, 0, {E5, D5}, 0.2, 0.6, 0.45); });
  add("snd/093.wav", [](Bus& b, Rng& r) {
    for (int i = 0; i < 4; ++i) drum(b, r, i * 0.12, 0.2, 120, 60, 0.6);
    fanfare(b, 0.48, {C5, E5, G5, C6}, 0.12, 0.9, 0.5);
  });
  add("snd/100.wav", [](Bus& b, Rng&) {
    arpeggio(b, Voice::Marimba, 0, 0.07, {C5, E5, G5, C6}, 0.3, 0.6);
    note(b, Voice::Bell, 0.3, 0.8, note_hz(E6), 0.3);
  });
  add("snd/101.wav", [](Bus& b, Rng&) { arpeggio(b, Voice::Marimba, 0, 0.12, {G5, E5, C5, G4}, 0.35, 0.6); });
  add("snd/103.wav", [](Bus& b, Rng&) { arpeggio(b, Voice::Flute, 0, 0.09, {D5, G5, A5, D6}, 0.35, 0.55); });
  add("snd/104.wav", [](Bus& b, Rng&) { arpeggio(b, Voice::Flute, 0, 0.15, {A5, G5, D5, A4n}, 0.35, 0.55); });

  // Voices: greetings, shouts, groans.
  add("snd/040.wav", [](Bus& b, Rng& r) { vowel(b, r, 0, 0.38, 'e', 'i', 135, 155, 0.8, 0.08); });
  add("snd/041.wav", [](Bus& b, Rng& r) { vowel(b, r, 0, 0.38, 'a', 'i', 225, 255, 0.8, 0.08); });

  // Buildings' event hits, war cards, horse race.
  for (int i = 0; i < 20; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "snd/b%02d.wav", i);
    // The drum starts higher as i grows, from 160 to 540 Hz, and i % 3 adds exactly one further
    // layer. Number 4 has a drum from 240 Hz and a bell at 1060 Hz.
    add(name, [i](Bus& b, Rng& r) {
      drum(b, r, 0, 0.25, 160 + 20 * i, 70, 0.7);
      if (i % 3 == 0) whoosh(b, r, 0, 0.2, 800, 3000, 0.4);
      if (i % 3 == 1) note(b, Voice::Bell, 0.03, 0.5, 700 + 90 * i, 0.3);
      if (i % 3 == 2) noise(b, r, 0.02, 0.35, 1800, 300, 0.8, 0.5);
    });
  }
  for (int i = 0; i < 6; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "snd/bt%02d.wav", i);
    add(name, [i](Bus& b, Rng& r) {
      // The whoosh lasts 0.3 s and the impact comes at 0.25, so the swing runs into the hit. Even
      // numbers strike metal and odd ones boom, while the brass note climbs a whole tone per
      // number: number 2 is a clash with B4.
      whoosh(b, r, 0, 0.3, 300 + 100 * i, 3000, 0.6);
      if (i % 2 == 0) clash(b, r, 0.25, 0.7);
      else boom(b, r, 0.25, 0.5, 0.7);
      note(b, Voice::Brass, 0.25, 0.4, note_hz(G4 + 2 * i), 0.3);
    });
  }
  // Horse race: chips set down on the table, a card slapped on a horse (two rising notes for the
  // odds, three for the race cards), the bugle that calls the horses to the start, and the field
  // galloping past a cheering crowd.
  add("snd/h00.wav", [](Bus& b, Rng& r) {
    for (double t : {0.0, 0.07, 0.12}) {
      noise(b, r, t, 0.03, 4200, 3000, 2.5, 0.45);
      note(b, Voice::Bell, t, 0.18, r.range(2900, 3400), 0.25);
    }
  });
  // The slap at 0.11 falls just as the whoosh ends, and the bells follow from 0.12. The next
  // recipe keeps the same card sound and changes only the bells, so the two should be edited
  // together.
  add("snd/h01.wav", [](Bus& b, Rng& r) {
    whoosh(b, r, 0, 0.12, 1800, 5200, 0.35);
    noise(b, r, 0.11, 0.03, 2500, 1500, 1.5, 0.4);
    arpeggio(b, Voice::Bell, 0.12, 0.08, {E6, G6}, 0.5, 0.4);
  });
  add("snd/h02.wav", [](Bus& b, Rng& r) {
    whoosh(b, r, 0, 0.12, 1800, 5200, 0.35);
    noise(b, r, 0.11, 0.03, 2500, 1500, 1.5, 0.4);
    arpeggio(b, Voice::Bell, 0.12, 0.07, {C6, E6, G6}, 0.5, 0.4);
  });
  add("snd/count.wav", [](Bus& b, Rng&) {
    // The last of these six notes starts at 0.8 and is held only 0.1 s, so the first call is over
    // by 0.9 and leaves a short breath before the second begins at 1.0. Slowing the step would
    // close that gap.
    fanfare(b, 0, {G4, C5, E5, G5, E5, G5}, 0.16, 0.1, 0.45);
    fanfare(b, 1.0, {C5, E5, G5, C6}, 0.14, 0.9, 0.5);
  });
  add("snd/run.wav", [](Bus& b, Rng& r) {
    // The gallop and the crowd share the 4.0 s length; change both together or one will run on
    // alone.
    gallop(b, r, 4.0);
    noise(b, r, 0, 4.0, 700, 1100, 0.6, 0.12, 0.6);  // the crowd
  });

  // Siege.
  add("citywarpics/snd/01.wav", [](Bus& b, Rng& r) {
    clash(b, r, 0, 0.7);
    clash(b, r, 0.12, 0.5);
    drum(b, r, 0.05, 0.3, 120, 60, 0.5);
  });
  add("citywarpics/snd/04.wav", [](Bus& b, Rng& r) {
    drum(b, r, 0, 0.45, 95, 48, 0.9);
    drum(b, r, 0.3, 0.5, 95, 48, 0.9);
  });
  add("citywarpics/snd/05-1.wav", [](Bus& b, Rng& r) {
    boom(b, r, 0, 0.9, 0.9);
    noise(b, r, 0.05, 0.9, 2500, 400, 0.6, 0.5);
  });
  add("citywarpics/snd/07.wav", [](Bus& b, Rng& r) {
    for (int i = 0; i < 4; ++i) drum(b, r, i * 0.3, 0.25, 150, 80, i % 2 ? 0.5 : 0.8);
  });
  add("citywarpics/snd/25.wav", [](Bus& b, Rng& r) {
    // The random shift is at most 0.03 s against a spacing of 0.06, so the five bursts sound
    // irregular but stay in order.
    for (int i = 0; i < 5; ++i) noise(b, r, i * 0.06 + r.range(0, 0.03), 0.16, 4000, 1600, 3, 0.5, 0.03);
  });
  add("citywarpics/snd/26.wav", [](Bus& b, Rng& r) { boom(b, r, 0, 1.0, 1.0); });
  for (int i = 20; i <= 24; ++i) {
    char name[40];
    std::snprintf(name, sizeof name, "citywarpics/snd/%02d.wav", i);
    add(name, [i](Bus& b, Rng& r) {
      // Numbers 20 to 22 are low voices (140, 152 and 164 Hz) and 23 and 24 higher ones (230 and
      // 245 Hz). Each falls to 85 percent of its starting pitch.
      double f0 = i <= 22 ? 140 + 12 * (i - 20) : 230 + 15 * (i - 23);
      vowel(b, r, 0, 0.55, 'a', 'o', f0, f0 * 0.85, 0.8, 0.25);
      // room is given the bus and no start time, so it comes after the voice has been mixed in;
      // called first, it would have only an empty bus to work on.
      room(b, 0.25);
    });
  }
  for (int k = 0; k < 3; ++k) {
    add("citywarpics/snd/02-" + std::to_string(k) + ".wav", [k](Bus& b, Rng& r) {
      for (int i = 0; i < 6; ++i) drum(b, r, i * 0.07, 0.15, 140 + 20 * k, 70, 0.5);
      // The two brass notes stay a fifth apart and both move up a whole tone per k: C4 and G4 for
      // 0, E4 and B4 for 2.
      note(b, Voice::Brass, 0.1, 0.8, note_hz(C4 + 2 * k), 0.4);
      note(b, Voice::Brass, 0.1, 0.8, note_hz(G4 + 2 * k), 0.3);
    });
  }

  // Duels.
  add("fight/snd/00.wav", [](Bus& b, Rng& r) {
    note(b, Voice::Bell, 0, 2.0, 150, 0.6);
    // 227 Hz is a little above the pure fifth of 225 over 150, which gives the gong a rougher ring
    // than an exact ratio would.
    note(b, Voice::Bell, 0.005, 1.8, 227, 0.25);
    drum(b, r, 0, 0.4, 80, 45, 0.4);
  });
  add("fight/snd/02.wav", [](Bus& b, Rng& r) { clash(b, r, 0, 0.9); });
  add("fight/snd/04.wav", [](Bus& b, Rng& r) { whoosh(b, r, 0, 0.5, 300, 2200, 0.8); });
  add("fight/snd/05.wav", [](Bus& b, Rng& r) {
    vowel(b, r, 0, 0.9, 'a', 'o', 95, 70, 0.7, 0.9);
    noise(b, r, 0, 0.9, 300, 150, 1, 0.4, 0.1);
  });
  add("fight/snd/06-1.wav", [](Bus& b, Rng& r) {
    noise(b, r, 0, 0.45, 3500, 250, 0.5, 1.0, 0.001);
    drum(b, r, 0, 0.3, 120, 50, 0.6);
  });
  add("fight/snd/06-2.wav", [](Bus& b, Rng& r) { noise(b, r, 0, 1.6, 220, 60, 0.8, 1.0, 0.1); });
  add("fight/snd/07.wav", [](Bus& b, Rng& r) {
    vowel(b, r, 0, 0.18, 'a', 'a', 620, 520, 0.7, 0.5);
    vowel(b, r, 0.28, 0.2, 'a', 'a', 600, 500, 0.7, 0.5);
  });
  for (int k = 1; k <= 4; ++k) {
    add("fight/snd/08-" + std::to_string(k) + ".wav", [k](Bus& b, Rng& r) {
      // Numbers 1 to 3 share one recipe of three random bells and differ only in their draws.
      // Number 4 is the bigger one, with six bells over a held chord.
      int n = k == 4 ? 6 : 3;
      for (int i = 0; i < n; ++i) note(b, Voice::Bell, i * 0.05, 0.4, r.range(2000, 4200), 0.3);
      if (k == 4) chord(b, Voice::Pad, 0, 0.8, {C6, E6, G6}, 0.15);
    });
  }
  add("fight/snd/09.wav", [](Bus& b, Rng& r) {
    vowel(b, r, 0, 1.3, 'o', 'u', 420, 560, 0.7, 0.15);
    room(b, 0.35, 1.4);
  });
  add("fight/snd/10-1.wav", [](Bus& b, Rng& r) {
    vowel(b, r, 0, 1.2, 'a', 'o', 72, 55, 0.8, 0.9);
    noise(b, r, 0, 1.2, 500, 120, 0.8, 0.5, 0.2);
  });
  add("fight/snd/10-2.wav", [](Bus& b, Rng& r) { boom(b, r, 0, 1.2, 1.0); });
  add("fight/snd/11-1.wav", [](Bus& b, Rng& r) { noise(b, r, 0, 0.6, 4500, 6000, 2, 0.5, 0.2); });
  add("fight/snd/11-2.wav", [](Bus& b, Rng& r) {
    boom(b, r, 0, 1.3, 1.0);
    noise(b, r, 0.02, 0.8, 3000, 500, 0.5, 0.5);
  });
  add("fight/snd/12.wav", [](Bus& b, Rng& r) {
    noise(b, r, 0, 1.2, 700, 500, 0.7, 0.4, 0.2);
    // The crackles start at random within the first 1.1 s and last 0.02, so they all end inside
    // the 1.2 s noise bed.
    for (int i = 0; i < 25; ++i) noise(b, r, r.range(0, 1.1), 0.02, r.range(2000, 5000), 2000, 4, 0.6);
  });
  add("fight/snd/13.wav", [](Bus& b, Rng& r) { noise(b, r, 0, 1.6, 350, 900, 3, 0.9, 0.6); });
  for (int i = 14; i <= 28; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "fight/snd/%02d.wav", i);
    // Three groups by number, each split again into a lower and a higher register. The inner
    // subtraction restarts the count in each register, so moving a boundary means changing both
    // the test and the number subtracted. Number 21 is a gasp from 250 Hz up to 300.
    add(name, [i](Bus& b, Rng& r) {
      if (i <= 18) {  // defeated: a groan
        double f0 = i <= 16 ? 140 + 10 * (i - 14) : 235 + 15 * (i - 17);
        vowel(b, r, 0, 0.7, 'o', 'u', f0, f0 * 0.65, 0.8, 0.2);
      } else if (i <= 22) {  // fled: a quick gasp
        double f0 = i <= 20 ? 160 + 15 * (i - 19) : 250 + 20 * (i - 21);
        vowel(b, r, 0, 0.3, 'a', 'e', f0, f0 * 1.2, 0.8, 0.3);
      } else {  // a shout at a special attack
        double f0 = i <= 26 ? 150 + 10 * (i - 23) : 240 + 20 * (i - 27);
        vowel(b, r, 0, 0.5, 'a', 'a', f0, f0 * 1.12, 0.9, 0.3);
      }
      room(b, 0.2);
    });
  }
  add("fight/snd/29.wav", [](Bus& b, Rng& r) {
    drum(b, r, 0, 0.3, 130, 60, 0.7);
    note(b, Voice::Brass, 0.02, 0.5, note_hz(E4), 0.4);
  });

  // Field war.
  for (int i = 0; i <= 13; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "fieldwar/%02d.wav", i);
    add(name, [i](Bus& b, Rng& r) {
      // i / 2 is an integer division that pairs the numbers by ground: 0 and 1, 2 and 3, 4 and 5.
      // The odd one of each pair adds a clash. Number 3 has drums from 140 Hz, noise from 1500 Hz
      // and a clash at 0.2, between the second and third steps.
      if (i <= 5) {  // marching and fighting steps on three kinds of ground
        for (int s = 0; s < 3; ++s) {
          drum(b, r, s * 0.16, 0.12, 150 - 10 * (i / 2), 80, 0.6);
          if (i >= 2) noise(b, r, s * 0.16, 0.1, i >= 4 ? 3000 : 1500, 800, 1, 0.3);
        }
        if (i % 2) clash(b, r, 0.2, 0.4);
      } else if (i <= 8) {  // a general's attack
        // Numbers 6, 7 and 8 play G4, A4 and B4, and the clash arrives while the brass note is
        // still sounding.
        note(b, Voice::Brass, 0, 0.4, note_hz(G4 + 2 * (i - 6)), 0.4);
        clash(b, r, 0.25, 0.7);
      } else if (i == 9) {
        drum(b, r, 0, 0.06, 800, 500, 0.7);
      } else if (i <= 12) {
        boom(b, r, 0, 0.7 + 0.1 * (i - 10), 0.9);
      } else {
        noise(b, r, 0, 0.35, 900, 400, 1.2, 0.7, 0.05);
        drum(b, r, 0.05, 0.1, 200, 120, 0.3);
      }
    });
  }
  for (int i : {30, 31, 40, 41}) {
    char name[32];
    std::snprintf(name, sizeof name, "fieldwar/%02d.wav", i);
    add(name, [i](Bus& b, Rng& r) {
      // The tens choose the register and the last digit the voice within it: 145 and 157 Hz for 30
      // and 31, 240 and 252 Hz for 40 and 41.
      double f0 = (i < 40 ? 145 : 240) + 12 * (i % 10);
      vowel(b, r, 0, 0.5, 'a', 'o', f0, f0 * 0.9, 0.85, 0.3);
      room(b, 0.25);
    });
  }
  for (int i : {50, 51}) {
    char name[32];
    std::snprintf(name, sizeof name, "fieldwar/%02d.wav", i);
    // Nothing is captured because both files use the same recipe; they differ through the
    // generator that make_effects builds from each file name.
    add(name, [](Bus& b, Rng& r) {
      for (int k = 0; k < 4; ++k) clash(b, r, k * 0.11 + r.range(0, 0.04), 0.6);
    });
  }

  // Event stings: good news rises, bad news falls.
  for (const char* prefix : {"event/%02d.wav", "event/p%02d.wav"}) {
    for (int i = 0; i < 20; ++i) {
      char name[32];
      // prefix is used as the format string, so each entry in the list above needs exactly one
      // integer conversion. The recipe doesn't see the prefix, so both families follow the same
      // pattern for the same i.
      std::snprintf(name, sizeof name, prefix, i);
      // True when i % 4 is 1 or 2, so the good numbers are 1, 2, 5, 6, 9, 10 and so on, and the
      // rest are bad. This has to agree with how events are numbered.
      bool good = i % 2 == 0 ? (i % 4 == 2) : (i % 4 == 1);
      add(name, [i, good](Bus& b, Rng& r) {
        Voice v = i % 3 == 0 ? Voice::Bell : (i % 3 == 1 ? Voice::Marimba : Voice::Flute);
        if (good) {
          // Shifts the whole chord up by 0 to 4 semitones, which keeps it major. Number 6 plays on
          // the bell one semitone up: 4, 8, 11 and 16 semitones from A4.
          arpeggio(b, v, 0, 0.1, {C5 + i % 5, E5 + i % 5, G5 + i % 5, C6 + i % 5}, 0.45, 0.45);
        } else {
          // Bad numbers leave a remainder of 0 or 3, so the falling minor chord is either
          // unshifted or three semitones lower. Number 7 plays E5, C5 and A4 on the marimba, and
          // the drum follows at 0.45, after the third note has started at 0.32.
          arpeggio(b, v, 0, 0.16, {G4 + 12 - i % 4, Eb4 + 12 - i % 4, C5 - i % 4}, 0.45, 0.45);
          drum(b, r, 0.45, 0.3, 100, 55, 0.4);
        }
      });
    }
  }
  (void)G3;
  (void)C3;
  return m;
}

}  // namespace

// Renders the whole catalogue under out_dir and returns the number of files written, or -1 at the
// first file that can't be written. Files finished before a failure stay on disk. A folder that
// can't be created raises a filesystem exception instead of returning -1.
int make_effects(const std::string& out_dir) {
  int written = 0;
  for (auto& [name, recipe] : catalogue()) {
    // A fresh bus for each file keeps one effect's sound out of the next.
    Bus b(22050, 0.1, false);
    // A generator made from the name, rather than one shared by all, keeps a recipe's draws
    // independent of how many the others make. Adding or editing one effect leaves the rest alone,
    // but renaming a file can change its sound.
    Rng r = Rng::of(name);
    recipe(b, r);
    synth::trim(b, 0.03);
    synth::finish(b, 0.7);
    // The loudness step comes last, after trimming and finishing, so that it works on the samples
    // as they will be written.
    synth::master_loudness(b, synth::kFileLufs, 0.89, 9);
    std::filesystem::path p = std::filesystem::path(out_dir) / name;
    // The names carry their own subfolders, such as fight/snd, which must exist before the file is
    // opened. Folders that are already there are not an error.
    std::filesystem::create_directories(p.parent_path());
    if (!synth::write_wav(p.string(), b)) {
      std::fprintf(stderr, "cannot write %s\n", p.string().c_str());
      return -1;
    }
    ++written;
  }
  return written;
}

// Takes the names from the same catalogue that make_effects renders, so the two lists can't drift
// apart. They come in the map's sorted order, and no recipe is run.
std::vector<std::string> effect_names() {
  std::vector<std::string> names;
  for (auto& [name, recipe] : catalogue()) names.push_back(name);
  return names;
}

}  // namespace soundgen
