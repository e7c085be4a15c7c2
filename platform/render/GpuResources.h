#pragma once
// GL objects the renderer made for meshes and textures. A name is freed only
// in the context that made it and only while that context is current, so an
// object that dies at any other time queues its names with its context. A
// lost context is simply dropped: its names died with it.
#include <cstdint>
#include <memory>
#include <vector>

namespace engine {

class GpuContext {
public:
    explicit GpuContext(std::uint64_t serial) : serial_(serial) {}

    std::uint64_t serial() const { return serial_; }
    void QueueBuffer(unsigned name);
    void QueueVertexArray(unsigned name);
    void QueueTexture(unsigned name);
    // Needs this context current.
    void DeletePending();
    std::size_t pendingCount() const { return buffers_.size() + vertexArrays_.size() + textures_.size(); }

private:
    std::uint64_t serial_;
    std::vector<unsigned> buffers_;
    std::vector<unsigned> vertexArrays_;
    std::vector<unsigned> textures_;
};

struct GpuMesh {
    std::shared_ptr<GpuContext> context;
    unsigned vertexArray = 0;
    unsigned vertexBuffer = 0;
    unsigned indexBuffer = 0;
    int indexCount = 0;
    std::uint64_t version = 0;
    // False when the data was not valid: drawn as nothing until the next edit.
    bool drawable = false;

    GpuMesh() = default;
    GpuMesh(const GpuMesh&) = delete;
    GpuMesh& operator=(const GpuMesh&) = delete;
    ~GpuMesh();
};

struct GpuTexture {
    std::shared_ptr<GpuContext> context;
    unsigned name = 0;
    std::uint64_t version = 0;
    // Filter and wrap as last set, so that a change is applied.
    int sampling = -1;

    GpuTexture() = default;
    GpuTexture(const GpuTexture&) = delete;
    GpuTexture& operator=(const GpuTexture&) = delete;
    ~GpuTexture();
};

}  // namespace engine
