/*
 * Turns game time into a scroll offset and writes it to the sparse quad if one is set, otherwise
 * to the renderer's shared material. The offset found on the material at creation is kept, and
 * disabling puts it back. Frames whose offset is unchanged write nothing.
 */
#include "gameplay/BackgroundLoop.h"

#include "platform/engine/GameObject.h"
#include "platform/engine/Time.h"

void BackgroundLoop::OnCreated() {
    if (!meshRenderer) meshRenderer = gameObject().GetComponent<engine::MeshRenderer>();
    if (engine::MeshRenderer* renderer = meshRenderer.Get())
        if (renderer->sharedMaterial()) organicOffset = renderer->sharedMaterial()->mainTextureOffset;
    offset = organicOffset;
}

// A lone positive speed leaves the other axis at its starting offset; other mixes count both from
// zero. With y speed 0.1 alone, five seconds give y = 0.5.
glm::vec2 BackgroundLoop::OffsetAt(float time) const {
    if (scrollXSpeed > 0.0f && scrollYSpeed == 0.0f) return {time * scrollXSpeed, organicOffset.y};
    if (scrollXSpeed == 0.0f && scrollYSpeed > 0.0f) return {organicOffset.x, time * scrollYSpeed};
    return {time * scrollXSpeed, time * scrollYSpeed};
}

void BackgroundLoop::OnFrame() {
    // The offset follows the clock alone: the first frame shown catches up.
    if (RestsUnseen()) return;
    const glm::vec2 next = OffsetAt(static_cast<float>(engine::Time::time()));
    if (next == offset) return;
    offset = next;
    Apply();
}

void BackgroundLoop::OnDisabled() {
    offset = organicOffset;
    Apply();
}

void BackgroundLoop::Apply() {
    if (sparseQuad) {
        sparseQuad->Scroll(offset);
        return;
    }
    engine::MeshRenderer* renderer = meshRenderer.Get();
    // The shared material: every renderer using it scrolls together.
    if (renderer && renderer->sharedMaterial()) renderer->sharedMaterial()->mainTextureOffset = offset;
}
