/*
 * Builds one small song, generates its level and turns that into text, which the tests then place
 * in files or serve over loopback HTTP. Loads run as routines on the service, so answers arrive
 * through callbacks into small capture objects while the test pumps frames. A loaded map is judged
 * by comparing its segments and its rewritten text with the generated map. The tuning must be
 * loaded before the level is generated, and the song's notes registered before a level is loaded.
 */
#pragma once
// Shared set-up of the level-file service tests: the content test folders,
// the service and the stage loader on one object, analytics that record, a
// song whose level text the tests serve, and a loopback server.
#include "content/LoadGameContent.h"
#include "content/MidiHelper.h"
#include "core/StageData.h"
#include "core/TrackData.h"
#include "devtools/DebugMode.h"
#include "level/LevelGenerate.h"
#include "level/LevelGenerateExtention.h"
#include "level/LevelMap.h"
#include "services/AnalyticsManager.h"
#include "services/AppServicesHelper.h"
#include "tests/content/files_test_support.h"
#include "tests/level/level_songs.h"
#include "tests/support/LoopbackListener.h"

#include <httplib.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <memory>
#include <optional>
#include <string>
#include <thread>

// Serves a good level, a web page, a text list and a 404, and counts each request to them. The
// handlers reach the members through `this`, so the object must stay where it was built.
class LevelServer {
public:
    explicit LevelServer(std::string level) : levelText(std::move(level)) {
        server.Get("/level.csv", [this](const httplib::Request&, httplib::Response& res) {
            ++requestCount;
            res.set_content(levelText, "text/csv");
        });
        server.Get("/page.html", [this](const httplib::Request&, httplib::Response& res) {
            ++requestCount;
            res.set_content("<html><body>Welcome</body></html>", "text/html");
        });
        server.Get("/list.csv", [this](const httplib::Request&, httplib::Response& res) {
            ++requestCount;
            // Blank space on both sides gives the text download something to trim.
            res.set_content("  \n index,id\n0,song\n\n", "text/csv");
        });
        server.Get("/missing", [this](const httplib::Request&, httplib::Response& res) {
            ++requestCount;
            res.status = 404;
            res.set_content("gone", "text/plain");
        });
        listening.Start();
    }
    ~LevelServer() {
        // Stopped before the members are destroyed, since the handlers use the level text and the
        // counter.
        listening.Stop();
    }

    std::string Url(const std::string& path) const { return listening.Url(path); }
    int requests() const { return requestCount.load(); }

private:
    std::string levelText;
    httplib::Server server;
    // Declared after the server it refers to, so it is built later and destroyed earlier.
    LoopbackListener listening{server};
    // Atomic because the handlers may count on another thread than the test that reads the total.
    std::atomic<int> requestCount{0};
};

// One answer of LoadLevelPattern.
struct CapturedLevel {
    int calls = 0;
    std::unique_ptr<LevelMap> map;
    std::string error;

    // Writes into this very object, so it must not be moved or destroyed while an answer is
    // pending.
    LevelGenerate::LevelCallback Callback() {
        return [this](std::unique_ptr<LevelMap> m, std::string e) {
            ++calls;
            map = std::move(m);
            error = std::move(e);
        };
    }
};

struct CapturedText {
    int calls = 0;
    std::optional<std::string> text;

    LevelGenerate::TextCallback Callback() {
        return [this](std::optional<std::string> t) {
            ++calls;
            text = std::move(t);
        };
    }
};

class LevelIoTest : public ContentTest {
protected:
    void SetUp() override {
        ContentTest::SetUp();
        // Comes before Generate, which takes its note spacing from the loaded configs.
        UseTuning();
        engine::GameObject* services = engine::GameObject::Create("LevelServices");
        levelGenerate = services->AddComponent<LevelGenerate>();
        services->AddComponent<LoadGameContent>();
        services->AddComponent<AppServicesHelper>();
        AppServicesHelper::AnalyticStatus = ServiceStatus::Initialized;
        // Five gaps of 2.5 seconds in all, played six times from second 1, give 30 notes and a
        // closing one at second 16. With the placeholder the list has 32 entries.
        notes = MakeRhythm(1.0f, {0.25f, 0.5f, 0.25f, 1.0f, 0.5f}, 6);
        MidiHelper::SetNoteDatas(notes);
        generated = Generate(notes);
        // The false flag leaves out the bonus segment, so this text parses to one segment fewer
        // than `generated` holds.
        levelText = LevelGenerateExtention::GetLevelString(*generated, false, notes);
        stage.id = "song";
    }

    void SetLevelUrl(const std::string& url) { stage.trackDatas.front()->urlLevel = url; }

    // Runs the load on the service until it answers.
    CapturedLevel LoadLevel(bool useDataResource = false, bool isSaveFile = true) {
        CapturedLevel answer;
        levelGenerate->StartRoutine(levelGenerate->LoadLevelPattern(stage, useDataResource, isSaveFile,
                                                                    answer.Callback()));
        EXPECT_TRUE(RunUntil([&] { return answer.calls > 0; }));
        EXPECT_EQ(answer.calls, 1);
        return answer;
    }

    // Looks through all events, not just the last; values are turned into text first, so
    // parameters of other types can be compared too.
    static bool HasEvent(const std::vector<AnalyticsEvent>& events, const std::string& name, const std::string& key,
                         const std::string& value) {
        return std::any_of(events.begin(), events.end(), [&](const AnalyticsEvent& event) {
            if (event.name != name) return false;
            return std::any_of(event.parameters.begin(), event.parameters.end(),
                               [&](const auto& p) { return p.first == key && ToText(p.second) == value; });
        });
    }

    // The same level: the segments' records, and every tile as the file
    // writes it (the expected map's bonus segment is not part of a file).
    static void ExpectSameLevel(const LevelMap& read, const LevelMap& expected, std::size_t segments,
                                const NoteList& song) {
        // Guards the indexing below. A failed assertion leaves only this helper, so the calling
        // test carries on.
        ASSERT_EQ(read.roadDatas.size(), segments);
        ASSERT_LE(segments, expected.roadDatas.size());
        for (std::size_t i = 0; i < segments; ++i) {
            const RoadSegmentData& a = *read.roadDatas[i];
            const RoadSegmentData& b = *expected.roadDatas[i];
            EXPECT_EQ(a.index, b.index) << i;
            // Times pass through text in the file, so they are compared with a small tolerance.
            EXPECT_NEAR(a.atTime, b.atTime, 1e-4f) << i;
            EXPECT_EQ(a.colorIndex, b.colorIndex) << i;
            EXPECT_EQ(a.pieceDatas.size(), b.pieceDatas.size()) << i;
        }
        // With 10 expected segments and 9 read, this is false and the expected text drops its
        // bonus too. The read map is written whole, as it never had one.
        const bool whole = segments == expected.roadDatas.size();
        EXPECT_EQ(LevelGenerateExtention::GetLevelString(read, true, song),
                  LevelGenerateExtention::GetLevelString(expected, whole, song));
    }

    LevelGenerate* levelGenerate = nullptr;
    NoteList notes;
    std::unique_ptr<LevelMap> generated;
    std::string levelText;
    Velora::Data::StageData stage;
};
