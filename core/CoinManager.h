#pragma once
#include "platform/engine/Component.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Handle.h"
#include "platform/engine/Transform.h"
#include "platform/engine/StaticInstance.h"
#include "ui/UITextNumber.h"

class ParticleLockAt;

// The wallet's one front for the menus: changes the total, lets coins fly to
// the counter and counts the shown number up while they fly.
class CoinManager : public engine::Component, public engine::StaticInstance<CoinManager> {
public:
    engine::Handle<UITextNumber> number;
    // The coins that fly from where they were earned to the counter; without
    // them the counter only counts.
    engine::Handle<ParticleLockAt> particle;
    // Where coins fly when the caller names no target: the counter's icon.
    engine::Handle<engine::GameObject> defaultTarget;

    static UITextNumber* Number();
    static ParticleLockAt* Particle();

    static int totalCoin();
    // Through the profile's setter: bookkeeping, cap rule and event.
    static void SetTotalCoin(int value);
    // Adds numb coins (negative spends) with feedback; from and to may be null.
    static void Add(int numb, engine::Transform* from = nullptr, engine::Transform* to = nullptr);
    // Add in two halves, for a caller that books at once and shows later:
    // the change of the total, which answers the total before it...
    static int Book(int numb);
    // ...and the feedback: the counter from shownFrom to the total, the
    // coins flying from `from` when numb is above 0.
    static void Show(int shownFrom, int numb, engine::Transform* from = nullptr, engine::Transform* to = nullptr);
    // For editor buttons and developer tools.
    static void Test(int numb) { Add(numb); }

protected:
    void OnCreated() override;
};
