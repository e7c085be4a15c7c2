#pragma once
// Opens the system file picker and hands its answer on: the picked file's
// path (a local copy when one was asked for) to OnPickCompleted, the
// picker's message to OnPickFailed.
#include "platform/engine/Component.h"
#include "platform/engine/Event.h"
#include "platform/engine/StaticInstance.h"
#include "services/PluginHelper.h"

#include <optional>
#include <string>
#include <string_view>

class PickerHelper : public engine::Component, public engine::StaticInstance<PickerHelper> {
public:
    static constexpr std::string_view javaClass = "com.velora.helper.Picker";
    static std::optional<PluginClass> ajc;
    static engine::Event<const std::string&> OnPickCompleted;
    static engine::Event<const std::string&> OnPickFailed;

    // On Android, once the class passed its check and a picker component is
    // in the scene; otherwise nothing. fileType is a MIME pattern ("audio/*").
    static void PickFile(const std::string& title, const std::string& fileType, bool copyToLocal,
                         const std::string& fileNameCopyToLocal);
    static void SetListener();

    void OnPickerComplete(const std::string& data);
    void OnPickerFailure(const std::string& data);

    static void ResetStatics();

protected:
    void OnCreated() override { SetInstance(this); }
};
