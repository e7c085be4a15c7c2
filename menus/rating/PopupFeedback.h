#pragma once
#include "platform/engine/Component.h"
#include "platform/engine/Handle.h"
#include "platform/engine/Routine.h"
#include "platform/engine/StaticInstance.h"
#include "platform/net/WebTransfer.h"
#include "platform/sdk/AppServicesAnalytics.h"
#include "ui/UIAnimStatus.h"
#include "ui/UIAnimation.h"

#include <string>

namespace engine {
class Button;
class GameObject;
class InputField;
}  // namespace engine

// The feedback form: an e-mail and a text, posted as an HTTP form to the
// feedback server. Once the server took it the player is thanked, the form
// closes and analytics records that feedback was sent, with its star but
// never the player's words or e-mail. A send that fails says so on the form,
// which stays open with the text for another try.
class PopupFeedback : public engine::Component, public engine::StaticInstance<PopupFeedback> {
public:
    static constexpr const char* ThanksKey = "base_ThanksFeedback";
    // The localisation key of the line shown while the last send failed.
    static constexpr const char* NotSentKey = "base_FeedbackNotSent";
    static constexpr double PostTimeoutSeconds = 20.0;

    // Settings: the feedback server (https only) and, for a private server,
    // the certificates it is trusted by (empty: the system's).
    static inline std::string feedbackUrl = "https://feedback.velora.example.com";
    // A player preference that, when set, names the server instead.
    static constexpr const char* FeedbackUrlPreference = "feedback_url";
    static inline std::string trustedCertificates;

    engine::Handle<UIAnimation> anim;
    engine::Handle<engine::InputField> emailFeedback;
    engine::Handle<engine::InputField> contentFeedback;
    engine::Handle<engine::Button> submitFeedbackButton;
    engine::Handle<engine::Button> closeButton;
    engine::Handle<engine::GameObject> notSent;
    std::string platform = "android";

    // Nothing without a form.
    static void ShowFeedback(int star);
    void Feedback(int star);
    static void Hide();
    static UIAnimStatus status();

    // The form's fields in the server's order; e-mail, text and star only when given.
    engine::WebPairs FormFields(const std::string& email, const std::string& content, int star) const;
    // What analytics records of a sent form: where from and the star, nothing the player wrote.
    sdk::AppServicesAnalytics::Parameters EventFields(int star) const;
    // The preference's server, else the setting's.
    static std::string FeedbackUrl();
    // Where the form goes; empty (logged) when the server is not an https address.
    static std::string PostAddress();

    void Visit(engine::FieldVisitor& v) override;
    static void ResetStatics();

protected:
    void OnCreated() override;
    void OnEnabled() override;

private:
    void OnSent(int star);
    void OnNotSent();
    static engine::Routine Post(engine::Handle<PopupFeedback> form, std::string url, engine::WebPairs fields, int star);
};
