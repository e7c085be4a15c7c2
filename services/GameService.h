#pragma once
#include "platform/engine/Component.h"
#include "platform/engine/Handle.h"
#include "platform/engine/StaticInstance.h"
#include "platform/engine/Subscription.h"
#include "services/ABTestModel.h"

#include <string>

// Reads the A/B configuration from the remote text, hands its tests to the
// A/B manager and sends the analytics events of a new user's choice.
class GameService : public engine::Component, public engine::StaticInstance<GameService> {
public:
    ABTestsConfig abTestsConfig;
    bool isFetchRemoteOk = false;

    // Unreadable text is logged and assigns nothing.
    static void Init(const std::string& remoteData, bool fetchOk);
    // The first payload of the first configured test of that name; "" when there is none.
    static std::string GetDefault(const std::string& abName);
    // The events of a new user's outcome: null is the "no test" slot.
    static void OnABTestChosen(const ABTestModel* model);

    static void ResetStatics();

protected:
    void OnCreated() override;

private:
    static void LogOption(const ABTestModel& model);

    // Exactly one subscription to the manager's announcement, whatever the number of Init calls.
    static engine::Subscription chosenSubscription;
};
