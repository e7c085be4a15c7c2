#pragma once
#include "platform/engine/Component.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Handle.h"

class TouchableManager;

// A gate of crystal shards across the road a little ahead of the ball, put
// up at every set-up: the ball breaks through the column of its lane as the
// run begins, and the shards it touched fall away. The gate fades in when
// it is put up.
class StartGate : public engine::Component {
public:
    static constexpr const char* Name = "StartGate";
    // Song seconds ahead of the ball at set-up.
    static constexpr float Lead = 2.0f;
    static constexpr int Rows = 2;

    engine::Handle<engine::GameObject> ball;
    engine::Handle<TouchableManager> scenery;

    // The gate with a column of shards per lane, hidden until the first set-up.
    static StartGate* Create(engine::GameObject& ball);

protected:
    void OnCreated() override;

private:
    void Hide();
    void PutUp();

    engine::Handle<engine::GameObject> shown;
};
