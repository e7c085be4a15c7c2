#pragma once
#include "platform/engine/Component.h"
#include "platform/engine/Event.h"

#include <cstdint>
#include <string_view>

// Graphics quality level; several effects switch off below High.
enum class Quality : std::int32_t { Unknown = -1, Low = 0, Normal = 1, High = 2, Ultra = 3 };

std::string_view ToString(Quality quality);

// Holds the current graphics quality level and announces its changes.
class QualityManager : public engine::Component {
public:
    using QualityDelegate = engine::Event<int>;

    static QualityDelegate OnQualityChanged;

    static ::Quality Quality() { return quality; }
    // Setting the current level again does nothing.
    static void SetQuality(::Quality value);
    // The level clamped to 0..3 (Unknown reads as 0).
    static int QualityInt();

    static void ResetStatics();

private:
    static ::Quality quality;
};
