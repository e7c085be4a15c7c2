#pragma once
#include "platform/engine/Component.h"
#include "platform/engine/Event.h"
#include "platform/engine/Handle.h"
#include "platform/engine/Routine.h"
#include "ui/UIAnimStatus.h"

#include <glm/vec2.hpp>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace engine {
class CanvasGroup;
class GameObject;
class Graphic;
class RectTransform;
class Text;
}  // namespace engine

// Show and hide of every screen, popup, toast panel and animated element: one
// slide or fade tween in unscaled time (so it runs while the game is paused),
// then the same on the element's direct children. Requests run as routines
// on the interface root, which decides whether they are dropped, wait or play.
class UIAnimation : public engine::Cloneable<UIAnimation> {
public:
    using Callback = std::function<void()>;

    // Which registry of UIManager the element joins when it first plays.
    enum class NavigationType : std::int32_t { None = 0, Screen = 1, Menu = 2, Popup = 3, Toast = 4 };
    enum class Type : std::int32_t { None = 0, SlideIn = 1, SlideOut = 2, FadeIn = 3, FadeOut = 4 };
    enum class MovePosition : std::int32_t {
        ParentPosition = 0, LocalPosition = 1, TopScreenEdge = 2, RightScreenEdge = 3, BottomScreenEdge = 4,
        LeftScreenEdge = 5,
    };

    NavigationType navigation = NavigationType::None;
    bool dontPlayWithParent = false;
    bool hideAtStart = true;
    // A completed hide deactivates the scene object.
    bool hideAtEnd = true;
    bool animationAtStart = false;
    UIAnimStatus status = UIAnimStatus::IsHide;
    engine::NotCloned<engine::Event<UIAnimStatus>> OnStatusChanged;

    Type animationIn = Type::FadeIn;
    MovePosition startPos = MovePosition::ParentPosition;
    float timeAnimationIn = 0.25f;
    float timeDelayIn = 0.0f;
    engine::NotCloned<engine::Event<>> m_StartEvent;
    engine::NotCloned<engine::Event<>> m_ShowCompletedEvent;
    Type animationOut = Type::FadeOut;
    MovePosition endPos = MovePosition::ParentPosition;
    float timeAnimationOut = 0.175f;
    float timeDelayOut = 0.0f;
    engine::NotCloned<engine::Event<>> m_HideCompletedEvent;

    engine::Event<>& OnStart() { return m_StartEvent; }
    engine::Event<>& OnShowCompleted() { return m_ShowCompletedEvent; }
    engine::Event<>& OnHideCompleted() { return m_HideCompletedEvent; }

    void Show() { Show(nullptr, nullptr, false); }
    void Show(bool playback) { Show(nullptr, nullptr, playback); }
    // Clears an onHide stored by the four-argument form.
    virtual void Show(Callback onStart, Callback onCompleted = nullptr, bool playback = true);
    // Stores onHide to run after the next completed hide.
    virtual void Show(Callback onStart, Callback onCompleted, Callback onHide, bool playback = true);
    // Nothing happens, and nothing is called, when already hidden.
    virtual void Hide(Callback onCompleted = nullptr);

    // Registers the element and runs one tween of the type.
    void Play(Type type, bool playBack = false, Callback onStart = nullptr, Callback onShowCompleted = nullptr,
              Callback onHideCompleted = nullptr);

    UIAnimStatus Status() const { return status; }
    // Raises OnStatusChanged only on a change.
    void SetStatus(UIAnimStatus value);
    bool IsAnimation() const {
        return status == UIAnimStatus::IsAnimationShow || status == UIAnimStatus::IsAnimationHide;
    }

    // Anchored position of a screen edge or the parent; (0, 0) on failure.
    glm::vec2 GetPosition(MovePosition movePosition);
    // The rule of GetPosition for any rectangle.
    static glm::vec2 GetPosition(engine::RectTransform& rect, MovePosition movePosition);

    void ShowElements(Callback onCompleted);
    void HideElements(Callback onCompleted);

    engine::RectTransform* GetLayoutRect();
    engine::CanvasGroup* alphaGroup();
    bool hasStoredOnHide() const { return static_cast<bool>(onHideCompleted); }

    // A fade in and out of the whole object, through a group alpha added with it.
    static UIAnimation* AddFade(engine::GameObject& object);
    // A popup's own animation: a fade in and out, as the popup list navigates.
    static UIAnimation* AddPopupFade(engine::GameObject& object, float timeIn, float timeOut);

    // Static tween operations in scaled time; a missing target logs and ends.
    static void DoScale(engine::GameObject* target, float scaleTo = 1.05f, float timeAnimation = 0.25f,
                        float delayTime = 0.01f, bool autoRevese = true);
    static void DoMoveZ(engine::GameObject* target, float from = 0.0f, float to = -100.0f, float timeAnimation = 0.25f,
                        float delayTime = 0.01f, bool autoRevese = false, Callback onDone = nullptr);
    static void DoRotateZ(engine::GameObject* target, float to = 90.0f, float timeAnimation = 0.25f,
                          float delayTime = 0.01f, Callback onDone = nullptr);
    static void DoAlpha(engine::Graphic* image, float from = 1.0f, float to = 0.0f, float timeAnimation = 0.25f,
                        float delayTime = 0.01f, bool autoRevese = false, Callback onDone = nullptr);
    static void DoShakeScreen(engine::GameObject* target, float timeAnimation, float strength, float timeDelay = 0.01f,
                              Callback onDone = nullptr);
    static void DoNumber(engine::Text* text, int startValue, int endValue, const std::string& fomat, Callback onDone);
    static void DoNumber(engine::Text* text, int startValue, int endValue, const std::string& fomat,
                         float timeAnimationScale = 0.01f, const std::string& soundCount = "",
                         const std::string& soundCompleted = "", Callback onDone = nullptr);
    // The counting time DoNumber uses for an end value.
    static float NumberTime(int endValue, float timeAnimationScale = 0.01f);

    void Visit(engine::FieldVisitor& v) override;

protected:
    void OnCreated() override;
    void OnFirstFrame() override;

private:
    static engine::Routine ShowAsync(engine::Handle<UIAnimation> self, bool playback, Callback onStart,
                                     Callback onCompleted);
    static engine::Routine HideAsync(engine::Handle<UIAnimation> self, Callback onCompleted);
    // Adds the element to its UIManager registry on every play.
    void Register();
    void SlideIn(glm::vec2 from, Callback onStart, Callback onCompleted);
    void SlideOut(glm::vec2 to, Callback onCompleted);
    void FadeIn(Callback onStart, Callback onCompleted);
    void FadeOut(Callback onCompleted);
    // Status, callbacks and events of a finished show or hide.
    void FinishShow(const Callback& onCompleted);
    void FinishHide(const Callback& onCompleted);
    std::vector<UIAnimation*> CascadeChildren() const;

    Callback onHideCompleted;
    engine::Handle<engine::RectTransform> layoutRect;
    engine::Handle<engine::CanvasGroup> alphaGroup_;
};
