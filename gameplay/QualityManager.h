#pragma once
#include "platform/engine/Component.h"
#include "platform/engine/Event.h"
#include "platform/engine/Handle.h"
#include "platform/engine/StaticInstance.h"

#include <cstdint>
#include <string>
#include <string_view>

class UILocalizedText;
class UISlider;

// Graphics quality level; several effects switch off below High.
enum class Quality : std::int32_t { Unknown = -1, Low = 0, Normal = 1, High = 2, Ultra = 3 };

std::string_view ToString(Quality quality);

// Holds the current graphics quality level, applies its render settings and
// announces its changes. Placed in the start scene, it chooses the level on
// its first frame: the player's stored choice, else one from the memory the
// machine has.
class QualityManager : public engine::Component, public engine::StaticInstance<QualityManager> {
public:
    using QualityDelegate = engine::Event<int>;

    enum class Platform { Android, Other };

    static constexpr const char* PreferenceKey = "GraphicManager";

    static QualityDelegate OnQualityChanged;

    // Optional: the settings label and slider (0..3).
    engine::Handle<UILocalizedText> qualityStatus;
    engine::Handle<UISlider> graphicSlider;

    static ::Quality Quality() { return quality; }
    // Setting the current level again does nothing.
    static void SetQuality(::Quality value);
    // The level clamped to 0..3 (Unknown reads as 0).
    static int QualityInt();
    static std::string TAG();

    // The level a machine with this much memory (megabytes) gets.
    static ::Quality AutoCheckQuality(int systemMemory, int graphicsMemory, Platform platform = Platform::Other);
    // The resolution scale and anti-aliasing a level draws with.
    static float ResolutionScaleOf(::Quality value);
    static int AntiAliasingOf(::Quality value);

    // The slider's change handler: the player's choice, stored at once.
    void ValueChanged(float value);
    void UpdateStatus();

    static void ResetStatics();

protected:
    void OnCreated() override;
    void OnFirstFrame() override;

private:
    static ::Quality quality;
};
