/*
 * Runs the feedback form from its opening to the server's answer. ShowFeedback plays the show
 * animation and arms the send button with the star count; a press runs Feedback, which reads the
 * inputs, settles the address and starts Post as a routine on UIManager. Post waits for the
 * request frame by frame and ends in OnSent or OnNotSent if the form still exists. The static
 * methods reach the form through its registered instance, and status, taken from the animation,
 * decides whether the form may be hidden and where a failure is told.
 */
#include "menus/rating/PopupFeedback.h"

#include "devtools/DebugMode.h"
#include "platform/engine/FieldVisitor.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/engine/StaticReset.h"
#include "platform/net/WebRequest.h"
#include "platform/store/Preferences.h"
#include "platform/ui/InputField.h"
#include "platform/ui/Selectable.h"
#include "platform/ui/UiSystem.h"
#include "services/LocalizedManager.h"
#include "ui/UIManager.h"
#include "ui/UIToast.h"

#include <memory>
#include <utility>

namespace {
constexpr std::string_view Tag = "Feedback";
// Must stay equal to the initial value of feedbackUrl in the header, or a reset would leave
// another server than a fresh start does.
constexpr const char* DefaultUrl = "https://feedback.velora.example.com";
const engine::StaticReset::Entry resetStatics{&PopupFeedback::ResetStatics};

std::string TextOf(const engine::Handle<engine::InputField>& field) {
    const engine::InputField* input = field.Get();
    return input ? input->text() : std::string();
}
}  // namespace

void PopupFeedback::ResetStatics() {
    feedbackUrl = DefaultUrl;
    trustedCertificates.clear();
}

void PopupFeedback::OnCreated() {
    SetInstance(this);
    // Answers true only when the form was in IsShow and has been told to hide; in any other state
    // it answers false and leaves the form alone.
    engine::UiSystem::AddBackHandler(*this, [] {
        if (status() != UIAnimStatus::IsShow) return false;
        Hide();
        return true;
    });
}

// Each enabling starts from a blank form without the failure line. The close listeners are cleared
// before one is added, so that opening the form repeatedly does not pile up calls to Hide.
void PopupFeedback::OnEnabled() {
    if (engine::InputField* email = emailFeedback.Get()) email->SetText("");
    if (engine::InputField* content = contentFeedback.Get()) content->SetText("");
    if (engine::GameObject* line = notSent.Get()) line->SetActive(false);
    if (engine::Button* close = closeButton.Get()) {
        close->onClick.Clear();
        close->onClick.AddForever([] { Hide(); });
    }
}

void PopupFeedback::ShowFeedback(int star) {
    PopupFeedback* self = instance();
    UIAnimation* animation = self ? self->anim.Get() : nullptr;
    if (animation == nullptr) return;
    self->gameObject().SetActive(true);
    const engine::Handle<PopupFeedback> handle(self);
    // The callback holds a handle, not a pointer, since the form may be gone by the time it runs.
    // Clearing the button first drops the listener of an earlier opening with its own star: after
    // openings with 2 and then 4, one press would otherwise run both Feedback(2) and Feedback(4).
    animation->Show(nullptr, [handle, star] {
        PopupFeedback* form = handle.Get();
        engine::Button* submit = form ? form->submitFeedbackButton.Get() : nullptr;
        if (submit == nullptr) return;
        submit->interactable = true;
        submit->onClick.Clear();
        submit->onClick.AddForever([handle, star] {
            if (PopupFeedback* f = handle.Get()) f->Feedback(star);
        });
    }, true);
}

// With an empty e-mail, the text "Hi" and star 0 the result is appBundleID, platform and content.
// Star 0 stands for no rating and is left out here and in EventFields.
engine::WebPairs PopupFeedback::FormFields(const std::string& email, const std::string& content, int star) const {
    engine::WebPairs fields{{"appBundleID", UIManager::AppId()}, {"platform", platform}};
    if (!email.empty()) fields.emplace_back("email", email);
    if (!content.empty()) fields.emplace_back("content", content);
    if (star > 0) fields.emplace_back("star", std::to_string(star));
    return fields;
}

sdk::AppServicesAnalytics::Parameters PopupFeedback::EventFields(int star) const {
    sdk::AppServicesAnalytics::Parameters event{{"appBundleID", UIManager::AppId()}, {"platform", platform}};
    if (star > 0) event.emplace_back("star", std::to_string(star));
    return event;
}

// The preference is read at each call, so a changed one counts from the next send without a
// restart.
std::string PopupFeedback::FeedbackUrl() {
    std::string stored = engine::Preferences::GetString(FeedbackUrlPreference, "");
    return stored.empty() ? feedbackUrl : stored;
}

std::string PopupFeedback::PostAddress() {
    std::string base = FeedbackUrl();
    if (!base.starts_with("https://")) {
        engine::Log::ErrorF(Tag, "The feedback address '{}' is not https: nothing is sent", base);
        return {};
    }
    while (base.ends_with('/')) base.pop_back();
    // The path brings its own slash, hence the loop above: a base ending in "//" still gives a
    // single slash before "feedbacks".
    return base + "/feedbacks";
}

// The button is disabled first, so a second press cannot post the form again while a request is on
// its way. OnNotSent or the next ShowFeedback enables it again. With both inputs empty the form
// just closes: no request, no thanks and no analytics event. Spaces alone count as text.
void PopupFeedback::Feedback(int star) {
    if (engine::Button* submit = submitFeedbackButton.Get()) submit->interactable = false;
    if (engine::GameObject* line = notSent.Get()) line->SetActive(false);
    const std::string email = TextOf(emailFeedback);
    const std::string content = TextOf(contentFeedback);
    if (email.empty() && content.empty()) {
        Hide();
        return;
    }
    // A refused address ends like a failed send, so the player sees the failure line and keeps the
    // text.
    std::string url = PostAddress();
    if (url.empty()) {
        OnNotSent();
        return;
    }
    // Outlives the form, which the player may close while it is on its way.
    UIManager::DoStartRoutine(Post(engine::Handle<PopupFeedback>(this), std::move(url), FormFields(email, content, star), star));
}

// Hide acts only on a shown form, so when the player closed it meanwhile the event and the thanks
// still come and nothing else happens.
void PopupFeedback::OnSent(int star) {
    engine::Log::Info(Tag, "Form upload complete!");
    sdk::AppServicesAnalytics::LogEvent("feedback", EventFields(star));
    UIToast::ShowNotice(LocalizedManager::Key(ThanksKey));
    Hide();
}

// The form keeps its text for another try; one the player closed meanwhile
// says so in a toast instead.
void PopupFeedback::OnNotSent() {
    if (status() != UIAnimStatus::IsShow) {
        UIToast::ShowNotice(LocalizedManager::Key(NotSentKey));
        return;
    }
    if (engine::GameObject* line = notSent.Get()) line->SetActive(true);
    if (engine::Button* submit = submitFeedbackButton.Get()) submit->interactable = true;
}

// Static, with its arguments taken by value: they live in the routine itself until it ends, so the
// request does not depend on the form staying alive. The form is looked up through the handle only
// after the wait.
engine::Routine PopupFeedback::Post(engine::Handle<PopupFeedback> form, std::string url, engine::WebPairs fields, int star) {
    std::unique_ptr<engine::WebRequest> request = engine::WebRequest::PostForm(std::move(url), std::move(fields));
    request->SetTimeout(PostTimeoutSeconds);
    if (!trustedCertificates.empty()) request->SetCaFile(trustedCertificates);
    request->Send();
    while (!request->isDone()) {
        co_await engine::NextFrame();
    }
    if (request->isNetworkError() || request->isHttpError()) {
        // The request's own error text wins; without one the status code stands in, so a bare 500
        // answer is logged as "HTTP 500".
        const std::string error = request->error().empty() ? "HTTP " + std::to_string(request->responseCode()) : request->error();
        engine::Log::ErrorF(Tag, "The feedback was not sent: {}", error);
        DebugMode::LogError("Feedback: " + error);
        if (PopupFeedback* popup = form.Get()) popup->OnNotSent();
        co_return;
    }
    if (PopupFeedback* popup = form.Get()) popup->OnSent(star);
}

void PopupFeedback::Hide() {
    PopupFeedback* self = instance();
    UIAnimation* animation = self ? self->anim.Get() : nullptr;
    if (animation != nullptr && animation->Status() == UIAnimStatus::IsShow) animation->Hide();
}

// A missing form or animation counts as IsHide, so callers need no separate check for it.
UIAnimStatus PopupFeedback::status() {
    const PopupFeedback* self = instance();
    const UIAnimation* animation = self ? self->anim.Get() : nullptr;
    return animation ? animation->Status() : UIAnimStatus::IsHide;
}

void PopupFeedback::Visit(engine::FieldVisitor& v) {
    using Need = engine::FieldVisitor::Need;
    v("anim", anim);
    v("emailFeedback", emailFeedback), v("contentFeedback", contentFeedback);
    v("submitFeedbackButton", submitFeedbackButton);
    // The one optional field: OnEnabled skips its wiring when it is absent, and the back handler
    // can still close the form.
    v("closeButton", closeButton, Need::Optional);
    v("notSent", notSent);
}
