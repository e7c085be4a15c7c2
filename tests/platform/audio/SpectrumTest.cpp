/*
 * Sines of known pitch go through the mixer on a test device that moves only when told to, and the
 * spectrum read back from the source is checked for the right bin and height. Every sine falls
 * exactly on a bin, so the expected values follow from the numbers alone. The fixture sets up a
 * looping source and advances the device before a spectrum is taken. The window shapes are also
 * tested directly, with no sound played.
 */
#include "AudioTestSupport.h"

#include "platform/audio/AudioSource.h"
#include "platform/audio/KissFftLibrary.h"
#include "platform/audio/SpectrumAnalyzer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace engine::test {
namespace {

constexpr int mixRate = AudioMixer::sampleRate;

// On a tie the lowest bin wins, so a spectrum of zeros, like an empty one, gives 0.
std::size_t PeakBin(const std::vector<float>& bins) {
    return static_cast<std::size_t>(std::max_element(bins.begin(), bins.end()) - bins.begin());
}

class SpectrumTest : public MixerTest {
protected:
    // A sine of the given frequency, played long enough to fill the ring.
    void PlaySine(AudioSource& source, double hertz) {
        // Clip length and rate are both mixRate, so the clip lasts one second and a whole number
        // of hertz ends on a full cycle: the loop has no click that would smear the peak.
        source.SetClip(MakeClip("sine", Sine(hertz, mixRate, mixRate, 1, 0.5f), 1, mixRate));
        source.SetLoop(true);
        source.SetKeepOutput(true);
        source.Play();
        // Half a second is 24000 frames at 48000 Hz, more than the 16384 samples that 8192 bins
        // stand for.
        device.Advance(0.5);
    }
};

TEST_F(SpectrumTest, SinePeaksInItsBinWithBlackman) {
    AudioSource source;
    PlaySine(source, 1500.0);  // 1024 bins of 23.4375 Hz: bin 64
    std::vector<float> bins(1024);
    source.GetSpectrumData(bins, 0, FFTWindow::Blackman);
    EXPECT_EQ(PeakBin(bins), 64u);
    EXPECT_NEAR(bins[64], 0.25f, 0.01f);  // half the amplitude
    // Blackman leaks little: a few bins off the peak it is all but gone.
    EXPECT_LT(bins[60], 0.001f);
    EXPECT_LT(bins[68], 0.001f);
    EXPECT_LT(bins[300], 0.0001f);
}

TEST_F(SpectrumTest, EveryWindowFindsThePeak) {
    AudioSource source;
    PlaySine(source, 1500.0);
    for (const FFTWindow window : {FFTWindow::Rectangular, FFTWindow::Triangle, FFTWindow::Hamming, FFTWindow::Hann,
                                   FFTWindow::Blackman, FFTWindow::BlackmanHarris}) {
        std::vector<float> bins(1024);
        source.GetSpectrumData(bins, 0, window);
        EXPECT_EQ(PeakBin(bins), 64u) << static_cast<int>(window);
        // 1500 Hz is exactly 64 * 23.4375 Hz, so even the rectangular window keeps the full height
        // in one bin.
        EXPECT_NEAR(bins[64], 0.25f, 0.02f) << static_cast<int>(window);
    }
}

TEST_F(SpectrumTest, EverySizeFromSixtyFourTo8192) {
    AudioSource source;
    PlaySine(source, 3000.0);  // an eighth of the range: bin size / 8
    for (std::size_t size = 64; size <= 8192; size *= 2) {
        std::vector<float> bins(size);
        source.GetSpectrumData(bins, 0, FFTWindow::Blackman);
        // The bins span 0 to 24000 Hz at any size, so 3000 Hz moves from bin 8 of 64 to bin 1024
        // of 8192.
        EXPECT_EQ(PeakBin(bins), size / 8) << size;
    }
}

TEST_F(SpectrumTest, SilenceAndVolumeShowInTheSpectrum) {
    AudioSource source;
    std::vector<float> bins(256);
    source.GetSpectrumData(bins, 0, FFTWindow::Blackman);
    EXPECT_EQ(*std::max_element(bins.begin(), bins.end()), 0.0f);  // nothing played yet

    source.SetVolume(0.5f);
    PlaySine(source, 3000.0);
    source.GetSpectrumData(bins, 0, FFTWindow::Blackman);
    // Amplitude 0.5 times volume 0.5, halved by the spectrum, is 0.125; bin 32 is 256 / 8.
    EXPECT_NEAR(bins[32], 0.125f, 0.01f);
}

TEST_F(SpectrumTest, SizesThatAreNotPowersOfTwoGiveZeros) {
    Log::SetConsole(false);
    AudioSource source;
    PlaySine(source, 1500.0);
    // 32 and 16384 are powers of two just outside the range of 64 to 8192; 1000 lies inside it but
    // is no power of two.
    for (const std::size_t size : {std::size_t{0}, std::size_t{32}, std::size_t{1000}, std::size_t{16384}}) {
        // Filled with ones, so that the zeros must have been written; for size 0 the check passes
        // on its own and the call just has to return.
        std::vector<float> bins(size, 1.0f);
        source.GetSpectrumData(bins, 0, FFTWindow::Blackman);
        EXPECT_TRUE(std::all_of(bins.begin(), bins.end(), [](float v) { return v == 0.0f; })) << size;
    }
}

// kissfft is opened by the first spectrum asked for; a machine without it
// gets zeros, and once it can be opened again the spectra come back.
TEST_F(SpectrumTest, AMissingFftLibraryGivesZerosAndSaysWhich) {
    Log::SetConsole(false);
    std::vector<std::string> lines;
    // The sink writes to a local by reference, so it must not be called after this test has
    // returned.
    Log::AddSink([&](LogLevel, std::string_view line) { lines.emplace_back(line); });
    KissFftLibrary::SetSoname("libkissfft-missing.so.131");
    std::vector<float> bins(64, 1.0f);
    {
        AudioSource source;
        PlaySine(source, 1500.0);
        source.GetSpectrumData(bins, 0, FFTWindow::Blackman);
    }
    // Put back before the second spectrum, which has to open the real library.
    KissFftLibrary::SetSoname(KissFftLibrary::defaultSoname);
    EXPECT_TRUE(std::all_of(bins.begin(), bins.end(), [](float v) { return v == 0.0f; }));
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [](const std::string& line) {
        return line.find("The FFT library libkissfft-missing.so.131 cannot be opened") != std::string::npos;
    }));
    AudioSource source;
    PlaySine(source, 1500.0);
    source.GetSpectrumData(bins, 0, FFTWindow::Blackman);
    EXPECT_GT(*std::max_element(bins.begin(), bins.end()), 0.1f);
    Log::Reset();
}

TEST(SpectrumAnalyzer, WindowsAreSymmetricAndPeakInTheMiddle) {
    for (const FFTWindow window : {FFTWindow::Triangle, FFTWindow::Hamming, FFTWindow::Hann, FFTWindow::Blackman,
                                   FFTWindow::BlackmanHarris}) {
        // An odd length has a true middle sample, 32 of 0 to 64. The rectangular window is left
        // out, being as high at its edges as in the middle.
        constexpr std::size_t n = 65;
        EXPECT_NEAR(SpectrumAnalyzer::WindowValue(window, 0, n), SpectrumAnalyzer::WindowValue(window, n - 1, n),
                    1e-6);
        EXPECT_NEAR(SpectrumAnalyzer::WindowValue(window, n / 2, n), 1.0f, 1e-5) << static_cast<int>(window);
        // Hamming does not fall to zero but to 0.08 at its edges, hence the bound of 0.1.
        EXPECT_LT(SpectrumAnalyzer::WindowValue(window, 0, n), 0.1f) << static_cast<int>(window);
    }
}

}  // namespace
}  // namespace engine::test
