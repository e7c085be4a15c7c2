#pragma once
// A stage's id, name and description from the path of a song picked on the device.
#include "core/StageData.h"

#include <string>
#include <string_view>

class FileUtils {
public:
    // The last part of the path before its first ".", trimmed; "" when the
    // last part has no ".".
    static std::string GetNameByPath(std::string_view pathOrUrl);
    // As GetNameByPath with " - ", "-" and " " turned into "_".
    static std::string GetIdByPath(std::string_view pathOrUrl);
    // text with every character but letters, digits, "_" and "-" turned into
    // "_", cut to maxPlainName: a safe file name for any text, never an empty
    // one for non-empty text.
    static std::string PlainName(std::string_view text);
    static constexpr std::size_t maxPlainName = 200;
    // Name, description, id and one Easy track with the given files.
    static Velora::Data::StageData& UpdateInfo(Velora::Data::StageData& stageData, const std::string& pathOrUrlMp3,
                                               const std::string& pathOrUrlMid);
};
