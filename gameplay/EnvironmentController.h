#pragma once
#include "core/BaseSingleton.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Event.h"
#include "platform/engine/FieldVisitor.h"
#include "platform/engine/Handle.h"
#include "platform/render/ParticleSystem.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

struct NoteData;

// One environment effect: its object (with its particle system), the id level
// files choose it by and its emission rate.
struct EnviFxItem {
    int id = 0;
    std::string name;
    engine::Handle<engine::GameObject> item;
    engine::Handle<engine::ParticleSystem> particleSystem;
    // The effect's own rate, restored when the choice is cleared.
    float baseValue = 10.0f;
    float emissionRate = 10.0f;
    bool playing = false;
};

// Scenery around the road: one background per stage, the environment
// effects (one runs at a time), and the road colour index that the reached
// segments publish to the road-colour followers.
class EnvironmentController : public engine::Cloneable<EnvironmentController, BaseSingleton<EnvironmentController>> {
public:
    using OnColorChangedDelegate = engine::Event<int, float>;
    static inline OnColorChangedDelegate OnColorChanged;

    float colorChangeDuration = 5.0f;
    engine::Handle<engine::GameObject> backgroundParent;
    // Templates, one per stage, wrapped by the stage index.
    std::vector<engine::Handle<engine::GameObject>> backgrounds;
    engine::Handle<engine::GameObject> currentBackground;
    int currentBackgroundIndex = -1;
    int defaultFxID = 0;

    // The road colour index of the running level, never below 0.
    static int colorIndex() { return colorIndex_; }
    // Shows the background of stage `index`; nothing without an instance.
    static void Set(int index);
    void ChangeBackground();
    void LevelManager_OnMidiUpdate(const NoteData& note);
    int GetFxIDByName(std::string_view fx) const;
    std::string GetNameFXByID(int id) const;
    static void ResetStatics();
    std::vector<EnviFxItem> enviFxItem;
    // Id of the effect chosen for the level; -1 = none chosen.
    int enviFxID = -1;
    // Index into enviFxItem of the effect running now; -1 = none.
    int currentEnviFx = -1;

    void Visit(engine::FieldVisitor& v) override {
        using Need = engine::FieldVisitor::Need;
        v("backgroundParent", backgroundParent), v("backgrounds", backgrounds);
        v("currentBackground", currentBackground, Need::Optional);
        for (EnviFxItem& fx : enviFxItem) v("enviFxItem.item", fx.item), v("enviFxItem.particleSystem", fx.particleSystem);
    }

    // Chooses the level's effect: `id` < 0 clears the choice; `defaultValue`
    // < 0 keeps the effect's own rate.
    void InitEnviromentFx(int id, float defaultValue);
    EnviFxItem* CurrentEnviFx();

protected:
    void OnInstanceCreated() override;
    void OnFirstFrame() override;

private:
    void ClearEffects();
    void ActivateEffect(int id, float defaultValue);
    void UpdateBackground(int index);
    static void SetEmission(EnviFxItem& fx, float rate);

    static inline int colorIndex_ = 0;
};
