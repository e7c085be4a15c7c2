#include "devtools/ScreenshotMovie.h"

#include "platform/engine/Log.h"
#include "platform/store/FileSystem.h"
#include "platform/ui/UiSystem.h"

#include <fmt/format.h>

std::string ScreenshotMovie::FreeFolder(const std::string& base) {
    std::string name = base;
    for (int n = 1; engine::FileSystem::Exists(name); ++n) name = base + std::to_string(n);
    return name;
}

std::string ScreenshotMovie::ShotPath(const std::string& in, long number) { return fmt::format("{}/shot {:04}.png", in, number); }

void ScreenshotMovie::OnFirstFrame() {
    realFolder = FreeFolder(folder);
    if (!engine::FileSystem::CreateDirectories(realFolder)) engine::Log::Error("ScreenshotMovie", "Cannot make " + realFolder);
    // Pictures come at the screen's size; the frame rate follows the game's own clock.
    if (sizeMultiplier != 1) engine::Log::Warning("ScreenshotMovie", "Frames are saved at the screen's size");
}

void ScreenshotMovie::OnLateFrame() {
    if (!isCapture || realFolder.empty()) return;
    engine::UiSystem::RequestCapture(ShotPath(realFolder, frame++));
}
