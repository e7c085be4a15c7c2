/*
 * Checks how stages are scored by their notes and ranked against each other. ScoreNotes turns one
 * note list into a record of totals, points and a log text; AnalysicMidi does this for a list of
 * stages over several frames and leaves the sorted records in the static MidiLevelDatas. The
 * logged table marks the end of that work, so the records are read only after it.
 */
#include "content/MidiHelper.h"
#include "content/MidiUtils.h"
#include "platform/media/MidiWriter.h"
#include "tests/content/files_test_support.h"
#include "tests/content/notes_test_support.h"

#include <gtest/gtest.h>

namespace {

// The first note starts at tick 2880. With 40 notes 240 ticks apart the last starts at 12240, with
// 12 notes 960 apart at 13440, so the two songs are about equally long and differ mainly in
// density.
std::vector<std::uint8_t> Song(int notes, int gapTicks) {
    engine::MidiWriter writer;
    const int track = writer.AddTrack();
    for (int i = 0; i < notes; ++i) writer.AddNote(track, 0, 72 + i % 5, 100, 2880 + i * gapTicks, 60);
    return writer.Build();
}

std::shared_ptr<Velora::Data::StageData> Stage(int index, std::string id) {
    auto stage = std::make_shared<Velora::Data::StageData>();
    stage->index = index;
    stage->id = std::move(id);
    return stage;
}

}  // namespace

class NotesAnalysisTest : public ContentTest {
protected:
    bool TableLogged() const { return HasLogContaining("Index\tLevel\tDeltaTime\tDeltaPoint\tPoint\tTime\tNotes\tavgNote\tId"); }
};

TEST_F(NotesAnalysisTest, ScoreWeighsGapsCountLengthAndDensity) {
    NoteList notes = MakeNotes({3.0f, 3.25f, 3.5f, 3.75f});
    MidiUtils::UpdateNoteType(notes);
    const MidiData data = MidiHelper::ScoreNotes(*Stage(4, "song4"), notes);
    EXPECT_EQ(data.id, "song4");
    EXPECT_EQ(data.index, 4);
    EXPECT_EQ(data.totalNote, 5.0f);
    EXPECT_EQ(data.totalTime, 3.75f);
    // The last note's gap of 0 is the smallest: the gap point is at its top.
    EXPECT_EQ(data.minDeltaTime, 0.0f);
    EXPECT_FLOAT_EQ(data.minDeltaTimePoint, 100.0f);
    // A run still open at the END note makes no combo, so only the base terms count.
    const float density = 5.0f / 3.75f;
    // Density is 1.333, so the terms are 5000 + 5000 + 375 + 355556 = 365931, and a tenth of that
    // is about 36593. Density far outweighs the rest.
    const float point = 100 * 50 + 100 * 5 * 10 + 100 * 3.75f + 100 * 100 * density * density * 20;
    EXPECT_NEAR(data.totalPoint, point * 0.1f, 0.5f);
    EXPECT_EQ(data.log.rfind("Points:\t", 0), 0u);
    EXPECT_NE(data.log.find("Notes:\t5 notes\n"), std::string::npos);
}

TEST_F(NotesAnalysisTest, StagesAreRankedByPointsLowestFirst) {
    WriteFile(resourcesDir() / "tracks" / "dense_easy.mid", Song(40, 240));
    WriteFile(resourcesDir() / "tracks" / "sparse_easy.mid", Song(12, 960));
    // Stages with an empty id or without a file get no record, so four stages give two.
    MidiHelper::AnalysicMidi({Stage(0, "dense"), Stage(1, "sparse"), Stage(2, ""), Stage(3, "absent")});
    ASSERT_TRUE(RunUntil([this] { return TableLogged(); }));
    ASSERT_EQ(MidiHelper::MidiLevelDatas.size(), 2u);
    const auto& records = MidiHelper::MidiLevelDatas;
    EXPECT_EQ(records[0].id, "sparse");
    EXPECT_EQ(records[0].level, 0);
    EXPECT_EQ(records[1].id, "dense");
    EXPECT_EQ(records[1].level, 1);
    EXPECT_LT(records[0].totalPoint, records[1].totalPoint);
    EXPECT_TRUE(HasLog("absent notes NULL or EMPTY"));
}
