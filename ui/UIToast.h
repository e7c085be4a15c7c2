#pragma once
#include "platform/engine/Component.h"
#include "platform/engine/Handle.h"
#include "platform/engine/RoutineHandle.h"
#include "platform/engine/StaticInstance.h"
#include "ui/UIAnimStatus.h"

#include <memory>
#include <string>
#include <string_view>

namespace engine {
class Button;
class CanvasGroup;
class GameObject;
class HorizontalLayoutGroup;
class Image;
class RectTransform;
struct Sprite;
class Text;
}  // namespace engine

enum class ToastType : std::int32_t { Loading = 0, Notification = 1, Error = 2, Unlock = 3 };

constexpr std::string_view ToString(ToastType type) {
    switch (type) {
        case ToastType::Loading: return "Loading";
        case ToastType::Notification: return "Notification";
        case ToastType::Error: return "Error";
        case ToastType::Unlock: return "Unlock";
    }
    return "";
}

// The one banner of the game: a panel that slides in with a short message and
// an icon, stays a number of seconds and slides out. A new message replaces
// the current one at once. Slides and fades run in real time; the count-down
// in game time, except a loading toast's, whose input blocker must never
// outlast a pause.
class UIToast : public engine::Component, public engine::StaticInstance<UIToast> {
public:
    using Icon = std::shared_ptr<engine::Sprite>;

    engine::Handle<engine::RectTransform> mainTransform;
    engine::Handle<engine::RectTransform> contentTransform;
    engine::Handle<engine::RectTransform> contentStartPos;
    engine::Handle<engine::CanvasGroup> contents;
    engine::Handle<engine::HorizontalLayoutGroup> horizontalLayout;
    engine::Handle<engine::Button> closeButton;
    engine::Handle<engine::Text> message;
    int maxLengthToSplit = 36;
    engine::Handle<engine::GameObject> deActive;
    engine::Handle<engine::Image> iconImage;
    Icon iconLoading, iconNotification, iconError, iconUnlock, iconTip;
    std::string soundNotification, soundError, soundUnlock;
    int indexTest = 0;

    // Seconds left before the toast goes.
    static float elapsedTime;
    static ToastType toastType;
    static UIAnimStatus Status;

    static void ShowLoading(const std::string& mes, float timeAutoHide = 3.0f, Icon icon = nullptr);
    static void ShowNotice(const std::string& mes);
    static void ShowError(const std::string& mes);
    static void ShowUnlock(const std::string& mes, Icon sprite = nullptr);
    static void Show(const std::string& mes, Icon icon, ToastType type, float timeAutoHide);
    // Ends the current toast at the next count-down step.
    static void Hide(bool active = true);
    static Icon IconNotification();
    static Icon IconError();
    static Icon IconUnlock();
    static Icon IconTip();

    // The common path of every show.
    void Show(const std::string& mes, ToastType type, float timeAutoHide, Icon icon, const std::string& soundEffect);
    void Show(const std::string& mes) { Show(mes, ToastType::Notification, 3.0f, nullptr, ""); }
    // Hides the toast unless it is a loading toast.
    void Close();
    void Test();

    // The message on show, "" without a toast.
    static std::string CurrentText();
    // The full-screen input blocker of loading toasts.
    static bool BlockerActive();
    // Line breaks for a long message: only the first pattern found applies.
    static std::string SplitLines(const std::string& mes, int maxLength);

    void Visit(engine::FieldVisitor& v) override;

    static void ResetStatics();

protected:
    void OnCreated() override;
    void OnFirstFrame() override;

private:
    engine::Routine AutoHide(bool active);
    void StartAutoHide(bool active);
    void SetBlocker(bool on);
    void WriteMessage(const std::string& text);
    void ShowLabel(bool visible);
    void RefreshLayout();
    void CrossFade(const std::string& text);
    void SlideIn(const std::string& text);

    std::string text;
    // The message of the last show, before any cross-fade has written it.
    std::string requested;
    bool blocker = false;
    bool countdownStarted = false;
    engine::RoutineHandle autoHide;

};
