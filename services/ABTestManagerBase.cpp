#include "services/ABTestManagerBase.h"

#include "platform/engine/Log.h"

#include <algorithm>

namespace {
}  // namespace

void ABTestManagerBase::OnCreated() {
    if (instance()) {
        engine::Log::Warning("ABTest", "Must have only 1 instance!");
        return;
    }
    SetInstance(this);
}

void ABTestManagerBase::Initialize(std::vector<ABTestModel> tests, bool fetchOk) {
    (void)fetchOk;
    lAllABTest = std::move(tests);
    init = true;
}

const ABTestModel* ABTestManagerBase::Forced(const std::string& name) const {
    const auto found = std::find_if(lAllABTest.begin(), lAllABTest.end(),
                                    [&name](const ABTestModel& model) { return model.abName == name; });
    if (found == lAllABTest.end() || found->State() != ABTestState::FOCUS) return nullptr;
    return &*found;
}

int ABTestManagerBase::GetABTestOption(const std::string& name) const {
    if (!init || !isEnabled) return -1;
    const ABTestModel* model = Forced(name);
    return model ? model->focusOpIdx : -1;
}

std::string ABTestManagerBase::GetABTestData(const std::string& name) const {
    if (!init) return "";
    const ABTestModel* model = Forced(name);
    if (model == nullptr || model->focusOpIdx < 0) return "";
    const auto index = static_cast<std::size_t>(model->focusOpIdx);
    return index < model->listOptData.size() ? model->listOptData[index] : "";
}
