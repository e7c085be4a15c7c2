#pragma once
#include "platform/engine/Component.h"
#include "platform/engine/Handle.h"

namespace engine {
class Button;
class GameObject;
class Text;
}  // namespace engine

// The ad the local network plays, over the whole window: a count-down to the
// reward and a close button. It follows the network's state every frame;
// the close tells the network the player closed the ad.
class UIAdPanel : public engine::Component {
public:
    engine::Handle<engine::GameObject> content;
    engine::Handle<engine::Text> title;
    engine::Handle<engine::Text> countDown;
    engine::Handle<engine::Text> message;
    engine::Handle<engine::Button> closeButton;

    void Visit(engine::FieldVisitor& fields) override;

protected:
    // Bound here: the builder wires the button after the component is made.
    void OnFirstFrame() override;
    void OnLateFrame() override;
};
