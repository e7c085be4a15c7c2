/*
 * Checks how screenshots are named and how the movie recorder picks its folder, runs the clock and
 * numbers its frames. The naming rules are tested through static functions, with folders made by
 * hand. The recorder itself is run as a component, switched on and off with Record while frames
 * pass.
 */
#include "DevtoolsTest.h"

#include "devtools/CameraTakeScreenShot.h"
#include "devtools/ScreenshotMovie.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Time.h"

#include <ctime>
#include <filesystem>

namespace {

TEST(ScreenshotToolsTest, AShotIsNamedAfterItsLocalTime) {
    std::tm local{};
    local.tm_year = 2024 - 1900;
    // Months count from 0, so 2 is March and prints as 03.
    local.tm_mon = 2;
    local.tm_mday = 3;
    local.tm_hour = 14;
    local.tm_min = 5;
    local.tm_sec = 9;
    // Lets mktime decide whether daylight saving applies, so the hour stays 14 in any time zone.
    local.tm_isdst = -1;
    const auto when = std::chrono::system_clock::from_time_t(std::mktime(&local));
    EXPECT_EQ(CameraTakeScreenShot::ShotName(when), "SS-2024.03.03.14.05.09.png");
}

class ScreenshotMovieTest : public DevtoolsTest {};

// A new recording never writes into an earlier one.
TEST_F(ScreenshotMovieTest, AnExistingFolderGetsTheNextFreeNumber) {
    const std::string base = dataDir + "/ScreenshotMovieOutput";
    EXPECT_EQ(ScreenshotMovie::FreeFolder(base), base);
    std::filesystem::create_directories(base);
    EXPECT_EQ(ScreenshotMovie::FreeFolder(base), base + "1");
    std::filesystem::create_directories(base + "1");
    EXPECT_EQ(ScreenshotMovie::FreeFolder(base), base + "2");
    EXPECT_EQ(ScreenshotMovie::ShotPath(base, 7), base + "/shot 0007.png");
    // Four digits are a minimum width: 7 is padded to 0007, while 12345 is kept whole.
    EXPECT_EQ(ScreenshotMovie::ShotPath(base, 12345), base + "/shot 12345.png");
}

TEST_F(ScreenshotMovieTest, ARecordingRunsOnTheCaptureClockInAFolderOfItsOwn) {
    const std::string base = dataDir + "/ScreenshotMovieOutput";
    // The plain folder is already taken, so the recording has to move on to the one ending in 1.
    std::filesystem::create_directories(base);
    auto* movie = engine::GameObject::Create("Movie")->AddComponent<ScreenshotMovie>();
    movie->folder = base;
    movie->Record(true);
    EXPECT_EQ(movie->realFolder, base + "1");
    EXPECT_TRUE(std::filesystem::is_directory(base + "1"));
    EXPECT_EQ(engine::Time::captureFramerate(), 25);
    // The capture rate shows in the frame time once a frame has run: 1/25 is 0.04 s, however long
    // the frame really took.
    RunFrames(1);
    EXPECT_FLOAT_EQ(engine::Time::unscaledDeltaTime(), 1.0f / 25.0f);
    movie->Record(false);
    EXPECT_EQ(engine::Time::captureFramerate(), 0);
}

// Idle, the recorder rests; a recording started later takes the very next frame.
TEST_F(ScreenshotMovieTest, ARecordingStartedAfterIdleFramesTakesTheNextFrame) {
    auto* movie = engine::GameObject::Create("Movie")->AddComponent<ScreenshotMovie>();
    movie->folder = dataDir + "/ScreenshotMovieOutput";
    // Larger than the screen with no camera: each frame it takes is logged as not saved.
    movie->sizeMultiplier = 2;
    RunFrames(2);
    movie->Record(true);
    RunFrames(1);
    // Number 0000 after two idle frames shows that idle frames are not counted.
    EXPECT_TRUE(HasLogContaining("shot 0000.png"));
    movie->Record(false);
}

}  // namespace
