#pragma once
#include "platform/engine/Component.h"
#include "platform/engine/Handle.h"
#include "platform/engine/Routine.h"
#include "platform/engine/RoutineHandle.h"
#include "platform/ui/RectTransform.h"
#include "platform/engine/StaticInstance.h"
#include "ui/UIAnimation.h"

#include <glm/vec2.hpp>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {
class Text;
class Texture;
struct Sprite;
}

// The interface root, one per scene: registries of every screen, popup and
// other element that has played, the host of routines for objects that
// cannot run their own, the build number, and the share and screenshot
// operations.
class UIManager : public engine::Component, public engine::StaticInstance<UIManager> {
public:
    using ScreenShotDone = std::function<void(bool saved)>;
    using ScreenSizeChangedDelegate = engine::Event<>;

    enum class Orientation : std::int32_t { Landscape = 0, Portrait = 1, Unknown = 2 };
    using Position = UIAnimation::MovePosition;

    struct UIScreenRect {
        glm::vec2 size{0.0f};
        glm::vec2 position{0.0f};
    };

    // The interface container; the root's own rectangle when not set.
    engine::Handle<engine::RectTransform> uiContainer;
    // Build number of the app.
    int bundleVersion = 1901010000;
    // Labels that receive the version text at start.
    std::vector<engine::Handle<engine::Text>> versionBuildTexts;
    static constexpr std::string_view DefaultAppId = "com.velora.test";
    std::string appIdDROI{DefaultAppId};
    std::string appIdIOS = "123456789";
    std::string email;
    std::string emailCC;
    std::vector<engine::Handle<engine::GameObject>> androidList;
    std::vector<engine::Handle<engine::GameObject>> iOSList;
    ScreenSizeChangedDelegate OnSizeChanged;
    // Scaled uniformly to scaleRatio on every screen-rect update.
    std::vector<engine::Handle<engine::GameObject>> scaleRatioTransform;
    // The container rectangle as last read.
    engine::UiRect uiRect;

    // Resting anchored position of every slid-in or faded-in element.
    static constexpr glm::vec2 startAnchoredPosition2D{0.0f, 0.0f};
    static bool firstPass;
    static std::optional<UIScreenRect> uiScreenRect;
    static float screenRatio;
    static Orientation currentOrientation;

    // Without a root none; else the stored container or the root's own rectangle.
    static engine::RectTransform* UIContainer();
    static void SetUIContainer(engine::RectTransform* container);
    // The default id while no interface root exists.
    static const std::string& AppId();
    static std::string appVersion();
    static std::string appVerstionDetail();
    std::string urlAndroid() const;
    std::string urlIOS() const;

    // Interface scale factor for a height / width ratio.
    static float ScaleRatioFor(float ratio);
    static float scaleRatio() { return ScaleRatioFor(screenRatio); }
    static void UpdateUIScreenRect();
    static void CheckDeviceOrientation();
    static void ChangeOrientation(Orientation orientation) { currentOrientation = orientation; }
    static glm::vec2 GetPosition(engine::RectTransform& rect, Position position) {
        return UIAnimation::GetPosition(rect, position);
    }
    // Hides every popup, screen and other element, then calls back after 0.5 s
    // of real time (without waiting for the hides).
    static void ResetAllUIAnimaion(std::function<void()> actionOnDone);
    // Where the developer screenshot key writes.
    static std::string DesktopFolder();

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

    // 0 without an interface root; the setter writes only when there is one.
    static int BundleVersion();
    static void SetBundleVersion(int version);

    // Nothing without an instance.
    static engine::RoutineHandle DoStartRoutine(engine::Routine routine);
    static void DoStopRoutine(engine::RoutineHandle handle);

    using ScreenShotLoaded = std::function<void(std::shared_ptr<engine::Texture>)>;

    // The last captured screen, or none.
    static std::shared_ptr<engine::Texture> screenshotTexture;
    // The longest the file capture of a share is waited for, in real time.
    static constexpr double screenshotWaitSeconds = 1.0;

    // An empty subject becomes "Share"; url is not used. On Android it goes
    // to the share sheet; elsewhere it is only logged.
    static void Share(const std::string& title, const std::string& subject, const std::string& message,
                      const std::string& filePath = "", const std::string& fileType = "", const std::string& url = "");
    // After delayTime seconds of game time and the end of that frame, the
    // screen into screenshotTexture; with save, then SaveScreenShot. Without
    // save onDone is never called.
    static void TakeScreenShot(float delayTime, bool save, ScreenShotDone onDone, bool destroyOnDone);
    // screenshotTexture as a PNG at screenshotPath. Without a texture nothing
    // happens and onDone is not called; a failed write answers false.
    static void SaveScreenShot(ScreenShotDone onDone, bool destroyOnDone);
    // The captured screen as a sprite covering all of it; none without one.
    static std::shared_ptr<engine::Sprite> SpriteScreenshotInGame();
    // The saved PNG, or none, to the callback.
    static void GetScreenShot(ScreenShotLoaded callback);
    // Deletes the saved screenshot and forgets the texture (on the main thread's next drain).
    static void DelScreenShot();
    // The saved screenshot is shared; without one the screen is captured first.
    static void ShareScreenshotInGame(const std::string& subject, const std::string& shareDescription);
    // Captures the screen into the screenshot file and shares it once it is there.
    static void TakeAndShareScreenshot(const std::string& subject, const std::string& description);
    // Capture, save and share (the developer panel's Screenshot button).
    void TakeScreenshotAndShare();
    // Waits until the file exists or screenshotWaitSeconds of real time have
    // passed, then answers whether the screenshot file is there.
    static engine::Routine DoWaitTakeScreenshot(std::string fileName, std::function<void(bool)> actionOnDone);
    static void CallSocialShareAdvanced(const std::string&, const std::string&, const std::string&,
                                        const std::string&) {}

    // Opens the feedback mail with data above the device details.
    static void Feedback(const std::string& data);
    // The mail link Feedback opens.
    static std::string FeedbackLink(const std::string& data);
    // Escaped for a mail link: blanks as "%20", never "+".
    static std::string escapeURL(const std::string& url);
    void OpenUrl(const std::string& url);
    static float DeviceDiagonalSizeInInches();

    // Product name, blanks as "_", lower case, ".png".
    static std::string screenshotFileName();
    static std::string screenshotPath();

    // Developer build preparation; nothing to do here.
    void UpdateBuildVersion() {}

    void Visit(engine::FieldVisitor& v) override;

    static void ResetStatics();
    // The late update's key check, for tests that set the keys themselves.
    void DeveloperKeysForTest() { DeveloperKeys(); }

protected:
    void OnCreated() override;
    void OnFirstFrame() override;
    void OnLateFrame() override;

private:
    engine::Routine GetScreenSize();
    void DeveloperKeys();
    // Takes the container's rectangle while it has none, and follows a change of it.
    void FitScreenRect();

    static engine::Routine DoTakeScreenShot(float delayTime, bool save, ScreenShotDone onDone, bool destroyOnDone);
    static engine::Routine DoSaveScreenShot(ScreenShotDone onDone, bool destroyOnDone);

};
