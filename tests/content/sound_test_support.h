#pragma once
// Sound tests run on the null audio device, stepped by each frame's time, so
// that playback follows the test's clock exactly.
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioDevice.h"
#include "platform/audio/AudioMixer.h"
#include "platform/audio/NullAudioDevice.h"
#include "platform/engine/Application.h"
#include "platform/engine/Time.h"
#include "tests/support/GameTest.h"

#include <cmath>
#include <cstdint>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

class SoundTest : public GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        engine::AudioMixer::Instance().Reset();
        device = &engine::NullAudioDevice::OpenAsCurrent();
        engine::Application::Instance().AddSystem(engine::FrameStage::Input, [this] {
            device->Advance(engine::Time::unscaledDeltaTime());
        });
    }
    void TearDown() override {
        engine::Time::SetTimeScale(1.0f);
        GameTest::TearDown();
        engine::AudioDevice::CloseCurrent();
        engine::AudioMixer::Instance().Reset();
    }

    // Runs frames until pred holds, at most maxSeconds of unscaled time.
    template <class Pred>
    bool RunUntil(Pred pred, double maxSeconds) {
        const double end = engine::Time::unscaledTime() + maxSeconds;
        while (!pred()) {
            if (engine::Time::unscaledTime() >= end) return false;
            RunFrames(1);
        }
        return true;
    }

    engine::NullAudioDevice* device = nullptr;
};

// A clip of a steady tone, low rate to keep long clips small.
inline std::shared_ptr<engine::AudioClip> ToneClip(const std::string& name, double seconds, int frequency = 8000,
                                                   float level = 0.5f) {
    const int frames = static_cast<int>(std::lround(seconds * frequency));
    auto clip = engine::AudioClip::Create(name, frames, 1, frequency);
    std::vector<float> data(static_cast<std::size_t>(frames));
    for (int i = 0; i < frames; ++i) data[static_cast<std::size_t>(i)] = level * std::sin(0.3f * static_cast<float>(i));
    clip->SetData(data, 0);
    return clip;
}

// A mono 16-bit WAV file of a steady tone, written by hand so that tests need
// no encoder.
inline void WriteToneWav(const std::string& path, double seconds, int rate = 8000) {
    const auto frames = static_cast<std::uint32_t>(std::lround(seconds * rate));
    std::vector<std::uint8_t> bytes;
    const auto put = [&bytes](std::uint32_t value, int size) {
        for (int i = 0; i < size; ++i) bytes.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
    };
    // Byte by byte: g++ 12 warns falsely (-Wstringop-overflow) on a ranged insert here.
    const auto tag = [&bytes](const char* text) {
        for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<std::uint8_t>(text[i]));
    };
    tag("RIFF");
    put(36 + frames * 2, 4);
    tag("WAVE");
    tag("fmt ");
    put(16, 4);
    put(1, 2);
    put(1, 2);
    put(static_cast<std::uint32_t>(rate), 4);
    put(static_cast<std::uint32_t>(rate) * 2, 4);
    put(2, 2);
    put(16, 2);
    tag("data");
    put(frames * 2, 4);
    for (std::uint32_t i = 0; i < frames; ++i) {
        const auto sample = static_cast<std::int16_t>(8000.0 * std::sin(0.3 * i));
        put(static_cast<std::uint16_t>(sample), 2);
    }
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                static_cast<std::streamsize>(bytes.size()));
}
