#include "platform/desktop/DesktopModule.h"

#include "platform/audio/AudioDevice.h"
#include "platform/desktop/DesktopBackend.h"
#include "platform/desktop/DesktopServices.h"
#include "platform/desktop/GlDriverPreload.h"
#include "platform/desktop/SdlAudioDevice.h"
#include "platform/desktop/SdlHaptics.h"
#include "platform/desktop/SdlLocale.h"
#include "platform/engine/Application.h"
#include "platform/sdk/Haptics.h"

#include <cstdint>
#include <memory>

namespace {

std::unique_ptr<engine::WindowBackend> MakeWindow(const engine::DesktopOptions& options) {
    return std::make_unique<engine::DesktopBackend>(options);
}

// A sound device still opening (a missing card's probe, the fall back to
// the dummy driver) is taken in the first frame that finds it open, so the
// first frames never wait for it.
void TakeSoundWhenOpened() {
    if (engine::SdlAudioDevice::OpenAsCurrentIfOpened()) return;
    engine::AudioDevice::SetArriving(true);
    auto id = std::make_shared<std::uint64_t>(0);
    *id = engine::Application::Instance().AddSystem(engine::FrameStage::Input, [id] {
        if (!engine::SdlAudioDevice::OpenAsCurrentIfOpened()) return;
        engine::AudioDevice::SetArriving(false);
        engine::Application::Instance().RemoveSystem(*id);
    });
}

void StartDevices() {
    TakeSoundWhenOpened();
    engine::Haptics::SetSink(std::make_unique<engine::SdlRumbleSink>());
    engine::InstallSdlLocales();
    engine::InstallDesktopServices();
}

}  // namespace

// The module is opened only for a window: the GL driver starts loading now.
extern "C" const engine::DesktopModule* GameDesktopModule() {
    engine::GlDriverPreload::Start();
    static const engine::DesktopModule module{MakeWindow, StartDevices};
    return &module;
}
