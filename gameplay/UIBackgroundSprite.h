/*
 * Holds the picture lists, the two images they appear on and the index of the current choice. The
 * main list governs the choice: while it is empty, the member Set does nothing, even if the other
 * lists have entries.
 */
#pragma once
#include "platform/engine/Component.h"
#include "platform/engine/Handle.h"
#include "platform/ui/Image.h"
#include "platform/ui/Sprite.h"
#include "platform/engine/StaticInstance.h"

#include <functional>
#include <memory>
#include <vector>

// The menu's background picture: it crossfades to the picture of the chosen
// stage; several stages share one picture.
class UIBackgroundSprite : public engine::Component, public engine::StaticInstance<UIBackgroundSprite> {
public:
    std::unique_ptr<engine::Component> Clone() const override { return nullptr; }
    using SpriteList = std::vector<std::shared_ptr<engine::Sprite>>;
    engine::Handle<engine::Image> spriteRendererMain;
    engine::Handle<engine::Image> spriteRendererSub;
    // Main and sub are read with one index and thumbnails wrap by their own length, so keep all
    // three in the same order and of equal length.
    SpriteList spritesListMain, spritesListSub, spritesListThumb;
    // Where a fade in ends, for both images; a new value counts from the next change on.
    float spriteAlpha = 1.0f;
    int currentIndex = -1;

    static void Set(int index, int step);
    void Set(int index, float timeAnimation, float timeDelay, std::function<void()> onHide, std::function<void()> onDone);
    void Next(float timeAnimation, float timeDelay = 0.1f);
    // Null when there is no instance or no thumbnail.
    static std::shared_ptr<engine::Sprite> GetByIndex(int index, int step);

protected:
    void OnCreated() override;
    void OnFirstFrame() override;

private:
    void Change(int index, float timeAnimation, float timeDelay, std::function<void()> onHide, std::function<void()> onDone);
    static void Crossfade(engine::Image& image, const std::shared_ptr<engine::Sprite>& sprite, float alpha,
                          float timeAnimation, float timeDelay, bool stopRunning, std::function<void()> onHide,
                          std::function<void()> onDone);
};
