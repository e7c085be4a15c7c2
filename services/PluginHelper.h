#pragma once
// The bridge to the game's own Android classes: the current activity and
// application context, the package name, and the check every class passes
// once before first use (its static "Validate" must answer a non-empty
// text). The classes here are the local stand-ins of platform/sdk; a class
// that is not registered is missing, as on a device without it.
#include <functional>
#include <optional>
#include <string>
#include <string_view>

// The current activity (and, as the same object here, the application context).
struct AndroidActivity {
    std::string packageName;
};

// A validated class: the wrappers keep one after the first passed check.
struct PluginClass {
    std::string name;
};

class PluginHelper {
public:
    // Answers the class's "Validate"; throws when the class cannot be called.
    using ValidateCall = std::function<std::string()>;

    // The application identifier.
    static constexpr std::string_view bundle = "com.velora.test";

    // Only on Android; kept once present.
    static const AndroidActivity* Activity();
    static const AndroidActivity* AppContext();
    // "" off Android.
    static std::string PackageName();
    // The file-provider authority: the package name and ".provider"; "" off Android.
    static std::string Authority();
    static bool Validate(const std::string& className);

    // The class handle of a wrapper: made and kept once Validate passes; a
    // failed check is tried again on the next use. Null while it fails.
    static const PluginClass* ClassHandle(std::optional<PluginClass>& kept, std::string_view className);

    // The classes the bridge reaches; tests take one away or change its answer.
    static void RegisterClass(const std::string& className, ValidateCall validate);
    static void RemoveClass(const std::string& className);
    static void ResetStatics();
};
