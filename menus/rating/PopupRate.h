#pragma once
#include "platform/engine/Component.h"
#include "platform/engine/Handle.h"
#include "platform/engine/Routine.h"
#include "platform/engine/RoutineHandle.h"
#include "platform/engine/StaticInstance.h"
#include "ui/UIAnimStatus.h"
#include "ui/UIAnimation.h"

#include <functional>
#include <vector>

namespace engine {
class Button;
class GameObject;
}  // namespace engine

// The star-rating prompt: the player picks stars; enough of them rate
// through the store's in-app review (or its page), fewer close like
// "close". Shares the rated mark with the newer prompt.
class PopupRate : public engine::Component, public engine::StaticInstance<PopupRate> {
public:
    using Action = std::function<void()>;

    engine::Handle<UIAnimation> anim;
    std::vector<engine::Handle<engine::GameObject>> stars;
    // The star buttons, one per star: a press picks that many.
    std::vector<engine::Handle<engine::Button>> starButtons;
    engine::Handle<engine::Button> rateButton;
    engine::Handle<engine::Button> closeButton;
    int starsOnShow = 5;
    int rateByUser = 0;
    int rateMinToSubmit = 3;
    bool inappReview = true;

    static inline bool IsShowed = false;
    static bool IsRated();

    // Callable without a prompt: then it answers false and keeps nothing.
    static bool Show(Action onRate, Action onHide);
    void UpdateStar(int value);
    void Rate();
    void Close();
    static void Hide();
    static UIAnimStatus status();
    static void ForceShowToTest();

    void Visit(engine::FieldVisitor& v) override;
    static void ResetStatics();

protected:
    void OnCreated() override;
    void OnFirstFrame() override;

private:
    engine::Routine DORate();
    // Answers whether the store page opened.
    bool OpenStorePage();

    Action actionOnRate;
    Action actionOnHide;
    engine::RoutineHandle rating;
};
