/*
 * Turns a camera's view, or the finished screen, into PNG files. The camera path renders into a
 * pixel buffer, encodes it, then writes it under the chosen folder; an empty buffer at either
 * stage ends it with a log entry and an empty path. The routine for listed objects runs that same
 * path once per object, with only that object active. The screen path just hands a file path to
 * the UI system.
 */
#include "devtools/CameraTakeScreenShot.h"

#include "devtools/DebugMode.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/engine/WallClock.h"
#include "platform/render/Camera.h"
#include "platform/render/Renderer.h"
#include "platform/render/ScreenCapture.h"
#include "platform/store/FileSystem.h"
#include "platform/ui/UiSystem.h"

#include <fmt/format.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>

namespace {
constexpr std::string_view Tag = "CameraTakeScreenShot";

// An existing file of the same name is replaced. The stream's state covers both steps, so a file
// that could not be opened also answers false.
bool Write(const std::string& path, const std::vector<std::uint8_t>& bytes) {
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(file);
}
}  // namespace

std::string CameraTakeScreenShot::ShotName(std::chrono::system_clock::time_point when) {
    const std::time_t at = std::chrono::system_clock::to_time_t(when);
    std::tm local{};
    localtime_r(&at, &local);
    // tm_year counts from 1900 and tm_mon from 0, so tm values 124, 2, 5, 14, 7, 9 give
    // "SS-2024.03.05.14.07.09.png".
    return fmt::format("SS-{:04}.{:02}.{:02}.{:02}.{:02}.{:02}.png", local.tm_year + 1900, local.tm_mon + 1, local.tm_mday,
                       local.tm_hour, local.tm_min, local.tm_sec);
}

std::string CameraTakeScreenShot::DesktopFolder() {
    // Only an absolute path is taken; a relative or empty value falls through to HOME.
    if (const char* xdg = std::getenv("XDG_DESKTOP_DIR"); xdg != nullptr && xdg[0] == '/') return xdg;
    if (const char* home = std::getenv("HOME"); home != nullptr && home[0] != '\0') return std::string(home) + "/Desktop";
    return ".";
}

CameraTakeScreenShot::Picture CameraTakeScreenShot::Screenshot() {
    Picture picture;
    const engine::Camera* camera = cameraMain ? cameraMain.Get() : engine::Camera::main();
    if (camera == nullptr) {
        engine::Log::Warning(Tag, "No camera to shoot");
        return picture;
    }
    // An UpScale of 0 or below is raised to 1, so the factor never drops under the plain size.
    picture.rgba = engine::Renderer::ShootCamera(*camera, static_cast<float>(std::max(UpScale, 1)), picture.width, picture.height);
    return picture;
}

std::string CameraTakeScreenShot::SaveScreenshot(std::string fileName) {
    if (fileName.empty()) fileName = ShotName(engine::WallClock::Now());
    const Picture picture = Screenshot();
    if (picture.rgba.empty()) {
        engine::Log::Warning(Tag, "Nothing drawn to save as " + fileName);
        return {};
    }
    const std::vector<std::uint8_t> png = engine::ScreenCapture::EncodePng(picture.rgba, picture.width, picture.height);
    const std::string folder = Folder();
    engine::FileSystem::CreateDirectories(folder);
    // Only the name is sanitized, not the folder: it may be an object's name, which can hold
    // characters a file name cannot.
    const std::string path = folder + "/" + engine::FileSystem::SanitizeFileName(fileName);
    if (png.empty() || !Write(path, png)) {
        engine::Log::Error(Tag, "Cannot write " + path);
        return {};
    }
    DebugMode::Log(fmt::format("Screenshot {}x{}: {}", picture.width, picture.height, path));
    return path;
}

void CameraTakeScreenShot::SaveAllScreenshot() { StartRoutine(DoSaveAll()); }

engine::Routine CameraTakeScreenShot::DoSaveAll() {
    for (const auto& listed : gameObjects) {
        engine::GameObject* shown = listed.Get();
        if (shown == nullptr) continue;
        // Each handle is compared with the object being shown, so one call both hides the others
        // and shows this one. After the walk the last live object stays active.
        for (const auto& other : gameObjects)
            if (engine::GameObject* each = other.Get()) each->SetActive(each == shown);
        // Lets the frame finish with the new active states before the camera is shot.
        co_await engine::EndOfFrame();
        SaveScreenshot(shown->name() + ".png");
        co_await engine::EndOfFrame();
    }
}

void CameraTakeScreenShot::CaptureScreenshot() {
    const std::string folder = Folder();
    engine::FileSystem::CreateDirectories(folder);
    engine::UiSystem::RequestCapture(folder + "/" + ShotName(engine::WallClock::Now()));
}
