#pragma once
// Turns a style into a song: a two-bar intro, eight-bar sections that
// alternate a verse (A) and a lifted chorus (B), a drum fill closing each
// section and a last bar holding the tonic chord; a mallet accent marks the
// melody notes the road is built on.
#include "tools/content/SongModel.h"
#include "tools/content/SongStyle.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace content {

class Composer {
public:
    static Song Compose(const SongStyle& style) {
        Composer composer(style);
        return composer.Build();
    }

private:
    static constexpr std::array<int, 7> Major = {0, 2, 4, 5, 7, 9, 11};
    static constexpr std::array<int, 7> Minor = {0, 2, 3, 5, 7, 8, 10};
    static constexpr int SectionBars = 8;
    // The melody moves within these scale indexes (relative to the tonic).
    static constexpr int LowA = 7;
    static constexpr int HighA = 13;
    static constexpr int LowB = 9;
    static constexpr int HighB = 15;
    static constexpr int LeadRestGapTicks = 60;

    explicit Composer(const SongStyle& s) : style(s), random(s.seed) {}

    int Key(int scaleIndex) const {
        const auto& scale = style.minor ? Minor : Major;
        const int octave = scaleIndex >= 0 ? scaleIndex / 7 : -((6 - scaleIndex) / 7);
        const int degree = scaleIndex - octave * 7;
        return style.tonic + 12 * octave + scale[static_cast<std::size_t>(degree)];
    }
    int ChordDegree(int bar) const {
        return style.progression[static_cast<std::size_t>(bar) % style.progression.size()];
    }
    int TotalBars() const { return IntroBars + style.sections * SectionBars + 1; }

    Song Build() {
        song.id = style.id;
        song.name = style.name;
        song.description = style.description;
        song.bpm = style.bpm;
        song.mixGain = style.mixGain;
        song.steps = TotalBars() * StepsPerBar;
        // The lead rests an eighth of a beat before each note: its road
        // notes then start from near silence, a clear attack to land on.
        song.voices = {Voice{"Lead", 0, style.leadProgram, {}, LeadRestGapTicks},
                       Voice{"Bass", 1, style.bassProgram, {}, 0}, Voice{"Drums", DrumChannel, style.drumKit, {}, 0}};
        if (style.padProgram >= 0) song.voices.push_back(Voice{"Chords", 2, style.padProgram, {}, 0});
        for (int bar = 0; bar < TotalBars(); ++bar) ComposeBar(bar);
        ComposeMelody();
        BuildCues();
        AddAccents();
        return song;
    }

    Voice& Lead() { return song.voices[0]; }
    Voice& Bass() { return song.voices[1]; }
    Voice& Drums() { return song.voices[2]; }

    void ComposeBar(int bar) {
        const int start = bar * StepsPerBar;
        const bool last = bar == TotalBars() - 1;
        const int degree = last ? 0 : ChordDegree(bar);
        if (last) {
            AddDrum(start, 36, 112);
            AddDrum(start, 49, 100);
            Bass().notes.push_back({start, StepsPerBar, Key(degree - 7), 96});
        } else {
            const bool fill = bar >= IntroBars && (bar - IntroBars) % SectionBars == SectionBars - 1;
            AddDrumBar(start, fill);
            AddBassBar(start, degree);
            if (bar == IntroBars || (bar > IntroBars && (bar - IntroBars) % SectionBars == 0)) AddDrum(start, 49, 96);
        }
        if (song.voices.size() > 3) AddChord(start, degree, StepsPerBar);
    }

    void AddDrum(int step, int key, int velocity) { Drums().notes.push_back({step, 1, key, velocity}); }

    void AddDrumBar(int start, bool fill) {
        for (int i = 0; i < StepsPerBar; ++i) {
            const auto at = static_cast<std::size_t>(i);
            const bool fillStep = fill && i >= 8;
            if (style.kick[at] == 'x' && !fillStep) AddDrum(start + i, 36, 112);
            if (fillStep && i % 2 == 0) AddDrum(start + i, i >= 12 ? 38 : 45, 92 + i);
            else if (style.snare[at] == 'x') AddDrum(start + i, 38, 104);
            if (style.hat[at] == 'x') AddDrum(start + i, 42, i % 4 == 0 ? 70 : 54);
        }
    }

    void AddBassBar(int start, int degree) {
        const std::string& pattern = style.bass;
        for (int i = 0; i < StepsPerBar; ++i) {
            const char c = pattern[static_cast<std::size_t>(i)];
            if (c != 'R' && c != 'F' && c != 'O') continue;
            int length = 1;
            while (i + length < StepsPerBar && pattern[static_cast<std::size_t>(i + length)] == '-') ++length;
            const int index = degree - 7 + (c == 'F' ? 4 : c == 'O' ? 7 : 0);
            Bass().notes.push_back({start + i, length, Key(index), i % 4 == 0 ? 100 : 88});
        }
    }

    void AddChord(int start, int degree, int length) {
        Voice& pad = song.voices[3];
        for (const int offset : {0, 2, 4}) pad.notes.push_back({start, length, Key(degree + offset), 58});
    }

    // One eight-bar phrase per section kind, made once and repeated, so the
    // tune returns as a listener expects; the last bar of each is a cadence.
    void ComposeMelody() {
        const auto phraseA = MakePhrase(style.rhythmsA, LowA, HighA);
        const auto phraseB = MakePhrase(style.rhythmsB, LowB, HighB);
        for (int section = 0; section < style.sections; ++section) {
            const int first = IntroBars + section * SectionBars;
            const auto& phrase = section % 2 == 0 ? phraseA : phraseB;
            for (const SongNote& note : phrase) {
                SongNote placed = note;
                placed.step += first * StepsPerBar;
                Lead().notes.push_back(placed);
            }
        }
        Lead().notes.push_back({(TotalBars() - 1) * StepsPerBar, StepsPerBar, Key(7), 100});
    }

    std::vector<SongNote> MakePhrase(const std::vector<std::string>& rhythms, int low, int high) {
        std::vector<SongNote> phrase;
        int pitch = (low + high) / 2;
        // Bars 1-2 state a motif, 3-4 answer it, 5-6 repeat it, 7-8 close.
        std::array<std::vector<SongNote>, 2> motif;
        for (int bar = 0; bar < SectionBars; ++bar) {
            std::vector<SongNote> notes;
            if (bar >= 4 && bar < 6) {
                notes = motif[static_cast<std::size_t>(bar - 4)];
            } else {
                const std::string& rhythm = rhythms[static_cast<std::size_t>(random.Below(static_cast<int>(rhythms.size())))];
                notes = MakeBar(rhythm, bar, low, high, pitch, bar == SectionBars - 1);
                if (bar < 2) motif[static_cast<std::size_t>(bar)] = notes;
            }
            for (SongNote note : notes) {
                note.step = (note.step % StepsPerBar) + bar * StepsPerBar;
                phrase.push_back(note);
            }
        }
        return phrase;
    }

    std::vector<SongNote> MakeBar(const std::string& rhythm, int bar, int low, int high, int& pitch, bool cadence) {
        std::vector<SongNote> notes;
        const int degree = ChordDegree(IntroBars + bar);
        for (int i = 0; i < StepsPerBar; ++i) {
            if (rhythm[static_cast<std::size_t>(i)] != 'x') continue;
            int length = 1;
            while (i + length < StepsPerBar && rhythm[static_cast<std::size_t>(i + length)] == '-') ++length;
            const int previous = pitch;
            pitch = NextPitch(pitch, degree, i % 4 == 0, low, high);
            if (cadence && i >= 8) pitch = NearestChordTone(pitch, 0, low, high);
            // A repeated pitch blurs into one long note; step away instead.
            if (pitch == previous) pitch = previous + (previous < high ? 1 : -1);
            notes.push_back({i, length, Key(pitch), i % 4 == 0 ? 118 : 112});
        }
        return notes;
    }

    int NearestChordTone(int from, int degree, int low, int high) const {
        int best = low;
        for (int p = low; p <= high; ++p) {
            const int rel = ((p - degree) % 7 + 7) % 7;
            const bool tone = rel == 0 || rel == 2 || rel == 4;
            if (tone && std::abs(p - from) < std::abs(best - from)) best = p;
        }
        return best;
    }

    int NextPitch(int from, int degree, bool strong, int low, int high) {
        if (strong) {
            const int target = from + random.Below(5) - 2;
            return NearestChordTone(std::clamp(target, low, high), degree, low, high);
        }
        static constexpr std::array<int, 6> moves = {-2, -1, -1, 1, 1, 2};
        int next = from + moves[static_cast<std::size_t>(random.Below(6))];
        if (next < low || next > high) next = from - (next - from);
        return std::clamp(next, low, high);
    }

    // Road cues: melody onsets, kicks and snares on the eighth-note grid,
    // never before the 3 s lead-in the note reader skips. Bass notes and hats
    // are left out: their attacks are too soft to hear as a beat to land on.
    void BuildCues() {
        std::map<int, RoadCue> byStep;
        const int firstStep = FirstCueStep();
        for (const SongNote& note : Lead().notes) {
            if (note.step % 2 != 0 || note.step < firstStep) continue;
            byStep[note.step] = {note.step, LaneOf(note.key), WeightOf(note.step, true)};
        }
        for (const SongNote& note : Drums().notes) {
            const bool kick = note.key == 36;
            if ((!kick && note.key != 38) || note.step % 2 != 0 || note.step < firstStep || byStep.contains(note.step)) continue;
            byStep[note.step] = {note.step, kick ? 1 : 3, WeightOf(note.step, false)};
        }
        for (const auto& entry : byStep) song.cues.push_back(entry.second);
    }

    // A bright mallet doubles the melody on its road cues an octave up: a
    // sustained lead moving by a step, or one under a ringing cymbal, starts
    // too softly to hear (or detect) as a beat of its own.
    void AddAccents() {
        if (style.accentProgram < 0) return;
        std::set<int> cueSteps;
        for (const RoadCue& cue : song.cues) cueSteps.insert(cue.step);
        Voice accent{"Accent", AccentChannel, style.accentProgram, {}, 0};
        for (const SongNote& note : Lead().notes) {
            if (cueSteps.contains(note.step)) accent.notes.push_back({note.step, 1, note.key + 12, style.accentVelocity});
        }
        song.voices.push_back(std::move(accent));
    }

    int FirstCueStep() const {
        int step = 0;
        while (song.StepSeconds(step) < 3.05) step += 2;
        return step;
    }

    int LaneOf(int key) const {
        const int low = Key(LowA);
        const int high = Key(HighB);
        return std::clamp((key - low) * 5 / (high - low + 1), 0, 4);
    }

    static CueWeight WeightOf(int step, bool melody) {
        const int inBar = step % StepsPerBar;
        if (inBar % 8 == 0) return CueWeight::HalfBar;
        if (inBar % 4 == 0) return CueWeight::Beat;
        return melody ? CueWeight::Offbeat : CueWeight::Extra;
    }

    const SongStyle& style;
    Prng random;
    Song song;
};

}  // namespace content
