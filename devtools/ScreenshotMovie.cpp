#include "devtools/ScreenshotMovie.h"

#include "devtools/DebugMode.h"
#include "platform/engine/Log.h"
#include "platform/engine/Time.h"
#include "platform/store/FileSystem.h"
#include "platform/ui/UiSystem.h"

#include <fmt/format.h>

namespace {
constexpr std::string_view Tag = "ScreenshotMovie";
}  // namespace

std::string ScreenshotMovie::FreeFolder(const std::string& base) {
    std::string name = base;
    for (int n = 1; engine::FileSystem::Exists(name); ++n) name = base + std::to_string(n);
    return name;
}

std::string ScreenshotMovie::ShotPath(const std::string& in, long number) { return fmt::format("{}/shot {:04}.png", in, number); }

void ScreenshotMovie::Record(bool on) {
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
    // Pictures come at the screen's size.
    if (sizeMultiplier != 1) engine::Log::Warning(Tag, "Frames are saved at the screen's size");
    frame = 0;
    isCapture = true;
    engine::Time::SetCaptureFramerate(frameRate);
}

void ScreenshotMovie::OnLateFrame() {
    if (!isCapture || realFolder.empty()) return;
    engine::UiSystem::RequestCapture(ShotPath(realFolder, frame++));
}

// The game's clock must not stay on capture frames after the recorder is gone.
void ScreenshotMovie::OnDestroyed() {
    if (isCapture) engine::Time::SetCaptureFramerate(0);
}
