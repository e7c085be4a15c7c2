#pragma once
#include "platform/engine/Component.h"
#include "platform/engine/Handle.h"
#include "platform/engine/StaticInstance.h"
#include "services/ABTestModel.h"

#include <string>

// Reads the A/B configuration from the remote text and hands its tests to
// the A/B manager.
class GameService : public engine::Component, public engine::StaticInstance<GameService> {
public:
    ABTestsConfig abTestsConfig;
    bool isFetchRemoteOk = false;

    // Unreadable text is logged and assigns nothing.
    static void Init(const std::string& remoteData, bool fetchOk);

protected:
    void OnCreated() override;

private:
};
