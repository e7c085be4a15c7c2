/*
 * Carries a stage from a test to the loader and records what comes back. A test fills routes or
 * writes files, builds a stage with Track and Stage, and hands it over through Start or
 * LoadToAnswer; frames then drive the loader, the state changes and the audio clock until the
 * answer is filled. The server answers on threads of its own, so its routes and closing flag are
 * shared under one mutex, and a condition variable wakes the bodies that wait.
 */
#pragma once
// Shared set-up of the stage-loader tests: the scene the loader drives
// (state, music, loading screen, toast, running level), a stand-in for the
// running level that reports Ready, packaged and cached song files built in
// code, and a loopback HTTP server whose routes the test fills.
#include "content/LoadGameContent.h"
#include "content/MusicManager.h"
#include "core/GameStateManager.h"
#include "core/StageData.h"
#include "core/TrackData.h"
#include "level/LevelManager.h"
#include "platform/audio/AudioMixer.h"
#include "platform/audio/NullAudioDevice.h"
#include "platform/engine/Subscription.h"
#include "platform/media/MidiWriter.h"
#include "services/AnalyticsManager.h"
#include "tests/content/files_test_support.h"
#include "tests/content/sound_test_support.h"
#include "tests/support/LoopbackListener.h"
#include "ui/UILoadGame.h"
#include "ui/UIToast.h"

#include <httplib.h>

#include <condition_variable>
#include <map>
#include <mutex>
#include <optional>

// Serves the bodies the test gives it; "gated" bodies go out one chunk each
// time the test allows one, "stalled" ones send a few bytes and then nothing.
class LoopbackServer {
public:
    static constexpr std::size_t Chunk = 4096;

    LoopbackServer() {
        // One request per connection, so no server thread stays behind on an idle connection.
        server.set_keep_alive_max_count(1);
        // The pattern takes every GET path, so unknown ones reach Answer too and are counted
        // before their 404.
        server.Get(".*", [this](const httplib::Request& req, httplib::Response& res) { Answer(req.path, res); });
        // Started in the body, when the lock and routes declared after the listener already exist.
        listening.Start();
    }
    // Gated and stalled bodies wait without a time limit, so closing is set and they are woken
    // before the listener stops. The stop is explicit because routes, condition and mutex are
    // destroyed before the listener, and a handler still running would use them.
    ~LoopbackServer() {
        {
            std::lock_guard guard(lock);
            closing = true;
        }
        changed.notify_all();
        listening.Stop();
    }

    std::string Url(const std::string& path) const { return listening.Url(path); }
    void Serve(const std::string& path, std::string body, int status = 200) { Add(path, {std::move(body), status, Kind::Plain}); }
    void ServeGated(const std::string& path, std::string body, std::size_t chunk = Chunk) {
        Add(path, {std::move(body), 200, Kind::Gated, 0, chunk});
    }
    void ServeStalled(const std::string& path) { Add(path, {"partial", 200, Kind::Stalled}); }
    // No length: the end of the body is the closed connection.
    void ServeUnsized(const std::string& path, std::string body) { Add(path, {std::move(body), 200, Kind::Unsized}); }
    // One byte every two seconds, for as long as the client stays.
    void ServeDrip(const std::string& path) { Add(path, {"", 200, Kind::Drip}); }
    // The number is a total from the start of the body, not an addition: 3 lets chunks 0, 1 and 2
    // go. Call it after ServeGated, since adding a route replaces the old one and puts its count
    // back to 0.
    void Allow(const std::string& path, std::size_t chunks) {
        {
            std::lock_guard guard(lock);
            routes[path].allowed = chunks;
        }
        changed.notify_all();
    }
    int requests() const { return requestCount.load(); }

private:
    enum class Kind { Plain, Gated, Stalled, Unsized, Drip };
    // Filled by position in the Serve functions, so the order of the fields matters.
    struct Route {
        std::string body;
        int status = 200;
        Kind kind = Kind::Plain;
        std::size_t allowed = 0;
        std::size_t chunk = Chunk;
    };

    void Add(const std::string& path, Route route) {
        std::lock_guard guard(lock);
        routes[path] = std::move(route);
    }

    void Answer(const std::string& path, httplib::Response& res) {
        ++requestCount;
        std::unique_lock guard(lock);
        const auto found = routes.find(path);
        if (found == routes.end()) {
            res.status = 404;
            res.set_content("no such file", "text/plain");
            return;
        }
        // A copy, so the lock is free while the body goes out and a later Serve changes only later
        // requests. The gated count is the exception: it is read from the live route.
        const Route route = found->second;
        guard.unlock();
        res.status = route.status;
        if (route.kind == Kind::Plain) {
            res.set_content(route.body, "application/octet-stream");
        } else if (route.kind == Kind::Unsized) {
            // The provider runs after Answer has returned, so it holds its own copy of the body.
            const std::string body = route.body;
            res.set_content_provider("application/octet-stream", [body](size_t offset, httplib::DataSink& sink) {
                if (offset < body.size()) return sink.write(body.data() + offset, body.size() - offset);
                sink.done();
                return true;
            });
        } else if (route.kind == Kind::Drip) {
            res.set_chunked_content_provider("application/octet-stream", [this](size_t, httplib::DataSink& sink) {
                if (!sink.write("d", 1)) return false;
                std::unique_lock wait(lock);
                // The wait gives false after two quiet seconds, which asks for the next byte, and
                // true on closing, which ends the body.
                return !changed.wait_for(wait, std::chrono::seconds(2), [this] { return closing; });
            });
        } else if (route.kind == Kind::Stalled) {
            res.set_chunked_content_provider("application/octet-stream", [this](size_t, httplib::DataSink& sink) {
                sink.write("partial", 7);
                std::unique_lock wait(lock);
                changed.wait(wait, [this] { return closing; });
                return false;
            });
        } else {
            const std::string body = route.body;
            const std::size_t chunk = route.chunk;
            // The full size is declared at the start, so a body ended early by closing falls short
            // of its stated length.
            res.set_content_provider(body.size(), "application/octet-stream",
                                     [this, path, body, chunk](size_t offset, size_t, httplib::DataSink& sink) {
                                         // With chunks of 4096, offset 8192 is index 2 and waits
                                         // until at least 3 chunks are allowed. A body of 10000
                                         // bytes goes out as 4096, 4096 and 1808.
                                         const std::size_t index = offset / chunk;
                                         std::unique_lock wait(lock);
                                         changed.wait(wait, [&] { return closing || routes[path].allowed > index; });
                                         if (closing) return false;
                                         // Writing to a slow client must not hold the lock that
                                         // Allow and other requests need.
                                         wait.unlock();
                                         const std::size_t size = std::min(chunk, body.size() - offset);
                                         return sink.write(body.data() + offset, size);
                                     });
        }
    }

    httplib::Server server;
    LoopbackListener listening{server};
    // Atomic because server threads raise it outside the lock while the test reads it.
    std::atomic<int> requestCount{0};
    std::mutex lock;
    std::condition_variable changed;
    std::map<std::string, Route> routes;
    bool closing = false;
};

// What the loader answered, with the state and bar at that moment.
struct LoadAnswer {
    int calls = 0;
    FileStatus status = FileStatus::Download;
    std::string message;
    GameState state = GameState::None;
    // Below any real progress, so a bar that was never recorded stands out.
    float bar = -1.0f;

    LoadGameContent::DoneCallback Callback() {
        return [this](FileStatus s, const std::string& m) {
            ++calls;
            status = s;
            message = m;
            // Read inside the callback, since the frames that follow may move both the state and
            // the bar.
            state = GameStateManager::CurrentState();
            bar = UILoadGame::currentProcess;
        };
    }
};

class LoadGameContentTest : public ContentTest {
protected:
    using StagePtr = LoadGameContent::StagePtr;

    void SetUp() override {
        ContentTest::SetUp();
        // The mixer is one shared instance, so whatever an earlier test left in it is cleared
        // before the device opens.
        engine::AudioMixer::Instance().Reset();
        device = &engine::NullAudioDevice::OpenAsCurrent();
        engine::Application::Instance().AddSystem(engine::FrameStage::Input, [this] {
            // Unscaled time keeps the audio clock moving with the frames whatever the game's time
            // scale is.
            device->Advance(engine::Time::unscaledDeltaTime());
        });
        engine::GameObject* scene = engine::GameObject::Create("Scene");
        scene->AddComponent<GameStateManager>();
        music = scene->AddComponent<MusicManager>();
        scene->AddComponent<AnalyticsManager>();
        scene->AddComponent<LevelManager>();
        engine::GameObject::Create("UILoadGame")->AddComponent<UILoadGame>();
        engine::GameObject::Create("UIToast")->AddComponent<UIToast>();
        loader = engine::GameObject::Create("LoadGameContent")->AddComponent<LoadGameContent>();
        // These stages have no level file: the level is generated from the notes.
        LevelManager::levelLoader = [](const Velora::Data::StageData&, bool, bool) {
            return std::make_pair(std::unique_ptr<LevelMap>(), std::string("Not found"));
        };
        // Stands in for the running level: the level is built as soon as Init is set.
        ready = GameStateManager::OnStateChanged.Add([this](GameState current, GameState) {
            // The flag is read at each change, so a test can clear it before a load to keep the
            // level from reporting Ready.
            if (current == GameState::Init && levelBecomesReady) GameStateManager::Ready();
        });
        // Comes last, when the components and the listener are in place; a test that loads twice
        // calls it again before the second load.
        GameStateManager::LoadGame();
    }

    void TearDown() override {
        // The listener points at this fixture, so it is dropped before the scene is taken down.
        ready = {};
        // The time scale is global and would carry over into the next test.
        engine::Time::SetTimeScale(1.0f);
        ContentTest::TearDown();
        engine::AudioDevice::CloseCurrent();
        engine::AudioMixer::Instance().Reset();
    }

    static std::shared_ptr<Velora::Data::TrackData> Track(LevelMode mode, std::string urlMp3 = "",
                                                          std::string urlMid = "") {
        auto track = std::make_shared<Velora::Data::TrackData>(mode);
        track->urlMp3 = std::move(urlMp3);
        track->urlMid = std::move(urlMid);
        return track;
    }

    // The id also starts the cached file's name: stage "song" in Easy mode is stored as
    // "song_Easy.mp3".
    static StagePtr Stage(const std::string& id, std::vector<std::shared_ptr<Velora::Data::TrackData>> tracks,
                          LevelMode mode = LevelMode::Easy) {
        auto stage = std::make_shared<Velora::Data::StageData>();
        stage->id = id;
        stage->name = "Song " + id;
        stage->trackDatas = std::move(tracks);
        stage->SetLevelMode(mode);
        return stage;
    }

    // A song longer than the 30 s the file loader asks of a clip.
    // Made once per test, in the test's own folder.
    std::string SongAudio() const {
        const std::string path = (scratchDir() / "song.wav").string();
        // 31 s at 1000 samples a second and two bytes each is about 62,000 bytes, or 16 chunks of
        // the default size when served gated.
        if (!std::filesystem::exists(path)) WriteToneWav(path, 31.0, 1000);
        return ReadFile(path);
    }

    // Twelve notes half a second apart from 3 s on.
    static std::string SongNotes() {
        engine::MidiWriter writer;
        const int track = writer.AddTrack();
        // 960 ticks make a second here: 2880 is 3 s, a step of 480 is half a second, and the
        // twelfth note starts at tick 8160, which is 8.5 s.
        for (int i = 0; i < 12; ++i) writer.AddNote(track, 0, 72, 100, 2880 + i * 480, 240);
        return Text(writer.Build());
    }

    // The packaged file is found by its id under "tracks" in the resources folder, with no server
    // involved.
    void PackageAudio(const std::string& fileId) { WriteFile(resourcesDir() / "tracks" / (fileId + ".wav"), SongAudio()); }
    void PackageNotes(const std::string& fileId) { WriteFile(resourcesDir() / "tracks" / (fileId + ".mid"), SongNotes()); }

    // The callback writes into the fixture's own answer, so a test that loads again resets that
    // first, or the call count goes on from the last load.
    void Start(const StagePtr& stage) { LoadGameContent::PrepairDataToPlay(stage, answer.Callback()); }

    // Runs the load to its answer; a second answer would show in the frames after.
    void LoadToAnswer(const StagePtr& stage, double realSeconds = 20.0) {
        Start(stage);
        // A failed assertion leaves only this helper; the test that called it goes on with its own
        // checks.
        ASSERT_TRUE(RunUntil([&] { return answer.calls > 0; }, realSeconds));
        RunFrames(5);
        EXPECT_EQ(answer.calls, 1);
    }

    static int EventCount(const std::string& name) {
        int count = 0;
        for (const AnalyticsEvent& event : AnalyticsManager::SentEvents()) count += event.name == name ? 1 : 0;
        return count;
    }

    engine::NullAudioDevice* device = nullptr;
    MusicManager* music = nullptr;
    LoadGameContent* loader = nullptr;
    LoadAnswer answer;
    bool levelBecomesReady = true;
    LoopbackServer server;

private:
    engine::Subscription ready;
};
