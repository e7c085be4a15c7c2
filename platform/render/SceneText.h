#pragma once
// A line of text standing in the 3D scene: glyphs from the interface atlas on
// quads in the object's XY plane, centred on the object, unlit and blended,
// tinted by `color`. With faceCamera it turns to the main camera every frame.
// The quads live in a MeshRenderer on the same object, rebuilt only when the
// text or its size changes.
#include "platform/engine/Component.h"

#include <glm/vec4.hpp>

#include <memory>
#include <string>

namespace engine {

class MeshRenderer;

class SceneText : public Component {
public:
    SceneText() = default;
    SceneText(const SceneText& other);
    std::unique_ptr<Component> Clone() const override { return std::make_unique<SceneText>(*this); }

    std::string text;
    glm::vec4 color{1.0f};
    // Height of a line in world units.
    float characterSize = 0.5f;
    // Pixel size the glyphs are rasterised at.
    int fontSize = 48;
    bool faceCamera = true;
    int sortingOrder = 100;

    // Brings the quads, tint and facing up to date at once (the frame does it
    // itself after every update).
    void Refresh();
    // Width and height of the laid out line in world units.
    float width() const { return width_; }
    float height() const { return height_; }
    // Characters drawn in the last build.
    int glyphCount() const { return glyphCount_; }
    MeshRenderer* renderer() const;

protected:
    void OnCreated() override;
    void OnLateFrame() override;

private:
    void Rebuild();
    std::string builtText_;
    float builtSize_ = -1.0f;
    int builtFontSize_ = -1;
    float width_ = 0.0f;
    float height_ = 0.0f;
    int glyphCount_ = 0;
};

}  // namespace engine
