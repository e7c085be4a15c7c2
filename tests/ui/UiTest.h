#pragma once
// The shared game-test fixture under this folder's name, and an interface
// root with its 1080 x 1920 canvas for the tests that animate.
#include "platform/engine/Application.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/StaticReset.h"
#include "platform/input/Screen.h"
#include "platform/store/Preferences.h"
#include "platform/tween/TweenManager.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/RectTransform.h"
#include "tests/support/GameTest.h"
#include "ui/UIManager.h"

#include <algorithm>
#include <string>
#include <vector>

using UiTest = GameTest;

class UiRootTest : public GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        engine::Screen::SetSize(1080, 1920);
        engine::GameObject* object = engine::GameObject::Create("UI");
        root = object->AddComponent<engine::RectTransform>();
        object->AddComponent<engine::Canvas>();
        manager = object->AddComponent<UIManager>();
        RunFrames(1);
    }

    engine::RectTransform* root = nullptr;
    UIManager* manager = nullptr;
};
