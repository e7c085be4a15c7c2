/*
 * Holds the interface root's shared state in statics and offers static calls that reach the single
 * instance, which hosts the routines. Screenshots pass from a captured texture to one fixed file,
 * which the sharing, loading and deleting calls then use. For the layout, GetScreenSize stores a
 * first rectangle at the end of a frame; from then on OnLateFrame compares it with uiRect and
 * refits scale, ratio and orientation when they differ. The rest builds the feedback mail, store
 * links and version texts, and handles the developer keys.
 */
#include "ui/UIManager.h"

#include "platform/engine/FieldVisitor.h"
#include "devtools/DebugMode.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/engine/MainThreadDispatcher.h"
#include "platform/engine/Paths.h"
#include "platform/engine/StaticReset.h"
#include "platform/engine/Time.h"
#include "platform/engine/WallClock.h"
#include "platform/input/Input.h"
#include "platform/input/Screen.h"
#include "platform/tween/TweenManager.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiSystem.h"
#include "platform/store/AtomicFile.h"
#include "platform/store/FileSystem.h"
#include "content/FileExtend.h"
#include "platform/render/DeviceMemory.h"
#include "platform/render/GraphicsInfo.h"
#include "platform/render/ScreenCapture.h"
#include "platform/render/Texture.h"
#include "platform/sdk/DeviceIds.h"
#include "platform/sdk/SdkSettings.h"
#include "platform/sdk/UrlEscape.h"
#include "platform/sdk/UrlOpener.h"
#include "platform/ui/Sprite.h"
#include "menus/rating/PopupNewRate.h"
#include "services/AndroidPluginUtils.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <ctime>
#include <exception>

std::vector<engine::Handle<UIAnimation>> UIManager::ScreenList;
std::vector<engine::Handle<UIAnimation>> UIManager::PopupList;
std::vector<engine::Handle<UIAnimation>> UIManager::OtherList;
engine::Handle<UIAnimation> UIManager::CurScreen;
engine::Handle<UIAnimation> UIManager::CurPopup;
bool UIManager::firstPass = true;
// Empty until the first measurement; OnLateFrame does no fitting before that.
std::optional<UIManager::UIScreenRect> UIManager::uiScreenRect;
float UIManager::screenRatio = 1.78f;
UIManager::Orientation UIManager::currentOrientation = UIManager::Orientation::Unknown;

namespace {
constexpr const char* DefaultShareUrl = "https://velora.example.com";

const engine::StaticReset::Entry resetStatics{&UIManager::ResetStatics};
}  // namespace

std::string UIManager::shareUrl = DefaultShareUrl;
std::shared_ptr<engine::Texture> UIManager::screenshotTexture;

// Repeats the starting values given above, so a static added there needs its line here too.
void UIManager::ResetStatics() {
    ScreenList.clear();
    PopupList.clear();
    OtherList.clear();
    CurScreen.Reset();
    CurPopup.Reset();
    shareUrl = DefaultShareUrl;
    firstPass = true;
    uiScreenRect.reset();
    screenRatio = 1.78f;
    currentOrientation = Orientation::Unknown;
    screenshotTexture.reset();
}

// Only the three lists are emptied here. The current screen and popup, the measured rectangle and
// the screenshot keep their values until ResetStatics.
void UIManager::OnCreated() {
    engine::Time::SetTargetFrameRate(60);
    SetInstance(this);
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

// Without a root the routine is not started and the handle that comes back is empty.
engine::RoutineHandle UIManager::DoStartRoutine(engine::Routine routine) {
    UIManager* self = instance();
    return self ? self->StartRoutine(std::move(routine)) : engine::RoutineHandle();
}

void UIManager::DoStopRoutine(engine::RoutineHandle handle) {
    if (UIManager* self = instance()) self->StopRoutine(handle);
}

namespace {

using PlatformKind = sdk::PlatformKind;

// What each platform does with a share after the empty subject became "Share".
void ShareOn(PlatformKind platform, const std::string& title, const std::string& subject, const std::string& message,
             const std::string& filePath, const std::string& fileType) {
    switch (platform) {
        case PlatformKind::Android:
            AndroidPluginUtils::Share(title, subject, message, filePath, fileType);
            DebugMode::Log("Share");
            break;
        case PlatformKind::IOS: DebugMode::Log("Share"); break;
        case PlatformKind::Editor: DebugMode::Log("No sharing set up for this platform."); break;
    }
}

}  // namespace

void UIManager::Share(const std::string& title, const std::string& subject, const std::string& message,
                      const std::string& filePath, const std::string& fileType, const std::string& url) {
    (void)url;
    const std::string shareSubject = subject.empty() ? "Share" : subject;
    // A platform call that throws ends up in the log and does not reach the caller.
    try {
        ShareOn(sdk::SdkSettings::platform(), title, shareSubject, message, filePath, fileType);
    } catch (const std::exception& e) {
        engine::Log::Error("", "[Share] Exception: " + shareSubject + "\n" + message + "\n" + e.what());
    }
}

// The root is tested here so that a missing one leaves a warning; DoStartRoutine would drop the
// routine silently.
void UIManager::TakeScreenShot(float delayTime, bool save, ScreenShotDone onDone, bool destroyOnDone) {
    if (instance() == nullptr) {
        engine::Log::Warning("UIManager", "TakeScreenShot: no interface root");
        return;
    }
    DoStartRoutine(DoTakeScreenShot(delayTime, save, std::move(onDone), destroyOnDone));
}

// onDone travels on to the save, so it runs only when save is true and a texture was captured.
engine::Routine UIManager::DoTakeScreenShot(float delayTime, bool save, ScreenShotDone onDone, bool destroyOnDone) {
    co_await engine::Seconds(delayTime);
    // The frame has been drawn and not yet shown: what the player sees.
    co_await engine::EndOfFrame();
    screenshotTexture = engine::ScreenCapture::CaptureTexture();
    if (save) co_await DoSaveScreenShot(std::move(onDone), destroyOnDone);
}

void UIManager::SaveScreenShot(ScreenShotDone onDone, bool destroyOnDone) {
    DoStartRoutine(DoSaveScreenShot(std::move(onDone), destroyOnDone));
}

engine::Routine UIManager::DoSaveScreenShot(ScreenShotDone onDone, bool destroyOnDone) {
    // With nothing captured the routine ends without calling onDone.
    if (!screenshotTexture) co_return;
    co_await engine::EndOfFrame();
    // The texture may have been forgotten meanwhile.
    const std::shared_ptr<engine::Texture> texture = screenshotTexture;
    // The local shared pointer keeps the texture alive while it is encoded, even if the static is
    // reset.
    const std::vector<std::uint8_t> png = texture ? texture->EncodeToPng() : std::vector<std::uint8_t>();
    std::string error = png.empty() ? "the picture did not encode" : "";
    const std::string path = screenshotPath();
    // An empty encoding stops before the write, so it cannot replace an earlier picture. That is
    // why error already has its text by then.
    const bool saved = !png.empty() &&
                       engine::AtomicFile::Write(path, std::string_view(reinterpret_cast<const char*>(png.data()), png.size()), &error);
    if (!saved) {
        engine::Log::Error("UIManager", "DOSaveScreenShot: " + error);
        if (onDone) onDone(false);
        co_return;
    }
    DebugMode::Log("DOSaveScreenShot: " + path);
    // Dropped only after a successful write, so a failed save can be tried again with the same
    // texture. It happens before onDone, which therefore finds no texture when destroyOnDone is
    // set.
    if (destroyOnDone) screenshotTexture.reset();
    if (onDone) onDone(true);
}

// The sprite holds the texture twice: a plain pointer to use and a shared one that keeps it alive
// after screenshotTexture is reset. Its size is the texture's, in pixels. Without a capture the
// answer is null.
std::shared_ptr<engine::Sprite> UIManager::SpriteScreenshotInGame() {
    if (!screenshotTexture) return nullptr;
    auto sprite = std::make_shared<engine::Sprite>();
    sprite->name = "screenshot";
    sprite->texture = screenshotTexture.get();
    sprite->owned = screenshotTexture;
    sprite->size = glm::vec2(static_cast<float>(screenshotTexture->width()), static_cast<float>(screenshotTexture->height()));
    return sprite;
}

// Reads the saved file, not the texture in memory, so a capture made without saving is not found
// here.
void UIManager::GetScreenShot(ScreenShotLoaded callback) {
    DebugMode::Log(" GetScreenShot");
    DoStartRoutine(FileExtend::DOLoadSprite("file://" + screenshotPath(), std::move(callback)));
}

// The work is queued, so the file and the texture may still be there when this call returns. The
// texture is dropped even if there was no file.
void UIManager::DelScreenShot() {
    engine::MainThreadDispatcher::Enqueue([] {
        // The name inside the data folder: the whole path would be joined to it twice.
        const std::string& root = engine::Paths::persistentDataPath();
        if (engine::FileSystem::Exists(screenshotPath())) engine::FileSystem::DeleteInside(root, screenshotFileName());
        screenshotTexture.reset();
    });
}

void UIManager::ShareScreenshotInGame(const std::string& subject, const std::string& shareDescription) {
    // An existing file is shared as it is, even from an earlier capture; after DelScreenShot the
    // next call takes a new one.
    if (engine::FileSystem::Exists(screenshotPath()))
        Share("Share your high score", subject, shareDescription, screenshotPath(), "image/png", "");
    else
        TakeAndShareScreenshot(subject, shareDescription);
}

void UIManager::TakeAndShareScreenshot(const std::string& subject, const std::string& description) {
    if (instance() == nullptr) return;
    engine::UiSystem::RequestCapture(screenshotPath());
    // The wait only looks for the file to exist, so a file left from before would end it at once.
    // ShareScreenshotInGame comes here only when there is none.
    DoStartRoutine(DoWaitTakeScreenshot(screenshotPath(), [subject, description](bool captured) {
        if (captured) Share("Screenshot", subject, description, screenshotPath(), "image/png", "");
    }));
}

void UIManager::TakeScreenshotAndShare() {
    // The result of the save is ignored: if no file exists afterwards, ShareScreenshotInGame takes
    // its own capture.
    TakeScreenShot(0.0f, true, [](bool) { ShareScreenshotInGame("Screenshot", ""); }, false);
}

// Timed on the stopwatch, not by adding frame times: at time scale 0 or at a
// low frame rate the wait still ends after screenshotWaitSeconds.
engine::Routine UIManager::DoWaitTakeScreenshot(std::string fileName, std::function<void(bool)> actionOnDone) {
    const double start = engine::Time::stopwatchSeconds();
    // Looks for the file about every 0.1 real seconds until it appears or the time is up.
    while (!engine::FileSystem::Exists(fileName) && engine::Time::stopwatchSeconds() - start <= screenshotWaitSeconds)
        co_await engine::RealSeconds(0.1f);
    // Both a found file and a timeout end here, so the file is looked for once more to tell them
    // apart.
    if (actionOnDone) actionOnDone(engine::FileSystem::Exists(screenshotPath()));
}

namespace {

// Addresses keep the characters an address is made of; anything that could
// end the address and start another field ("?", "&", "=", "#") is escaped.
std::string EscapeAddress(const std::string& address) {
    std::string out;
    for (const char c : address) {
        // The comma stays plain, so a field may list several addresses. The cast is needed because
        // isalnum is undefined for negative char values.
        const bool plain = std::isalnum(static_cast<unsigned char>(c)) || std::string_view("@.+-_,").find(c) != std::string_view::npos;
        out += plain ? std::string(1, c) : sdk::UrlEscape::Escape(std::string(1, c));
    }
    return out;
}

std::string Megabytes(int value) { return std::to_string(value); }

}  // namespace

// Form escaping writes a space as "+", which mail programs show as a plus sign, so each "+" left
// after escaping becomes "%20". This relies on Escape having already turned real plus signs into
// percent codes.
std::string UIManager::escapeURL(const std::string& url) {
    std::string escaped = sdk::UrlEscape::Escape(url);
    std::string out;
    for (const char c : escaped) out += c == '+' ? std::string("%20") : std::string(1, c);
    return out;
}

std::string UIManager::FeedbackLink(const std::string& data) {
    const std::string subject = escapeURL("Feedback from " + std::string(productName));
    // Each line its own entry: what the player wrote never joins the device lines.
    const std::string bodyParts[] = {
        "Please enter your message here\n\n\n\n\n",
        data,
        "\n\n\n!!! Please DO NOT modify this: \n",
        appVerstionDetail(),
        "\nDevice Model: " + sdk::DeviceIds::DeviceModel(),
        "\nSystem Memory: " + Megabytes(engine::DeviceMemory::SystemMemorySize()),
        "\nGraphics Memory: " + Megabytes(engine::DeviceMemory::GraphicsMemorySize()),
        "\nGraphics Name: " + engine::GraphicsInfo::Name(),
        "\nGraphics Vendor: " + engine::GraphicsInfo::Vendor(),
        "\nGraphics Version: " + engine::GraphicsInfo::Version(),
    };
    std::string body;
    // Each part is escaped before joining, so an "&" or "#" in the player's data cannot end the
    // body field.
    for (const std::string& part : bodyParts) body += escapeURL(part);
    // Without a root the link still opens a mail with subject and body, but with no recipient or
    // copy address.
    const UIManager* self = instance();
    const std::string email = self ? EscapeAddress(self->email) : std::string();
    const std::string cc = self ? EscapeAddress(self->emailCC) : std::string();
    // The first field of the link follows "?" and later ones follow "&", so the subject's
    // separator depends on whether there is a copy address.
    const std::string head = cc.empty() ? "?subject=" : "?cc=" + cc + "&subject=";
    return "mailto:" + email + head + subject + "&body=" + body;
}

void UIManager::Feedback(const std::string& data) {
    std::string error;
    if (!sdk::UrlOpener::Open(FeedbackLink(data), &error)) engine::Log::Error("", "Unable to open URL: " + error);
}

void UIManager::OpenUrl(const std::string& url) {
    std::string error;
    if (!sdk::UrlOpener::Open(url, &error)) engine::Log::Error("", "Unable to open URL: " + error);
}

// Turns pixels into inches per side, then takes the diagonal: 1080 x 1920 at 480 dpi is 2.25 x 4
// inches, about 4.59. The 6.5 limit only decides whether a second log line is written.
float UIManager::DeviceDiagonalSizeInInches() {
    const float dpi = engine::Screen::dpi();
    const float width = static_cast<float>(engine::Screen::width()) / dpi;
    const float height = static_cast<float>(engine::Screen::height()) / dpi;
    const float inches = std::sqrt(width * width + height * height);
    engine::Log::Info("", "Getting device inches: " + std::to_string(inches));
    if (inches > 6.5f) engine::Log::Info("", "Tablets: " + std::to_string(inches));
    return inches;
}

// The name comes from productName, so "My Game" gives "my_game.png". After a change of that name,
// files saved under the old one are no longer found.
std::string UIManager::screenshotFileName() {
    std::string name(productName);
    std::replace(name.begin(), name.end(), ' ', '_');
    std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::tolower(c); });
    return name + ".png";
}

std::string UIManager::screenshotPath() { return engine::Paths::persistentDataPath() + "/" + screenshotFileName(); }

// Null without a root. The root's own rectangle is looked up on the first call that finds no
// container set, and then kept.
engine::RectTransform* UIManager::UIContainer() {
    UIManager* self = instance();
    if (self == nullptr) return nullptr;
    if (!self->uiContainer) self->uiContainer = engine::RectTransform::Of(&self->gameObject());
    return self->uiContainer.Get();
}

void UIManager::SetUIContainer(engine::RectTransform* container) {
    if (UIManager* self = instance()) self->uiContainer = container;
}

const std::string& UIManager::AppId() {
    // The build's own id stands in when the root is not there (a test, a shut-down).
    static const std::string fallback{DefaultAppId};
    const UIManager* self = instance();
    return self ? self->appIdDROI : fallback;
}

std::string UIManager::appVersion() { return "1.0.0"; }

std::string UIManager::appVerstionDetail() { return "ver " + appVersion() + " build " + std::to_string(BundleVersion()); }

// The store hosts are settings of the release build; these stand in for them.
std::string UIManager::urlAndroid() const {
    // Trailing slashes are removed so that the joined path has exactly one.
    std::string host = PopupNewRate::StoreHost();
    while (host.ends_with('/')) host.pop_back();
    return host + "/store/apps/details?id=" + appIdDROI;
}

std::string UIManager::urlIOS() const { return "https://ios-store.example.com/app/id" + appIdIOS; }

// The first step that is not below r wins, so the table must stay in ascending order. 1.5 passes
// 1.0 and 1.34 and stops at 1.67, giving 1.02; a ratio equal to a limit, such as 2.0, takes that
// step's 0.96.
float UIManager::ScaleRatioFor(float r) {
    struct Step {
        float upTo;
        float scale;
    };
    static constexpr Step steps[] = {{1.0f, 1.22f}, {1.34f, 1.12f}, {1.67f, 1.02f}, {1.78f, 1.0f}, {2.0f, 0.96f}, {2.06f, 0.95f}};
    for (const Step& step : steps)
        if (r <= step.upTo) return step.scale;
    // Comparisons with NaN are false, so a ratio of 0 / 0 falls through to here as well.
    return 1.0f;  // above the table, or not a number
}

void UIManager::UpdateUIScreenRect() {
    UIManager* self = instance();
    if (self == nullptr) return;
    uiScreenRect = UIScreenRect{self->uiRect.size(), self->uiRect.min()};
    // Height over width: 1080 x 1920 gives about 1.78.
    screenRatio = uiScreenRect->size.y / uiScreenRect->size.x;
    const float scale = scaleRatio();
    for (const auto& handle : self->scaleRatioTransform)
        if (engine::GameObject* object = handle.Get()) object->transform().SetLocalScale(glm::vec3(scale));
}

void UIManager::CheckDeviceOrientation() {
    // A square screen counts as portrait. The test uses the screen's pixels, not uiRect.
    currentOrientation = engine::Screen::height() >= engine::Screen::width() ? Orientation::Portrait : Orientation::Landscape;
}

void UIManager::ResetAllUIAnimaion(std::function<void()> actionOnDone) {
    for (const auto* list : {&PopupList, &ScreenList, &OtherList}) {
        // The loop runs over a copy, so a Hide that changes the registry cannot upset it.
        const std::vector<engine::Handle<UIAnimation>> entries = *list;
        for (const auto& entry : entries)
            if (UIAnimation* element = entry.Get()) element->Hide();
    }
    // The callback comes after a fixed half second and does not depend on the hides having
    // finished.
    engine::TweenManager::DelayedCall(0.5f, [actionOnDone] { if (actionOnDone) actionOnDone(); }, true);
}

void UIManager::OnFirstFrame() {
    const std::string detail = appVerstionDetail();
    for (const auto& label : versionBuildTexts)
        if (engine::Text* text = label.Get()) text->text = detail;
    StartRoutine(GetScreenSize());
    // The orientation is static, so a later scene may find it already known; it is then only
    // logged.
    if (currentOrientation != Orientation::Unknown) {
        // Indexed by the enum's value, so the names must keep the order of Orientation.
        static constexpr const char* names[] = {"Landscape", "Portrait", "Unknown"};
        engine::Log::Info("", std::string("DeviceOrientation_") + names[static_cast<int>(currentOrientation)]);
    } else {
        CheckDeviceOrientation();
    }
}

engine::Routine UIManager::GetScreenSize() {
    // Measures once; later roots return here until ResetStatics sets firstPass again.
    if (!firstPass) co_return;
    co_await engine::EndOfFrame();
    // uiRect may still be zero wide at this point. Storing any rectangle is enough to let
    // OnLateFrame start comparing, and FitScreenRect then reads the real one.
    UpdateUIScreenRect();
    firstPass = false;
}

void UIManager::OnLateFrame() {
    // Most frames the screen's rectangle is the one it was: nothing to fit.
    if (uiScreenRect && (uiRect.width == 0.0f || uiScreenRect->size != uiRect.size() ||
                         uiScreenRect->position != uiRect.min()))
        FitScreenRect();
    DeveloperKeys();
}

// Called only once uiScreenRect has a value, since it is dereferenced without a test. Kept out of
// line so the per-frame check in OnLateFrame stays small.
[[gnu::noinline]] void UIManager::FitScreenRect() {
    // Width 0 means the rectangle has not been read yet; any other value is used as it stands and
    // the container is not asked.
    if (uiRect.width == 0.0f) {
        if (const engine::RectTransform* container = UIContainer()) {
            const engine::UiRect r = container->rect();
            uiRect = engine::UiRect{r.x, r.y, r.width, r.height};
        }
    }
    // Tested again because the rectangle just read may equal the stored one, and then listeners
    // need no event.
    if (uiScreenRect->size != uiRect.size() || uiScreenRect->position != uiRect.min()) {
        UpdateUIScreenRect();
        CheckDeviceOrientation();
        // Raised last, so listeners already see the new rectangle, ratio and orientation.
        OnSizeChanged.Invoke();
    }
}

namespace {
// "yyyy.MM.dd.HH.mm.ss" in local time.
std::string LocalStamp() {
    const std::time_t now = std::chrono::system_clock::to_time_t(engine::WallClock::Now());
    std::tm local{};
    // localtime_r fills the caller's own struct, not a buffer shared between threads.
    localtime_r(&now, &local);
    // The stamp is 19 characters and a terminator, so 32 bytes are enough.
    char text[32];
    std::strftime(text, sizeof text, "%Y.%m.%d.%H.%M.%S", &local);
    return text;
}
}  // namespace

// Tries the XDG variable, then Desktop under HOME, then the data folder. Empty variables count as
// unset. Only the HOME folder is checked for existence; the XDG one is taken as given.
std::string UIManager::DesktopFolder() {
    if (const char* desktop = std::getenv("XDG_DESKTOP_DIR"); desktop && *desktop) return desktop;
    if (const char* home = std::getenv("HOME"); home && *home) {
        const std::string folder = std::string(home) + "/Desktop";
        if (engine::FileSystem::Exists(folder)) return folder;
    }
    return engine::Paths::persistentDataPath();
}

// Developer keys work only in developer mode: a player pressing Space must
// not freeze the game.
void UIManager::DeveloperKeys() {
    if (!DebugMode::isDebugMode) return;
    if (engine::Input::GetKeyDown(engine::Key::P)) {
        const std::string folder = DesktopFolder();
        const std::string path = folder + "/SS-" + LocalStamp() + ".png";
        engine::UiSystem::RequestCapture(path);
        engine::Log::Info("", "CaptureScreenshot save to " + folder);
    } else if (engine::Input::GetKeyDown(engine::Key::Space)) {
        // From normal speed the first press stops time and the second resumes it at half speed;
        // further presses switch between 0 and 0.5. The exact comparison works because the stop
        // sets a literal 0.
        engine::Time::SetTimeScale(engine::Time::timeScale() == 0.0f ? 0.5f : 0.0f);
    }
}

void UIManager::Visit(engine::FieldVisitor& v) {
    using Need = engine::FieldVisitor::Need;
    // Without one the root's own rectangle is the container.
    v("uiContainer", uiContainer, Need::Optional);
    v("versionBuildTexts", versionBuildTexts);
    // Platform-only objects and scaled ones are listed where a screen has them.
    v("androidList", androidList, Need::Optional), v("iOSList", iOSList, Need::Optional);
    v("scaleRatioTransform", scaleRatioTransform, Need::Optional);
}
