/*
 * Shows the Android file picker and turns its answer into an event. PickFile opens it, and the
 * callback goes through the helper that asked to raise OnPickCompleted or OnPickFailed. Both
 * events and the class handle are static and last until ResetStatics.
 */
#include "services/PickerHelper.h"

#include "platform/engine/Handle.h"
#include "platform/engine/Log.h"
#include "platform/engine/StaticReset.h"
#include "platform/sdk/FilePicker.h"
#include "platform/sdk/SdkSettings.h"

std::optional<PluginClass> PickerHelper::ajc;
engine::Event<const std::string&> PickerHelper::OnPickCompleted;
engine::Event<const std::string&> PickerHelper::OnPickFailed;

namespace {
const engine::StaticReset::Entry resetStatics{&PickerHelper::ResetStatics};
}  // namespace

void PickerHelper::PickFile(const std::string& title, const std::string& fileType, bool copyToLocal,
                            const std::string& fileNameCopyToLocal) {
    if (!sdk::SdkSettings::IsAndroid() || !PluginHelper::ClassHandle(ajc, javaClass)) return;
    // Each of these early returns is silent: neither event is raised, so a caller must not count
    // on an answer to every call.
    if (instance() == nullptr || PluginHelper::Activity() == nullptr) return;
    // The answer goes to the picker that asked, if it is still there.
    const engine::Handle<PickerHelper> asking(instance());
    sdk::FilePicker::Show({title, fileType, copyToLocal, fileNameCopyToLocal}, [asking](const sdk::PickAnswer& answer) {
        PickerHelper* self = asking.Get();
        // The helper may be gone by the time the player has chosen; the answer is then dropped and
        // no event is raised.
        if (self == nullptr) return;
        if (answer.picked) self->OnPickerComplete(answer.text);
        else self->OnPickerFailure(answer.text);
    });
}

void PickerHelper::SetListener() {
    if (!sdk::SdkSettings::IsAndroid() || !PluginHelper::ClassHandle(ajc, javaClass)) return;
    // The stand-in answers through Show's callback; the names are those the device's picker calls.
    engine::Log::Info("", "[PluginHelper] Picker answers to Picker.PickeCompleted and Picker.PickerFailed");
}

void PickerHelper::OnPickerComplete(const std::string& data) {
    OnPickCompleted.Invoke(data);
    engine::Log::Info("", "[PluginHelper] " + data);
}

void PickerHelper::OnPickerFailure(const std::string& data) {
    OnPickFailed.Invoke(data);
    engine::Log::Info("", "[PluginHelper] " + data);
}

void PickerHelper::ResetStatics() {
    ajc.reset();
    // Listeners are dropped here and have to subscribe again after a reset.
    OnPickCompleted.Clear();
    OnPickFailed.Clear();
}
