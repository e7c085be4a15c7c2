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
    // Name, description, id and one Easy track with the given files.
    static Velora::Data::StageData& UpdateInfo(Velora::Data::StageData& stageData, const std::string& pathOrUrlMp3,
                                               const std::string& pathOrUrlMid);
};
