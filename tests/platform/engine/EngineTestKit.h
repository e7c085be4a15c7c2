#pragma once
// Shared pieces of the engine tests: a fixed-step backend, a component that
// writes its callbacks into a journal, and a fixture that resets all statics.
#include "platform/engine/Application.h"
#include "platform/engine/Backend.h"
#include "platform/engine/Component.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/StaticReset.h"
#include "platform/input/Input.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace enginetest {

using Journal = std::vector<std::string>;

class FixedBackend : public engine::Backend {
public:
    explicit FixedBackend(Journal* journal = nullptr, double delta = 1.0 / 60.0)
        : journal_(journal), delta_(delta) {}

    bool Init() override {
        Note("init");
        return initOk;
    }
    double NextFrameDelta() override { return delta_; }
    void PollInput(engine::InputFrame& frame) override {
        Note("input");
        frame = nextInput;
        nextInput = {};
    }
    void Render() override { Note("render"); }
    void EndFrame() override { Note("endframe"); }
    void Shutdown() override { Note("shutdown"); }
    bool IsHeadless() const override { return true; }

    void SetDelta(double delta) { delta_ = delta; }

    bool initOk = true;
    bool recordAll = true;
    engine::InputFrame nextInput;

private:
    void Note(const char* what) {
        if (journal_ != nullptr && recordAll) journal_->push_back(what);
    }

    Journal* journal_;
    double delta_;
};

// Writes "<tag>:<callback>" for every callback it gets.
class Probe : public engine::Component {
public:
    Probe(Journal& journal, std::string tag) : journal_(&journal), tag_(std::move(tag)) {}

    bool writeFrames = true;
    bool writeFixed = false;

protected:
    void OnCreated() override { Note("created"); }
    void OnEnabled() override { Note("enabled"); }
    void OnDisabled() override { Note("disabled"); }
    void OnFirstFrame() override { Note("first"); }
    void OnFrame() override {
        if (writeFrames) Note("frame");
    }
    void OnLateFrame() override {
        if (writeFrames) Note("late");
    }
    void OnFixedStep() override {
        if (writeFixed) Note("fixed");
    }
    void OnAppPause(bool paused) override { Note(paused ? "pause" : "resume"); }
    void OnAppQuit() override { Note("quit"); }
    void OnDestroyed() override { Note("destroyed"); }

    void Note(const char* what) { journal_->push_back(tag_ + ":" + what); }

private:
    Journal* journal_;
    std::string tag_;
};

// Collects log lines ("[Tag] text") for the duration of a test.
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    bool Contains(std::string_view text) const {
        for (const std::string& line : lines) {
            if (line.find(text) != std::string::npos) return true;
        }
        return false;
    }
    std::vector<std::string> lines;

private:
    std::uint64_t id_ = 0;
};

class EngineTest : public ::testing::Test {
protected:
    // Outlives the components of a test: TearDown destroys them, and they write here.
    Journal journal;

    void SetUp() override { engine::StaticReset::ResetAll(); }
    void TearDown() override { engine::StaticReset::ResetAll(); }

    // Installs a fixed-step backend writing into journal (if given).
    FixedBackend& UseBackend(Journal* journal = nullptr, double delta = 1.0 / 60.0) {
        auto backend = std::make_unique<FixedBackend>(journal, delta);
        FixedBackend& ref = *backend;
        engine::Application::Instance().SetBackend(std::move(backend));
        return ref;
    }

    static void Frames(int count) {
        for (int i = 0; i < count; ++i) engine::Application::Instance().RunFrame();
    }
};

}  // namespace enginetest
