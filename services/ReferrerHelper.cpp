/*
 * Fetches the referrer text, unescapes it and has UtmInfo read it, keeping the last good record in
 * a static that outlives failed reads. GetJson and Test first pass Usable, which also makes the
 * class handle on first use. Received data takes a separate path: it goes to the event's listeners
 * and the log and leaves the record alone.
 */
#include "services/ReferrerHelper.h"

#include "platform/engine/Log.h"
#include "platform/engine/StaticReset.h"
#include "platform/sdk/InstallReferrer.h"
#include "platform/sdk/SdkSettings.h"
#include "platform/sdk/UrlEscape.h"

#include <exception>

std::optional<PluginClass> ReferrerHelper::ajc;
engine::Event<const std::string&> ReferrerHelper::OnReceived;
std::optional<UtmInfo> ReferrerHelper::utmInfo;

namespace {

const engine::StaticReset::Entry resetStatics{&ReferrerHelper::ResetStatics};

bool Usable() {
    // The order matters: off Android no class check runs, and so none logs a failure.
    return sdk::SdkSettings::IsAndroid() && PluginHelper::ClassHandle(ReferrerHelper::ajc, ReferrerHelper::javaClass) &&
           ReferrerHelper::instance() != nullptr;
}

}  // namespace

void ReferrerHelper::SetListener() {
    // Needs no instance in the scene, unlike Usable.
    if (!sdk::SdkSettings::IsAndroid() || !PluginHelper::ClassHandle(ajc, javaClass)) return;
    engine::Log::Info("", "[RefererHelper] Listening as Referrer.OnReceive");
}

std::optional<UtmInfo> ReferrerHelper::GetJson() {
    if (!Usable()) return utmInfo;
    try {
        const std::string json = sdk::InstallReferrer::GetJson();
        if (json.empty()) {
            engine::Log::Error("", "Referrer GetJson NULL");
            return utmInfo;
        }
        // Escaping at most triples a text: anything longer cannot unescape within the cap.
        if (json.size() > UtmInfo::MaxTextBytes * 3) {
            engine::Log::Error("", "Referrer GetJson " + std::to_string(json.size()) + " bytes is too long a referrer");
            return utmInfo;
        }
        const std::string text = sdk::UrlEscape::Unescape(json);
        engine::Log::Info("", "Referrer GetJson: \n" + text.substr(0, 512));
        std::string error;
        // The record is replaced only after a full parse, so a refused text leaves the earlier one
        // to be returned below.
        if (std::optional<UtmInfo> read = UtmInfo::Parse(text, &error)) utmInfo = std::move(read);
        else engine::Log::Error("", "Referrer GetJson " + error);
    } catch (const std::exception& e) {
        engine::Log::Error("", std::string("Referrer GetJson ") + e.what());
    }
    return utmInfo;
}

void ReferrerHelper::Test() {
    if (!Usable()) return;
    sdk::InstallReferrer::Test(std::string(sampleReferrer));
    // The result is dropped; a successful read still shows in utmInfo.
    GetJson();
}

void ReferrerHelper::OnReceive(const std::string& data) {
    OnReceived.Invoke(data);
    engine::Log::Info("", "[RefererHelper] " + data);
}

void ReferrerHelper::ResetStatics() {
    // Without this the next use would skip the class check.
    ajc.reset();
    OnReceived.Clear();
    utmInfo.reset();
}
