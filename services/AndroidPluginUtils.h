#pragma once
// Static share calls into the Android share sheet. Off Android, or while
// the class fails its check, nothing happens.
#include "services/PluginHelper.h"

#include <optional>
#include <string>
#include <string_view>

class AndroidPluginUtils {
public:
    static constexpr std::string_view javaClass = "com.velora.helper.Utils";
    static std::optional<PluginClass> ajc;

    // A text share for an empty filePath, else a file share.
    static void Share(const std::string& title, const std::string& shareSubject, const std::string& shareMessage,
                      const std::string& filePath, const std::string& fileType);
    static void ResetStatics();
};
