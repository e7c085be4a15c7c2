/*
 * Sends a text or a file to the Android share sheet once the platform, the plugin class and the
 * activity have been checked.
 */
#include "services/AndroidPluginUtils.h"

#include "platform/engine/StaticReset.h"
#include "platform/sdk/SdkSettings.h"
#include "platform/sdk/Share.h"

std::optional<PluginClass> AndroidPluginUtils::ajc;

namespace {
const engine::StaticReset::Entry resetStatics{&AndroidPluginUtils::ResetStatics};
}  // namespace

void AndroidPluginUtils::Share(const std::string& title, const std::string& shareSubject,
                               const std::string& shareMessage, const std::string& filePath,
                               const std::string& fileType) {
    // The platform is tested first, so off Android the class is not looked up.
    if (!sdk::SdkSettings::IsAndroid() || PluginHelper::ClassHandle(ajc, javaClass) == nullptr) return;
    if (PluginHelper::Activity() == nullptr) return;
    // "ShareText" takes the first three, "ShareFile" all five.
    sdk::ShareItem item{title, shareSubject, shareMessage, "", ""};
    // fileType counts only together with a path; a text share leaves both fields empty.
    if (!filePath.empty()) {
        item.file = filePath;
        item.type = fileType;
    }
    sdk::Share::Send(item);
}

void AndroidPluginUtils::ResetStatics() { ajc.reset(); }
