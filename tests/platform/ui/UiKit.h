#pragma once
// A canvas at the 1080 x 1920 reference on a screen of the same size, every
// static reset around each test, frames run without a backend.
#include "platform/engine/Application.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/StaticReset.h"
#include "platform/input/Input.h"
#include "platform/input/Screen.h"
#include "platform/tween/TweenManager.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UiBuilder.h"
#include "platform/ui/UiSystem.h"

#include <gtest/gtest.h>

#include <vector>

namespace uikit {

class UiKitTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    static void RunFrames(int n) {
        for (int i = 0; i < n; ++i) engine::Application::Instance().RunFrame();
    }
    // One frame with these touches as the backend's input.
    static void Touch(engine::TouchPhase phase, glm::vec2 at) {
        engine::InputFrame frame;
        frame.touches.push_back(engine::Touch{0, at, glm::vec2(0.0f), phase});
        engine::Input::SetFrame(frame);
    }
    // A press, moves and a release, one frame each, through the frame loop.
    static void Gesture(const std::vector<glm::vec2>& path);

    // A rectangle of a size about the middle of its parent (the canvas by default).
    engine::RectTransform* Rect(const char* name, glm::vec2 size, glm::vec2 at = glm::vec2(0.0f),
                                engine::RectTransform* parent = nullptr) {
        return engine::UiBuilder::Node(parent ? *parent : *root, name, {engine::Anchor::Centre, size, at});
    }

    engine::RectTransform* root = nullptr;
    engine::Canvas* canvas = nullptr;
};

}  // namespace uikit
