#pragma once
#include "platform/engine/Component.h"
#include "platform/engine/Handle.h"
#include "platform/engine/StaticInstance.h"
#include "ui/UIAnimStatus.h"
#include "ui/UIAnimation.h"

#include <functional>
#include <string>

namespace engine {
class Button;
}

// The rating prompt after a completed song: "rate" opens the app's store
// page and marks the player as having rated; "close" leads on to the
// feedback form through the close action.
class PopupNewRate : public engine::Component, public engine::StaticInstance<PopupNewRate> {
public:
    using Action = std::function<void()>;

    static constexpr const char* IsRatedKey = "isRated";
    static constexpr const char* RatedKey = "base_ThanksRating";
    // The store's web catalogue: a setting of the release build.
    static inline std::string storeHost = "https://android-store.example.com";
    // A player preference that, when set, names the catalogue's host instead.
    static constexpr const char* StoreHostPreference = "store_host";
    // The preference's host, else the setting's.
    static std::string StoreHost();

    engine::Handle<UIAnimation> anim;
    // The app's id in the store; the interface root's when left empty.
    std::string androidAppId;
    engine::Handle<engine::Button> submitButton;
    engine::Handle<engine::Button> closeButton;

    static inline bool IsShowed = false;

    static bool IsRated();
    static void SetIsRated(int value);

    // False, and nothing kept, without a prompt.
    static bool Show(Action onRate, Action onHide);
    void Submit();
    void Close();
    // Closes the prompt when it is shown.
    static void Hide();
    static UIAnimStatus status();
    static void ForceShowToTest();
    // The store page of the app.
    std::string StoreUrl() const;

    void Visit(engine::FieldVisitor& v) override;
    static void ResetStatics();

protected:
    void OnCreated() override;
    void OnFirstFrame() override;

private:
    static inline int isRated = 0;
    Action actionOnRate;
    Action actionOnClose;
};
