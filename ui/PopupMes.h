#pragma once
#include "platform/engine/Component.h"
#include "platform/engine/Handle.h"
#include "ui/UIAnimStatus.h"
#include "ui/UIAnimation.h"

#include <functional>
#include <string>

// The shared message box: title, message, a confirm button and, when its
// label is not empty, a cancel button. A pressed button hides the box and its
// action runs once after the hide. There are no buttons to click yet: tests
// and the back key press them through PressConfirm, PressCancel, PressBack.
class PopupMes : public engine::Component {
public:
    using Action = std::function<void()>;

    // Taken from the box's own object (added when missing) at creation.
    engine::Handle<UIAnimation> anim;

    // Whether the back key may close the box; set by every accepted Show.
    static bool CanHideOnHardwareButtonClick;

    // Ignored while the box animates; "PopupMes NULL" without a box.
    static void Show(const std::string& title, const std::string& message, const std::string& confirmButton = "Ok",
                     Action onConfirm = nullptr, const std::string& cancelButton = "", Action onCancel = nullptr,
                     bool canHideOnHardwareButton = true);
    // After the hide, runs the action a button stored.
    static void Hide();

    // IsHide without a box.
    static UIAnimStatus Status();
    static bool IsAnimation();

    // Each answers whether the press was taken (the box shown, the button there).
    static bool PressConfirm();
    static bool PressCancel();
    // Closes the box without an action when the back key may.
    static bool PressBack();

    static PopupMes* instance() { return instanceHandle.Get(); }
    const std::string& title() const { return titleText; }
    const std::string& message() const { return messageText; }
    const std::string& confirmLabel() const { return confirmText; }
    const std::string& cancelLabel() const { return cancelText; }
    bool hasCancelButton() const { return !cancelText.empty(); }

    static void ResetStatics();

protected:
    void OnCreated() override;
    void OnLateFrame() override;

private:
    static bool Press(const Action& action);

    std::string titleText;
    std::string messageText;
    std::string confirmText;
    std::string cancelText;
    Action confirmAction;
    Action cancelAction;

    // The action to run once after the next completed hide.
    static Action actionOnHide;
    static engine::Handle<PopupMes> instanceHandle;
};
