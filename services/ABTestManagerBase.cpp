/*
 * Initialize takes the configured tests and either draws a new user's place or restores the stored
 * one, leaving the outcome in current. The draw has two stages: first over the running tests plus
 * a share for "no test", then over the options of the chosen test. The result is announced to
 * listeners and written to the preferences as JSON, which later starts read back. The getters
 * combine lAllABTest with current to find the test that applies to the user.
 */
#include "services/ABTestManagerBase.h"

#include "platform/engine/Log.h"
#include "platform/engine/Random.h"
#include "platform/engine/StaticReset.h"
#include "platform/store/Preferences.h"

#include <algorithm>
#include <exception>
#include <numeric>

engine::Event<const ABTestModel*> ABTestManagerBase::OnABTestChosen;

namespace {
const engine::StaticReset::Entry resetChosen{[] { ABTestManagerBase::OnABTestChosen.Clear(); }};

int Weight(int value) { return std::clamp(value, 0, ABTestManagerBase::MaxWeight); }

// A full configuration of 256 tests, each at the cap of 2^20, adds up to 2^28, which still fits an
// int.
int SumOf(const std::vector<int>& weights) {
    return std::accumulate(weights.begin(), weights.end(), 0, [](int sum, int w) { return sum + Weight(w); });
}
}  // namespace

void ABTestManagerBase::OnCreated() {
    if (instance()) {
        engine::Log::Warning("", "[ABTest] Must have only 1 instance!");
        return;
    }
    SetInstance(this);
}

void ABTestManagerBase::Trace(const std::string& text) const {
    if (showDebugLog) engine::Log::Info("", "[ABTest] " + text);
}

void ABTestManagerBase::Initialize(std::vector<ABTestModel> tests, bool fetchOk) {
    try {
        lAllABTest = std::move(tests);
        current.reset();
        for (const ABTestModel& test : lAllABTest)
            Trace(fmt::format("{}: {}, opt: {}", test.abName, test.state, test.focusOpIdx));
        // The marker is written before the draw and whatever fetchOk says, so a user gets one
        // chance at it: a first start with a failed fetch goes to ResumeStored, as later starts
        // do.
        const bool firstStart = engine::Preferences::GetInt(CheckNewUserKey, -1) == -1;
        if (firstStart) {
            engine::Preferences::SetInt(CheckNewUserKey, 1);
            engine::Preferences::Save();
        }
        if (firstStart && fetchOk) DrawNewUser();
        else ResumeStored();
        // An exception above skips this line, so after a failed first call the option and data
        // getters keep answering -1 and "".
        init = true;
    } catch (const std::exception& e) {
        engine::Log::ErrorF("", "[ABTest] Initialize: {}", e.what());
    }
}

void ABTestManagerBase::DrawNewUser() {
    std::vector<const ABTestModel*> running;
    for (const ABTestModel& test : lAllABTest)
        if (test.State() == ABTestState::RUN) running.push_back(&test);
    if (running.empty()) return;
    std::vector<int> weights{0};
    for (const ABTestModel* test : running) weights.push_back(Weight(test->percentUser));
    const int total = SumOf(weights);
    // Slot 0 stands for "no test" and takes what is left of 100. Tests at 10 and 30 give {60, 10,
    // 30}: draws 0-59 mean none, 60-69 the first, 70-99 the second. Above 100 the tests share the
    // whole range.
    weights[0] = total > 100 ? 0 : 100 - total;
    const int chosen = GetIndexRandom(weights);
    if (chosen == 0) {
        OnABTestChosen.Invoke(nullptr);
        return;
    }
    // Works on a copy, so the drawn option never reaches the configured entry.
    current = *running[static_cast<std::size_t>(chosen - 1)];
    ChooseABTestOption(*current);
}

void ABTestManagerBase::ResumeStored() {
    const std::string stored = engine::Preferences::GetString(CurrentKey, "");
    if (stored.empty()) return;
    std::string error;
    const std::optional<ABTestModel> model = ABTestModel::FromJson(stored, &error);
    if (!model) {
        engine::Log::Error("", "[ABTest] parse Json ABTEST_CURRENT error");
        return;
    }
    // There is no break, so among repeated names the last RUN or FOCUS entry decides. A stopped or
    // removed test leaves current empty but the stored text in place, and can resume if it runs
    // again.
    for (const ABTestModel& test : lAllABTest) {
        if (test.abName != model->abName) continue;
        if (test.State() == ABTestState::RUN) {
            current = *model;
        } else if (test.State() == ABTestState::FOCUS) {
            // The configured option replaces the drawn one, and stays the user's choice if the
            // test later returns to RUN.
            current = test;
            Store(test);
        }
    }
}

// The last index whose start is not above r wins, which passes over zero weights: for {10, 0, 20}
// and r = 10 the starts are 0, 10 and 10, giving index 2.
int ABTestManagerBase::IndexForDraw(const std::vector<int>& weights, int r) {
    int start = 0;
    int answer = 0;
    for (std::size_t i = 0; i < weights.size(); ++i) {
        if (start <= r) answer = static_cast<int>(i);
        start += Weight(weights[i]);
    }
    return answer;
}

int ABTestManagerBase::GetIndexRandom(const std::vector<int>& weights) const {
    const int sum = SumOf(weights);
    // Without a positive sum there is no range to draw from; r = 0 then gives index 0 for an empty
    // list.
    const int r = sum > 0 ? engine::Random::Range(0, sum) : 0;
    Trace(fmt::format("sum: {}", sum));
    Trace(fmt::format("ran: {}", r));
    return IndexForDraw(weights, r);
}

void ABTestManagerBase::ChooseABTestOption(ABTestModel& model) {
    model.focusOpIdx = GetIndexRandom(model.percentOpt);
    if (model.focusOpIdx < static_cast<int>(model.listOptName.size())) OnABTestChosen.Invoke(&model);
    else engine::Log::Error("", "[ABTest] EventName error");
    Store(model);
}

void ABTestManagerBase::Store(const ABTestModel& model) {
    engine::Preferences::SetString(CurrentKey, model.ToJson());
    engine::Preferences::Save();
}

const ABTestModel* ABTestManagerBase::Configured(const std::string& name) const {
    const auto found = std::find_if(lAllABTest.begin(), lAllABTest.end(),
                                    [&name](const ABTestModel& model) { return model.abName == name; });
    return found == lAllABTest.end() ? nullptr : &*found;
}

const ABTestModel* ABTestManagerBase::Applying(const std::string& name) const {
    const ABTestModel* configured = Configured(name);
    if (configured == nullptr) return nullptr;
    // The user's own copy comes first, because the configured entry of a running test does not
    // hold the drawn option.
    if (current && current->abName == name) return &*current;
    // Forced tests need no draw, so several can apply to one user.
    return configured->State() == ABTestState::FOCUS ? configured : nullptr;
}

int ABTestManagerBase::GetABTestOption(const std::string& name) const {
    if (!init || !isEnabled) return -1;
    const ABTestModel* model = Applying(name);
    return model ? model->focusOpIdx : -1;
}

std::string ABTestManagerBase::GetABTestData(const std::string& name) const {
    if (!init) return "";
    const ABTestModel* model = Applying(name);
    // The sign is checked before the cast, which would turn -1 into a huge index.
    if (model == nullptr || model->focusOpIdx < 0) return "";
    const auto index = static_cast<std::size_t>(model->focusOpIdx);
    return index < model->listOptData.size() ? model->listOptData[index] : "";
}

std::string ABTestManagerBase::GetDefault(const std::string& abName) const {
    const ABTestModel* model = Configured(abName);
    const std::string payload = model && !model->listOptData.empty() ? model->listOptData.front() : "";
    engine::Log::Info("", "------------------> AbTest " + abName + " GetDefalt: " + payload);
    return payload;
}

// A forced test that applies without being current is not named here.
std::optional<std::string> ABTestManagerBase::curABTestName() const {
    if (!current) return std::nullopt;
    return current->abName;
}
