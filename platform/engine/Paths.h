#pragma once
// Where the game reads packaged content and keeps its own files.
#include <string>

namespace engine {

class Paths {
public:
    // Names the packaged content folder when no one has set it.
    static constexpr const char* ResourcesVariable = "VELORA_RESOURCES";

    static const std::string& persistentDataPath();
    static void SetPersistentDataPath(std::string path);
    // Files the game can fetch or make again (downloads, their copies):
    // deleting the folder loses nothing else. Unset: the data folder itself.
    static std::string cachePath();
    static void SetCachePath(std::string path);
    // Files that outlive a reset of the data folder (the device keychain).
    // Unset: beside the data folder, "<data folder>.state".
    static std::string statePath();
    static void SetStatePath(std::string path);
    // The folder set by the program, else the one FindResources answers.
    static const std::string& resourcesPath();
    static void SetResourcesPath(std::string path);
    // $VELORA_RESOURCES, else "resources" next to the program (a build
    // tree), else "../share/velora/resources" from it (an installed game).
    // Never the working folder: when nothing is found, the first place
    // looked at next to the program, so errors name a real path.
    static std::string FindResources(const std::string& programFolder);
    // The folder of the running program's file.
    static std::string programFolder();
    static std::string temporaryPath();
    static void Reset();
};

}  // namespace engine
