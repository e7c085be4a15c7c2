#pragma once
#include "platform/engine/Component.h"
#include "platform/engine/Handle.h"
#include "platform/engine/Routine.h"
#include "platform/engine/RoutineHandle.h"
#include "ui/UIAnimation.h"

#include <functional>
#include <string>
#include <string_view>
#include <vector>

// The interface root, one per scene: registries of every screen, popup and
// other element that has played, the host of routines for objects that
// cannot run their own, the build number, and the share and screenshot
// operations.
class UIManager : public engine::Component {
public:
    using ScreenShotDone = std::function<void(bool saved)>;

    // Build number of the app.
    int bundleVersion = 1901010000;

    // In first-play order; entries are compared and asked for their status
    // only, so a destroyed element reads as null.
    static std::vector<engine::Handle<UIAnimation>> ScreenList;
    static std::vector<engine::Handle<UIAnimation>> PopupList;
    static std::vector<engine::Handle<UIAnimation>> OtherList;
    static engine::Handle<UIAnimation> CurScreen;
    static engine::Handle<UIAnimation> CurPopup;
    // The app's store page, for sharing, the update offer and rating.
    static std::string shareUrl;

    static constexpr std::string_view productName = "Velora";

    static UIManager* instance() { return instanceHandle.Get(); }

    // 0 without an interface root; the setter writes only when there is one.
    static int BundleVersion();
    static void SetBundleVersion(int version);

    // Nothing without an instance.
    static engine::RoutineHandle DoStartRoutine(engine::Routine routine);
    static void DoStopRoutine(engine::RoutineHandle handle);

    // An empty subject becomes "Share"; url is not used.
    static void Share(const std::string& title, const std::string& subject, const std::string& message,
                      const std::string& filePath = "", const std::string& fileType = "", const std::string& url = "");
    // After delayTime seconds of game time and the end of that frame. There is
    // no screen capture yet: nothing is captured, and with save onDone hears false.
    static void TakeScreenShot(float delayTime, bool save, ScreenShotDone onDone, bool destroyOnDone);
    // Deletes the saved screenshot (on the main thread's next drain).
    static void DelScreenShot();

    // Product name, blanks as "_", lower case, ".png".
    static std::string screenshotFileName();
    static std::string screenshotPath();

    // Developer build preparation; nothing to do here.
    void UpdateBuildVersion() {}

    static void ResetStatics();

protected:
    void OnCreated() override;

private:
    static engine::Routine DoTakeScreenShot(float delayTime, bool save, ScreenShotDone onDone, bool destroyOnDone);

    static engine::Handle<UIManager> instanceHandle;
};
