// Synthesises the interface sounds into <resources>/Sounds/ and the road's
// effect sounds into <resources>/SoundFx/, as 16-bit mono WAV files named
// as the game asks for them.
#include "tools/content/SoundSynth.h"

#include <sndfile.h>

#include <filesystem>
#include <functional>
#include <iostream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using content::SoundSynth;

// Pairs a file's place and name with the function that synthesises it. Recipes() only lists these,
// and no sound is computed until main calls make, so one sound's samples are held at a time and go
// straight to WriteWav. A new sound needs nothing but another entry in that list.
struct SoundRecipe {
    const char* folder;
    const char* name;
    std::function<std::vector<float>()> make;
};

// Note frequencies used below (equal temperament, A4 = 440 Hz).
constexpr double C5 = 523.25, E5 = 659.26, G5 = 783.99, A5 = 880.0, B5 = 987.77;
// An octave doubles the frequency: C5 at 523.25 gives C6 at 1046.5 and C7 at 2093.
constexpr double C6 = 1046.5, E6 = 1318.5, G6 = 1568.0, C7 = 2093.0;

// Every recipe builds a SoundSynth, layers tones, noise or sweeps on it, and ends with Finish,
// whose result is the sample vector that WriteWav stores.
std::vector<SoundRecipe> Recipes() {
    return {
        {"Sounds", "sfx_click", [] { return SoundSynth(0.06).Noise(0, 0.02, 0.5, 6000, 2000, 6).Tone(0, 1800, 0.05, 0.6, 0.1, 5).Finish(0.6); }},
        {"Sounds", "sfx_intro", [] {
             SoundSynth s(1.6);
             const double notes[] = {C5, E5, G5, C6, E6};
             // The first and third arguments add up to 1.4 for each note, the last being 0.44 +
             // 0.96, so the sum stays below the 1.6 given to the constructor.
             for (int i = 0; i < 5; ++i) s.Tone(i * 0.11, notes[i], 1.4 - i * 0.11, 0.5, 0.35, 3);
             return s.Sweep(0, 200, 1200, 0.5, 0.15, 0.0, 2).Finish(0.75);
         }},
        {"Sounds", "sfx_unlock", [] {
             SoundSynth s(1.0);
             // The result of this chain is dropped, so the recipe relies on Tone changing s itself
             // and returning that same object; the next line carries on from it.
             s.Tone(0, G5, 0.8, 0.5, 0.4, 4).Tone(0.08, C6, 0.8, 0.5, 0.4, 4).Tone(0.16, E6, 0.8, 0.5, 0.4, 4);
             return s.Tone(0.24, G6, 0.7, 0.35, 0.2, 4).Noise(0.2, 0.5, 0.08, 9000, 4000, 5).Finish(0.75);
         }},
        {"Sounds", "sfx_score_count", [] { return SoundSynth(0.05).Tone(0, C7, 0.04, 0.5, 0.1, 5).Finish(0.45); }},
        {"Sounds", "sfx_score_loop", [] { return SoundSynth(0.05).Tone(0, G6, 0.04, 0.5, 0.15, 5).Finish(0.45); }},
        {"Sounds", "sfx_score_stop", [] { return SoundSynth(0.5).Tone(0, C6, 0.45, 0.5, 0.3, 4).Tone(0, G6, 0.45, 0.25, 0.1, 4).Finish(0.65); }},
        {"Sounds", "sfx_score_complete", [] {
             SoundSynth s(1.2);
             return s.Tone(0, C5, 1.1, 0.4, 0.3, 3).Tone(0, E5, 1.1, 0.35, 0.3, 3).Tone(0, G5, 1.1, 0.35, 0.3, 3).Tone(0.05, C6, 1.0, 0.3, 0.3, 3).Finish(0.75);
         }},
        {"Sounds", "sfx_score_best", [] {
             SoundSynth s(1.8);
             const double notes[] = {G5, C6, E6, G6, C7};
             // The two arguments add up to 1.5 for each of the five notes, as 0.3 + 1.2 does for
             // the noise below; change them together.
             for (int i = 0; i < 5; ++i) s.Tone(i * 0.09, notes[i], 1.5 - i * 0.09, 0.45, 0.4, 3);
             return s.Noise(0.3, 1.2, 0.06, 10000, 5000, 4).Finish(0.8);
         }},
        {"Sounds", "sfx_timer_0", [] { return SoundSynth(0.15).Tone(0, A5, 0.12, 0.6, 0.2, 5).Noise(0, 0.01, 0.3, 5000, 3000, 4).Finish(0.6); }},
        {"Sounds", "sfx_timer_1", [] { return SoundSynth(0.15).Tone(0, E5, 0.12, 0.6, 0.2, 5).Noise(0, 0.01, 0.3, 5000, 3000, 4).Finish(0.6); }},
        // The countdown text turns to "!?" below zero and asks for this one.
        {"Sounds", "sfx_timer_-1", [] { return SoundSynth(0.2).Tone(0, B5 / 2, 0.18, 0.6, 0.3, 5).Finish(0.6); }},
        {"SoundFx", "fx_hit", [] { return SoundSynth(0.12).Noise(0, 0.05, 0.6, 4000, 800, 6).Tone(0, 180, 0.1, 0.7, 0.1, 6).Finish(0.7); }},
        {"SoundFx", "fx_perfect", [] { return SoundSynth(0.35).Tone(0, E6, 0.3, 0.5, 0.3, 5).Tone(0.04, B5, 0.28, 0.3, 0.2, 5).Noise(0, 0.03, 0.3, 8000, 4000, 6).Finish(0.7); }},
        {"SoundFx", "fx_diamond", [] { return SoundSynth(0.45).Tone(0, C7, 0.4, 0.4, 0.2, 5).Tone(0.05, G6, 0.35, 0.4, 0.2, 5).Tone(0.1, C7, 0.3, 0.3, 0.1, 5).Finish(0.65); }},
        {"SoundFx", "fx_star", [] {
             SoundSynth s(0.9);
             return s.Sweep(0, C6, C7, 0.3, 0.3, 0.2, 2).Tone(0.2, E6, 0.6, 0.4, 0.3, 4).Tone(0.2, G6, 0.6, 0.3, 0.3, 4).Finish(0.75);
         }},
        {"SoundFx", "fx_jump", [] { return SoundSynth(0.25).Sweep(0, 220, 660, 0.22, 0.6, 0.2, 3).Finish(0.6); }},
        {"SoundFx", "fx_whoosh", [] { return SoundSynth(0.6).Noise(0, 0.55, 0.8, 500, 5000, 2).Finish(0.6); }},
        {"SoundFx", "fx_die", [] {
             SoundSynth s(0.9);
             return s.Sweep(0, 440, 80, 0.8, 0.6, 0.5, 2).Noise(0, 0.4, 0.5, 2500, 300, 4).Finish(0.8);
         }},
        {"SoundFx", "fx_bonus", [] {
             SoundSynth s(1.2);
             const double notes[] = {C6, E6, G6, C7};
             for (int i = 0; i < 4; ++i) s.Tone(i * 0.07, notes[i], 1.0, 0.4, 0.3, 4);
             return s.Sweep(0, 300, 2400, 0.6, 0.15, 0.0, 2).Finish(0.75);
         }},
        {"SoundFx", "fx_checkpoint", [] { return SoundSynth(0.7).Tone(0, G5, 0.6, 0.5, 0.35, 4).Tone(0.1, C6, 0.6, 0.5, 0.35, 4).Finish(0.7); }},
    };
}

// Returns false when the file cannot be opened or takes fewer frames than given. An empty vector
// counts as written, since 0 equals 0.
bool WriteWav(const fs::path& path, const std::vector<float>& samples) {
    SF_INFO info{};
    // For writing, libsndfile needs the rate, channel count and format set before sf_open; the
    // braces above zero the other fields.
    info.samplerate = SoundSynth::Rate;
    info.channels = 1;
    info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
    if (file == nullptr) return false;
    // The count is in frames, not samples. They are equal only because the file is mono; with two
    // channels the size would have to be halved. libsndfile converts the floats to 16-bit, taking
    // -1 to 1 as full scale.
    const sf_count_t written = sf_writef_float(file, samples.data(), static_cast<sf_count_t>(samples.size()));
    sf_close(file);
    return written == static_cast<sf_count_t>(samples.size());
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: make_sounds <resources dir>\n";
        return 2;
    }
    const fs::path resources = argv[1];
    bool ok = true;
    for (const SoundRecipe& recipe : Recipes()) {
        // A folder that already exists is no error, so repeating this for each recipe is harmless.
        fs::create_directories(resources / recipe.folder);
        const fs::path path = resources / recipe.folder / (std::string(recipe.name) + ".wav");
        if (!WriteWav(path, recipe.make())) {
            std::cerr << "make_sounds: cannot write " << path << "\n";
            // A failed file does not stop the loop: the remaining sounds are still attempted, each
            // failure is reported, and the exit code becomes 1.
            ok = false;
        }
    }
    return ok ? 0 : 1;
}
