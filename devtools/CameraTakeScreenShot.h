#pragma once
// Renders a camera at a multiple of the screen size into PNG files in the
// user's desktop folder: one shot, or one per listed object.
#include "platform/engine/Component.h"
#include "platform/engine/Handle.h"
#include "platform/engine/Routine.h"

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

namespace engine {
class Camera;
class GameObject;
}  // namespace engine

class CameraTakeScreenShot : public engine::Component {
public:
    struct Picture {
        std::vector<std::uint8_t> rgba;
        int width = 0;
        int height = 0;
    };

    // The main camera when not set.
    engine::Handle<engine::Camera> cameraMain;
    int UpScale = 4;
    std::vector<engine::Handle<engine::GameObject>> gameObjects;
    // The user's desktop unless set.
    std::string desktopFolder;

    Picture Screenshot();
    // The path written, or "" (logged) when nothing was.
    std::string SaveScreenshot(std::string fileName);
    void SaveAllScreenshot();
    // The finished frame as the screen shows it.
    void CaptureScreenshot();

    // "SS-yyyy.MM.dd.HH.mm.ss.png" of a local time.
    static std::string ShotName(std::chrono::system_clock::time_point when);
    // $XDG_DESKTOP_DIR, else ~/Desktop, else the working folder.
    static std::string DesktopFolder();

private:
    engine::Routine DoSaveAll();
    std::string Folder() const { return desktopFolder.empty() ? DesktopFolder() : desktopFolder; }
};
