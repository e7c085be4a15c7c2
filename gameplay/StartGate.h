#pragma once
#include "platform/engine/Component.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Handle.h"

class TouchableManager;

// A gate of crystal shards across the road a little ahead of the ball, put
// up at every set-up. The shards the ball touches as the run begins fall
// (with those above them), and the gate bursts away from the ball. The gate
// fades in when it is put up, and goes once its shards have fallen out of sight.
class StartGate : public engine::Component {
public:
    static constexpr const char* Name = "StartGate";
    // Song seconds ahead of the ball at set-up.
    static constexpr float Lead = 2.0f;
    static constexpr int Rows = 2;
    // The push that throws the shards away from the ball.
    static constexpr float BurstForce = 650.0f;

    engine::Handle<engine::GameObject> ball;
    engine::Handle<TouchableManager> scenery;

    // The gate with a column of shards per lane, hidden until the first set-up.
    static StartGate* Create(engine::GameObject& ball);

    // Whether the ball has broken the gate since it was put up.
    bool broken() const { return burst; }

protected:
    void OnCreated() override;
    void OnFrame() override;

private:
    void Hide();
    void PutUp();
    bool Touched() const;
    // Every shard fallen far below the gate.
    bool Sunk() const;

    engine::Handle<engine::GameObject> shown;
    bool burst = false;
};
