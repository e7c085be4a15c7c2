#pragma once
#include "platform/engine/Component.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Handle.h"
#include "platform/engine/StaticInstance.h"

#include <vector>

// A lives display: one picture per life left. No flow of the game drives it
// yet, so it keeps what the scene gives it.
class UIHeart : public engine::Component, public engine::StaticInstance<UIHeart> {
public:
    std::vector<engine::Handle<engine::GameObject>> heartImgs;
    std::vector<engine::Handle<engine::GameObject>> heartObjs;
    int heart = 0;

    static int Heart();
    // Ignored once the run is ending or ended.
    static void SetHeart(int value);
    static void DoInit();
    static void DoReborn();
    void Add(int value);

    void Visit(engine::FieldVisitor& v) override;

protected:
    void OnCreated() override;

private:
};
