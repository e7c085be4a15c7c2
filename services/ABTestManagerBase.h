#pragma once
#include "platform/engine/Component.h"
#include "platform/engine/Handle.h"
#include "platform/engine/StaticInstance.h"
#include "services/ABTestModel.h"

#include <string>
#include <vector>

// Answers which option of a remotely configured A/B test the user has.
// For now only forced tests (state FOCUS) give an option; the weighted draw
// of new users into running tests comes later.
class ABTestManagerBase : public engine::Component, public engine::StaticInstance<ABTestManagerBase> {
public:
    bool isEnabled = true;

    void Initialize(std::vector<ABTestModel> tests, bool fetchOk);
    // -1 when the user has no option of that test.
    int GetABTestOption(const std::string& name) const;
    // The option's payload; "" when there is none.
    std::string GetABTestData(const std::string& name) const;

    bool initialised() const { return init; }

protected:
    void OnCreated() override;

private:
    // The configured test of that name that applies to every user, or null.
    const ABTestModel* Forced(const std::string& name) const;

    bool init = false;
    std::vector<ABTestModel> lAllABTest;

};
