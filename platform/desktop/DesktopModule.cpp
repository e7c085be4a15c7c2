#include "platform/desktop/DesktopModule.h"

#include "platform/desktop/DesktopBackend.h"
#include "platform/desktop/DesktopServices.h"
#include "platform/desktop/GlDriverPreload.h"
#include "platform/desktop/SdlAudioDevice.h"
#include "platform/desktop/SdlHaptics.h"
#include "platform/desktop/SdlLocale.h"
#include "platform/sdk/Haptics.h"

namespace {

std::unique_ptr<engine::WindowBackend> MakeWindow(const engine::DesktopOptions& options) {
    return std::make_unique<engine::DesktopBackend>(options);
}

void StartDevices() {
    engine::SdlAudioDevice::OpenAsCurrent();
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
