/*
 * Writes one numbered picture per late frame while a recording runs. Record picks an unused
 * folder, fixes the game clock to the capture rate and wakes the late-frame callback; OnLateFrame
 * then saves a picture each time, and puts itself to rest once recording has ended.
 */
#include "devtools/ScreenshotMovie.h"

#include "devtools/DebugMode.h"
#include "platform/engine/Log.h"
#include "platform/engine/Time.h"
#include "platform/render/Camera.h"
#include "platform/render/Renderer.h"
#include "platform/render/ScreenCapture.h"
#include "platform/store/AtomicFile.h"
#include "platform/store/FileSystem.h"
#include "platform/ui/UiSystem.h"

#include <fmt/format.h>

#include <string_view>
#include <vector>

namespace {
constexpr std::string_view Tag = "ScreenshotMovie";
}  // namespace

std::string ScreenshotMovie::FreeFolder(const std::string& base) {
    std::string name = base;
    for (int n = 1; engine::FileSystem::Exists(name); ++n) name = base + std::to_string(n);
    return name;
}

// Numbers are padded to four digits, so names sort in frame order up to 9999; larger numbers
// simply grow wider.
std::string ScreenshotMovie::ShotPath(const std::string& in, long number) { return fmt::format("{}/shot {:04}.png", in, number); }

void ScreenshotMovie::Record(bool on) {
    // Stopping comes first in both cases, so when the new folder cannot be made the recorder is
    // left idle and the game clock is back to normal.
    isCapture = false;
    engine::Time::SetCaptureFramerate(0);
    if (!on) {
        DebugMode::Log(fmt::format("Recorded {} frames into {}", frame, realFolder));
        return;
    }
    realFolder = FreeFolder(folder);
    if (!engine::FileSystem::CreateDirectories(realFolder)) {
        engine::Log::Error(Tag, "Cannot make " + realFolder);
        return;
    }
    frame = 0;
    isCapture = true;
    engine::Time::SetCaptureFramerate(frameRate);
    RestLateFrames(false);
}

void ScreenshotMovie::OnLateFrame() {
    // Off the late walk until a recording starts.
    if (!isCapture || realFolder.empty()) {
        RestLateFrames(true);
        return;
    }
    // The number advances before the picture is saved, so a failed save leaves a gap and later
    // pictures keep their own numbers.
    const std::string path = ShotPath(realFolder, frame++);
    if (sizeMultiplier <= 1) {
        engine::UiSystem::RequestCapture(path);
        return;
    }
    // Larger than the screen: the scene drawn again at that size.
    const engine::Camera* camera = engine::Camera::main();
    int width = 0, height = 0;
    const std::vector<std::uint8_t> rgba =
        camera ? engine::Renderer::ShootCamera(*camera, static_cast<float>(sizeMultiplier), width, height)
               : std::vector<std::uint8_t>();
    // A missing camera or an empty drawing passes through as an empty picture and is reported
    // below, without reaching the encoder.
    const std::vector<std::uint8_t> png = rgba.empty() ? rgba : engine::ScreenCapture::EncodePng(rgba, width, height);
    std::string error = png.empty() ? "nothing was drawn" : "";
    if (png.empty() ||
        !engine::AtomicFile::Write(path, std::string_view(reinterpret_cast<const char*>(png.data()), png.size()), &error))
        engine::Log::Error(Tag, "Cannot save " + path + ": " + error);
}

// The game's clock must not stay on capture frames after the recorder is gone.
void ScreenshotMovie::OnDestroyed() {
    if (isCapture) engine::Time::SetCaptureFramerate(0);
}
