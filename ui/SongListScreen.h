#pragma once

namespace engine {
class RectTransform;
}
class PopupStage;

// The song list, the main screen between runs: the title, the view
// switches and the snapping column of song rows cloned from one template.
class SongListScreen {
public:
    static PopupStage* Build(engine::RectTransform& root);
};
