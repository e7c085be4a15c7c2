#pragma once

#include <memory>

namespace engine {
class RectTransform;
struct Sprite;
}  // namespace engine
class PopupStage;

// The song list, the main screen between runs: the title, the view
// switches and the snapping column of song rows cloned from one template.
class SongListScreen {
public:
    static PopupStage* Build(engine::RectTransform& root);
};
