#pragma once
// Reads the install referrer into UtmInfo. Developer entry points: nothing
// in the game calls them; they are bound to developer controls.
#include "platform/engine/Component.h"
#include "platform/engine/Event.h"
#include "platform/engine/StaticInstance.h"
#include "services/PluginHelper.h"
#include "services/UtmInfo.h"

#include <optional>
#include <string>
#include <string_view>

class ReferrerHelper : public engine::Component, public engine::StaticInstance<ReferrerHelper> {
public:
    static constexpr std::string_view javaClass = "com.velora.helper.Referrer";
    // A fixed sample referrer for Test().
    static constexpr std::string_view sampleReferrer =
        "utm_source%3Dtest_source%26utm_medium%3Dtest_medium%26utm_term%3Dtest%2Bterm%26utm_content%3Dtest_content"
        "%26utm_campaign%3Dtest_campaign%26anid%3Dsample_network";
    static std::optional<PluginClass> ajc;
    static engine::Event<const std::string&> OnReceived;
    // The last referrer read; none at start.
    static std::optional<UtmInfo> utmInfo;

    static void SetListener();
    // The referrer read now, or the last one read when this read fails.
    static std::optional<UtmInfo> GetJson();
    void Test();
    void OnReceive(const std::string& data);

    static void ResetStatics();

protected:
    void OnCreated() override { SetInstance(this); }
};
