#pragma once
// Saves every frame as a numbered picture while recording, into a folder
// of its own that never replaces an earlier recording; while it records the
// game clock advances by whole capture frames.
#include "platform/engine/Component.h"

#include <string>

class ScreenshotMovie : public engine::Component {
public:
    std::string folder = "ScreenshotMovieOutput";
    int frameRate = 25;
    int sizeMultiplier = 1;
    bool isCapture = false;
    std::string realFolder;

    // Starts a recording in a new folder, or ends it.
    void Record(bool on);

    // base, else base1, base2 ... : the first name no folder has.
    static std::string FreeFolder(const std::string& base);
    // "<folder>/shot 0007.png".
    static std::string ShotPath(const std::string& folder, long frame);

protected:
    void OnLateFrame() override;
    void OnDestroyed() override;

private:
    long frame = 0;
};
