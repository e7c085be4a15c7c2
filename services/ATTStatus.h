#pragma once
#include <cstdint>

// The player's answer to the tracking-consent question.
enum class ATTStatus : std::int32_t { NOT_DETERMINED = 0, RESTRICTED = 1, AUTHORIZED = 2, DENIED = 3 };
