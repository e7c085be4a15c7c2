#pragma once
#include <string>

// Device identifiers. The advertising identifier is requested at start; this
// machine has none to give, so the answer is an empty identifier.
class CorPassport {
public:
    static std::string advertisingId;

    static void Init();
    static void ResetStatics();
};
