#pragma once
#include "platform/engine/Component.h"
#include "platform/engine/Handle.h"
#include "ui/UIAnimStatus.h"

#include <string>
#include <string_view>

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

// The one banner of the game: a short message for a number of seconds. A new
// message replaces the current one at once. There is no panel to slide yet:
// the toast keeps its text, kind, remaining time and input-blocker state,
// and counts down in game time.
class UIToast : public engine::Component {
public:
    // Seconds left before the toast goes.
    static float elapsedTime;
    static ToastType toastType;
    static UIAnimStatus Status;

    // Icons are named resources; empty takes the kind's own icon.
    static void ShowLoading(const std::string& mes, float timeAutoHide = 3.0f, const std::string& icon = "");
    static void ShowNotice(const std::string& mes);
    static void ShowError(const std::string& mes);
    static void ShowUnlock(const std::string& mes, const std::string& icon = "");
    static void Show(const std::string& mes, const std::string& icon, ToastType type, float timeAutoHide);
    // Ends the current toast at the next countdown step; active also lifts the blocker.
    static void Hide(bool active = true);

    static UIToast* instance() { return instanceHandle.Get(); }
    // The message on show, "" without a toast.
    static std::string CurrentText();
    // The full-screen input blocker of loading toasts.
    static bool BlockerActive();

    static void ResetStatics();

protected:
    void OnCreated() override;
    void OnFrame() override;

private:
    // Logs and answers null when there is no toast component.
    static UIToast* Require();
    void Finish();

    std::string message;
    std::string iconName;
    bool blocker = false;

    static engine::Handle<UIToast> instanceHandle;
};
