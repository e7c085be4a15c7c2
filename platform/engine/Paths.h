#pragma once
// Where the game reads packaged content and keeps its own files.
#include <string>

namespace engine {

class Paths {
public:
    static const std::string& persistentDataPath();
    static void SetPersistentDataPath(std::string path);
    static const std::string& resourcesPath();
    static void SetResourcesPath(std::string path);
    static std::string temporaryPath();
    static void Reset();
};

}  // namespace engine
