#pragma once
// Shared set-up of the song-file tests: a scratch data folder and resources
// folder, the FileExtend and MidiHelper components, an optional scripted
// network pumped once per frame, and callbacks that record their answers.
#include "content/FileExtend.h"
#include "content/FileStatus.h"
#include "content/MidiHelper.h"
#include "platform/engine/Application.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Paths.h"
#include "platform/net/FakeWeb.h"
#include "platform/net/Reachability.h"
#include "platform/net/WebRequest.h"
#include "tests/support/GameTest.h"
#include "tests/support/TestFolder.h"

#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <thread>
#include <vector>

// Every answer a loader gave, so that tests can check it came exactly once.
template <class T>
struct Captured {
    int calls = 0;
    T value{};
    FileStatus status = FileStatus::Download;
    std::string error;

    LoadCallback<T> Callback() {
        return [this](T v, FileStatus s, const std::string& e) {
            ++calls;
            value = std::move(v);
            status = s;
            error = e;
        };
    }
};

struct CapturedDownload {
    int calls = 0;
    std::string path;
    FileStatus status = FileStatus::Download;
    std::string error;

    DownloadCallback Callback() {
        return [this](const std::string& p, FileStatus s, const std::string& e) {
            ++calls;
            path = p;
            status = s;
            error = e;
        };
    }
};

struct CapturedNotes {
    int calls = 0;
    NoteList notes;
    FileStatus status = FileStatus::Download;
    std::string error;

    MidiHelper::NotesCallback Callback() {
        return [this](const NoteList& n, FileStatus s, const std::string& e) {
            ++calls;
            notes = n;
            status = s;
            error = e;
        };
    }
};

class ContentTest : public GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        std::filesystem::create_directories(dataDir());
        std::filesystem::create_directories(resourcesDir() / "tracks");
        std::filesystem::create_directories(outsideDir());
        engine::Paths::SetPersistentDataPath(dataDir().string());
        engine::Paths::SetResourcesPath(resourcesDir().string());
        engine::Reachability::SetOverride(true);
        engine::GameObject* managers = engine::GameObject::Create("Managers");
        fileExtend = managers->AddComponent<FileExtend>();
        midiHelper = managers->AddComponent<MidiHelper>();
    }

    void TearDown() override {
        engine::WebRequest::SetTransport(nullptr);
        engine::Reachability::SetOverride(std::nullopt);
        GameTest::TearDown();
        engine::Paths::Reset();
    }

    // A scripted network, stepped once per frame like the real loop would.
    std::shared_ptr<engine::FakeWeb> InstallFakeWeb() {
        auto fake = std::make_shared<engine::FakeWeb>();
        engine::WebRequest::SetTransport(fake);
        engine::Application::Instance().AddSystem(engine::FrameStage::Input, [] { engine::WebRequest::PumpAll(); });
        return fake;
    }

    void Start(engine::Routine routine) { fileExtend->StartRoutine(std::move(routine)); }

    // Runs frames until done() holds or some real seconds have passed: file
    // and network work runs on worker threads in real time, so each frame
    // gives them a moment (enough that a 10 s stall limit is over a real
    // second away).
    template <class Done>
    bool RunUntil(Done done, double realSeconds = 10.0) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(realSeconds);
        while (!done() && std::chrono::steady_clock::now() < deadline) {
            RunFrames(1);
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return done();
    }

    std::filesystem::path scratchDir() const { return root; }
    std::filesystem::path dataDir() const { return root / "data"; }
    std::filesystem::path resourcesDir() const { return root / "resources"; }
    std::filesystem::path outsideDir() const { return root / "outside"; }
    std::string DataPath(const std::string& name) const { return (dataDir() / name).string(); }

    static void WriteFile(const std::filesystem::path& path, const std::string& bytes) {
        std::filesystem::create_directories(path.parent_path());
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    }
    static void WriteFile(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes) {
        WriteFile(path, std::string(bytes.begin(), bytes.end()));
    }
    static std::string ReadFile(const std::filesystem::path& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    static bool Exists(const std::filesystem::path& path) { return std::filesystem::exists(path); }
    static std::string Text(const std::vector<std::uint8_t>& bytes) { return std::string(bytes.begin(), bytes.end()); }

    FileExtend* fileExtend = nullptr;
    MidiHelper* midiHelper = nullptr;

private:
    const TestFolder folder{"velora-content"};
    const std::filesystem::path& root = folder.path();
};
