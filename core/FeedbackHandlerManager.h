#pragma once
#include "core/FeecbackBase.h"
#include "core/FeedbackData.h"
#include "core/FeedbackHandler.h"
#include "core/FeedbackState.h"
#include "platform/engine/Handle.h"

#include <map>
#include <vector>

// Runs the handlers of its own object by state. The scene binds DoFeedback
// to buttons and animation events; add the handlers before this component,
// which gathers them when it is created.
class FeedbackHandlerManager : public FeecbackBase {
public:
    std::map<FeedbackState, std::vector<engine::Handle<FeedbackHandler>>> allHandlers;

    // Every handler of fs in order, then the bus hears fs when asked to.
    void DoFeedback(FeedbackState fs, bool notificationToManager);
    void DoFeedback(FeedbackState fs, const FeedbackData& data, bool notificationToManager);

protected:
    void OnCreated() override;

private:
    void HandleAll(FeedbackState fs) const;
};
