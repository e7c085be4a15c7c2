#pragma once
#include "services/ATTStatus.h"

// The tracking-consent step of the start-up. Only one platform asks for
// consent, and this build does not ask: the status stays undetermined.
class ATTHelper {
public:
    static void Init() {}
    static ATTStatus Status() { return ATTStatus::NOT_DETERMINED; }
};
