#pragma once
// The device stand-ins' tests: a data folder of the test's own (its
// keychain beside it), every static back to its start, and a helper that
// drains the main-thread queue until a worker's answer has arrived.
#include "platform/engine/MainThreadDispatcher.h"
#include "platform/engine/Paths.h"
#include "platform/engine/StaticReset.h"
#include "tests/support/TestFolder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>

class DeviceSdkTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::StaticReset::ResetAll();
        dataDir = folder.File("data");
        std::filesystem::create_directories(dataDir);
        engine::Paths::SetPersistentDataPath(dataDir);
    }
    void TearDown() override { engine::StaticReset::ResetAll(); }

    // Drains until done holds, for at most ten seconds of real time.
    static bool DrainUntil(const std::function<bool()>& done) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!done() && std::chrono::steady_clock::now() < end) {
            engine::MainThreadDispatcher::Drain();
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return done();
    }

    // An executable script standing in for a desktop program.
    std::string Script(const std::string& name, const std::string& body) const {
        const std::string path = folder.File(name);
        std::ofstream(path) << "#!/bin/sh\n" << body << "\n";
        std::filesystem::permissions(path, std::filesystem::perms::owner_all);
        return path;
    }

    static std::string ReadFile(const std::string& path) {
        std::ifstream in(path);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    TestFolder folder{"velora-devices"};
    std::string dataDir;
};
