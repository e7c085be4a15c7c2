#pragma once
#include "platform/engine/Component.h"
#include "platform/engine/Handle.h"
#include "platform/engine/StaticInstance.h"
#include "ui/UIAnimStatus.h"
#include "ui/UIAnimation.h"

#include <functional>
#include <optional>
#include <string>

namespace engine {
class Button;
class Text;
}  // namespace engine

// The shared message box: title, message, a confirm button and, when its
// label is not empty, a cancel button. A pressed button hides the box and its
// action runs once after the hide. A request that arrives while the box
// animates is kept (the latest one) and shown once the box has settled, so
// that no error goes unseen.
class PopupMes : public engine::Component, public engine::StaticInstance<PopupMes> {
public:
    using Action = std::function<void()>;

    // Taken from the box's own object (added when missing) at creation.
    engine::Handle<UIAnimation> anim;
    // The title and message labels (title() and message() answer their texts).
    engine::Handle<engine::Text> titleLabel;
    engine::Handle<engine::Text> messageLabel;
    engine::Handle<engine::Button> confirmButton;
    engine::Handle<engine::Text> confirmButtonContent;
    engine::Handle<engine::Button> cancelButton;
    engine::Handle<engine::Text> cancelButtonContent;

    // Whether the back key may close the box; set by every accepted Show.
    static bool CanHideOnHardwareButtonClick;

    // "PopupMes NULL" without a box.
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

    const std::string& title() const { return request.title; }
    const std::string& message() const { return request.message; }
    const std::string& confirmLabel() const { return request.confirm; }
    const std::string& cancelLabel() const { return request.cancel; }
    bool hasCancelButton() const { return !request.cancel.empty(); }
    bool hasPending() const { return pending.has_value(); }

    void Visit(engine::FieldVisitor& v) override;

    static void ResetStatics();

protected:
    void OnCreated() override;
    void OnLateFrame() override;

private:
    struct Request {
        std::string title, message, confirm, cancel;
        Action onConfirm, onCancel;
        bool canHideOnHardwareButton = true;
    };

    static bool Press(const Action& action);
    static void ShowPending();
    void Apply(Request next);
    void Bind(engine::Button* button, Action action);

    Request request;
    std::optional<Request> pending;

    // The action to run once after the next completed hide.
    static Action actionOnHide;
};
