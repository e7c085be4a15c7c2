/*
 * Keeps one shared bridge record, the activity and a table from class name to check function, and
 * answers the wrappers from it. ClassHandle goes through Validate, which wants Android and an
 * activity before it calls the check from the table, and turns an exception into a logged false.
 * Changing a table entry affects only checks still to run, since a handle already kept is not
 * checked again.
 */
#include "services/PluginHelper.h"

#include "platform/engine/Log.h"
#include "platform/engine/StaticReset.h"
#include "platform/sdk/FilePicker.h"
#include "platform/sdk/InstallReferrer.h"
#include "platform/sdk/SdkSettings.h"
#include "platform/sdk/Share.h"

#include <map>
#include <stdexcept>

namespace {

struct Bridge {
    std::optional<AndroidActivity> activity;
    std::map<std::string, PluginHelper::ValidateCall, std::less<>> classes;
};

Bridge StandInClasses() {
    Bridge bridge;
    bridge.classes = {{"com.velora.helper.Utils", &sdk::Share::Validate},
                      {"com.velora.helper.Picker", &sdk::FilePicker::Validate},
                      {"com.velora.helper.Referrer", &sdk::InstallReferrer::Validate}};
    return bridge;
}

Bridge& Current() {
    // Built on the first call, so it is ready whatever order the static objects of other files
    // start in.
    static Bridge bridge = StandInClasses();
    return bridge;
}

const engine::StaticReset::Entry resetStatics{&PluginHelper::ResetStatics};

std::string CallValidate(const std::string& className) {
    const auto found = Current().classes.find(className);
    if (found == Current().classes.end()) throw std::runtime_error("class not found: " + className);
    return found->second();
}

}  // namespace

const AndroidActivity* PluginHelper::Activity() {
    Bridge& bridge = Current();
    // Once made, the activity is returned even if the platform setting changes, so PackageName and
    // Validate ask IsAndroid again themselves.
    if (!bridge.activity && sdk::SdkSettings::IsAndroid()) bridge.activity = AndroidActivity{std::string(bundle)};
    return bridge.activity ? &*bridge.activity : nullptr;
}

const AndroidActivity* PluginHelper::AppContext() { return Activity(); }

std::string PluginHelper::PackageName() {
    const AndroidActivity* context = sdk::SdkSettings::IsAndroid() ? AppContext() : nullptr;
    return context ? context->packageName : std::string();
}

std::string PluginHelper::Authority() {
    const std::string package = PackageName();
    return package.empty() ? std::string() : package + ".provider";
}

bool PluginHelper::Validate(const std::string& className) {
    if (!sdk::SdkSettings::IsAndroid() || Activity() == nullptr) return false;
    try {
        const std::string answer = CallValidate(className);
        if (!answer.empty()) return true;
        engine::Log::Info("", "[PluginHelper] " + answer);
    } catch (const std::exception& e) {
        engine::Log::Error("", std::string("[PluginHelper] Validate ") + e.what());
    }
    return false;
}

// The pointer leads into the caller's own kept and lasts only until that optional is reset.
const PluginClass* PluginHelper::ClassHandle(std::optional<PluginClass>& kept, std::string_view className) {
    if (!kept && Validate(std::string(className))) kept = PluginClass{std::string(className)};
    return kept ? &*kept : nullptr;
}

void PluginHelper::RegisterClass(const std::string& className, ValidateCall validate) {
    Current().classes[className] = std::move(validate);
}

void PluginHelper::RemoveClass(const std::string& className) { Current().classes.erase(className); }

// Drops the activity too, so pointers Activity gave out earlier end here; handles kept by wrappers
// are theirs to reset.
void PluginHelper::ResetStatics() { Current() = StandInClasses(); }
