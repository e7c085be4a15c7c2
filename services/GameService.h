#pragma once
#include "platform/engine/Component.h"
#include "platform/engine/Handle.h"
#include "services/ABTestModel.h"

#include <string>

// Reads the A/B configuration from the remote text and hands its tests to
// the A/B manager.
class GameService : public engine::Component {
public:
    ABTestsConfig abTestsConfig;
    bool isFetchRemoteOk = false;

    static GameService* instance() { return instanceHandle.Get(); }
    // Unreadable text is logged and assigns nothing.
    static void Init(const std::string& remoteData, bool fetchOk);

    static void ResetStatics();

protected:
    void OnCreated() override;

private:
    static engine::Handle<GameService> instanceHandle;
};
