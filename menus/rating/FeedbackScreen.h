#pragma once

namespace engine {
class RectTransform;
}
class PopupFeedback;

// The feedback form: an e-mail line, a text line, a line saying that the
// last send failed, "Send" and "Close".
class FeedbackScreen {
public:
    static PopupFeedback* Build(engine::RectTransform& root);
};
