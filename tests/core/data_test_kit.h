#pragma once
// Shared by the data tests: a fresh data folder per test, packaged content
// from tests/fixtures/csv/resources, small stage builders and a scene with
// the data manager.
#include "core/DataManager.h"
#include "core/GameStateManager.h"
#include "core/StageDatas.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Paths.h"
#include "tests/support/GameTest.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

class DataTest : public GameTest {
protected:
    void SetUp() override {
        // The data folder is the shared fixture's, removed with it.
        GameTest::SetUp();
        engine::Paths::SetResourcesPath(std::string(GAME_FIXTURES_DIR) + "/csv/resources");
    }
    void TearDown() override {
        GameTest::TearDown();
        engine::Paths::Reset();
    }

    std::string DataFile(const std::string& name) const { return dataDir + "/" + name; }
    std::string SavePath() const { return DataFile("GameData.gd"); }
    bool Exists(const std::string& path) const { return std::filesystem::exists(path); }

    static std::string ReadText(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        std::ostringstream out;
        out << in.rdbuf();
        return out.str();
    }
    static void WriteText(const std::string& path, const std::string& bytes) {
        std::ofstream(path, std::ios::binary) << bytes;
    }

    static std::shared_ptr<Velora::Data::StageData> Stage(const std::string& id, int index, bool unlocked = false) {
        auto stage = std::make_shared<Velora::Data::StageData>(LevelMode::Easy);
        stage->id = id;
        stage->name = "Song " + id;
        stage->index = index;
        stage->isUnlocked = unlocked;
        return stage;
    }
    static std::shared_ptr<StageDatas> Catalogue(std::initializer_list<std::shared_ptr<Velora::Data::StageData>> stages) {
        auto catalogue = std::make_shared<StageDatas>();
        catalogue->list.assign(stages.begin(), stages.end());
        return catalogue;
    }

    // The data manager first, then the state manager: their background
    // callbacks run in that order.
    DataManager* BuildScene() {
        engine::GameObject* root = engine::GameObject::Create("GameManager");
        DataManager* manager = root->AddComponent<DataManager>();
        root->AddComponent<GameStateManager>();
        return manager;
    }
    // Runs DOLoad to its end; answers the frames it took (-1: did not end).
    int Load(DataManager& manager, int maxFrames = 20) {
        manager.StartRoutine(DataManager::DOLoad());
        for (int frame = 1; frame <= maxFrames; ++frame) {
            RunFrames(1);
            if (DataManager::IsLoaded()) return frame;
        }
        return -1;
    }
};
