#pragma once
#include "platform/engine/Component.h"
#include "platform/engine/Event.h"
#include "ui/UIAnimStatus.h"

#include <functional>

// Show and hide of a screen, popup or other interface element. For now a
// show or hide completes at once (no tween yet): the status is set, the
// object activated or deactivated and the callbacks run in the order the
// animated version will keep.
class UIAnimation : public engine::Component {
public:
    using Callback = std::function<void()>;

    // Which registry of UIManager the element joins when it first plays.
    enum class NavigationType : std::int32_t { None = 0, Screen = 1, Menu = 2, Popup = 3, Toast = 4 };

    NavigationType navigation = NavigationType::None;
    // A completed hide deactivates the scene object.
    bool hideAtEnd = true;
    UIAnimStatus status = UIAnimStatus::IsHide;
    engine::Event<UIAnimStatus> OnStatusChanged;

    void Show() { Show(nullptr, nullptr, false); }
    void Show(bool playback) { Show(nullptr, nullptr, playback); }
    // Clears an onHide stored by the four-argument form.
    virtual void Show(Callback onStart, Callback onCompleted = nullptr, bool playback = true);
    // Stores onHide to run after the next completed hide.
    virtual void Show(Callback onStart, Callback onCompleted, Callback onHide, bool playback = true);
    // Nothing happens, and nothing is called, when already hidden.
    virtual void Hide(Callback onCompleted = nullptr);

    UIAnimStatus Status() const { return status; }
    // Raises OnStatusChanged only on a change.
    void SetStatus(UIAnimStatus value);
    bool IsAnimation() const {
        return status == UIAnimStatus::IsAnimationShow || status == UIAnimStatus::IsAnimationHide;
    }

private:
    // Adds the element to its UIManager registry on every play.
    void Register();

    Callback onHideCompleted;
};
