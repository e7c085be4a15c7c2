#pragma once
// A unit quad (as Mesh::CreateQuad) showing a repeating texture that is clear
// but for a few texels, cut down to pieces round those texels. Drawn blended,
// it leaves the same pixels as the whole quad with the texture at the same uv
// scale and offset: a clear sample changes nothing. A software rasteriser
// pays for every pixel a surface covers, seen or not.
#include "platform/render/Mesh.h"
#include "platform/render/Texture.h"

#include <glm/vec2.hpp>
#include <glm/vec4.hpp>

#include <cstdint>
#include <memory>
#include <vector>

namespace engine {

class SparseQuad {
public:
    // The texels are copied here: later edits to the texture are not
    // followed. The pieces are found when first needed (a run that draws
    // nothing never looks for them).
    SparseQuad(const Texture& texture, glm::vec2 scale);
    ~SparseQuad();
    SparseQuad(const SparseQuad&) = delete;
    SparseQuad& operator=(const SparseQuad&) = delete;

    // The pieces for the texture at `offset` (uv units, as a material's
    // texture offset); the mesh's uvs are the texture's own, so it is drawn
    // with no uv scale or offset. They are cut when the mesh is next read or
    // drawn: a run that draws nothing does not cut them every frame.
    void Scroll(glm::vec2 offset);
    const std::shared_ptr<Mesh>& mesh() const {
        Refresh();
        return mesh_;
    }
    // The same mesh, as yet uncut: for a renderer, before whose draws
    // RefreshAll cuts it.
    const std::shared_ptr<Mesh>& drawnMesh() const { return mesh_; }
    // Cuts the pieces of every quad scrolled since: the renderer calls it
    // before it draws.
    static void RefreshAll();

    // Rectangles of one repeat in texels (low x, low y, high x, high y),
    // outside which a filtered sample of the texture is clear. No two touch,
    // across repeats too: a pixel is never blended twice.
    const std::vector<glm::vec4>& pieces() const;

private:
    void Refresh() const;

    glm::vec2 size_;
    glm::vec2 scale_;
    // The texture's texels until the pieces are found from them.
    mutable std::vector<std::uint8_t> texels_;
    mutable std::vector<glm::vec4> pieces_;
    std::shared_ptr<Mesh> mesh_;
    glm::vec2 offset_{0.0f};
    mutable bool pending_ = true;
};

}  // namespace engine
