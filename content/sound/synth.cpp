/*
 * Mixes synthesised notes, noise, drums and sung vowels into a float sample bus, then shapes the
 * whole mix and stores it as 16-bit WAV. The sources write through Bus::add from a start time in
 * seconds, so they can overlap; those that take an Rng advance the caller's generator, so
 * reordering such calls changes the sound. The room lengthens the bus and adds a tail, so it
 * belongs before the peak, edge fades and loudness are set. Silence measures as -70, and the
 * loudness passes leave it untouched.
 */
#include "synth.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

namespace synth {

Rng Rng::of(const std::string& name) {
  uint64_t h = 1469598103934665603ull;  // FNV-1a
  for (unsigned char c : name) h = (h ^ c) * 1099511628211ull;
  return Rng(h);
}

Bus::Bus(int rate_, double seconds, bool stereo_) : rate(rate_), stereo(stereo_) {
  ensure(static_cast<size_t>(seconds * rate_));
}

void Bus::ensure(size_t n) {
  if (l.size() < n) l.resize(n, 0.f);
  if (stereo && r.size() < n) r.resize(n, 0.f);
}

namespace {

// Attack, then hold, then a release at the end of the note.
double ar_envelope(double t, double length, double attack, double release) {
  if (t < 0 || t > length) return 0;
  // The ramps multiply, so where attack and release overlap in a short note the peak stays under
  // 1. With length 1, attack 0.1 and release 0.2, the level is 0.5 at both 0.05 s and 0.9 s.
  double a = attack > 0 ? std::min(1.0, t / attack) : 1.0;
  double r = release > 0 ? std::min(1.0, (length - t) / release) : 1.0;
  return a * r;
}

double harmonics(double phase, const double* amps, int n) {
  double v = 0;
  for (int k = 0; k < n; ++k) v += amps[k] * std::sin(phase * (k + 1));
  return v;
}

void pluck(Bus& b, double start, double length, double hz, double amp, double pan) {
  // Karplus-Strong: a burst of filtered noise circulating in a delay line one period long.
  int period = std::max(2, static_cast<int>(b.rate / hz));
  std::vector<double> line(period);
  // Seeding from the pitch gives a repeated note the same pick, without using up a caller's
  // generator.
  Rng rng(static_cast<uint64_t>(hz * 1000) + 17);
  double prev = 0;
  for (double& s : line) {
    double n = rng.range(-1, 1);
    s = 0.5 * (n + prev);
    prev = n;
  }
  // The line goes round about hz times a second, so length * hz passes share the 60 dB: at 100 Hz
  // for 1 s each pass keeps 0.933. The averaging in the loop takes more from the high partials.
  double decay = std::pow(0.001, 1.0 / (std::max(length, 0.05) * hz));  // -60 dB over the note
  size_t s0 = static_cast<size_t>(start * b.rate);
  size_t n = static_cast<size_t>(length * b.rate);
  size_t idx = 0;
  for (size_t i = 0; i < n; ++i) {
    double t = static_cast<double>(i) / b.rate;
    size_t next = (idx + 1) % period;
    double v = line[idx];
    line[idx] = decay * 0.5 * (line[idx] + line[next]);
    idx = next;
    b.add(s0 + i, amp * v * ar_envelope(t, length, 0.001, 0.03), pan);
  }
}

}  // namespace

void note(Bus& b, Voice v, double start, double length, double hz, double amp, double pan) {
  // A pitch at half the sample rate or above would alias to a false one. The check covers the
  // fundamental, not the overtones.
  if (hz <= 0 || length <= 0 || hz >= b.rate / 2.0) return;
  if (v == Voice::Pluck) {
    pluck(b, start, length, hz, amp, pan);
    return;
  }
  size_t s0 = static_cast<size_t>(start * b.rate);
  size_t n = static_cast<size_t>(length * b.rate);
  double w = 2 * kPi * hz / b.rate;
  for (size_t i = 0; i < n; ++i) {
    double t = static_cast<double>(i) / b.rate;
    double ph = w * static_cast<double>(i);
    double vib = t > 0.15 ? 0.004 * std::sin(2 * kPi * 5.2 * t) : 0;
    double s = 0;
    switch (v) {
      case Voice::Sine:
        s = std::sin(ph) * std::exp(-t * 3 / length) * ar_envelope(t, length, 0.005, 0.02);
        break;
      case Voice::Bell: {
        double index = 0.4 + 3.0 * std::exp(-t * 6);
        s = std::sin(ph + index * std::sin(ph * 3.5)) * std::exp(-t * 4.5 / length) *
            ar_envelope(t, length, 0.002, 0.02);
        break;
      }
      case Voice::Marimba: {
        s = (std::sin(ph) + 0.25 * std::sin(ph * 3.93) * std::exp(-t * 30)) * std::exp(-t * 7) *
            ar_envelope(t, length, 0.002, 0.02);
        break;
      }
      case Voice::Flute: {
        double p = ph * (1 + vib);
        s = (std::sin(p) + 0.18 * std::sin(2 * p) + 0.05 * std::sin(3 * p)) * ar_envelope(t, length, 0.06, 0.08);
        break;
      }
      case Voice::Reed: {
        static const double amps[] = {1, 0.55, 0.4, 0.28, 0.18, 0.1};
        s = 0.6 * harmonics(ph * (1 + vib), amps, 6) * ar_envelope(t, length, 0.03, 0.06);
        break;
      }
      case Voice::Brass: {
        double bright = std::min(1.0, t / 0.08);
        double amps[8];
        for (int k = 0; k < 8; ++k) amps[k] = std::pow(0.55 + 0.25 * bright, k) / (k + 1);
        s = 0.7 * harmonics(ph * (1 + vib * 0.5), amps, 8) * ar_envelope(t, length, 0.04, 0.08);
        break;
      }
      case Voice::Bass:
        s = (std::sin(ph) + 0.3 * std::sin(2 * ph) + 0.08 * std::sin(3 * ph)) * std::exp(-t * 2.5) *
            ar_envelope(t, length, 0.004, 0.05);
        break;
      case Voice::Pad: {
        // Two copies 0.3 % either side of the pitch beat slowly against each other: at 440 Hz,
        // 2.64 times a second.
        double chorus = std::sin(ph * 1.003) + std::sin(ph * 0.997) + 0.5 * std::sin(ph * 2.002) +
                        0.2 * std::sin(ph * 3.001);
        s = 0.4 * chorus * ar_envelope(t, length, std::min(0.35, length / 3), std::min(0.45, length / 3));
        break;
      }
      case Voice::Pluck:
        break;
    }
    b.add(s0 + i, amp * s, pan);
  }
}

void noise(Bus& b, Rng& rng, double start, double length, double f0, double f1, double q, double amp, double attack,
           double pan) {
  size_t s0 = static_cast<size_t>(start * b.rate);
  size_t n = static_cast<size_t>(length * b.rate);
  double low = 0, band = 0;
  double damp = 1.0 / std::max(q, 0.3);
  for (size_t i = 0; i < n; ++i) {
    double t = static_cast<double>(i) / b.rate;
    // The sweep is geometric, even in octaves: 400 to 1600 Hz passes 800 halfway. Both ends must
    // be above 0.
    double fc = f0 * std::pow(f1 / f0, t / length);
    // Capping the centre at a fifth of the rate limits the coefficient to about 1.18; larger ones
    // drive this feedback form toward instability.
    double f = 2 * std::sin(kPi * std::min(fc, b.rate * 0.2) / b.rate);
    double in = rng.range(-1, 1);
    double high = in - low - damp * band;
    band += f * high;
    low += f * band;
    double env = std::min(1.0, t / attack) * std::exp(-t * 5 / length) * ar_envelope(t, length, 0, 0.01);
    b.add(s0 + i, amp * band * env, pan);
  }
}

void drum(Bus& b, Rng& rng, double start, double length, double f0, double f1, double amp, double pan) {
  size_t s0 = static_cast<size_t>(start * b.rate);
  size_t n = static_cast<size_t>(length * b.rate);
  double phase = 0;
  for (size_t i = 0; i < n; ++i) {
    double t = static_cast<double>(i) / b.rate;
    double f = f1 + (f0 - f1) * std::exp(-t / 0.04);
    // The pitch changes from sample to sample, so the phase is summed; f times t would bend it
    // wrongly. Falling from 120 to 60 Hz, the pitch is about 82 after 40 ms.
    phase += 2 * kPi * f / b.rate;
    double click = t < 0.006 ? rng.range(-1, 1) * (1 - t / 0.006) * 0.5 : 0;
    double v = (std::sin(phase) * std::exp(-t * 5 / length) + click) * ar_envelope(t, length, 0.001, 0.01);
    b.add(s0 + i, amp * v, pan);
  }
}

namespace {

struct Formants {
  double f[3];
};

Formants formants_of(char v) {
  switch (v) {
    case 'a': return {{730, 1090, 2440}};
    case 'e': return {{530, 1840, 2480}};
    case 'i': return {{300, 2200, 2900}};
    case 'o': return {{570, 840, 2410}};
    default: return {{320, 870, 2240}};
  }
}

// A two-pole resonator, re-tuned every sample.
struct Resonator {
  // The last two outputs carry the ringing on while the tuning changes, so each formant needs a
  // Resonator of its own.
  double y1 = 0, y2 = 0;
  double step(double x, double hz, double bw, int rate) {
    // A narrower bandwidth brings r closer to 1 and lengthens the ring: 90 Hz at 44,100 gives
    // 0.9936. The factor 1 - r on the input offsets the gain that comes with it.
    double r = std::exp(-kPi * bw / rate);
    double c = 2 * r * std::cos(2 * kPi * hz / rate);
    double y = (1 - r) * x + c * y1 - r * r * y2;
    y2 = y1;
    y1 = y;
    return y;
  }
};

}  // namespace

void vowel(Bus& b, Rng& rng, double start, double length, char from, char to, double f0, double f1, double amp,
           double rough, double pan) {
  size_t s0 = static_cast<size_t>(start * b.rate);
  size_t n = static_cast<size_t>(length * b.rate);
  Formants a = formants_of(from), z = formants_of(to);
  // Higher voices get formants 15 % up, as from a shorter throat. The choice rests on f0 alone, so
  // a glide across 190 Hz makes no jump.
  double scale = f0 > 190 ? 1.15 : 1.0;
  Resonator res[3];
  double phase = 0, prev = 0;
  for (size_t i = 0; i < n; ++i) {
    double t = static_cast<double>(i) / b.rate;
    double k = t / length;
    double f = f0 + (f1 - f0) * k;
    f *= 1 + 0.01 * std::sin(2 * kPi * 5.5 * t);
    phase += f / b.rate;
    phase -= std::floor(phase);
    // A smooth glottal pulse, differentiated so the formants get a bright source.
    double g = phase < 0.6 ? 0.5 * (1 - std::cos(kPi * phase / 0.6)) : std::cos(kPi * (phase - 0.6) / 0.8);
    // g is back at 0 when the phase reaches 1, so the difference has no jump at the wrap; its
    // strongest swing is the closing at the pulse's end.
    double src = (g - prev) * 8 + rough * rng.range(-1, 1);
    prev = g;
    double out = 0;
    static const double gains[3] = {1.0, 0.6, 0.3};
    static const double bws[3] = {90, 110, 150};
    for (int j = 0; j < 3; ++j) {
      double fj = (a.f[j] + (z.f[j] - a.f[j]) * k) * scale;
      out += gains[j] * res[j].step(src, fj, bws[j], b.rate);
    }
    b.add(s0 + i, amp * out * ar_envelope(t, length, 0.025, 0.08), pan);
  }
}

namespace {

struct Comb {
  std::vector<float> buf;
  size_t i = 0;
  double store = 0;
  double step(double x, double feedback, double damp) {
    double y = buf[i];
    // The feedback passes through a one-pole low-pass, so each repeat comes back duller. buf must
    // be sized before the first step, as an empty one gives a zero modulus.
    store = y * (1 - damp) + store * damp;
    buf[i] = static_cast<float>(x + store * feedback);
    i = (i + 1) % buf.size();
    return y;
  }
};

struct AllPass {
  std::vector<float> buf;
  size_t i = 0;
  double step(double x) {
    double y = buf[i];
    buf[i] = static_cast<float>(x + y * 0.5);
    i = (i + 1) % buf.size();
    return y - x;
  }
};

void room_channel(std::vector<float>& ch, int rate, double wet, double size, double spread) {
  static const double comb_ms[4] = {29.7, 37.1, 41.1, 43.7};
  static const double ap_ms[2] = {5.0, 1.7};
  Comb combs[4];
  AllPass aps[2];
  // Unequal delays keep the echoes from landing together. At size 1.2 and 44,100 the first is 1571
  // samples with no spread; the right channel's spread gives it other lengths, which widens the
  // room.
  for (int k = 0; k < 4; ++k) combs[k].buf.assign(static_cast<size_t>((comb_ms[k] + spread) * size * rate / 1000), 0.f);
  for (int k = 0; k < 2; ++k) aps[k].buf.assign(static_cast<size_t>(ap_ms[k] * rate / 1000) + 1, 0.f);
  for (float& s : ch) {
    double acc = 0;
    for (Comb& c : combs) acc += c.step(s * 0.25, 0.80, 0.3);
    for (AllPass& a : aps) acc = a.step(acc);
    s = static_cast<float>(s * (1 - wet * 0.5) + acc * wet);
  }
}

}  // namespace

void room(Bus& b, double wet, double size) {
  // Extending first gives the tail space to ring, 0.96 s at size 1.2. A caller that wants a fixed
  // length has to cut the bus afterwards.
  b.ensure(b.frames() + static_cast<size_t>(b.rate * 0.8 * size));
  room_channel(b.l, b.rate, wet, size, 0);
  if (b.stereo) room_channel(b.r, b.rate, wet, size, 1.3);
}

void finish(Bus& b, double peak) {
  double m = 0;
  for (float s : b.l) m = std::max(m, static_cast<double>(std::fabs(s)));
  for (float s : b.r) m = std::max(m, static_cast<double>(std::fabs(s)));
  double g = m > 0 ? peak / m : 0;
  size_t n = b.frames();
  // 2 ms in and 10 ms out bring the ends to zero and avoid clicks. The quarter cap keeps the two
  // fades apart in very short sounds.
  size_t fade_in = std::min<size_t>(n / 4, b.rate / 500), fade_out = std::min<size_t>(n / 4, b.rate / 100);
  for (size_t i = 0; i < n; ++i) {
    double f = g;
    if (i < fade_in) f *= static_cast<double>(i) / fade_in;
    if (i >= n - fade_out) f *= static_cast<double>(n - 1 - i) / fade_out;
    b.l[i] = static_cast<float>(b.l[i] * f);
    if (b.stereo) b.r[i] = static_cast<float>(b.r[i] * f);
  }
}

namespace {

// A biquad from the audio EQ cookbook, run over one channel.
struct Biquad {
  double b0, b1, b2, a1, a2;
  void run(std::vector<double>& x) const {
    double x1 = 0, x2 = 0, y1 = 0, y2 = 0;
    for (double& v : x) {
      const double y = b0 * v + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2;
      x2 = x1, x1 = v, y2 = y1, y1 = y;
      v = y;
    }
  }
};

// The K-weighting's two stages at any rate: a high shelf (+4 dB above about 1.7 kHz) and a high pass
// at about 38 Hz.
Biquad high_shelf(int rate) {
  const double f0 = 1681.974450955533, gain_db = 3.999843853973347, q = 0.7071752369554196;
  const double a = std::pow(10.0, gain_db / 40), w = 2 * kPi * f0 / rate, alpha = std::sin(w) / (2 * q);
  const double c = std::cos(w), sa = 2 * std::sqrt(a) * alpha;
  const double a0 = (a + 1) - (a - 1) * c + sa;
  return {a * ((a + 1) + (a - 1) * c + sa) / a0, -2 * a * ((a - 1) + (a + 1) * c) / a0,
          a * ((a + 1) + (a - 1) * c - sa) / a0, 2 * ((a - 1) - (a + 1) * c) / a0, ((a + 1) - (a - 1) * c - sa) / a0};
}

Biquad high_pass(int rate) {
  const double f0 = 38.13547087602444, q = 0.5003270373238773;
  const double w = 2 * kPi * f0 / rate, alpha = std::sin(w) / (2 * q), c = std::cos(w), a0 = 1 + alpha;
  return {(1 + c) / 2 / a0, -(1 + c) / a0, (1 + c) / 2 / a0, -2 * c / a0, (1 - alpha) / a0};
}

}  // namespace

double loudness_lufs(const Bus& b) {
  const size_t n = b.frames();
  if (n == 0) return -70;
  std::vector<std::vector<double>> ch;
  for (const std::vector<float>* c : {&b.l, &b.r}) {
    if (c == &b.r && !b.stereo) break;
    std::vector<double> x(c->begin(), c->end());
    high_shelf(b.rate).run(x);
    high_pass(b.rate).run(x);
    ch.push_back(std::move(x));
  }
  // Mean squares of 400 ms blocks, 75 % overlapping; one block for a shorter sound.
  const size_t block = std::min(n, static_cast<size_t>(0.4 * b.rate)), hop = std::max<size_t>(1, block / 4);
  std::vector<double> z;
  // At 44,100 a block of 17,640 samples starts every 4,410. The channels' energies add, so the
  // same signal on both sides reads 3 dB above mono.
  for (size_t at = 0; at + block <= n; at += hop) {
    double sum = 0;
    for (const auto& x : ch)
      for (size_t i = at; i < at + block; ++i) sum += x[i] * x[i];
    z.push_back(sum / block);
  }
  auto lufs = [](double ms) { return ms > 0 ? -0.691 + 10 * std::log10(ms) : -200.0; };
  auto gated_mean = [&](double gate) {
    double sum = 0;
    int count = 0;
    for (double v : z)
      if (lufs(v) > gate) sum += v, ++count;
    return count ? sum / count : 0.0;
  };
  // The first gate drops near-silence, the second what lies 10 dB under the mean of the rest, so
  // pauses do not pull the figure down. With half the blocks at -20 and half at -50, the first
  // mean is about -23, the gate -33 and the result -20. Means are taken over power, not decibels.
  const double absolute = gated_mean(-70);
  if (absolute <= 0) return -70;
  const double relative = gated_mean(lufs(absolute) - 10);
  return lufs(relative > 0 ? relative : absolute);
}

void normalize_loudness(Bus& b, double lufs, double peak) {
  double m = 0;
  for (float s : b.l) m = std::max(m, static_cast<double>(std::fabs(s)));
  for (float s : b.r) m = std::max(m, static_cast<double>(std::fabs(s)));
  const double now = loudness_lufs(b);
  if (m <= 0 || now <= -70) return;
  // The peak can win: 6 dB up asks for a gain of 2, but a loudest sample of 0.6 under a peak of
  // 0.89 allows 1.48, and the sound stays below the target.
  const double g = std::min(std::pow(10.0, (lufs - now) / 20), peak / m);
  for (float& s : b.l) s = static_cast<float>(s * g);
  for (float& s : b.r) s = static_cast<float>(s * g);
}

namespace {

// A look-ahead peak limiter: each sample's gain is the least gain any sample in the next 5 ms needs
// to stay under the ceiling (never below the floor), eased in over those 5 ms and released over
// 80 ms.
void limit_peaks(Bus& b, double ceiling, double floor_gain) {
  const size_t n = b.frames();
  if (n == 0) return;
  const size_t look = std::max<size_t>(1, static_cast<size_t>(0.005 * b.rate));
  std::vector<float> need(n), held(n), gain(n);
  for (size_t i = 0; i < n; ++i) {
    const double a = std::max(std::fabs(b.l[i]), b.stereo ? std::fabs(b.r[i]) : 0.0f);
    // Both channels share the louder one's need, so the stereo image holds. Under a ceiling of
    // 0.89, a sample of 1.78 needs 0.5.
    need[i] = static_cast<float>(a > ceiling ? std::max(floor_gain, ceiling / a) : 1.0);
  }
  // The least need over [i, i + look], by a simple deque of candidates.
  std::vector<size_t> q;
  size_t head = 0;
  // Walking backwards, q from head on holds indices whose needs rise toward the back, so the front
  // is the least in the window. Each index enters once and is dropped at most once, so the time
  // stays linear in n.
  for (size_t i = n; i-- > 0;) {
    while (q.size() > head && need[q.back()] >= need[i]) q.pop_back();
    q.push_back(i);
    while (q[head] > i + look) ++head;
    held[i] = need[q[head]];
  }
  // Ease in: the mean of the held gains over the look-ahead before each sample.
  double sum = 0;
  for (size_t i = 0; i < n; ++i) {
    sum += held[i];
    if (i >= look) sum -= held[i - look];
    gain[i] = static_cast<float>(std::min<double>(held[i], sum / static_cast<double>(std::min(i + 1, look))));
  }
  const float release = static_cast<float>(1.0 / (0.08 * b.rate));
  float g = 1.0f;
  for (size_t i = 0; i < n; ++i) {
    // Drops take effect at once; rises are capped at release per sample, so recovering from 0.5 to
    // 1 takes at least 40 ms.
    g = std::min(gain[i], g + release);
    b.l[i] *= g;
    if (b.stereo) b.r[i] *= g;
  }
}

}  // namespace

void master_loudness(Bus& b, double lufs, double peak, double max_reduction_db) {
  const double floor_gain = std::pow(10.0, -max_reduction_db / 20);
  // Limiting takes back part of the loudness just gained, hence the repeats. The closing
  // normalize_loudness gets the bus's own loudness as its target, so the gain it wants is 1 and it
  // can lower the level but not raise it.
  for (int round = 0; round < 4; ++round) {
    const double now = loudness_lufs(b);
    if (now <= -70) return;
    if (std::fabs(now - lufs) < 0.2) break;
    const double g = std::pow(10.0, (lufs - now) / 20);
    for (float& s : b.l) s = static_cast<float>(s * g);
    for (float& s : b.r) s = static_cast<float>(s * g);
    limit_peaks(b, peak, floor_gain);
  }
  // Whatever the rounds left above the ceiling (a limited reduction) is scaled under it.
  normalize_loudness(b, loudness_lufs(b), peak);
}

void trim(Bus& b, double tail) {
  double m = 0;
  for (float s : b.l) m = std::max(m, static_cast<double>(std::fabs(s)));
  for (float s : b.r) m = std::max(m, static_cast<double>(std::fabs(s)));
  size_t last = 0;
  // Below 0.002 of the peak, 54 dB down, the sound counts as over. A silent bus keeps just the
  // tail's length, and the cut has no fade.
  for (size_t i = 0; i < b.frames(); ++i)
    if (std::fabs(b.l[i]) > m * 0.002 || (b.stereo && std::fabs(b.r[i]) > m * 0.002)) last = i;
  size_t keep = std::min(b.frames(), last + static_cast<size_t>(tail * b.rate));
  b.l.resize(keep);
  if (b.stereo) b.r.resize(keep);
}

bool write_wav(const std::string& path, const Bus& b) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  int channels = b.stereo ? 2 : 1;
  uint32_t data_bytes = static_cast<uint32_t>(b.frames() * channels * 2);
  // Low byte first whatever the machine, as WAV requires.
  auto put16 = [&](uint32_t v) {
    unsigned char c[2] = {static_cast<unsigned char>(v), static_cast<unsigned char>(v >> 8)};
    std::fwrite(c, 1, 2, f);
  };
  auto put32 = [&](uint32_t v) {
    put16(v & 0xFFFF);
    put16(v >> 16);
  };
  std::fwrite("RIFF", 1, 4, f);
  // 36 is what follows this field before the samples: 4 bytes for "WAVE", 24 for the format chunk
  // and 8 for the data header.
  put32(36 + data_bytes);
  std::fwrite("WAVEfmt ", 1, 8, f);
  put32(16);
  put16(1);
  put16(static_cast<uint32_t>(channels));
  put32(static_cast<uint32_t>(b.rate));
  put32(static_cast<uint32_t>(b.rate * channels * 2));
  put16(static_cast<uint32_t>(channels * 2));
  put16(16);
  std::fwrite("data", 1, 4, f);
  put32(data_bytes);
  std::vector<int16_t> pcm(b.frames() * channels);
  for (size_t i = 0; i < b.frames(); ++i) {
    for (int c = 0; c < channels; ++c) {
      // 1.0 becomes 32767; the clamp keeps louder samples from wrapping round when narrowed to 16
      // bits.
      double v = (c == 0 ? b.l[i] : b.r[i]) * 32767.0;
      pcm[i * channels + c] = static_cast<int16_t>(std::lround(std::clamp(v, -32768.0, 32767.0)));
    }
  }
  // Little-endian on every machine we build on.
  std::fwrite(pcm.data(), 2, pcm.size(), f);
  return std::fclose(f) == 0;
}

}  // namespace synth
