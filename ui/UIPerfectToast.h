#pragma once
#include "platform/engine/Component.h"
#include "platform/engine/Handle.h"
#include "ui/UIAnimType.h"

#include <glm/vec4.hpp>

#include <string>

namespace engine {
class RectTransform;
class Text;
}  // namespace engine

// The rank word of a perfect streak ("GREAT", "HIGH SCORE"): it pops up
// over the road in its colour, rises a little and fades out.
class UIPerfectToast : public engine::Component {
public:
    UIAnimType type = UIAnimType::Zoom;
    float maxTranY = 100.0f;
    engine::Handle<engine::Text> textMes;
    engine::Handle<engine::RectTransform> textMesLayoutRect;
    glm::vec4 textColor{1.0f, 25.0f / 255.0f, 10.0f / 255.0f, 1.0f};
    float beginTranY = 0.0f;
    // How long a word stays when the caller gives no time.
    static constexpr float DefaultSeconds = 0.8f;

    void Show(const std::string& mes);
    // An empty word clears the toast. With waitAnimation a word that is on
    // screen is not cut short: the new one follows once it has gone.
    void Show(const std::string& mes, float timeAutoHide, bool waitAnimation, glm::vec4 color);

    // The word on screen, empty when none.
    std::string shownText() const;

    void Visit(engine::FieldVisitor& v) override;

protected:
    void OnFirstFrame() override { Prepare(); }

private:
    // Takes the label's colour and place once; the overlay may still be
    // hidden on the first frame, so the first word prepares it too.
    bool Prepare();
    void Play(const std::string& mes, float timeAutoHide, glm::vec4 color);
    bool ready = false;
    bool reported = false;
    double busyUntil = 0.0;
};
