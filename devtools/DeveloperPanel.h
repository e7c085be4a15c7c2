#pragma once

namespace engine {
class RectTransform;
}
class DebugMode;

// Developer mode and its panel: ten taps on the build version in the
// corner open it (developer builds only). While it is on, the panel shows
// the log under rows of tools (log sharing, auto play, screenshots, the ad
// tests, the level preview and segment jump, the content checks, the stage
// editor, the test stage list, unlocks, the flows, the first-run test and
// the difficulty), a corner tab folds it away, and the frame rate shows in
// the other corner.
class DeveloperPanel {
public:
    // The developer mode's own object, its tap target on the version label
    // of the interface root and the panel under the root.
    static DebugMode* Build(engine::RectTransform& root);
};
