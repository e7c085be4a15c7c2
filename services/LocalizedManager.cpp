#include "services/LocalizedManager.h"

#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/engine/StaticReset.h"
#include "ui/UILocalizedText.h"

#include <algorithm>

std::map<std::string, std::string> LocalizedManager::localizedData;
std::string LocalizedManager::stringCode;
std::vector<engine::Handle<UILocalizedText>> LocalizedManager::uiTextList;
engine::Handle<LocalizedManager> LocalizedManager::instanceHandle;

namespace {
constexpr std::string_view BasePrefix = "base_";

const bool registered = [] {
    engine::StaticReset::Register(&LocalizedManager::ResetStatics);
    return true;
}();

std::string WithoutBase(std::string text) {
    for (auto at = text.find(BasePrefix); at != std::string::npos; at = text.find(BasePrefix, at)) {
        text.erase(at, BasePrefix.size());
    }
    return text;
}
}  // namespace

void LocalizedManager::ResetStatics() {
    (void)registered;
    localizedData.clear();
    stringCode.clear();
    uiTextList.clear();
    instanceHandle.Reset();
}

void LocalizedManager::OnCreated() {
    // A second manager stays inert.
    if (!instanceHandle) instanceHandle = this;
}

std::string LocalizedManager::Key(const std::string& key, const engine::GameObject* target) {
    if (localizedData.empty()) return "...";
    if (const auto found = localizedData.find(key); found != localizedData.end()) return found->second;
    std::string shown = WithoutBase(key);
    std::string line = shown + " not found " + stringCode;
    if (target != nullptr) line += " " + target->name();
    engine::Log::Warning("LocalizationHelper", line);
    return shown;
}

void LocalizedManager::Register(UILocalizedText& label) {
    const engine::Handle<UILocalizedText> handle(&label);
    if (std::find(uiTextList.begin(), uiTextList.end(), handle) == uiTextList.end()) uiTextList.push_back(handle);
}

void LocalizedManager::UpdateText(UILocalizedText& label) {
    // An empty key leaves the label alone.
    if (label.Key().empty()) return;
    label.SetText(Key(label.Key(), &label.gameObject()));
}

void LocalizedManager::UpdateAllText() {
    for (const engine::Handle<UILocalizedText>& handle : uiTextList) {
        if (UILocalizedText* label = handle.Get()) UpdateText(*label);
    }
}
