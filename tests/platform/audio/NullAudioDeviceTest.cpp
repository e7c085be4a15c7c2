/*
 * Steps a device that has no hardware behind it by hand and checks what the shared mixer did:
 * frames counted, samples captured, source positions, and the lock and clock settings. Time goes
 * in through Advance or MixFrames, and results are read back from the device, the sources or the
 * mixer. The mixer, the current device and the log are shared by the whole process, so tests reset
 * or close those they change before the next one runs. The later tests cover how the current
 * device is set, replaced and dropped, including the fallback when opening fails.
 */
#include "AudioTestSupport.h"

#include "platform/audio/AudioDevice.h"
#include "platform/audio/AudioSource.h"

#include <gtest/gtest.h>

#include <tuple>

namespace engine::test {
namespace {

// A step is seldom a whole number of frames, so the remainder has to carry over. At 48000 Hz,
// 1/144 s is 333.33 frames: cutting each step to 333 would give 95904 after 288 steps instead of
// 96000. Steps of 0.00001 s are 0.48 frames each, and would add up to nothing if rounded one by
// one.
TEST(NullAudioDevice, SmallStepsAddUpExactly) {
    AudioMixer::Instance().Reset();
    struct Case {
        double step;
        int count;
        std::int64_t frames;
    };
    for (const Case c : {Case{1.0 / 60.0, 60, 48000}, Case{1.0 / 7.0, 7, 48000}, Case{1.0 / 144.0, 288, 96000},
                         Case{0.00001, 1000, 480}}) {
        // A new device for each case, so that neither the count nor a leftover fraction comes from
        // the case before.
        NullAudioDevice device;
        device.Open();
        for (int i = 0; i < c.count; ++i) {
            device.Advance(c.step);
        }
        EXPECT_EQ(device.framesMixed(), c.frames) << c.step;
        EXPECT_EQ(device.mixTime(), static_cast<double>(c.frames) / AudioMixer::sampleRate);
    }
    AudioMixer::Instance().Reset();
}

TEST(NullAudioDevice, MixesNothingWhileClosedOrForBadSteps) {
    NullAudioDevice device;
    device.Advance(1.0);
    EXPECT_EQ(device.framesMixed(), 0);
    device.Open();
    device.Advance(-1.0);
    // NaN fails every ordered comparison, so a check for negative steps alone would let it
    // through.
    device.Advance(std::nan(""));
    EXPECT_EQ(device.framesMixed(), 0);
    device.Close();
    AudioMixer::Instance().Reset();
}

TEST(NullAudioDevice, CapturesTheMix) {
    AudioMixer::Instance().Reset();
    NullAudioDevice device;
    device.Open();
    device.SetCapture(true);
    AudioSource source;
    source.SetClip(ConstantClip(0.5f, 100));
    source.Play();
    device.MixFrames(200);
    // Two interleaved channels make 400 samples of 200 frames. Index 2 * 99 is the left sample of
    // the clip's last frame, and 2 * 100 the first one after its end.
    ASSERT_EQ(device.captured().size(), 400u);
    EXPECT_NEAR(device.captured()[2 * 99], 0.5f, 1e-4);
    EXPECT_EQ(device.captured()[2 * 100], 0.0f);
    device.ClearCapture();
    EXPECT_TRUE(device.captured().empty());
    AudioMixer::Instance().Reset();
}

// Nobody listening: nothing is produced, yet positions and ends land on the
// same frames as when every frame is mixed, and a source asked to keep its
// output still has it to read.
TEST(NullAudioDevice, UnheardOutputMovesPositionsAsMixingDoes) {
    const auto clip = ConstantClip(0.25f, 10007, 44100);
    const auto run = [&](bool capture) {
        AudioMixer::Instance().Reset();
        NullAudioDevice device;
        device.Open();
        device.SetCapture(capture);
        AudioSource music;
        AudioSource idle;
        music.SetClip(clip);
        // Each output frame moves 44100 * 1.3 / 48000, about 1.19 clip frames, so a step of 800
        // frames covers about 955. The clip runs out in the 11th of the 40 steps, which puts its
        // end inside the trail.
        music.SetPitch(1.3f);
        music.Play();
        music.PlayOneShot(clip, 0.5f);
        std::vector<std::pair<int, bool>> trail;
        for (int i = 0; i < 40; ++i) {
            device.Advance(1.0 / 60.0);
            trail.emplace_back(music.timeSamples(), music.isPlaying());
        }
        return trail;
    };
    EXPECT_EQ(run(false), run(true));

    AudioMixer::Instance().Reset();
    NullAudioDevice device;
    device.Open();
    AudioSource kept;
    kept.SetKeepOutput(true);
    kept.SetClip(ConstantClip(0.5f, 1000));
    kept.Play();
    device.MixFrames(100);
    std::vector<float> out(4);
    kept.GetOutputData(out, 0);
    EXPECT_NEAR(out[3], 0.5f, 1e-4);
    AudioMixer::Instance().Reset();
}

// Stepped on the game's own thread the mixer leaves its lock out: the same
// positions and ends come out, and a change of device locks again.
TEST(NullAudioDevice, OneThreadMixesAsLockedUntilTheDeviceChanges) {
    Log::SetConsole(false);
    const auto clip = ConstantClip(0.25f, 10007, 44100);
    const auto run = [&](bool oneThread) {
        AudioMixer::Instance().Reset();
        NullAudioDevice& device = NullAudioDevice::OpenAsCurrent();
        // Must follow OpenAsCurrent, since a change of device turns the setting off again.
        AudioMixer::Instance().SetOneThread(oneThread);
        AudioSource music;
        music.SetClip(clip);
        music.SetPitch(0.7f);
        music.Play();
        music.PlayOneShot(clip);
        std::vector<std::tuple<int, bool, double>> trail;
        for (int i = 0; i < 30; ++i) {
            device.Advance(1.0 / 60.0);
            trail.emplace_back(music.timeSamples(), music.isPlaying(), music.time());
        }
        return trail;
    };
    EXPECT_EQ(run(true), run(false));
    AudioMixer::Instance().SetOneThread(true);
    NullAudioDevice::OpenAsCurrent();
    EXPECT_FALSE(AudioMixer::Instance().oneThread());
    // Set again so that the next check sees what closing does, apart from what replacing did.
    AudioMixer::Instance().SetOneThread(true);
    AudioDevice::CloseCurrent();
    EXPECT_FALSE(AudioMixer::Instance().oneThread());
    AudioMixer::Instance().Reset();
    Log::Reset();
}

// A clock that starts following the wall clock counts from now, not from a
// mix made before it did.
TEST(NullAudioDevice, InterpolationTurnedOnCountsFromNow) {
    AudioMixer& mixer = AudioMixer::Instance();
    mixer.Reset();
    mixer.SetOutputLatencyFrames(AudioMixer::sampleRate);
    mixer.Advance(2 * AudioMixer::sampleRate);
    mixer.SetClockInterpolation(true);
    // With 96000 frames mixed and 48000 of latency, the heard frame should start near 48000. The
    // limit of 72000 leaves half a second for real time passing between the two calls.
    EXPECT_LT(mixer.heardFrame(), AudioMixer::sampleRate * 3 / 2);
    mixer.Reset();
}

class FailingDevice : public AudioDevice {
public:
    bool Open() override { return false; }
    void Close() override {}
    bool isOpen() const override { return false; }
    double outputLatency() const override { return 0.0; }
    double mixTime() const override { return 0.0; }
    std::string name() const override { return "broken device"; }
};

TEST(AudioDevice, FallsBackToTheNullDeviceWhenOpeningFails) {
    Log::SetConsole(false);
    std::vector<std::string> lines;
    Log::AddSink([&](LogLevel, std::string_view line) { lines.emplace_back(line); });
    // The reference returned is to the device that ended up current, which here is not the one
    // passed in.
    AudioDevice& device = AudioDevice::SetCurrent(std::make_unique<FailingDevice>());
    EXPECT_EQ(&device, AudioDevice::Current());
    EXPECT_NE(dynamic_cast<NullAudioDevice*>(&device), nullptr);
    EXPECT_TRUE(device.isOpen());
    EXPECT_NE(std::find(lines.begin(), lines.end(), "[Audio] broken device did not open: no sound"), lines.end());
    AudioDevice::CloseCurrent();
    EXPECT_EQ(AudioDevice::Current(), nullptr);
    Log::Reset();
}

TEST(AudioDevice, NullDeviceAsCurrentDrivesTheMixer) {
    Log::SetConsole(false);
    AudioMixer::Instance().Reset();
    NullAudioDevice& device = NullAudioDevice::OpenAsCurrent();
    EXPECT_EQ(AudioDevice::Current(), &device);
    AudioSource source;
    source.SetClip(ConstantClip(0.5f, AudioMixer::sampleRate));
    source.Play();
    device.Advance(0.5);
    // Half a second is 24000 frames, and 0.5 has an exact binary form, so plain equality holds.
    EXPECT_EQ(source.time(), 0.5);
    EXPECT_EQ(AudioMixer::Instance().dspTime(), 0.5);
    AudioDevice::CloseCurrent();
    AudioMixer::Instance().Reset();
    Log::Reset();
}

TEST(AudioDevice, EverySetOrDropOfTheCurrentDeviceIsCounted) {
    Log::SetConsole(false);
    // Compared with a reading taken here, not with zero, because earlier tests in the same process
    // may have changed the device.
    const unsigned long before = AudioDevice::changes();
    NullAudioDevice::OpenAsCurrent();
    const unsigned long opened = AudioDevice::changes();
    EXPECT_NE(opened, before);
    // A replacement counts even when it lands on the freed device's address.
    NullAudioDevice::OpenAsCurrent();
    EXPECT_NE(AudioDevice::changes(), opened);
    const unsigned long replaced = AudioDevice::changes();
    AudioDevice::CloseCurrent();
    EXPECT_NE(AudioDevice::changes(), replaced);
    Log::Reset();
}

}  // namespace
}  // namespace engine::test
