#pragma once
#include "core/BaseSingleton.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Handle.h"

#include <memory>
#include <string>
#include <vector>

// One environment effect: its object, the id level files choose it by and its
// emission rate (stands in for a particle system until a renderer adds one).
struct EnviFxItem {
    int id = 0;
    std::string name;
    engine::Handle<engine::GameObject> item;
    // The effect's own rate, restored when the choice is cleared.
    float baseValue = 10.0f;
    float emissionRate = 10.0f;
    bool playing = false;
};

// Scenery around the road. For now only the level's effect choice, which the
// running level makes at set-up; backgrounds and colour sync come later.
class EnvironmentController : public BaseSingleton<EnvironmentController> {
public:
    std::vector<EnviFxItem> enviFxItem;
    // Id of the effect chosen for the level; -1 = none chosen.
    int enviFxID = -1;
    // Index into enviFxItem of the effect running now; -1 = none.
    int currentEnviFx = -1;

    std::unique_ptr<engine::Component> Clone() const override {
        return std::make_unique<EnvironmentController>(*this);
    }

    // Chooses the level's effect: `id` < 0 clears the choice; `defaultValue`
    // < 0 keeps the effect's own rate.
    void InitEnviromentFx(int id, float defaultValue);
    EnviFxItem* CurrentEnviFx();

protected:
    void OnInstanceCreated() override;

private:
    void ClearEffects();
    void ActivateEffect(int id, float defaultValue);
};
