#include "ui/UIManager.h"

#include "devtools/DebugMode.h"
#include "platform/engine/Log.h"
#include "platform/engine/MainThreadDispatcher.h"
#include "platform/engine/Paths.h"
#include "platform/engine/StaticReset.h"
#include "platform/store/FileSystem.h"

#include <algorithm>
#include <cctype>
#include <exception>

std::vector<engine::Handle<UIAnimation>> UIManager::ScreenList;
std::vector<engine::Handle<UIAnimation>> UIManager::PopupList;
std::vector<engine::Handle<UIAnimation>> UIManager::OtherList;
engine::Handle<UIAnimation> UIManager::CurScreen;
engine::Handle<UIAnimation> UIManager::CurPopup;
engine::Handle<UIManager> UIManager::instanceHandle;

namespace {
constexpr const char* DefaultShareUrl = "https://velora.example.com";

const bool registered = [] {
    engine::StaticReset::Register(&UIManager::ResetStatics);
    return true;
}();
}  // namespace

std::string UIManager::shareUrl = DefaultShareUrl;

void UIManager::ResetStatics() {
    (void)registered;
    ScreenList.clear();
    PopupList.clear();
    OtherList.clear();
    CurScreen.Reset();
    CurPopup.Reset();
    shareUrl = DefaultShareUrl;
    instanceHandle.Reset();
}

void UIManager::OnCreated() {
    instanceHandle = this;
    // The registries of a previous scene are forgotten.
    ScreenList.clear();
    PopupList.clear();
    OtherList.clear();
}

int UIManager::BundleVersion() {
    const UIManager* self = instance();
    return self ? self->bundleVersion : 0;
}

void UIManager::SetBundleVersion(int version) {
    if (UIManager* self = instance()) self->bundleVersion = version;
}

engine::RoutineHandle UIManager::DoStartRoutine(engine::Routine routine) {
    UIManager* self = instance();
    return self ? self->StartRoutine(std::move(routine)) : engine::RoutineHandle();
}

void UIManager::DoStopRoutine(engine::RoutineHandle handle) {
    if (UIManager* self = instance()) self->StopRoutine(handle);
}

void UIManager::Share(const std::string& title, const std::string& subject, const std::string& message,
                      const std::string& filePath, const std::string& fileType, const std::string& url) {
    (void)title;
    (void)filePath;
    (void)fileType;
    (void)url;
    const std::string shareSubject = subject.empty() ? "Share" : subject;
    try {
        // No share sheet on this platform: the hand-over is only logged.
        DebugMode::Log("No sharing set up for this platform.");
        DebugMode::Log("Share");
    } catch (const std::exception& e) {
        engine::Log::Error("", "[Share] Exception: " + shareSubject + "\n" + message + "\n" + e.what());
    }
}

void UIManager::TakeScreenShot(float delayTime, bool save, ScreenShotDone onDone, bool destroyOnDone) {
    if (instance() == nullptr) {
        engine::Log::Warning("UIManager", "TakeScreenShot: no interface root");
        return;
    }
    DoStartRoutine(DoTakeScreenShot(delayTime, save, std::move(onDone), destroyOnDone));
}

engine::Routine UIManager::DoTakeScreenShot(float delayTime, bool save, ScreenShotDone onDone, bool destroyOnDone) {
    (void)destroyOnDone;
    co_await engine::Seconds(delayTime);
    co_await engine::EndOfFrame();
    engine::Log::Info("UIManager", "TakeScreenShot: no screen capture on this platform");
    if (save && onDone) onDone(false);
}

void UIManager::DelScreenShot() {
    engine::MainThreadDispatcher::Enqueue([] {
        const std::string& root = engine::Paths::persistentDataPath();
        if (engine::FileSystem::Exists(screenshotPath())) engine::FileSystem::DeleteInside(root, screenshotPath());
    });
}

std::string UIManager::screenshotFileName() {
    std::string name(productName);
    std::replace(name.begin(), name.end(), ' ', '_');
    std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::tolower(c); });
    return name + ".png";
}

std::string UIManager::screenshotPath() { return engine::Paths::persistentDataPath() + "/" + screenshotFileName(); }
