#pragma once

namespace engine {
class RectTransform;
}
class DebugMode;

// Developer mode and its panel: ten taps on the build version in the
// corner open it (developer builds only), and the panel shows the log with
// the SendLog, AutoPlay, Screenshot, remote data and ad test buttons above it
// while it is on.
class DeveloperPanel {
public:
    // The developer mode's own object, its tap target on the version label
    // of the interface root and the panel under the root.
    static DebugMode* Build(engine::RectTransform& root);
};
