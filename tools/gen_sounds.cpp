// Synthesises the game's sounds as small 16-bit mono WAV files into the folder it is given:
//   gen_sounds OUTPUT_FOLDER [NAME...]      the named sounds (all of them without names)
// Sounds: click pass fail music menu_music error refuel crash missile nitro engine horn footstep
// skid. Effects are written at 16 kHz and the music loops at 11.025 kHz to keep the packs small. The
// output is the same on every run (fixed noise seed): re-run it after changing a sound and commit the
// files (cmake --build --preset release --target gen_sounds writes the farm's, the common pack's and
// the fixtures' copies).
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <string>
#include <vector>

namespace {

// The sample rate of the sound being made.
int kRate = 16000;
constexpr double kPi = 3.14159265358979323846;

struct Noise {
  uint32_t state = 0x12345678u;
  double next() {  // -1..1
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    return double(state) / 2147483647.5 - 1.0;
  }
};

using Samples = std::vector<double>;

Samples silence(double seconds) {
  return Samples(std::size_t(seconds * kRate), 0.0);
}

double noteHz(int semitonesFromA4) {
  return 440.0 * std::pow(2.0, semitonesFromA4 / 12.0);
}

// Attack-decay envelope over `n` samples.
double envelope(std::size_t i, std::size_t n, double attack, double release) {
  double t = double(i) / kRate, len = double(n) / kRate;
  double a = attack > 0 ? std::min(1.0, t / attack) : 1.0;
  double r = release > 0 ? std::min(1.0, (len - t) / release) : 1.0;
  return std::max(0.0, std::min(a, r));
}

double triangle(double phase) {
  double p = phase - std::floor(phase);
  return 4.0 * std::abs(p - 0.5) - 1.0;
}
double square(double phase) {
  return (phase - std::floor(phase)) < 0.5 ? 1.0 : -1.0;
}
double saw(double phase) {
  return 2.0 * (phase - std::floor(phase)) - 1.0;
}

// Adds a tone at `start` seconds.
void tone(Samples& s, double start, double seconds, double hz, double gain,
          const std::function<double(double)>& wave, double attack = 0.005, double release = 0.05) {
  std::size_t a = std::size_t(start * kRate), n = std::size_t(seconds * kRate);
  if (s.size() < a + n) s.resize(a + n, 0.0);
  for (std::size_t i = 0; i < n; ++i)
    s[a + i] += gain * envelope(i, n, attack, release) * wave(hz * double(i) / kRate);
}

Samples click() {
  Samples s = silence(0.06);
  Noise nz;
  for (std::size_t i = 0; i < s.size(); ++i) {
    double t = double(i) / kRate;
    s[i] = std::exp(-t * 90) * (0.6 * std::sin(2 * kPi * 1800 * t) + 0.25 * nz.next());
  }
  return s;
}

Samples jingle(const std::vector<int>& notes, double step, double last, double gain) {
  Samples s;
  double t = 0;
  for (std::size_t k = 0; k < notes.size(); ++k) {
    double len = k + 1 == notes.size() ? last : step * 1.6;
    tone(s, t, len, noteHz(notes[k]), gain, triangle, 0.005, len * 0.6);
    tone(
        s, t, len, noteHz(notes[k] + 12), gain * 0.25, [](double p) { return std::sin(2 * kPi * p); }, 0.005,
        len * 0.6);
    t += step;
  }
  return s;
}

Samples music() {
  // Eight bars at 120 beats a minute (16 s), C F G C | Am F G C, that loop seamlessly.
  const double beat = 0.5;
  const int bars = 8;
  Samples s = silence(bars * 4 * beat);
  const int roots[bars] = {-21, -16, -14, -21, -24, -16, -14, -21};  // C3 F3 G3 C3 A2 F3 G3 C3
  const int melody[bars * 4] = {3,  7, 10, 7, 8, 12, 8,  5, 10, 14, 10, 7,  15, 10, 7, 3,
                                12, 8, 3,  0, 5, 8,  12, 8, 7,  10, 14, 17, 15, 10, 7, 3};
  for (int bar = 0; bar < bars; ++bar) {
    for (int b = 0; b < 4; ++b) {
      double t = (bar * 4 + b) * beat;
      tone(s, t, beat * 0.9, noteHz(roots[bar]), 0.22, triangle, 0.01, 0.1);
      int third = (bar == 4) ? 3 : 4;
      for (int iv : {12, 12 + third, 19})
        tone(s, t + beat * 0.5, beat * 0.35, noteHz(roots[bar] + iv), 0.05, square, 0.005, 0.08);
      tone(s, t, beat * 0.8, noteHz(melody[bar * 4 + b]), 0.13, triangle, 0.01, 0.2);
    }
  }
  s.resize(std::size_t(bars * 4 * beat * kRate));  // tails do not cross the loop point
  return s;
}

Samples error() {
  Samples s;
  tone(s, 0.0, 0.14, 196.0, 0.35, square, 0.003, 0.02);
  tone(s, 0.18, 0.22, 147.0, 0.35, square, 0.003, 0.05);
  return s;
}

Samples refuel() {
  Samples s = silence(1.2);
  Noise nz;
  double phase = 0;
  for (std::size_t i = 0; i < s.size(); ++i) {
    double t = double(i) / kRate;
    // Glugs: a rising tone wobbling eight times a second.
    double hz = 220 + 260 * t / 1.2 + 60 * std::sin(2 * kPi * 8 * t);
    phase += hz / kRate;
    double gate = 0.6 + 0.4 * std::sin(2 * kPi * 8 * t);
    s[i] = envelope(i, s.size(), 0.02, 0.15) * (0.3 * gate * std::sin(2 * kPi * phase) + 0.03 * nz.next());
  }
  return s;
}

Samples crash() {
  Samples s = silence(0.9);
  Noise nz;
  double low = 0;
  for (std::size_t i = 0; i < s.size(); ++i) {
    double t = double(i) / kRate;
    double n = nz.next();
    low += (n - low) * 0.05;  // a rumble under the bang
    s[i] = std::exp(-t * 6) * (0.45 * n * std::exp(-t * 10) + 0.9 * low + 0.25 * std::sin(2 * kPi * 55 * t));
  }
  return s;
}

Samples missile() {
  Samples s = silence(1.2);
  Noise nz;
  double phase = 0, band = 0;
  for (std::size_t i = 0; i < s.size(); ++i) {
    double t = double(i) / kRate;
    phase += (900 - 600 * t / 1.2) / kRate;
    double n = nz.next();
    band += (n - band) * (0.3 - 0.2 * t / 1.2);
    s[i] = envelope(i, s.size(), 0.05, 0.4) * (0.5 * band + 0.15 * saw(phase));
  }
  return s;
}

Samples nitro() {
  Samples s = silence(1.0);
  Noise nz;
  double phase = 0, band = 0;
  for (std::size_t i = 0; i < s.size(); ++i) {
    double t = double(i) / kRate;
    phase += (120 + 500 * t) / kRate;
    double n = nz.next();
    band += (n - band) * (0.05 + 0.4 * t);
    s[i] = envelope(i, s.size(), 0.08, 0.3) * (0.45 * band + 0.2 * saw(phase));
  }
  return s;
}

// A short two-tone horn (the test pack's sound).
Samples horn() {
  Samples s;
  tone(s, 0.0, 0.25, 392.0, 0.3, square, 0.01, 0.05);
  tone(s, 0.0, 0.25, 494.0, 0.3, square, 0.01, 0.05);
  return s;
}

// An idling engine that loops: a low saw with a firing rhythm, two seconds of whole cycles.
Samples engine() {
  Samples s = silence(2.0);
  for (std::size_t i = 0; i < s.size(); ++i) {
    double t = double(i) / kRate;
    double pulse = 0.6 + 0.4 * std::sin(2 * kPi * 12 * t);
    s[i] = pulse * (0.35 * saw(55 * t) + 0.2 * std::sin(2 * kPi * 110 * t));
  }
  return s;
}

// A boot on packed earth: a dull thud with a short gritty scuff, 0.18 s.
Samples footstep() {
  Samples s = silence(0.18);
  Noise nz;
  double low = 0, band = 0;
  for (std::size_t i = 0; i < s.size(); ++i) {
    double t = double(i) / kRate;
    double n = nz.next();
    low += (n - low) * 0.04;
    band += (n - band) * 0.35;
    s[i] =
        std::exp(-t * 40) * (1.4 * low + 0.5 * std::sin(2 * kPi * 90 * t)) + std::exp(-t * 70) * 0.25 * band;
  }
  return s;
}

// Tyres sliding on tarmac and dirt, looping: band-limited noise with a squeal that wavers, one
// second of it, faded at both ends into the same level so that the loop has no click.
Samples skid() {
  Samples s = silence(1.0);
  Noise nz;
  double band = 0, low = 0, phase = 0;
  for (std::size_t i = 0; i < s.size(); ++i) {
    double t = double(i) / kRate;
    double n = nz.next();
    band += (n - band) * 0.45;
    low += (band - low) * 0.2;
    phase += (620 + 40 * std::sin(2 * kPi * 3 * t)) / kRate;  // three wavers a second: whole cycles
    s[i] = 0.55 * (band - low) + 0.18 * triangle(phase);
  }
  // Cross-fade the last 50 ms into the first so the loop joins.
  const std::size_t fade = std::size_t(0.05 * kRate);
  for (std::size_t i = 0; i < fade; ++i) {
    double k = double(i) / double(fade);
    s[i] = s[i] * k + s[s.size() - fade + i] * (1 - k);
  }
  s.resize(s.size() - fade);
  return s;
}

// The menus' own tune: slower and calmer than the fields' (90 beats a minute, G C D G | Em C D G
// with a plucked arpeggio), eight bars that loop seamlessly.
Samples menuMusic() {
  const double beat = 60.0 / 90.0;
  const int bars = 8;
  Samples s = silence(bars * 4 * beat);
  const int roots[bars] = {-14, -21, -19, -14, -17, -21, -19, -14};  // G3 C3 D3 G3 E3 C3 D3 G3
  const bool minor[bars] = {false, false, false, false, true, false, false, false};
  const int melody[bars * 2] = {10, 14, 12, 7, 14, 17, 15, 10, 7, 10, 12, 15, 14, 9, 10, 10};
  auto sine = [](double p) { return std::sin(2 * kPi * p); };
  for (int bar = 0; bar < bars; ++bar) {
    tone(s, bar * 4 * beat, 4 * beat * 0.95, noteHz(roots[bar]), 0.2, sine, 0.05, 0.5);
    const int chord[4] = {0, minor[bar] ? 3 : 4, 7, 12};
    for (int k = 0; k < 8; ++k) {
      double t = (bar * 4 + k * 0.5) * beat;
      tone(s, t, beat * 0.45, noteHz(roots[bar] + 12 + chord[k % 4]), 0.07, triangle, 0.003, 0.25);
    }
    for (int h = 0; h < 2; ++h)
      tone(s, (bar * 4 + h * 2) * beat, beat * 1.9, noteHz(melody[bar * 2 + h]), 0.12, triangle, 0.02, 0.6);
  }
  s.resize(std::size_t(bars * 4 * beat * kRate));  // tails do not cross the loop point
  return s;
}

bool writeWav(const std::filesystem::path& file, const Samples& s) {
  double peak = 1e-9;
  for (double v : s) peak = std::max(peak, std::abs(v));
  double norm = peak > 0.95 ? 0.95 / peak : 1.0;
  std::vector<int16_t> pcm(s.size());
  for (std::size_t i = 0; i < s.size(); ++i)
    pcm[i] = int16_t(std::lround(std::clamp(s[i] * norm, -1.0, 1.0) * 32767));
  std::ofstream out(file, std::ios::binary);
  auto u32 = [&](uint32_t v) { out.put(char(v)).put(char(v >> 8)).put(char(v >> 16)).put(char(v >> 24)); };
  auto u16 = [&](uint16_t v) { out.put(char(v)).put(char(v >> 8)); };
  uint32_t bytes = uint32_t(pcm.size() * 2);
  out.write("RIFF", 4);
  u32(36 + bytes);
  out.write("WAVEfmt ", 8);
  u32(16);
  u16(1);
  u16(1);
  u32(kRate);
  u32(kRate * 2);
  u16(2);
  u16(16);
  out.write("data", 4);
  u32(bytes);
  out.write(reinterpret_cast<const char*>(pcm.data()), std::streamsize(bytes));
  return bool(out);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::cerr << "usage: gen_sounds OUTPUT_FOLDER [NAME...]\n";
    return 2;
  }
  std::filesystem::path dir = argv[1];
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  struct Sound {
    const char* name;
    int rate;
    std::function<Samples()> make;
  };
  const std::vector<Sound> sounds = {
      {"click", 16000, click},
      {"pass", 16000,
       [] {
         return jingle({3, 7, 10, 15}, 0.12, 0.6, 0.4);
       }},  // C5 E5 G5 C6
      {"fail", 16000,
       [] {
         return jingle({10, 6, 3, -2}, 0.22, 0.8, 0.4);
       }},  // G5 Eb5 C5 G4
      {"music", 11025, music},
      {"error", 16000, error},
      {"refuel", 16000, refuel},
      {"crash", 16000, crash},
      {"missile", 16000, missile},
      {"nitro", 16000, nitro},
      {"engine", 16000, engine},
      {"horn", 8000, horn},
      {"footstep", 16000, footstep},
      {"skid", 16000, skid},
      {"menu_music", 11025, menuMusic},
  };
  std::vector<std::string> names(argv + 2, argv + argc);
  if (names.empty())
    for (auto& s : sounds) names.push_back(s.name);
  for (auto& name : names) {
    auto it = std::find_if(sounds.begin(), sounds.end(), [&](const Sound& s) { return name == s.name; });
    if (it == sounds.end()) {
      std::cerr << "gen_sounds: no sound '" << name << "'\n";
      return 1;
    }
    kRate = it->rate;
    std::filesystem::path f = dir / (name + ".wav");
    if (!writeWav(f, it->make())) {
      std::cerr << "gen_sounds: cannot write " << f.string() << "\n";
      return 1;
    }
  }
  return 0;
}
