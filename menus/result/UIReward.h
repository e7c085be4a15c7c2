#pragma once
#include "platform/engine/Component.h"

#include <functional>

// The star-reward step at the end of a run. There is nothing to claim on it:
// the panel stays hidden and hands straight on to the result.
class UIReward : public engine::Component {
public:
    using Done = std::function<void()>;

    // Runs onHide at once, also when something in the step throws.
    void Show(int collect, Done onHide);

private:
    Done onHide;
};
