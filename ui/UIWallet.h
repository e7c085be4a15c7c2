#pragma once
#include "platform/engine/Component.h"
#include "platform/engine/Handle.h"
#include "platform/engine/Subscription.h"

#include "platform/ui/UiStyle.h"

namespace engine {
class RectTransform;
class Text;
}  // namespace engine

// The player's diamonds beside their gem, kept to the wallet while shown:
// every price the game names can be held against it.
class UIWallet : public engine::Component {
public:
    engine::Handle<engine::Text> total;

    // A wallet panel at place under parent, named "Wallet".
    static UIWallet* Build(engine::RectTransform& parent, const engine::Place& place);

    void Visit(engine::FieldVisitor& v) override;

protected:
    void OnEnabled() override;
    void OnDisabled() override;

private:
    void Show();
    engine::Subscription coinToken;
};
