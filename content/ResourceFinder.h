#pragma once
// Finds a packaged resource by the name the game asks for: a path under the
// resources folder whose extension may be left out ("tracks/song12_Easy" is
// the clip "tracks/song12_Easy.mp3").
#include <string>
#include <string_view>

enum class ResourceKind { Text, Audio };

class ResourceFinder {
public:
    // The file's path, or "" when there is none or the name would leave the
    // resources folder.
    static std::string Find(std::string_view name, ResourceKind kind);
};
