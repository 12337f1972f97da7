// dh_soundgen: renders one sound recipe (JSON) into a mono 16-bit WAV file.
//
//   dh_soundgen RECIPE.json OUT.wav
//
// The same recipe always gives the same file: noise comes from a seeded generator
// of our own and nothing depends on the clock or the machine. The recipe format
// is described in docs/audio.md.

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

using json = nlohmann::json;
namespace fs = std::filesystem;

namespace {

// Turns a recipe into samples and the samples into a WAV file. LoadRecipe resolves the base chain,
// then Render hands the layers to RenderLayer, which renders notes or repeats through RenderEvent
// and adds them to one shared buffer with Mix. Master shaping, looping, edge fades, DC removal and
// peak scaling follow in that order, and WriteWav stores the result as PCM or IMA ADPCM. Random
// values are drawn in sequence from one generator per layer, so adding, removing or reordering
// draws changes how existing recipes sound. Errors travel as exceptions up to main.
constexpr double kPi = 3.14159265358979323846;

// Derives from std::runtime_error so that main's one handler catches it together with the JSON
// library's and the standard library's own exceptions.
struct RecipeError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// splitmix64: small, fast and the same everywhere.
struct Rng {
    uint64_t s;
    // The multiply and offset spread neighbouring seeds far apart and keep seed 0 from starting at
    // state 0. Unsigned overflow wraps, which the generator relies on.
    explicit Rng(uint64_t seed) : s(seed * 0x9E3779B97F4A7C15ull + 0x632BE59BD9B4E019ull) {}
    uint64_t Next() {
        uint64_t z = (s += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    // Keeps the top 53 bits and divides by 2^53, so the value is exact in a double and cannot
    // reach 1.
    double Uniform() { return static_cast<double>(Next() >> 11) * (1.0 / 9007199254740992.0); }  // [0,1)
    double Signed() { return Uniform() * 2.0 - 1.0; }
};

// A missing key gives the default, but a key that is present with another type, null included,
// throws instead of being silently replaced.
double Num(const json& j, const char* key, double def) {
    if (!j.contains(key)) return def;
    if (!j[key].is_number()) throw RecipeError(std::string("'") + key + "' must be a number");
    return j[key].get<double>();
}
std::string Str(const json& j, const char* key, const std::string& def) {
    if (!j.contains(key)) return def;
    if (!j[key].is_string()) throw RecipeError(std::string("'") + key + "' must be a string");
    return j[key].get<std::string>();
}

// "A4" = 440 Hz, "C#5", "Eb3"; plain numbers are Hz.
double NoteFreq(const json& n) {
    if (n.is_number()) return n.get<double>();
    if (!n.is_string()) throw RecipeError("a note is a name like \"A4\" or a frequency");
    std::string s = n.get<std::string>();
    // Semitones above C, indexed by letter from A. Octaves begin at C, so A is 9 and B is 11.
    static const int kSemis[] = {9, 11, 0, 2, 4, 5, 7};  // A B C D E F G
    if (s.empty() || s[0] < 'A' || s[0] > 'G') throw RecipeError("bad note name '" + s + "'");
    int semi = kSemis[s[0] - 'A'];
    size_t i = 1;
    if (i < s.size() && s[i] == '#')
        semi++, i++;
    else if (i < s.size() && s[i] == 'b')
        semi--, i++;
    if (i >= s.size()) throw RecipeError("note '" + s + "' needs an octave");
    // Text that does not start with a number makes stoi throw, which ends up in main like a recipe
    // error.
    int octave = std::stoi(s.substr(i));
    // MIDI numbering, where A4 is (4 + 1) * 12 + 9 = 69 and so 440 Hz. C#5 is 73, four semitones
    // higher, about 554.4 Hz. Cb4 has semitone -1 and lands on 59, the B below.
    int midi = (octave + 1) * 12 + semi;
    return 440.0 * std::pow(2.0, (midi - 69) / 12.0);
}

// RBJ biquad.
struct Biquad {
    double b0 = 1, b1 = 0, b2 = 0, a1 = 0, a2 = 0;
    // The filter's memory. Set leaves it alone, so the coefficients can change in the middle of a
    // signal without restarting the filter.
    double z1 = 0, z2 = 0;
    void Set(const std::string& type, double freq, double q, double rate) {
        // Keeps the corner below half the sample rate, where the formulas stop working. At 22050
        // the ceiling is 9922.5 Hz, so a recipe asking for 12000 gets that.
        freq = std::clamp(freq, 10.0, rate * 0.45);
        double w = 2 * kPi * freq / rate, c = std::cos(w), sn = std::sin(w);
        // The floor on q avoids a division by zero.
        double alpha = sn / (2 * std::max(q, 0.05));
        double a0;
        if (type == "lowpass") {
            b0 = (1 - c) / 2, b1 = 1 - c, b2 = (1 - c) / 2;
        } else if (type == "highpass") {
            b0 = (1 + c) / 2, b1 = -(1 + c), b2 = (1 + c) / 2;
        } else if (type == "bandpass") {
            b0 = alpha, b1 = 0, b2 = -alpha;  // 0 dB peak
        } else if (type == "notch") {
            b0 = 1, b1 = -2 * c, b2 = 1;
        } else {
            throw RecipeError("unknown filter type '" + type + "'");
        }
        // Dividing the coefficients by a0 here spares Run a division per sample.
        a0 = 1 + alpha;
        a1 = -2 * c / a0;
        a2 = (1 - alpha) / a0;
        b0 /= a0, b1 /= a0, b2 /= a0;
    }
    double Run(double x) {
        double y = b0 * x + z1;
        // z1 must be updated before z2, because it needs the z2 of the previous sample.
        z1 = b1 * x - a1 * y + z2;
        z2 = b2 * x - a2 * y;
        return y;
    }
};

void ApplyFilter(std::vector<double>& buf, const json& f, double rate) {
    std::string type = Str(f, "type", "lowpass");
    // Without freqEnd the ratio f1 / f0 is 1 and the filter stands still. With it the sweep is
    // geometric: 1000 to 4000 passes 2000 halfway.
    double f0 = Num(f, "freq", 1000), f1 = Num(f, "freqEnd", f0), q = Num(f, "q", 0.707);
    int stages = static_cast<int>(Num(f, "stages", 1));
    // Each stage runs the whole buffer through a fresh filter, which steepens the slope. Zero
    // stages leave the buffer unchanged.
    for (int st = 0; st < stages; ++st) {
        Biquad bq;
        size_t n = buf.size();
        for (size_t i = 0; i < n; ++i) {
            // Recomputing every 32 samples saves most of the sine and cosine work while still
            // following a sweep. Index 0 qualifies, so the filter is set before its first sample.
            if (i % 32 == 0) {
                double t = n > 1 ? static_cast<double>(i) / (n - 1) : 0;
                bq.Set(type, f0 * std::pow(f1 / f0, t), q, rate);
            }
            buf[i] = bq.Run(buf[i]);
        }
    }
}

// Attack, hold, decay to sustain, release at the end of the layer.
struct Env {
    // Times are in seconds, s is a level. The default of s reads d, so d must stay declared before
    // s, as members are initialised in declaration order. With a decay the default sustain is 0,
    // without one it is 1.
    double a, h, d, s, r;
    bool expo;
    explicit Env(const json& e)
        : a(Num(e, "attack", 0.002)),
          h(Num(e, "hold", 0)),
          d(Num(e, "decay", 0)),
          s(Num(e, "sustain", d > 0 ? 0.0 : 1.0)),
          r(Num(e, "release", 0.005)),
          expo(Str(e, "curve", "exp") == "exp") {}
    double At(double t, double len) const {
        double v;
        // With an attack of 0 this is false from t = 0 on, so t / a is not reached.
        if (t < a) {
            v = t / a;
        } else if (t < a + h) {
            v = 1;
        } else if (d > 0) {
            double x = (t - a - h) / d;
            // exp(-4.6) is about 0.01, so after the decay time the curve has covered 99 % of the
            // way and keeps closing in: with sustain 0.5 it stands at about 0.505. The linear form
            // lands on the sustain level exactly and holds it.
            v = expo ? s + (1 - s) * std::exp(-x * 4.6) : (x < 1 ? 1 - (1 - s) * x : s);
        } else {
            // Without a decay the level stays at 1 and the sustain value has no effect.
            v = 1;
        }
        double untilEnd = len - t;
        // The release scales whatever level is current, so an event shorter than its attack or
        // decay still fades to zero at its end.
        if (r > 0 && untilEnd < r) v *= std::max(untilEnd, 0.0) / r;
        return v;
    }
};

enum class WaveKind { Sine, Triangle, Saw, Square, Pulse };
WaveKind ParseWave(const std::string& w) {
    if (w == "sine") return WaveKind::Sine;
    if (w == "triangle") return WaveKind::Triangle;
    if (w == "saw") return WaveKind::Saw;
    if (w == "square") return WaveKind::Square;
    if (w == "pulse") return WaveKind::Pulse;
    throw RecipeError("unknown wave '" + w + "'");
}

double Wave(WaveKind w, double phase, double duty) {
    // Reduces the running phase to the fraction of one cycle, in [0,1), for negative phases too.
    double p = phase - std::floor(phase);
    switch (w) {
        case WaveKind::Sine:
            return std::sin(2 * kPi * p);
        case WaveKind::Triangle:
            return p < 0.5 ? 4 * p - 1 : 3 - 4 * p;
        case WaveKind::Saw:
            return 2 * p - 1;
        case WaveKind::Square:
            return p < 0.5 ? 1 : -1;
        case WaveKind::Pulse:
            // With duty 0.25 the wave is high for a quarter of each cycle. Its average is then
            // -0.5, an offset that Render takes out at the end.
            return p < duty ? 1 : -1;
    }
    return 0;
}
struct Ctx {
    double rate;
    uint64_t seed;
};

// Renders an oscillator voice of `len` seconds at base frequency f0 (sweeping to f1).
std::vector<double> RenderOsc(const json& L, double len, double f0, double f1, const Ctx& c, Rng& rng) {
    // A negative length gives an empty buffer rather than a huge count from the cast.
    size_t n = static_cast<size_t>(std::max(0.0, len * c.rate));
    std::vector<double> out(n, 0.0);
    WaveKind wave = ParseWave(Str(L, "wave", "sine"));
    bool expSweep = Str(L, "sweep", "exp") == "exp";
    double duty = Num(L, "duty", 0.5);
    struct Partial {
        double ratio, amp, decay;  // decay: extra fall-off per second
    };
    std::vector<Partial> partials;
    // Without partials there is one at ratio 1, full amplitude and no decay, which is the plain
    // wave.
    for (auto& p : L.value("partials", json::array({json::array({1.0, 1.0, 0.0})}))) {
        if (!p.is_array() || p.empty()) throw RecipeError("a partial is [ratio, amplitude, decay]");
        partials.push_back({p[0].get<double>(), p.size() > 1 ? p[1].get<double>() : 1.0,
                            p.size() > 2 ? p[2].get<double>() : 0.0});
    }
    double vibRate = 0, vibDepth = 0, wobRate = 0, wobDepth = 0;
    if (L.contains("vibrato"))
        vibRate = Num(L["vibrato"], "rate", 5), vibDepth = Num(L["vibrato"], "depth", 0.01);
    if (L.contains("wobble"))
        wobRate = Num(L["wobble"], "rate", 4), wobDepth = Num(L["wobble"], "depth", 0.1);
    double jitter = Num(L, "jitter", 0);  // per-cycle random period change (creaks, rasps)
    // Smooth random drift: a random target every 1/wobRate seconds, eased towards.
    double wob = 0, wobTarget = 0, wobTimer = 0;
    std::vector<double> phases(partials.size(), 0.0);
    // The partials start at one common phase, counted in cycles: 0.25 starts a sine at its peak.
    for (size_t k = 0; k < phases.size(); ++k) phases[k] = Num(L, "phase", 0.0);
    double jit = 1;
    for (size_t i = 0; i < n; ++i) {
        double t = i / c.rate, x = len > 0 ? t / len : 0;
        // The exponential sweep needs both ends above zero, otherwise the linear one is used. From
        // 200 to 800 the midpoint is 400 exponentially and 500 linearly.
        double f = expSweep && f0 > 0 && f1 > 0 ? f0 * std::pow(f1 / f0, x) : f0 + (f1 - f0) * x;
        if (vibDepth > 0) f *= 1 + vibDepth * std::sin(2 * kPi * vibRate * t);
        if (wobDepth > 0) {
            wobTimer -= 1 / c.rate;
            // The timer starts at 0, so the first sample already picks a target. Random values are
            // drawn here only while wobble is on, so switching it on shifts the draws that follow
            // in the layer.
            if (wobTimer <= 0) wobTarget = rng.Signed(), wobTimer = 1 / wobRate;
            // Covers about 95 % of the gap in one target period. The cap at 1 prevents overshoot
            // when wobRate is large against the sample rate.
            wob += (wobTarget - wob) * std::min(1.0, wobRate * 3 / c.rate);
            // The drift stays within -1 to 1 and the depth is in octaves, so depth 1 can at most
            // double or halve the frequency.
            f *= std::pow(2.0, wob * wobDepth);
        }
        double v = 0;
        for (size_t k = 0; k < partials.size(); ++k) {
            const Partial& p = partials[k];
            double before = phases[k];
            // Phase is accumulated rather than computed from t, so a changing frequency bends the
            // wave without a jump.
            phases[k] += f * p.ratio * jit / c.rate;
            // A new factor is drawn when the first partial completes a cycle. The partials share
            // it and so keep their ratios, and the floor of 0.2 stops a large jitter from halting
            // or reversing the phase.
            if (k == 0 && jitter > 0 && std::floor(phases[k]) != std::floor(before))
                jit = std::max(0.2, 1 + jitter * rng.Signed());
            // This fall-off comes on top of the layer's envelope. A decay of 3 leaves about 5 %
            // after one second.
            double a = p.amp * (p.decay > 0 ? std::exp(-p.decay * t) : 1.0);
            v += a * Wave(wave, phases[k], duty);
        }
        out[i] = v;
    }
    return out;
}

std::vector<double> RenderNoise(const json& L, double len, const Ctx& c, Rng& rng) {
    size_t n = static_cast<size_t>(std::max(0.0, len * c.rate));
    std::vector<double> out(n, 0.0);
    std::string colorName = Str(L, "color", "white");
    int color = colorName == "white" ? 0 : colorName == "pink" ? 1 : colorName == "brown" ? 2 : -1;
    if (color < 0) throw RecipeError("unknown noise colour '" + colorName + "'");
    double b0 = 0, b1 = 0, b2 = 0, brown = 0;
    for (size_t i = 0; i < n; ++i) {
        // One draw per sample whatever the colour, so changing the colour filters the same
        // underlying noise.
        double w = rng.Signed();
        if (color == 0) {
            out[i] = w;
        } else if (color == 1) {  // Paul Kellett's economy filter
            // Three one-pole low-passes with different corners add up to roughly the pink slope.
            // The factors are per sample, so the same recipe is coloured differently at 22050 and
            // at 44100.
            b0 = 0.99765 * b0 + w * 0.0990460;
            b1 = 0.96300 * b1 + w * 0.2965164;
            b2 = 0.57000 * b2 + w * 1.0526913;
            out[i] = (b0 + b1 + b2 + w * 0.1848) * 0.25;
        } else {
            // A running sum of noise. The factor 0.998 pulls it back towards zero, without which
            // it would wander off.
            brown = (brown + w * 0.02) * 0.998;
            out[i] = brown * 3.5;
        }
    }
    return out;
}

// Sparse clicks: crackling fire, clock ticks, raindrops. density: clicks per second.
std::vector<double> RenderCrackle(const json& L, double len, const Ctx& c, Rng& rng) {
    size_t n = static_cast<size_t>(std::max(0.0, len * c.rate));
    std::vector<double> out(n, 0.0);
    double density = Num(L, "density", 20), clickLen = Num(L, "clickLength", 0.003);
    // At least one sample, so a tiny clickLength still clicks. The default 0.003 s is 66 samples
    // at 22050.
    size_t cl = std::max<size_t>(1, static_cast<size_t>(clickLen * c.rate));
    for (size_t i = 0; i < n; ++i) {
        // The chance per sample that a click starts: 20 a second at 22050 is about 0.0009. It
        // gives the average count, and the spacing stays random.
        if (rng.Uniform() >= density / c.rate) continue;
        double amp = 0.3 + 0.7 * rng.Uniform();
        // A click is a burst of noise falling to under 1 % by its end. Overlapping clicks add up,
        // and one near the end is cut off at the buffer's edge.
        for (size_t k = 0; k < cl && i + k < n; ++k)
            out[i + k] += amp * rng.Signed() * std::exp(-5.0 * static_cast<double>(k) / cl);
    }
    return out;
}

// Amplitude modulation: tremolo, flicker, rattles.
void ApplyAm(std::vector<double>& buf, const json& am, const Ctx& c, Rng& rng) {
    double rate = Num(am, "rate", 8), depth = Num(am, "depth", 0.5);
    std::string shapeName = Str(am, "shape", "sine");
    int shape = shapeName == "sine" ? 0 : shapeName == "square" ? 1 : shapeName == "random" ? 2 : -1;
    if (shape < 0) throw RecipeError("unknown am shape '" + shapeName + "'");
    double held = 1, timer = 0;
    for (size_t i = 0; i < buf.size(); ++i) {
        double t = i / c.rate, m;
        if (shape == 0) {
            m = 0.5 + 0.5 * std::sin(2 * kPi * rate * t);
        } else if (shape == 1) {
            m = std::fmod(t * rate, 1.0) < 0.5 ? 1 : 0;
        } else {
            timer -= 1 / c.rate;
            // Sample and hold: a random level stays for 1 / rate seconds, the first being drawn on
            // the first sample.
            if (timer <= 0) held = rng.Uniform(), timer = 1 / rate;
            m = held;
        }
        // The gain moves between 1 - depth and 1, so depth 0.5 dips to half and depth 1 reaches
        // silence.
        buf[i] *= 1 - depth + depth * m;
    }
}

void Mix(std::vector<double>& dst, const std::vector<double>& src, double start, double gain, const Ctx& c) {
    // A start before zero, possible through jitter, is moved to zero and not trimmed.
    size_t off = static_cast<size_t>(std::max(0.0, start * c.rate));
    // The buffer grows to fit and does not shrink, so its length ends up as the latest end of the
    // events mixed in.
    if (dst.size() < off + src.size()) dst.resize(off + src.size(), 0.0);
    for (size_t i = 0; i < src.size(); ++i) dst[off + i] += src[i] * gain;
}

double LayerGain(const json& L) {
    // gainDb wins when both are given. -6 dB is a factor of about 0.5.
    if (L.contains("gainDb")) return std::pow(10.0, Num(L, "gainDb", 0) / 20.0);
    return Num(L, "gain", 1.0);
}

// One event of a layer (one note, one repeat): source, envelope, shaping.
std::vector<double> RenderEvent(const json& L, double len, double f0, double f1, const Ctx& c, Rng& rng) {
    std::string src = Str(L, "source", "osc");
    std::vector<double> buf;
    if (src == "osc")
        buf = RenderOsc(L, len, f0, f1, c, rng);
    else if (src == "noise")
        buf = RenderNoise(L, len, c, rng);
    else if (src == "crackle")
        buf = RenderCrackle(L, len, c, rng);
    else
        throw RecipeError("unknown source '" + src + "'");
    // The order matters: modulation and filters shape what drive distorts, and the envelope comes
    // last so that drive cannot flatten its fades. With both "filter" and "filters" present, the
    // single one runs first.
    if (L.contains("am")) ApplyAm(buf, L["am"], c, rng);
    if (L.contains("filter")) ApplyFilter(buf, L["filter"], c.rate);
    if (L.contains("filters"))
        for (auto& f : L["filters"]) ApplyFilter(buf, f, c.rate);
    double drive = Num(L, "drive", 0);
    // Dividing by tanh(drive) maps full scale back onto full scale while lifting quieter parts:
    // with drive 3, 0.5 becomes about 0.91. A drive of 0 has to be skipped, as it would divide
    // zero by zero.
    if (drive > 0)
        for (double& v : buf) v = std::tanh(v * drive) / std::tanh(drive);
    // Without "env" the defaults still apply, so an event gets a 2 ms attack and a 5 ms release
    // against clicks.
    Env env(L.value("env", json::object()));
    for (size_t i = 0; i < buf.size(); ++i) buf[i] *= env.At(i / c.rate, len);
    return buf;
}

void RenderLayer(std::vector<double>& out, const json& L, size_t index, const Ctx& c) {
    // Each layer has its own generator, so editing the draws of one leaves the others unchanged.
    // The layer's position is part of the seed, so reordering layers alters the noise in them.
    Rng rng(c.seed * 1000003ull + index * 7919ull + static_cast<uint64_t>(Num(L, "seed", 0)));
    double start = Num(L, "start", 0), gain = LayerGain(L);
    json rep = L.value("repeat", json::object());
    int count = static_cast<int>(Num(rep, "count", 1));
    double interval = Num(rep, "interval", 0), gainStep = Num(rep, "gainStep", 1.0);
    double pitchStep = Num(rep, "pitchStep", 1.0), jitter = Num(rep, "jitter", 0);
    double g = gain, pitch = 1;
    for (int r = 0; r < count; ++r) {
        // The first repeat is not jittered, so the layer begins exactly at its start. Later ones
        // are offset from r * interval, so the deviations do not add up.
        double at = start + r * interval + (r > 0 ? jitter * rng.Signed() : 0.0);
        if (L.contains("notes")) {
            // A melody: [note, beats, (gain)] at `beat` seconds per beat; the voice
            // rings for `ring` beats (or its note length) so notes can overlap.
            double beat = Num(L, "beat", 0.25), ring = Num(L, "ring", 0), t = at;
            for (auto& note : L["notes"]) {
                if (!note.is_array() || note.empty()) throw RecipeError("a note is [name, beats, gain]");
                double beats = note.size() > 1 ? note[1].get<double>() : 1.0;
                double ng = note.size() > 2 ? note[2].get<double>() : 1.0;
                // A rest only moves the time on. It must be caught here because NoteFreq would
                // reject the name.
                if (!(note[0].is_string() && note[0].get<std::string>() == "rest")) {
                    double f = NoteFreq(note[0]) * pitch;
                    // With beat 0.25 and ring 4 a one-beat note sounds for 1 s while the next
                    // begins after 0.25 s.
                    double len = (ring > 0 ? ring : beats) * beat;
                    // bend sets the end frequency as a ratio, so 2 glides up an octave over the
                    // note.
                    Mix(out, RenderEvent(L, len, f, f * Num(L, "bend", 1.0), c, rng), t, g * ng, c);
                }
                t += beats * beat;
            }
        } else {
            double len = Num(L, "length", 0.1);
            // freqEnd falls back to the unscaled freq, and pitch is then applied to both ends, so
            // a repeat at another pitch keeps the sweep's ratio.
            double f0 = Num(L, "freq", 440) * pitch, f1 = Num(L, "freqEnd", Num(L, "freq", 440)) * pitch;
            Mix(out, RenderEvent(L, len, f0, f1, c, rng), at, g, c);
        }
        // Gain and pitch multiply from repeat to repeat: a gainStep of 0.5 gives 1, 0.5, 0.25.
        g *= gainStep;
        pitch *= pitchStep;
    }
}

json LoadRecipe(const fs::path& path, int depth = 0) {
    // Also ends a recipe that names itself as base, directly or in a circle. A chain may be five
    // files long.
    if (depth > 4) throw RecipeError("'base' chain too deep");
    std::ifstream in(path);
    if (!in) throw RecipeError("cannot open " + path.string());
    json j;
    try {
        j = json::parse(in);
    } catch (const json::parse_error& e) {
        throw RecipeError(path.string() + ": " + e.what());
    }
    if (!j.is_object()) throw RecipeError(path.string() + ": a recipe is a JSON object");
    if (j.contains("base")) {
        // Shared settings: the base recipe with this one's members laid over it.
        json base = LoadRecipe(path.parent_path() / j["base"].get<std::string>(), depth + 1);
        j.erase("base");
        // Objects merge member by member, but arrays are replaced whole, so a recipe with its own
        // "layers" drops the base's layers. A null member removes the one from the base.
        base.merge_patch(j);
        return base;
    }
    return j;
}

std::vector<double> Render(const json& R) {
    Ctx c{Num(R, "rate", 22050), static_cast<uint64_t>(Num(R, "seed", 1))};
    if (c.rate != 22050 && c.rate != 44100) throw RecipeError("rate must be 22050 or 44100");
    if (!R.contains("layers") || !R["layers"].is_array()) throw RecipeError("'layers' must be an array");
    std::string loop = Str(R, "loop", "none");
    double length = Num(R, "length", 0);
    std::vector<double> out;
    for (size_t i = 0; i < R["layers"].size(); ++i) RenderLayer(out, R["layers"][i], i, c);
    if (R.contains("master")) {
        const json& m = R["master"];
        if (m.contains("filter")) ApplyFilter(out, m["filter"], c.rate);
        double drive = Num(m, "drive", 0);
        // Not divided by tanh(drive) as in a layer, since the peak scaling below sets the level
        // anyway.
        if (drive > 0)
            for (double& v : out) v = std::tanh(v * drive);
    }
    // A given length fixes the clip. The mix may be longer, and that tail is kept until the loop
    // modes have used it.
    size_t n = length > 0 ? static_cast<size_t>(length * c.rate) : out.size();
    // n is a divisor further down, so zero must stop here.
    if (n == 0) throw RecipeError("the recipe renders no samples");
    if (out.size() < n) out.resize(n, 0.0);
    // The index is taken modulo n, so a tail longer than the whole loop goes round more than once.
    // A 2 s loop whose last note rings to 2.5 s gets that half second added at its start. Without
    // "length" there is no tail to wrap.
    if (loop == "wrap") {
        // Periodic material (melodies): what rings past the end is laid onto the start.
        for (size_t i = n; i < out.size(); ++i) out[i % n] += out[i];
    } else if (loop == "crossfade") {
        // Continuous material (noise beds): the start fades in while the material that
        // follows the end fades out, so the last sample runs on into the first.
        size_t x = static_cast<size_t>(Num(R, "crossfade", 0.25) * c.rate);
        // Where the layers do not reach past the end, the part to fade out is silence.
        if (out.size() < n + x) out.resize(n + x, 0.0);
        for (size_t i = 0; i < x; ++i) {
            // At i = 0 the weight is 0 and the first sample is out[n], the natural successor of
            // out[n - 1], which is the last sample of the loop.
            double w = static_cast<double>(i) / x;
            out[i] = out[i] * w + out[n + i] * (1 - w);
        }
    } else if (loop != "none") {
        throw RecipeError("loop must be none, wrap or crossfade");
    }
    out.resize(n);
    // Loops get no edge fades, since a fade would be heard as a dip at every turn.
    if (loop == "none") {
        // Short fades against clicks at the edges.
        size_t f = std::min(n / 4, static_cast<size_t>(0.002 * c.rate));
        // Capped at a quarter of the clip, so the two fades cannot overlap in a very short sound.
        size_t fo = std::min(n / 4, static_cast<size_t>(Num(R, "fadeOut", 0.005) * c.rate));
        for (size_t i = 0; i < f; ++i) out[i] *= static_cast<double>(i) / f;
        for (size_t i = 0; i < fo; ++i) out[n - 1 - i] *= static_cast<double>(i) / fo;
    }
    // No DC left over from drive or brown noise.
    double mean = 0;
    for (double v : out) mean += v;
    // The offset is removed before the peak is measured, because it would use up level on one
    // side.
    mean /= n;
    if (std::abs(mean) > 1e-4)
        for (double& v : out) v -= mean;
    double peak = 0;
    for (double v : out) peak = std::max(peak, std::abs(v));
    // Also protects the division by peak below.
    if (peak <= 0) throw RecipeError("the recipe renders silence");
    // Scaling to a fixed peak means that layer gains matter relative to each other, not in
    // absolute terms. The default -3 dB is about 0.708 of full scale.
    double target = std::pow(10.0, Num(R, "peak", -3.0) / 20.0);
    for (double& v : out) v *= target / peak;
    return out;
}

// Low byte first, as WAV requires, whatever the byte order of the machine.
void Put16(std::string& s, uint16_t v) {
    s.push_back(static_cast<char>(v & 0xFF));
    s.push_back(static_cast<char>(v >> 8));
}
void Put32(std::string& s, uint32_t v) {
    Put16(s, static_cast<uint16_t>(v & 0xFFFF));
    Put16(s, static_cast<uint16_t>(v >> 16));
}

// A peak setting above 0 dB is clipped here. Scaling by 32767 keeps both signs symmetric and
// within 16 bits.
std::vector<int16_t> Quantize(const std::vector<double>& x) {
    std::vector<int16_t> q(x.size());
    for (size_t i = 0; i < x.size(); ++i)
        q[i] = static_cast<int16_t>(std::lround(std::clamp(x[i], -1.0, 1.0) * 32767.0));
    return q;
}

// IMA ADPCM (4 bits a sample, mono): the browser build ships its sounds this way, a
// quarter of the PCM size; SDL decodes it when the game loads a clip.
constexpr int kImaSteps[89] = {
    7,    8,     9,     10,    11,    12,    13,    14,    16,    17,    19,    21,    23,    25,   28,
    31,   34,    37,    41,    45,    50,    55,    60,    66,    73,    80,    88,    97,    107,  118,
    130,  143,   157,   173,   190,   209,   230,   253,   279,   307,   337,   371,   408,   449,  494,
    544,  598,   658,   724,   796,   876,   963,   1060,  1166,  1282,  1411,  1552,  1707,  1878, 2066,
    2272, 2499,  2749,  3024,  3327,  3660,  4026,  4428,  4871,  5358,  5894,  6484,  7132,  7845, 8630,
    9493, 10442, 11487, 12635, 13899, 15289, 16818, 18500, 20350, 22385, 24623, 27086, 29794, 32767};
// Indexed by the nibble without its sign bit: small differences shrink the step slowly, large ones
// widen it fast.
constexpr int kImaIndexStep[8] = {-1, -1, -1, -1, 2, 4, 6, 8};
constexpr int kImaBlockBytes = 512;
// The 4-byte header holds one sample itself and the other 508 bytes hold two each, which makes
// 1017.
constexpr int kImaBlockSamples = (kImaBlockBytes - 4) * 2 + 1;

struct ImaState {
    int predictor = 0;
    int index = 0;
    // The nibble nearest `sample`, stepping the state as the decoder will.
    int Encode(int sample) {
        int step = kImaSteps[index];
        int diff = sample - predictor;
        int nibble = 0;
        if (diff < 0) {
            nibble = 8;
            diff = -diff;
        }
        // The decoder adds this eighth of a step as rounding, so it has to be part of delta here
        // too.
        int delta = step >> 3;
        // Tries the step, its half and its quarter. From predictor 0 and step 7, sample 10 takes
        // the 7 and the 3, giving nibble 6 and predictor 10, and the index rises by 6.
        for (int bit = 4; bit; bit >>= 1, step >>= 1)
            if (diff >= step) {
                nibble |= bit;
                diff -= step;
                delta += step;
            }
        // The predictor follows the decoder's output, not the true sample, so an error is
        // corrected by later nibbles instead of building up.
        predictor = std::clamp(predictor + ((nibble & 8) ? -delta : delta), -32768, 32767);
        index = std::clamp(index + kImaIndexStep[nibble & 7], 0, 88);
        return nibble;
    }
};

// Signal to noise of the decoded clip, in dB.
struct ImaClip {
    std::string data;
    double snr = 0;
};

ImaClip ImaData(const std::vector<int16_t>& q) {
    ImaClip clip;
    std::string& s = clip.data;
    double signal = 0, noise = 0;
    ImaState state;
    for (size_t at = 0; at < q.size(); at += kImaBlockSamples) {
        const size_t n = std::min<size_t>(kImaBlockSamples, q.size() - at);
        // The block restarts from an exact sample, so decoding errors do not cross block borders.
        // The step index carries over and is written to the header.
        state.predictor = q[at];
        signal += double(q[at]) * q[at];
        Put16(s, static_cast<uint16_t>(q[at]));
        s.push_back(static_cast<char>(state.index));
        s.push_back(0);
        // Whole blocks only (decoders drop a short one): the last is padded with its
        // last sample and the fact chunk gives the exact length.
        for (size_t b = 0; b < kImaBlockBytes - 4; ++b) {
            int nibbles[2];
            for (int k = 0; k < 2; ++k) {
                // Sample 0 is in the header, so byte 0 holds samples 1 and 2 and the last byte
                // holds 1015 and 1016.
                const size_t i = 1 + 2 * b + k;
                const int sample = i < n ? q[at + i] : q[at + n - 1];
                nibbles[k] = state.Encode(sample);
                // Padding is left out of the signal-to-noise measure.
                if (i < n) {
                    signal += double(sample) * sample;
                    noise += double(sample - state.predictor) * (sample - state.predictor);
                }
            }
            // The earlier sample goes in the low nibble.
            s.push_back(static_cast<char>(nibbles[0] | nibbles[1] << 4));
        }
    }
    // The floors of 1 prevent a division by zero and the logarithm of zero when nothing was lost.
    clip.snr = 10 * std::log10(std::max(signal, 1.0) / std::max(noise, 1.0));
    return clip;
}

// A clip ADPCM would leave noisier than this (sharp edges, buzz, clicks: its step
// cannot follow them) stays PCM.
constexpr double kImaLeastSnr = 30.0;

void WriteWav(const fs::path& path, const std::vector<double>& x, int rate, bool ima) {
    const std::vector<int16_t> q = Quantize(x);
    std::string data;
    std::string fmt;
    if (ima) {
        ImaClip clip = ImaData(q);
        if (clip.snr < kImaLeastSnr) {
            std::printf("dh_soundgen: %s stays PCM (IMA ADPCM: %.1f dB signal to noise, below %.0f)\n",
                        path.filename().string().c_str(), clip.snr, kImaLeastSnr);
            // Clearing the flag sends the rest of the function down the PCM path.
            ima = false;
        } else {
            data = std::move(clip.data);
        }
    }
    if (ima) {
        Put16(fmt, 0x11);  // IMA ADPCM
        Put16(fmt, 1);     // mono
        Put32(fmt, static_cast<uint32_t>(rate));
        // Average bytes per second: 22050 * 512 / 1017 gives 11100.
        Put32(fmt, static_cast<uint32_t>(static_cast<int64_t>(rate) * kImaBlockBytes / kImaBlockSamples));
        Put16(fmt, kImaBlockBytes);
        Put16(fmt, 4);
        Put16(fmt, 2);  // extra bytes: samples a block
        Put16(fmt, kImaBlockSamples);
    } else {
        for (int16_t v : q) Put16(data, static_cast<uint16_t>(v));
        Put16(fmt, 1);  // PCM
        Put16(fmt, 1);  // mono
        Put32(fmt, static_cast<uint32_t>(rate));
        Put32(fmt, static_cast<uint32_t>(rate * 2));
        Put16(fmt, 2);
        Put16(fmt, 16);
    }
    std::string s = "RIFF";
    const size_t factBytes = ima ? 12 : 0;
    // Counts what follows this field, including the padding byte. 100 PCM samples give 4 + 8 + 16
    // + 8 + 200 = 236.
    Put32(s, static_cast<uint32_t>(4 + 8 + fmt.size() + factBytes + 8 + data.size() + (data.size() & 1)));
    s += "WAVEfmt ";
    Put32(s, static_cast<uint32_t>(fmt.size()));
    s += fmt;
    if (ima) {
        s += "fact";
        Put32(s, 4);
        Put32(s, static_cast<uint32_t>(q.size()));
    }
    s += "data";
    // The chunk size leaves out the padding byte, which exists only to keep chunks on even
    // offsets.
    Put32(s, static_cast<uint32_t>(data.size()));
    s += data;
    if (data.size() & 1) s.push_back(0);
    // Written under a temporary name and then renamed, so a failed write does not leave a partial
    // file at the target path. The inner block closes the stream before the rename.
    fs::path tmp = path;
    tmp += ".tmp";
    {
        std::ofstream out(tmp, std::ios::binary);
        out.write(s.data(), static_cast<std::streamsize>(s.size()));
        if (!out) throw RecipeError("cannot write " + tmp.string());
    }
    fs::rename(tmp, path);
}

}  // namespace

int main(int argc, char** argv) {
    // --ima-adpcm: the compressed file the browser build ships.
    const bool ima = argc == 4 && std::string(argv[1]) == "--ima-adpcm";
    if (argc != 3 && !ima) {
        std::fprintf(stderr, "usage: dh_soundgen [--ima-adpcm] RECIPE.json OUT.wav\n");
        return 2;
    }
    // The two paths come last in both forms of the command.
    const char* recipePath = argv[argc - 2];
    try {
        json recipe = LoadRecipe(recipePath);
        auto samples = Render(recipe);
        // Uses the same default rate as Render, and the two must agree or the clip would play at
        // the wrong speed.
        WriteWav(argv[argc - 1], samples, static_cast<int>(Num(recipe, "rate", 22050)), ima);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "dh_soundgen: %s: %s\n", recipePath, e.what());
        return 1;
    }
    return 0;
}
