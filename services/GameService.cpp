/*
 * Turns the remote text into A/B tests and reports the option a user lands on. Init parses the
 * text, keeps a copy of the configuration on the component, subscribes to the manager's
 * announcement and then starts the manager. The announcement comes back through OnABTestChosen,
 * which logs the events. GetDefault reads the kept copy, so without a component to hold it the
 * answer is empty.
 */
#include "services/GameService.h"

#include "platform/engine/Log.h"
#include "platform/engine/StaticReset.h"
#include "services/ABTestManagerBase.h"
#include "services/AppServicesHelper.h"

#include <algorithm>

engine::Subscription GameService::chosenSubscription;

namespace {
const engine::StaticReset::Entry resetStatics{&GameService::ResetStatics};
}  // namespace

void GameService::ResetStatics() { chosenSubscription = {}; }

void GameService::OnCreated() { SetInstance(this); }

void GameService::Init(const std::string& remoteData, bool fetchOk) {
    std::string error;
    std::optional<ABTestsConfig> config = ABTestsConfig::Parse(remoteData, &error);
    if (!config) {
        // No A/B configuration is the usual case, not a fault.
        if (remoteData.empty()) engine::Log::Debug("GameService", "remoteData: none");
        else engine::Log::ErrorF("GameService", "remoteData: {}", error);
        return;
    }
    if (GameService* self = instance()) {
        // Copied, not moved: the test list is moved out of config further down, while GetDefault
        // still needs it later.
        self->abTestsConfig = *config;
        self->isFetchRemoteOk = fetchOk;
    }
    // Subscribed before Initialize, so a choice announced during that call is heard. The
    // assignment replaces the subscription of an earlier Init.
    chosenSubscription = ABTestManagerBase::OnABTestChosen.Add(&GameService::OnABTestChosen);
    if (ABTestManagerBase* manager = ABTestManagerBase::instance())
        manager->Initialize(std::move(config->allABTests), fetchOk);
}

std::string GameService::GetDefault(const std::string& abName) {
    const GameService* self = instance();
    const std::vector<ABTestModel> none;
    const std::vector<ABTestModel>& tests = self ? self->abTestsConfig.allABTests : none;
    const auto found = std::find_if(tests.begin(), tests.end(),
                                    [&abName](const ABTestModel& model) { return model.abName == abName; });
    // A test without payloads reads the same as an unknown name: both give "".
    const std::string payload =
        found != tests.end() && !found->listOptData.empty() ? found->listOptData.front() : std::string();
    engine::Log::Info("", "------------------> AbTest " + abName + " GetDefalt: " + payload);
    return payload;
}

void GameService::OnABTestChosen(const ABTestModel* model) {
    if (model == nullptr) {
        AppServicesHelper::LogEvent("Ab_Current");
        AppServicesHelper::LogEvent("Ab_Current_total");
        AppServicesHelper::LogEvent("Ab_test", {{"name", "Ab_Current"}});
        return;
    }
    // An AB_NULL test counts toward the total like the null slot does, but goes on to log its own
    // option as well.
    if (model->abName == ABName::AB_NULL) AppServicesHelper::LogEvent("Ab_Current_total");
    LogOption(*model);
}

void GameService::LogOption(const ABTestModel& model) {
    const int count = static_cast<int>(model.listOptName.size());
    // The index must lie in 0..count-1: with two names, 2 and -1 are both logged and send no
    // event.
    if (model.focusOpIdx < 0 || model.focusOpIdx >= count) {
        engine::Log::InfoF("", "ERROR -----> listOptName: {}, focusOpIdx: {}", count, model.focusOpIdx);
        return;
    }
    const std::string& name = model.listOptName[static_cast<std::size_t>(model.focusOpIdx)];
    AppServicesHelper::LogEvent(name);
    AppServicesHelper::LogEvent("Ab_test", {{"name", name}});
    engine::Log::Info("", "--------------------> Ab_test:: " + name);
}
