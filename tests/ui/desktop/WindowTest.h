#pragma once
// Shared by the interface's window tests: a real window through the desktop
// backend (the offscreen driver where no display is), skipped where none
// opens, and captures read back for probing.
#include "tests/support/GameTest.h"
#include "tests/support/TestFolder.h"

#include "platform/audio/AudioMixer.h"
#include "platform/audio/NullAudioDevice.h"
#include "platform/desktop/DesktopBackend.h"
#include "platform/engine/Application.h"
#include "platform/engine/Paths.h"
#include "platform/physics/Physics.h"
#include "platform/render/Renderer.h"

#include <dlfcn.h>
#include <stb_image.h>

#include <glm/glm.hpp>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <initializer_list>
#include <memory>
#include <optional>
#include <vector>

namespace windowtest {

// The GL driver keeps allocations of its own until the process ends; they
// are the driver's to answer for. The leak check names them only while the
// driver's libraries stay mapped, and the test program's suppressions leave
// them out by library name.
inline void KeepDriverMapped() {
    for (const char* library : {"libEGL_mesa.so.0", "libGLX_mesa.so.0", "libglapi.so.0",
                                "/usr/lib/x86_64-linux-gnu/dri/swrast_dri.so",
                                "/usr/lib/x86_64-linux-gnu/dri/kms_swrast_dri.so"})
        dlopen(library, RTLD_NOW | RTLD_NODELETE);
}

struct Picture {
    int width = 0, height = 0;
    std::vector<unsigned char> rgba;
    // Channels 0..1 at x, y from the top left, as the file stores rows.
    glm::vec4 At(float fx, float fy) const {
        const int x = std::clamp(static_cast<int>(fx * width), 0, width - 1);
        const int y = std::clamp(static_cast<int>(fy * height), 0, height - 1);
        const unsigned char* p = &rgba[(static_cast<std::size_t>(y) * width + x) * 4];
        return glm::vec4(p[0], p[1], p[2], p[3]) / 255.0f;
    }
};

// An empty picture when the file does not read.
inline Picture Read(const std::filesystem::path& file) {
    Picture picture;
    int channels = 0;
    unsigned char* data = stbi_load(file.string().c_str(), &picture.width, &picture.height, &channels, 4);
    if (data == nullptr) return picture;
    picture.rgba.assign(data, data + static_cast<std::size_t>(picture.width) * picture.height * 4);
    stbi_image_free(data);
    return picture;
}

inline bool Near(glm::vec4 a, glm::vec4 b, float tolerance = 0.1f) {
    return glm::all(glm::lessThanEqual(glm::abs(glm::vec3(a) - glm::vec3(b)), glm::vec3(tolerance)));
}

// Every other pixel of a drawn box (x, y, width, height from the bottom left,
// as the draw list gives it) in a picture of the whole screen, counted by
// whether it matches the colour. A label is drawn where its box holds pixels
// unlike the background behind it, and lies on that background where some
// match it.
struct BoxCount {
    int like = 0;
    int unlike = 0;
};
inline BoxCount CountIn(const Picture& picture, glm::vec4 box, glm::vec4 colour, float tolerance = 0.1f) {
    BoxCount count;
    const float w = static_cast<float>(picture.width);
    const float h = static_cast<float>(picture.height);
    for (float x = box.x; x < box.x + box.z; x += 2.0f)
        for (float y = box.y; y < box.y + box.w; y += 2.0f)
            ++(Near(picture.At(x / w, 1.0f - y / h), colour, tolerance) ? count.like : count.unlike);
    return count;
}

}  // namespace windowtest

// Opens the window in SetUp; a test whose SetUp goes on after this one's
// returns when IsSkipped().
class WindowTest : public GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        windowtest::KeepDriverMapped();
        if (std::getenv("DISPLAY") == nullptr) setenv("SDL_VIDEODRIVER", "offscreen", 1);
        engine::DesktopOptions options;
        options.fixedFrameDelta = fixedFrameDelta;
        options.followsFocus = followsFocus;
        auto backend = std::make_unique<engine::DesktopBackend>(options);
        if (!backend->Init()) GTEST_SKIP() << "no window here: " << backend->lastError();
        if (clearColor) backend->SetClearColor(*clearColor);
        engine::Application::Instance().SetBackend(std::move(backend));
        engine::Renderer::Install();
        engine::Paths::SetResourcesPath(GAME_RESOURCES_DIR);
        // Each test's pictures in a folder of its own: runs and users share the machine.
        shotFolder = std::make_unique<TestFolder>("velora-ui-shots");
        shots = shotFolder->path();
    }
    void TearDown() override {
        engine::Application::Instance().Reset();
        GameTest::TearDown();
        shotFolder.reset();
    }

    // Set before SetUp to clear the window to a colour of the test's own.
    std::optional<glm::vec4> clearColor;
    // Set before SetUp to step game time by whole frames, however slow they come.
    double fixedFrameDelta = 0.0;
    // Window tests share one display, and each new window there takes the
    // focus from the others: only a test of the focus follows it.
    bool followsFocus = false;
    // Where the captures go; removed after the test.
    std::filesystem::path shots;

private:
    std::unique_ptr<TestFolder> shotFolder;
};

// A window for the whole game scene: physics, and the null audio device
// stepped with the frames, as the program's own null device is.
class SceneWindowTest : public WindowTest {
protected:
    void SetUp() override {
        // Game time and the song step together: a loaded machine slows the
        // run down but never sets the ball and the music apart.
        fixedFrameDelta = 1.0 / 60.0;
        WindowTest::SetUp();
        if (IsSkipped()) return;
        engine::AudioMixer::Instance().Reset();
        device = &engine::NullAudioDevice::OpenAsCurrent();
        engine::Physics::Install();
        engine::Application::Instance().AddSystem(engine::FrameStage::Input, [this] { device->Advance(1.0 / 60.0); });
    }
    void TearDown() override {
        WindowTest::TearDown();
        engine::AudioDevice::CloseCurrent();
        engine::AudioMixer::Instance().Reset();
    }

    engine::NullAudioDevice* device = nullptr;
};
