/*
 * Drives sources through a device stepped by hand: Advance and MixFrames pull frames from the
 * shared mixer, which moves the sources' positions and sums their voices. A test then reads either
 * what the source reports (time, timeSamples, isPlaying) or the captured output. Capture must be
 * on before the frames of interest are mixed, and frames pile up until cleared. Time moves by
 * counted output frames, so positions are compared exactly, while many sample checks allow 1e-4
 * for the rounding to 16 bits. One test mixes on a second thread instead, to run playback calls
 * against a mix in progress.
 */
#include "AudioTestSupport.h"

#include "platform/audio/AudioSource.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <tuple>
#include <vector>

namespace engine::test {
namespace {

// Frame numbers written out below, such as 800 for a sixtieth of a second or 2400 for 0.05 s, hold
// for a rate of 48000 and must change with it.
constexpr int rate = AudioMixer::sampleRate;

// Captured output is interleaved stereo, so frame n sits at 2n and 2n + 1. Frames count from the
// start of the capture or its last clearing, not from the start of the clip, and enough of them
// must have been mixed before one is read, as the index is not checked.
class AudioSourceTest : public MixerTest {
protected:
    // Left channel of captured output frame index.
    float Left(std::size_t frame) const { return device.captured()[2 * frame]; }
    float Right(std::size_t frame) const { return device.captured()[2 * frame + 1]; }
};

TEST_F(AudioSourceTest, PlayPauseUnPauseStop) {
    AudioSource source;
    source.SetClip(ConstantClip(0.5f, 2 * rate));
    EXPECT_FALSE(source.isPlaying());
    source.Play();
    EXPECT_TRUE(source.isPlaying());
    device.Advance(0.5);
    EXPECT_EQ(source.time(), 0.5);

    source.Pause();
    EXPECT_FALSE(source.isPlaying());
    // Output goes on while the source is paused, so this half second must not count towards its
    // position.
    device.Advance(0.5);
    EXPECT_EQ(source.time(), 0.5);

    source.UnPause();
    EXPECT_TRUE(source.isPlaying());
    device.Advance(0.25);
    EXPECT_EQ(source.time(), 0.75);

    source.Stop();
    EXPECT_FALSE(source.isPlaying());
    EXPECT_EQ(source.time(), 0.0);
    device.Advance(0.25);
    EXPECT_EQ(source.time(), 0.0);
}

TEST_F(AudioSourceTest, PositionIsSampleExactAtAnyClipRate) {
    // Sixty steps of 800 frames make one second. At 44100 Hz a step moves the clip 735 frames, but
    // at 11025 Hz it moves 183.75, so the fraction has to be carried from step to step: 60 times
    // 183.75 is exactly 11025, while dropping it would give 10980.
    for (const int clipRate : {48000, 44100, 32000, 22050, 11025}) {
        AudioSource source;
        source.SetClip(ConstantClip(0.1f, 3 * clipRate, clipRate));
        source.Play();
        for (int frame = 0; frame < 60; ++frame) {
            device.Advance(1.0 / 60.0);  // 800 output frames each
        }
        EXPECT_EQ(source.timeSamples(), clipRate) << clipRate;
        EXPECT_EQ(source.time(), 1.0) << clipRate;
        device.Advance(0.5);
        // At 11025 Hz the exact position is 16537.5 frames, and the integer division gives 16537:
        // timeSamples rounds down.
        EXPECT_EQ(source.timeSamples(), clipRate * 3 / 2) << clipRate;
    }
}

TEST_F(AudioSourceTest, SetTimeBeforePlayStartsThere) {
    AudioSource source;
    source.SetClip(ConstantClip(0.1f, 10 * 44100, 44100));
    // The position set on a stopped source is where Play begins, so one second later it reads 3.5.
    source.SetTime(2.5);
    EXPECT_EQ(source.time(), 2.5);
    source.Play();
    device.Advance(1.0);
    EXPECT_EQ(source.time(), 3.5);
    source.SetTimeSamples(44100);
    EXPECT_EQ(source.timeSamples(), 44100);
    device.Advance(1.0);
    EXPECT_EQ(source.timeSamples(), 2 * 44100);
}

TEST_F(AudioSourceTest, SetTimeIsClampedToTheClip) {
    AudioSource source;
    source.SetClip(ConstantClip(0.1f, rate));
    source.SetTime(-3.0);
    EXPECT_EQ(source.time(), 0.0);
    // The end itself is a valid position: 7 s in a clip of one second becomes 1.0 and does not
    // wrap to 0.
    source.SetTime(7.0);
    EXPECT_EQ(source.time(), 1.0);
    source.SetTimeSamples(-5);
    EXPECT_EQ(source.timeSamples(), 0);
}

TEST_F(AudioSourceTest, PlayRestartsAPlayingSourceUnlessItWasSeeked) {
    AudioSource source;
    source.SetClip(ConstantClip(0.1f, 4 * rate));
    source.Play();
    device.Advance(1.0);
    // A second Play rewinds to 0, so half a second later the position is 0.5 and not 1.5.
    source.Play();
    device.Advance(0.5);
    EXPECT_EQ(source.time(), 0.5);
    // A seek made since the last Play is kept by the next one: it goes on from 3.0 and reaches
    // 3.5.
    source.SetTime(3.0);
    source.Play();
    device.Advance(0.5);
    EXPECT_EQ(source.time(), 3.5);
}

TEST_F(AudioSourceTest, PitchScalesTheSpeedAndZeroFreezes) {
    struct Case {
        float pitch;
        double after;  // seconds into the clip after one second of output
    };
    // The expected position is 0.25 plus the pitch times one second. The clip lasts 4 s, so even
    // pitch 2 ends at 2.25, short of the end. At pitch 0 the source stands still but still counts
    // as playing.
    for (const Case c : {Case{0.0f, 0.25}, Case{0.5f, 0.75}, Case{1.0f, 1.25}, Case{2.0f, 2.25}}) {
        AudioSource source;
        source.SetClip(ConstantClip(0.1f, 4 * rate));
        source.SetTime(0.25);
        source.SetPitch(c.pitch);
        source.Play();
        device.Advance(1.0);
        EXPECT_EQ(source.time(), c.after) << c.pitch;
        EXPECT_TRUE(source.isPlaying()) << c.pitch;
    }
}

TEST_F(AudioSourceTest, PitchOutOfRangeIsClamped) {
    AudioSource source;
    // There is no backward playback: a negative pitch becomes 0, which freezes the position.
    source.SetPitch(-1.0f);
    EXPECT_EQ(source.pitch(), 0.0f);
    source.SetPitch(10.0f);
    EXPECT_EQ(source.pitch(), AudioSource::maxPitch);
}

TEST_F(AudioSourceTest, LoopWrapsAndAClipThatDoesNotLoopEnds) {
    AudioSource looping;
    looping.SetClip(ConstantClip(0.1f, rate));
    looping.SetLoop(true);
    looping.Play();
    AudioSource once;
    once.SetClip(ConstantClip(0.1f, rate));
    once.Play();

    // In 2.25 s the clip of one second wraps twice and stands at 0.25. The one that does not loop
    // goes back to 0 at its end instead of resting at 1.0.
    device.Advance(2.25);
    EXPECT_TRUE(looping.isPlaying());
    EXPECT_EQ(looping.time(), 0.25);
    EXPECT_FALSE(once.isPlaying());
    EXPECT_EQ(once.time(), 0.0);

    // Played again after its end, it starts over.
    once.Play();
    device.Advance(0.5);
    EXPECT_EQ(once.time(), 0.5);
}

TEST_F(AudioSourceTest, LoopingPlaysTheStartAgainInTheOutput) {
    AudioSource source;
    std::vector<float> ramp{0.1f, 0.2f, 0.3f, 0.4f};
    source.SetClip(MakeClip("ramp", ramp, 1, rate));
    source.SetLoop(true);
    source.Play();
    device.SetCapture(true);
    // Ten frames from a clip of four wrap after output frames 3 and 7 within a single call, so a
    // gap or a doubled frame at the seam would shift the values that follow.
    device.MixFrames(10);
    for (std::size_t i = 0; i < 10; ++i) {
        EXPECT_NEAR(Left(i), ramp[i % 4], 1e-4) << i;
    }
}

TEST_F(AudioSourceTest, ResamplesByLinearInterpolation) {
    AudioSource source;
    // At half the output rate every other output frame falls between two.
    source.SetClip(MakeClip("half", {0.0f, 0.5f, 0.0f, -0.5f, 0.0f}, 1, rate / 2));
    source.Play();
    device.SetCapture(true);
    // Each output frame moves half a clip frame. Output frame 1 is at 0.5, between 0.0 and 0.5,
    // giving 0.25; output frame 7 is at 3.5, which needs the fifth clip frame as its right
    // neighbour: halfway from -0.5 to 0.0 is -0.25.
    device.MixFrames(8);
    const float expected[] = {0.0f, 0.25f, 0.5f, 0.25f, 0.0f, -0.25f, -0.5f, -0.25f};
    for (std::size_t i = 0; i < 8; ++i) {
        EXPECT_NEAR(Left(i), expected[i], 1e-4) << i;
    }
}

TEST_F(AudioSourceTest, StereoKeepsItsSidesAndMonoFillsBoth) {
    AudioSource stereo;
    stereo.SetClip(MakeClip("stereo", {0.5f, -0.25f, 0.5f, -0.25f}, 2, rate));
    stereo.Play();
    device.SetCapture(true);
    device.MixFrames(2);
    EXPECT_NEAR(Left(0), 0.5f, 1e-4);
    EXPECT_NEAR(Right(0), -0.25f, 1e-4);
    stereo.Stop();

    AudioSource mono;
    mono.SetClip(ConstantClip(0.3f, 4));
    mono.Play();
    // Without clearing, Left(0) would still be the first stereo frame.
    device.ClearCapture();
    device.MixFrames(2);
    EXPECT_NEAR(Left(0), 0.3f, 1e-4);
    EXPECT_NEAR(Right(0), 0.3f, 1e-4);
}

TEST_F(AudioSourceTest, VolumeMuteAndMasterVolumeScaleTheOutput) {
    struct Case {
        float volume;
        bool mute;
        float master;
        float heard;
    };
    // The clip's 0.5 is multiplied by the source volume and the master volume: 0.5 * 0.5 * 0.5
    // gives 0.125. The last row shows that a volume of 2.0 counts as 1.0.
    for (const Case c : {Case{1.0f, false, 1.0f, 0.5f}, Case{0.5f, false, 1.0f, 0.25f},
                         Case{0.5f, false, 0.5f, 0.125f}, Case{1.0f, true, 1.0f, 0.0f},
                         Case{2.0f, false, 1.0f, 0.5f}}) {
        AudioSource source;
        source.SetClip(ConstantClip(0.5f, rate));
        source.SetVolume(c.volume);
        source.SetMute(c.mute);
        // The master volume belongs to the shared mixer and outlasts the source, so each row sets
        // it, even to 1.
        AudioMixer::Instance().SetMasterVolume(c.master);
        source.Play();
        device.SetCapture(true);
        device.ClearCapture();
        device.MixFrames(64);
        EXPECT_NEAR(Left(63), c.heard, 1e-4) << c.volume << " " << c.mute << " " << c.master;
        EXPECT_EQ(source.timeSamples(), 64);  // muted sources move on too
    }
}

TEST_F(AudioSourceTest, VolumeChangesRampOverOneBlock) {
    AudioSource source;
    source.SetClip(ConstantClip(0.5f, rate));
    source.Play();
    // The source has to be sounding at full volume first, so that there is a level to ramp down
    // from.
    device.MixFrames(100);
    source.SetVolume(0.0f);
    device.SetCapture(true);
    // An even fall from 0.5 over 256 frames loses about 0.002 a frame, so the first frame stays
    // above 0.4 and the last is under 0.01. From the next block on the output is exactly zero.
    device.MixFrames(256);
    EXPECT_GT(Left(0), 0.4f);  // no click: it starts where it was
    EXPECT_LT(Left(255), 0.01f);
    device.ClearCapture();
    device.MixFrames(16);
    EXPECT_EQ(Left(15), 0.0f);
}

TEST_F(AudioSourceTest, OneShotsOverlapAndLeaveTheClipAlone) {
    AudioSource source;
    const auto shot = ConstantClip(0.25f, rate / 10);  // 0.1 s
    source.PlayOneShot(shot);
    device.SetCapture(true);
    device.Advance(0.05);
    source.PlayOneShot(shot, 0.5f);
    EXPECT_TRUE(source.isPlaying());
    EXPECT_EQ(source.clip(), nullptr);
    // Each shot lasts 4800 frames. The first covers frames 0 to 4799 and the second 2400 to 7199,
    // so they overlap for 2400 frames, where 0.25 + 0.125 gives 0.375. The 0.15 s mixed end
    // exactly with the second shot, and the source is then no longer playing.
    device.Advance(0.1);

    EXPECT_NEAR(Left(100), 0.25f, 1e-4);            // the first alone
    EXPECT_NEAR(Left(2400 + 100), 0.375f, 1e-4);    // both
    EXPECT_NEAR(Left(4800 + 100), 0.125f, 1e-4);    // the second, at half volume
    EXPECT_FALSE(source.isPlaying());
}

TEST_F(AudioSourceTest, OneShotsFollowPauseAndStop) {
    AudioSource source;
    source.PlayOneShot(ConstantClip(0.25f, rate));
    // A source with no clip of its own can still be paused: its one-shots are held and go on after
    // UnPause, while Stop drops them.
    source.Pause();
    EXPECT_FALSE(source.isPlaying());
    device.SetCapture(true);
    device.MixFrames(16);
    EXPECT_EQ(Left(15), 0.0f);
    source.UnPause();
    EXPECT_TRUE(source.isPlaying());
    source.Stop();
    EXPECT_FALSE(source.isPlaying());
}

TEST_F(AudioSourceTest, PlayDelayedStartsAfterTheDelay) {
    AudioSource source;
    source.SetClip(ConstantClip(0.5f, rate));
    source.PlayDelayed(0.25);
    // Waiting for the delay already counts as playing, though the position stays at 0 until it is
    // over.
    EXPECT_TRUE(source.isPlaying());
    device.SetCapture(true);
    device.Advance(0.25);
    EXPECT_EQ(source.time(), 0.0);
    // A delay of 0.25 s is 12000 frames: frame 11999 is the last silent one and frame 12000 the
    // first with sound.
    EXPECT_EQ(Left(rate / 4 - 1), 0.0f);
    device.Advance(0.25);
    EXPECT_EQ(source.time(), 0.25);
    EXPECT_NEAR(Left(rate / 4), 0.5f, 1e-4);
}

// Nobody hearing the mix, sources take a shorter way through it: positions,
// ends and one-shots come out as when every frame is rendered, whenever the
// end falls and however late the output is heard.
TEST_F(AudioSourceTest, AnUnheardMixMovesSourcesAsAHeardOne) {
    // Plays the same script with or without capture and returns what the source reported after
    // each step. The mixer is reset and the device reopened first, so that two runs start alike
    // and their results can be compared for exact equality.
    const auto run = [&](bool heard, bool loop, double delay) {
        AudioMixer::Instance().Reset();
        device.Close();
        device.Open();
        device.SetCapture(heard);
        device.SetOutputDelay(delay);
        AudioSource source;
        // The clip lasts 1.3 s. About 0.7 s pass at pitch 1 and then almost 0.9 s at 1.37, so its
        // end, or its wrap when looping, falls in the faster stretch, away from a pitch change.
        source.SetClip(ConstantClip(0.2f, 57331, 44100));
        source.SetLoop(loop);
        source.PlayDelayed(0.011);
        source.PlayOneShot(ConstantClip(0.1f, 3001, 22050));
        std::vector<std::tuple<double, int, bool>> seen;
        for (int frame = 0; frame < 150; ++frame) {
            source.SetPitch(frame < 40 ? 1.0f : frame < 90 ? 1.37f : 0.5f);
            // Small steps now and then, so that the heard frame falls
            // everywhere within the blocks.
            for (int step = 0; step < (frame % 5 == 0 ? 7 : 1); ++step) {
                // The short step is 33.6 output frames, not a whole number, so the steps drift
                // against the block edges.
                device.Advance(step > 0 ? 0.0007 : 1.0 / 60.0);
                seen.emplace_back(source.time(), source.timeSamples(), source.isPlaying());
            }
        }
        device.ClearCapture();
        return seen;
    };
    for (const bool loop : {false, true}) {
        // At 48000 Hz the delays are 0, 192 and 1440 frames. The longest exceeds the 800 frames of
        // a normal step, so the mixer passes the end of a voice at least a step before that end is
        // heard.
        for (const double delay : {0.0, 0.004, 0.03}) {
            EXPECT_EQ(run(true, loop, delay), run(false, loop, delay)) << loop << " " << delay;
        }
    }
}

TEST_F(AudioSourceTest, OutputDelayMakesThePositionLag) {
    device.SetOutputDelay(0.1);
    EXPECT_EQ(device.outputLatency(), 0.1);
    AudioSource source;
    source.SetClip(ConstantClip(0.5f, rate));
    source.Play();
    device.Advance(0.05);
    EXPECT_EQ(source.time(), 0.0);  // nothing heard yet
    // One second is mixed by now and the last 0.1 s is still queued, so 0.9 is what has been
    // heard.
    device.Advance(0.95);
    EXPECT_EQ(source.time(), 0.9);
    device.Advance(0.05);
    // The mixer is past the end, but the end is not heard yet.
    EXPECT_TRUE(source.isPlaying());
    EXPECT_EQ(source.time(), 0.95);
    // With 1.15 s mixed, 1.05 s has been heard, which is past the end of the clip, so the source
    // now reports that it stopped.
    device.Advance(0.1);
    EXPECT_FALSE(source.isPlaying());
    EXPECT_EQ(source.time(), 0.0);
}

TEST_F(AudioSourceTest, OutputDelayHoldsAPausedPositionUntilHeard) {
    device.SetOutputDelay(0.1);
    AudioSource source;
    source.SetClip(ConstantClip(0.5f, 2 * rate));
    source.Play();
    device.Advance(1.0);
    // Pausing stops the source in the mixer at 1.0, but the 0.1 s already handed to the device
    // still plays out. The position climbs from 0.9 to 1.0 and stops there, however long the pause
    // lasts.
    source.Pause();
    EXPECT_EQ(source.time(), 0.9);
    device.Advance(0.5);
    EXPECT_EQ(source.time(), 1.0);  // the queued tenth has been heard
}

TEST_F(AudioSourceTest, PositionsNeverRunAheadOfTheMixer) {
    AudioSource source;
    source.SetClip(ConstantClip(0.5f, rate));
    source.Play();
    EXPECT_EQ(source.time(), 0.0);
    // The position follows the frames mixed: none gives 0, and a single one gives exactly 1.
    device.MixFrames(1);
    EXPECT_EQ(source.timeSamples(), 1);
}

TEST_F(AudioSourceTest, ChangingTheClipStopsTheMainVoice) {
    AudioSource source;
    source.SetClip(ConstantClip(0.5f, rate));
    source.Play();
    device.Advance(0.5);
    // The old position means nothing in another clip, so the change stops playback and rewinds;
    // the new clip needs its own Play.
    source.SetClip(ConstantClip(0.25f, rate));
    EXPECT_FALSE(source.isPlaying());
    EXPECT_EQ(source.time(), 0.0);
}

TEST_F(AudioSourceTest, UnloadedClipPlaysSilentlyAndMovesOn) {
    AudioSource source;
    const auto clip = ConstantClip(0.5f, rate);
    source.SetClip(clip);
    source.Play();
    // The samples vanish under a playing source. The clip still knows its length and rate, so the
    // position can move on at the usual speed while the output is silent.
    clip->UnloadAudioData();
    device.SetCapture(true);
    device.Advance(0.5);
    EXPECT_EQ(Left(100), 0.0f);
    EXPECT_EQ(source.time(), 0.5);
}

TEST_F(AudioSourceTest, SourcesRegisterWhileTheyLive) {
    // The count is compared with its value beforehand, so sources that live elsewhere do not
    // matter. Construction registers a source and destruction removes it.
    const int before = AudioMixer::Instance().sourceCount();
    {
        AudioSource a;
        AudioSource b;
        EXPECT_EQ(AudioMixer::Instance().sourceCount(), before + 2);
    }
    EXPECT_EQ(AudioMixer::Instance().sourceCount(), before);
}

TEST_F(AudioSourceTest, OutputDataIsWhatTheSourcePutOut) {
    AudioSource source;
    source.SetClip(MakeClip("ramp", {0.1f, 0.2f, 0.3f, 0.4f}, 1, rate));
    source.SetVolume(0.5f);
    source.SetKeepOutput(true);
    source.Play();
    device.MixFrames(4);
    // Six samples are asked for and four were mixed: the newest sits last and the front is filled
    // with zeros. The values are taken after the volume, so 0.1 at volume 0.5 appears as 0.05.
    std::vector<float> out(6);
    source.GetOutputData(out, 0);
    const float expected[] = {0.0f, 0.0f, 0.05f, 0.1f, 0.15f, 0.2f};
    for (std::size_t i = 0; i < out.size(); ++i) {
        EXPECT_NEAR(out[i], expected[i], 1e-4) << i;
    }
}

// A device thread mixing while the main thread plays, seeks and drops sources:
// under the sanitizers this catches unguarded state and dangling sources.
TEST_F(AudioSourceTest, MixingOnAnotherThreadWhileTheGameChangesSources) {
    const auto clip = ConstantClip(0.1f, rate / 10);
    std::atomic<bool> running{true};
    std::thread deviceThread([&] {
        std::vector<float> buffer(2 * 256);
        while (running.load()) {
            AudioMixer::Instance().Mix(buffer.data(), 256);
        }
    });
    // Each round destroys its source at the closing brace, quite possibly during a Mix on the
    // other thread, so the destructor must not leave the mixer with a pointer to it. The
    // remainders vary looping and pitch (0, 1, 2) from round to round.
    for (int i = 0; i < 300; ++i) {
        AudioSource source;
        source.SetClip(clip);
        source.SetLoop(i % 2 == 0);
        source.Play();
        source.PlayOneShot(clip);
        source.SetPitch(static_cast<float>(i % 3));
        source.SetTime(0.05);
        (void)source.time();
        (void)source.isPlaying();
        source.Pause();
        source.UnPause();
    }
    // The flag has to be cleared before the join, or the thread would mix on and the join would
    // not return.
    running = false;
    deviceThread.join();
    SUCCEED();
}


// Sources that fell idle are left out of the blocks until something makes
// them play again; every way back into the mix is heard at once.
TEST_F(AudioSourceTest, IdleSourcesComeBackIntoTheMixEveryWayTheyCanPlay) {
    const auto shortClip = ConstantClip(0.5f, 32);
    struct Case {
        const char* name;
        // A plain function pointer is enough, because the lambdas below capture nothing and get
        // the source and clip as arguments.
        void (*wake)(AudioSource&, const std::shared_ptr<AudioClip>&);
    };
    const Case cases[] = {
        {"play after the end", [](AudioSource& s, const std::shared_ptr<AudioClip>&) { s.Play(); }},
        {"one-shot after the end", [](AudioSource& s, const std::shared_ptr<AudioClip>& c) { s.PlayOneShot(c); }},
        {"delayed play", [](AudioSource& s, const std::shared_ptr<AudioClip>&) { s.PlayDelayed(0.0); }},
    };
    for (const Case& c : cases) {
        AudioSource source;
        source.SetClip(shortClip);
        source.Play();
        // The clip is 32 frames long, so it ends halfway through these 64 and the source is idle
        // before it is woken.
        device.MixFrames(64);
        ASSERT_FALSE(source.isPlaying()) << c.name;
        device.SetCapture(true);
        device.ClearCapture();
        c.wake(source, shortClip);
        // Eight frames fit well inside the 32 of the clip, so the sound cannot have ended again
        // before frame 7 is read.
        device.MixFrames(8);
        EXPECT_NEAR(Left(7), 0.5f, 1e-4) << c.name;
        device.SetCapture(false);
    }

    // Paused long enough to fall idle, then resumed both ways.
    for (const bool byPlay : {false, true}) {
        AudioSource source;
        source.SetClip(ConstantClip(0.5f, rate));
        source.Play();
        // Paused before a single frame was mixed, the source still has its whole second left, so
        // silence after resuming would mean that it was not taken back into the mix.
        source.Pause();
        device.MixFrames(64);
        device.SetCapture(true);
        device.ClearCapture();
        if (byPlay) source.Play();
        else source.UnPause();
        device.MixFrames(8);
        EXPECT_NEAR(Left(7), 0.5f, 1e-4) << byPlay;
        device.SetCapture(false);
    }
}

// However the sources woke, their outputs are summed in the order they were
// made, so that the mix does not depend on who started first.
TEST_F(AudioSourceTest, SourcesAreSummedInTheOrderTheyWereMade) {
    const float volumes[] = {0.1f, 0.2f, 0.3f};
    const float value = 0.1f;
    AudioSource sources[3];
    for (std::size_t i = 0; i < 3; ++i) {
        sources[i].SetClip(ConstantClip(value, rate));
        sources[i].SetVolume(volumes[i]);
    }
    // Nothing plays yet, so the three sources pass through these frames idle and have to be woken
    // by Play below.
    device.MixFrames(4);
    device.SetCapture(true);
    // Started last to first, so the order of waking is the reverse of the order of construction.
    for (int i = 2; i >= 0; --i) sources[i].Play();
    device.MixFrames(4);
    // The clip stores 16-bit levels, so the expected sum has to start from 0.1 after the same
    // round trip; the plain float would differ in its last digits.
    const float sample = Pcm16ToFloat(FloatToPcm16(value));
    float made = 0.0f;
    float started = 0.0f;
    for (std::size_t i = 0; i < 3; ++i) {
        made += sample * volumes[i];
        started += sample * volumes[2 - i];
    }
    // Float addition rounds after each step, so adding the same three products in another order
    // can change the last bit. The comparison is therefore exact: a tolerance would hide the
    // difference this test looks for.
    EXPECT_EQ(Left(3), made);
    // Otherwise the order would not show.
    EXPECT_NE(made, started);
}

}  // namespace
}  // namespace engine::test
