#pragma once

// The tracking-consent step. Only one platform asks for consent; on every
// platform this game runs on there is nothing to ask.
class ATTHelper {
public:
    static void Init() {}
};
