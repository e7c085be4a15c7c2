#pragma once
#include "platform/engine/Component.h"
#include "platform/engine/Event.h"
#include "platform/engine/Handle.h"
#include "platform/engine/StaticInstance.h"
#include "services/ABTestModel.h"

#include <optional>
#include <string>
#include <vector>

// Puts a new user into at most one running A/B test and one of its options,
// keeps that choice across starts, and answers which option the user has.
class ABTestManagerBase : public engine::Component, public engine::StaticInstance<ABTestManagerBase> {
public:
    static constexpr const char* CheckNewUserKey = "CHECK_NEW_USER_FOR_AB_TEST";
    static constexpr const char* CurrentKey = "ABTEST_CURRENT";
    // Each weight counts at most this much, so that the sums stay far from overflow.
    static constexpr int MaxWeight = 1 << 20;

    bool showDebugLog = false;
    bool isEnabled = true;

    // Raised with a new user's outcome only: the chosen test, or null for "no test".
    static engine::Event<const ABTestModel*> OnABTestChosen;

    void Initialize(std::vector<ABTestModel> tests, bool fetchOk);
    // -1 when the user has no option of that test.
    int GetABTestOption(const std::string& name) const;
    // The option's payload; "" when there is none.
    std::string GetABTestData(const std::string& name) const;
    // The first payload of the first test of that name; "" when there is none.
    std::string GetDefault(const std::string& abName) const;

    // A weighted draw over the indices; negative weights count as 0.
    int GetIndexRandom(const std::vector<int>& weights) const;
    // The index a draw of r (0 <= r < the sum of the weights) lands on.
    static int IndexForDraw(const std::vector<int>& weights, int r);
    // Draws the test's option, announces it and stores it as the user's.
    void ChooseABTestOption(ABTestModel& model);

    bool initialised() const { return init; }
    const std::optional<ABTestModel>& curABTestModel() const { return current; }
    // The current test's name, or none.
    std::optional<std::string> curABTestName() const;

protected:
    void OnCreated() override;

private:
    void Trace(const std::string& text) const;
    void DrawNewUser();
    void ResumeStored();
    // The first configured test of that name, or null.
    const ABTestModel* Configured(const std::string& name) const;
    // The test whose option applies to this user: the current one, or a forced one.
    const ABTestModel* Applying(const std::string& name) const;
    static void Store(const ABTestModel& model);

    bool init = false;
    std::vector<ABTestModel> lAllABTest;
    std::optional<ABTestModel> current;
};
