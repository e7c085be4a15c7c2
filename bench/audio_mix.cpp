// What sound costs: mixing a second of output while a song and ten effects
// play, one device buffer's callback against the time that buffer lasts, and
// decoding a three-minute MP3 (WAV where MP3 cannot be written).
#include "platform/audio/AudioDecoder.h"
#include "platform/audio/AudioMixer.h"
#include "platform/audio/AudioSource.h"

#include <benchmark/benchmark.h>
#include <sndfile.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <numbers>
#include <vector>

namespace {

using engine::AudioClip;
using engine::AudioMixer;
using engine::AudioSource;

std::vector<float> Tone(double hertz, int frames, int rate, int channels) {
    std::vector<float> samples(static_cast<std::size_t>(frames) * channels);
    for (int i = 0; i < frames; ++i) {
        // Two partials so the codec has something to work on.
        const double t = static_cast<double>(i) / rate;
        const auto value = static_cast<float>(0.3 * std::sin(2.0 * std::numbers::pi * hertz * t) +
                                              0.1 * std::sin(2.0 * std::numbers::pi * hertz * 2.5 * t));
        for (int c = 0; c < channels; ++c) {
            samples[static_cast<std::size_t>(i) * channels + c] = value;
        }
    }
    return samples;
}

std::shared_ptr<AudioClip> ToneClip(double hertz, double seconds, int rate, int channels) {
    const int frames = static_cast<int>(seconds * rate);
    auto clip = AudioClip::Create("tone", frames, channels, rate);
    clip->SetData(Tone(hertz, frames, rate, channels), 0);
    return clip;
}

struct MemoryFile {
    std::vector<std::uint8_t> bytes;
    sf_count_t position = 0;

    static MemoryFile& Of(void* user) { return *static_cast<MemoryFile*>(user); }
    static sf_count_t Length(void* user) { return static_cast<sf_count_t>(Of(user).bytes.size()); }
    static sf_count_t Seek(sf_count_t offset, int whence, void* user) {
        MemoryFile& file = Of(user);
        const sf_count_t base =
            whence == SEEK_CUR ? file.position : whence == SEEK_END ? static_cast<sf_count_t>(file.bytes.size()) : 0;
        file.position = std::max<sf_count_t>(0, base + offset);
        return file.position;
    }
    static sf_count_t Read(void* out, sf_count_t count, void* user) {
        MemoryFile& file = Of(user);
        const sf_count_t n =
            std::min(count, std::max<sf_count_t>(0, static_cast<sf_count_t>(file.bytes.size()) - file.position));
        std::memcpy(out, file.bytes.data() + file.position, static_cast<std::size_t>(n));
        file.position += n;
        return n;
    }
    static sf_count_t Write(const void* data, sf_count_t count, void* user) {
        MemoryFile& file = Of(user);
        const auto end = static_cast<std::size_t>(file.position + count);
        file.bytes.resize(std::max(end, file.bytes.size()));
        std::memcpy(file.bytes.data() + file.position, data, static_cast<std::size_t>(count));
        file.position += count;
        return count;
    }
    static sf_count_t Tell(void* user) { return Of(user).position; }
};

std::vector<std::uint8_t> EncodeSong(int format) {
    constexpr int rate = 44100;
    constexpr int channels = 2;
    MemoryFile file;
    SF_VIRTUAL_IO io{&MemoryFile::Length, &MemoryFile::Seek, &MemoryFile::Read, &MemoryFile::Write,
                     &MemoryFile::Tell};
    SF_INFO info{};
    info.samplerate = rate;
    info.channels = channels;
    info.format = format;
    SNDFILE* out = sf_open_virtual(&io, SFM_WRITE, &info, &file);
    if (!out) {
        return {};
    }
    // Ten-second pieces: three minutes of floats at once would be 60 MB.
    for (int piece = 0; piece < 18; ++piece) {
        const auto samples = Tone(220.0 + 20.0 * piece, rate * 10, rate, channels);
        sf_writef_float(out, samples.data(), rate * 10);
    }
    sf_close(out);
    return file.bytes;
}

// Three minutes of song, encoded once for all runs.
const std::vector<std::uint8_t>& Song() {
    static const std::vector<std::uint8_t> bytes = [] {
        auto mp3 = EncodeSong(SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III);
        return mp3.empty() ? EncodeSong(SF_FORMAT_WAV | SF_FORMAT_PCM_16) : mp3;
    }();
    return bytes;
}

// Twenty seconds of a tone standing in for the song, played on a loop.
void PlayLoopedMusic(AudioSource& music) {
    music.SetClip(ToneClip(220.0, 20.0, 44100, 2));
    music.SetLoop(true);
    music.Play();
}

// A song and ten effects at different pitches, all looping.
struct BusyMix {
    BusyMix() {
        AudioMixer::Instance().Reset();
        PlayLoopedMusic(music);
        const auto effect = ToneClip(880.0, 0.5, 22050, 1);
        for (int i = 0; i < 10; ++i) {
            auto source = std::make_unique<AudioSource>();
            source->SetClip(effect);
            source->SetLoop(true);
            source->SetPitch(0.8f + 0.05f * static_cast<float>(i));
            source->SetVolume(0.5f);
            source->Play();
            effects.push_back(std::move(source));
        }
    }
    ~BusyMix() { AudioMixer::Instance().Reset(); }
    BusyMix(const BusyMix&) = delete;
    BusyMix& operator=(const BusyMix&) = delete;

    AudioSource music;
    std::vector<std::unique_ptr<AudioSource>> effects;
};

void MixOneSecond(benchmark::State& state) {
    AudioMixer& mixer = AudioMixer::Instance();
    const BusyMix playing;
    constexpr int buffer = 512;
    std::vector<float> out(2 * buffer);
    for (auto _ : state) {
        for (int mixed = 0; mixed < AudioMixer::sampleRate; mixed += buffer) {
            mixer.Mix(out.data(), buffer);
        }
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(state.iterations() * AudioMixer::sampleRate);
}
BENCHMARK(MixOneSecond)->Unit(benchmark::kMillisecond);

// One run of the device's callback for a buffer of the given frames: its
// time per iteration is the callback's cost, buffer_us how long that buffer
// plays, and times_realtime the seconds of sound mixed per second of mixing
// (the device starves below 1; the audio thread wants plenty to spare).
void MixOneDeviceBuffer(benchmark::State& state) {
    AudioMixer& mixer = AudioMixer::Instance();
    const BusyMix playing;
    const auto frames = static_cast<int>(state.range(0));
    std::vector<float> out(2 * static_cast<std::size_t>(frames));
    for (auto _ : state) {
        mixer.Mix(out.data(), frames);
        benchmark::DoNotOptimize(out.data());
    }
    const double bufferSeconds = static_cast<double>(frames) / AudioMixer::sampleRate;
    state.counters["buffer_us"] = bufferSeconds * 1e6;
    state.counters["times_realtime"] =
        benchmark::Counter(bufferSeconds * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(MixOneDeviceBuffer)->Arg(256)->Arg(512)->Unit(benchmark::kMicrosecond);

// A headless run: nobody hears the output, the song plays and a pool of
// effect sources waits idle, one of them firing now and then.
void AdvanceUnheardSecondWithIdleEffects(benchmark::State& state) {
    AudioMixer& mixer = AudioMixer::Instance();
    mixer.Reset();
    AudioSource music;
    PlayLoopedMusic(music);
    const auto effect = ToneClip(880.0, 0.05, 22050, 1);
    std::vector<std::unique_ptr<AudioSource>> pool;
    for (int i = 0; i < 64; ++i) {
        pool.push_back(std::make_unique<AudioSource>());
        pool.back()->SetClip(effect);
    }
    constexpr int frame = AudioMixer::sampleRate / 60;
    std::size_t next = 0;
    for (auto _ : state) {
        for (int f = 0; f < 60; ++f) {
            if (f % 15 == 0) pool[next++ % pool.size()]->Play();
            mixer.Advance(frame);
        }
    }
    state.SetItemsProcessed(state.iterations() * AudioMixer::sampleRate);
    mixer.Reset();
}
BENCHMARK(AdvanceUnheardSecondWithIdleEffects)->Unit(benchmark::kMicrosecond);

void DecodeThreeMinuteSong(benchmark::State& state) {
    const auto& bytes = Song();
    for (auto _ : state) {
        const auto result = engine::AudioDecoder::Decode(bytes, "song");
        if (!result.clip) {
            state.SkipWithError(result.error.c_str());
            break;
        }
        benchmark::DoNotOptimize(result.clip->samples());
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(bytes.size()));
}
BENCHMARK(DecodeThreeMinuteSong)->Unit(benchmark::kMillisecond);

}  // namespace
