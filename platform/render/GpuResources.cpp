/*
 * Collects the GL names of dead meshes and textures so that they can be deleted later in one go.
 * The destructors make no GL calls and only queue names, so they may run with no context current;
 * DeletePending does the deleting and needs the context current.
 */
#include "platform/render/GpuResources.h"

#include "platform/render/GlFunctions.h"

namespace engine {

// Zero means no object was made, and dropping it keeps an empty list a sure sign that there is
// nothing to delete.
void GpuContext::QueueBuffer(unsigned name) {
    if (name != 0) buffers_.push_back(name);
}

void GpuContext::QueueVertexArray(unsigned name) {
    if (name != 0) vertexArrays_.push_back(name);
}

void GpuContext::QueueTexture(unsigned name) {
    if (name != 0) textures_.push_back(name);
}

void GpuContext::DeletePending() {
    if (!vertexArrays_.empty()) glDeleteVertexArrays(static_cast<GLsizei>(vertexArrays_.size()), vertexArrays_.data());
    if (!buffers_.empty()) glDeleteBuffers(static_cast<GLsizei>(buffers_.size()), buffers_.data());
    if (!textures_.empty()) glDeleteTextures(static_cast<GLsizei>(textures_.size()), textures_.data());
    // Emptied so that no name is deleted twice: GL may hand a freed name out again.
    vertexArrays_.clear();
    buffers_.clear();
    textures_.clear();
}

GpuMesh::~GpuMesh() {
    if (!context) return;
    context->QueueVertexArray(vertexArray);
    context->QueueBuffer(vertexBuffer);
    context->QueueBuffer(indexBuffer);
}

GpuTexture::~GpuTexture() {
    if (context) context->QueueTexture(name);
}

}  // namespace engine
