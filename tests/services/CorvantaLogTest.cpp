#include "ServicesTest.h"

#include "services/CorvantaLog.h"

namespace {
using CorvantaLogTest = ServicesTest;

TEST_F(CorvantaLogTest, SongSendsRunNumbersOnlyAboveZero) {
    CorvantaLog::Song(SongEvent::song_fail, nullptr, 45, 0, 30, 12, 29, 0, "Wall", "Yes");
    const AnalyticsEvent& sent = CorvantaLog::SentEvents().back();
    EXPECT_EQ(sent.name, "song_fail");
    EXPECT_EQ(std::get<int>(*FindParam(sent.parameters, "song_progress")), 45);
    EXPECT_EQ(FindParam(sent.parameters, "song_score"), nullptr);
    EXPECT_EQ(FindParam(sent.parameters, "currency_earned"), nullptr);
    EXPECT_EQ(std::get<std::string>(*FindParam(sent.parameters, "obstacle_type")), "Wall");
    EXPECT_NE(FindParam(sent.parameters, "connection"), nullptr);
}

TEST_F(CorvantaLogTest, SongStepsOutsideTheResultGroupCarryNoNumbers) {
    CorvantaLog::Song(SongEvent::song_start, nullptr, 45, 10);
    EXPECT_EQ(FindParam(CorvantaLog::SentEvents().back().parameters, "song_progress"), nullptr);
}

TEST_F(CorvantaLogTest, QueuedStepsAreSentByFtueSendAndKept) {
    CorvantaLog::FTUEAdd(FtueEvent::fn_song_15s);
    CorvantaLog::FTUEAdd(FtueEvent::fn_song_30s);
    CorvantaLog::FTUESend();
    ASSERT_EQ(CorvantaLog::SentEvents().size(), 2u);
    EXPECT_EQ(CorvantaLog::SentEvents()[0].name, "fn_song_15s");
    EXPECT_EQ(CorvantaLog::SentEvents()[1].name, "fn_song_30s");
    EXPECT_EQ(CorvantaLog::ftueEvents().size(), 2u);
}
}  // namespace
