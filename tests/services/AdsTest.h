#pragma once
// The ad facade and the mediation adapter over the local ad network, with
// music playing on the null audio device. Every status step and every answer
// is recorded with the frame and the thread it came on.
#include "content/MusicManager.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Time.h"
#include "platform/net/Reachability.h"
#include "platform/sdk/AdNetwork.h"
#include "services/AdsManager.h"
#include "services/MediationAdsHelper.h"
#include "tests/content/sound_test_support.h"

#include <fmt/format.h>

#include <algorithm>
#include <optional>
#include <string>
#include <thread>
#include <vector>

class AdsTest : public SoundTest {
protected:
    void SetUp() override {
        SoundTest::SetUp();
        engine::Reachability::SetOverride(true);
        mainThread = std::this_thread::get_id();
        statusListening = AdsManager::OnStateChanged.Add(
            [this](AdType type, AdEvent event, const std::string& placement, const std::string& item) {
                statuses.push_back(fmt::format("{} {} {} {}", ToString(type), ToString(event), placement, item));
                statusTimes.push_back(engine::Time::unscaledTime());
                statusFrames.push_back(engine::Time::frameCount());
                offMain = offMain || std::this_thread::get_id() != mainThread;
            });
    }
    void TearDown() override {
        engine::Reachability::SetOverride(std::nullopt);
        SoundTest::TearDown();
    }

    // A quick network: loads in 0.5 s, ads of 2 s that close 1 s after.
    static sdk::LocalAdSettings Quick(bool worker = false) {
        sdk::LocalAdSettings settings;
        settings.loadSeconds = 0.5f;
        settings.adSeconds = 2.0f;
        settings.closeSeconds = 1.0f;
        settings.worker = worker;
        return settings;
    }

    // The facade and the adapter, started as the game starts them, after
    // `seconds` (by then the rewarded events are subscribed).
    void Start(const sdk::LocalAdSettings& settings, double seconds = 1.2) {
        sdk::AdNetwork::Configure(settings);
        engine::GameObject* services = engine::GameObject::Create("Services");
        services->AddComponent<AdsManager>();
        services->AddComponent<MediationAdsHelper>();
        AdsManager::Init();
        Run(seconds);
    }

    // A song playing on the music source.
    void PlayMusic() {
        engine::GameObject::Create("Music")->AddComponent<MusicManager>();
        MusicManager::Init({}, ToneClip("song", 60.0), true, 0.0f);
        RunFrames(1);
    }
    bool MusicPlaying() const { return MusicManager::AudioSourceReal()->isPlaying(); }

    // Frames for that much unscaled time; a worker-thread network has raised
    // all it was handed before each next frame.
    void Run(double seconds) {
        const double end = engine::Time::unscaledTime() + seconds;
        while (engine::Time::unscaledTime() < end) {
            RunFrames(1);
            sdk::AdNetwork::Flush();
        }
    }

    void Ask(const std::string& placement = "Home", const Velora::Data::ItemData* item = nullptr) {
        askedAt = engine::Time::frameCount();
        AdsManager::ShowVideoReward(
            [this](AdEvent result) {
                answers.push_back(result);
                answeredAt = engine::Time::frameCount();
                offMain = offMain || std::this_thread::get_id() != mainThread;
            },
            placement, item);
    }

    // The recorded steps of one ad type, from the show on, "<event> <placement>".
    std::vector<std::string> Steps(AdType type, std::size_t from = 0) const {
        std::vector<std::string> steps;
        const std::string prefix = std::string(ToString(type)) + " ";
        for (std::size_t i = from; i < statuses.size(); ++i)
            if (statuses[i].starts_with(prefix)) steps.push_back(statuses[i].substr(prefix.size()));
        return steps;
    }
    std::size_t Count(const std::string& status) const {
        return static_cast<std::size_t>(std::count(statuses.begin(), statuses.end(), status));
    }
    // Where that status was first recorded, or the end.
    std::size_t First(const std::string& status) const {
        return static_cast<std::size_t>(std::find(statuses.begin(), statuses.end(), status) - statuses.begin());
    }

    std::thread::id mainThread;
    std::vector<std::string> statuses;
    std::vector<double> statusTimes;
    std::vector<long> statusFrames;
    std::vector<AdEvent> answers;
    long askedAt = -1;
    long answeredAt = -1;
    bool offMain = false;

private:
    engine::Subscription statusListening;
};
