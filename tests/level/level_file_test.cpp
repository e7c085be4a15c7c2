/*
 * Checks the text form of a level in both directions: lines are parsed into segments, pieces and
 * tiles, and a map is written back as lines. Most tests hand literal text to Read, look at the map
 * or the error it gives, and often compare the text written from that map with the input. Parsing
 * also needs a song, because the number opening a segment line is a place among the song's main
 * notes; Read uses the fixture's notes, so a test that needs another song must replace them first.
 * Other tests save files in the data folder or read a fixture from disk.
 */
#include "core/GameConfig.h"
#include "gameplay/QualityManager.h"
#include "level/LevelGenerate.h"
#include "level/NoteObjectData.h"
#include "level/LevelGenerateExtention.h"
#include "level/LevelMap.h"
#include "level/LevelMaths.h"
#include "level/TypeName.h"
#include "tests/level/level_songs.h"
#include "tests/support/GameTest.h"

#include <filesystem>
#include <fstream>
#include <string>
#include <tuple>

namespace {
const std::string Header = "Index,Attime,T1,T2,T3,T4,T5,Height,Color,Vibrations,Speed = 2,EnviFx = Snow\n";

NoteList MainSong() {
    // All six are main notes, so file numbers 1 to 6 are also the note indexes: number 3 is the
    // note at 1.25.
    return MakeSong({{0.5f, "C5"}, {0.75f, "D5"}, {1.25f, "E5"}, {1.5f, "C#5"}, {2.0f, "D#5"}, {2.5f, "C5"}});
}
}  // namespace

class LevelFileTest : public GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        UseTuning();
        notes = MainSong();
    }

    // The result of TryParse is dropped because a refused text leaves the map null, which is what
    // callers test for. The error text is filled only for those who pass a string.
    std::unique_ptr<LevelMap> Read(const std::string& text, std::string* error = nullptr) {
        std::unique_ptr<LevelMap> map;
        LevelGenerateExtention::TryParse(text, map, notes, error);
        return map;
    }

    NoteList notes;
};

// Cells 2 to 6, counted from zero, are the five lanes, so the codes here fill lanes 1 to 3. The
// same "| |" becomes a left type in lane 1 and a right type in lane 3: a tile's type depends on
// its neighbours as well as on its code.
TEST_F(LevelFileTest, SegmentLineExample) {
    const auto map = Read(Header + "3,1.25,,| |,S1,| |,,0.50,Blue,1\n");
    ASSERT_TRUE(map);
    ASSERT_EQ(map->roadDatas.size(), 1u);
    const RoadSegmentData& seg = *map->roadDatas[0];
    EXPECT_EQ(seg.index, 3);
    EXPECT_FLOAT_EQ(seg.atTime, 1.25f);
    EXPECT_FLOAT_EQ(seg.segmentOffsetY, 0.5f);
    EXPECT_EQ(seg.colorIndex, 1);
    EXPECT_EQ(seg.vibrations, 1);
    const RoadPieceData& piece = *seg.pieceDatas[0];
    EXPECT_EQ(piece.GetTileByIndex(0), nullptr);
    EXPECT_EQ(piece.GetTileByIndex(1)->type(), TileType::Tile_MiL_N_MoL);
    EXPECT_EQ(piece.GetTileByIndex(1)->size, 2);
    EXPECT_EQ(piece.GetTileByIndex(1)->element, NoElement);
    EXPECT_EQ(piece.GetTileByIndex(2)->type(), TileType::Tile_MiT_N_MoT);
    EXPECT_EQ(piece.GetTileByIndex(2)->size, 1);
    EXPECT_EQ(piece.GetTileByIndex(2)->element, NoteObjectType::X1L);
    EXPECT_EQ(piece.GetTileByIndex(3)->type(), TileType::Tile_MiR_N_MoR);
    EXPECT_EQ(piece.GetTileByIndex(3)->size, 2);
    EXPECT_EQ(map->minNoteSpace, 2.0f);
    EXPECT_EQ(map->enviromentFXID, 1);
}

TEST_F(LevelFileTest, CellCodesTable) {
    // A cell code is not simply the name of an element: "X1L" reads as no element, just like "|
    // |", while "S2" gives X1L. Element names such as X1Star and numbers such as 126 are accepted
    // too. The digit is not a size in every code, as D3 has size 2. Each code stands alone in the
    // middle lane, so no neighbour alters its type.
    const struct { const char* code; NoteObjectType element; TileType type; int size; } cases[] = {
        {"| |", NoElement, TileType::Tile_Si_N_So, 2},
        {"X1L", NoElement, TileType::Tile_Si_N_So, 2},
        {"S2", NoteObjectType::X1L, TileType::Tile_Si_N_So, 2},
        {"Circle1", NoteObjectType::X1L, TileType::Circle_Si_N_So, 1},
        {"CM2", NoteObjectType::X1L, TileType::Circle_Si_M1_So, 2},
        {"DD", NoElement, TileType::Tile_Si_DD_So, 1},
        {"CS1", NoteObjectType::X1Star, TileType::Circle_Si_N_So, 1},
        {"SD2", NoteObjectType::XDR, TileType::Tile_Si_N_So, 2},
        {"CN1", NoteObjectType::XN0, TileType::Circle_Si_N_So, 1},
        {"D3", NoteObjectType::X3D, TileType::Tile_Si_N_So, 2},
        {"D", NoteObjectType::XDR, TileType::Tile_Si_N_So, 2},
        {"TD", NoteObjectType::O1D, TileType::Tile_Si_N_So, 1},
        {"HR", NoteObjectType::O2R, TileType::Tile_Si_N_So, 1},
        {"X1Star", NoteObjectType::X1Star, TileType::Tile_Si_N_So, 2},
        {"126", NoteObjectType::O2F, TileType::Tile_Si_N_So, 1},
    };
    for (const auto& c : cases) {
        const auto map = Read(Header + "1,0.50,,," + c.code + ",,,0.00,,1\n");
        ASSERT_TRUE(map) << c.code;
        const TileData* tile = map->roadDatas[0]->pieceDatas[0]->GetTileByIndex(2);
        ASSERT_NE(tile, nullptr) << c.code;
        EXPECT_EQ(tile->element, c.element) << c.code;
        EXPECT_EQ(tile->type(), c.type) << c.code;
        EXPECT_EQ(tile->size, c.size) << c.code;
    }
}

TEST_F(LevelFileTest, ShapeCellsSetTheLaneDefault) {
    // A line with an empty first cell adds a piece to the segment above it. The "| |" in the
    // second row takes circle and size 1 from the C1 in the same lane one row earlier; with
    // nothing before it, it would be a plain tile of size 2.
    const auto map = Read(Header + "1,0.50,,,,,C1,0.00,,1\n,,,,,,| |,,,,,\n,,,D1,,,,,,,,\n");
    ASSERT_TRUE(map);
    const RoadSegmentData& seg = *map->roadDatas[0];
    ASSERT_EQ(seg.pieceDatas.size(), 3u);
    EXPECT_EQ(seg.pieceDatas[1]->GetTileByIndex(4)->type(), TileType::Circle_Si_N_So);
    EXPECT_EQ(seg.pieceDatas[1]->GetTileByIndex(4)->size, 1);
    const TileData* diamond = seg.pieceDatas[2]->GetTileByIndex(1);
    ASSERT_NE(diamond, nullptr);
    EXPECT_EQ(diamond->element, NoteObjectType::X1D);
    EXPECT_EQ(seg.pieceDatas[2]->tileCount, 1);
}

TEST_F(LevelFileTest, HeaderSpeedAndEffect) {
    // Effect names match in any letter case. A speed that is zero or missing and an effect that is
    // unknown or missing all become -1, and the file is still accepted.
    const struct { std::string header; float minNoteSpace; int fx; } cases[] = {
        {"Index,Attime,T1,T2,T3,T4,T5,Height,Color,Vibrations,Speed = 2.5,EnviFx = sNoW", 2.5f, 1},
        {"Index,Attime,T1,T2,T3,T4,T5,Height,Color,Vibrations,Speed = 0,EnviFx = fog", -1.0f, -1},
        {"Index,Attime,T1,T2,T3,T4,T5,Height,Color,Vibrations,Speed =", -1.0f, -1},
        {"Index,Attime,T1,T2,T3,T4,T5,Height,Color,Vibrations,", -1.0f, -1},
    };
    for (const auto& c : cases) {
        const auto map = Read(c.header + "\n1,0.50,,,S1,,,0.00,,1\n");
        ASSERT_TRUE(map) << c.header;
        EXPECT_EQ(map->minNoteSpace, c.minNoteSpace) << c.header;
        EXPECT_EQ(map->enviromentFXID, c.fx) << c.header;
    }
}

TEST_F(LevelFileTest, SmallFileWithGapDiamondHeightAndColourReadsAndWritesBack) {
    // The first segment has three rows, and the one made only of commas is a real gap that must be
    // kept as an empty piece. Segment 3 is a diamond row with a blank height, which must come back
    // blank and not as 0.00.
    const std::string file = Header +
                             "1,0.50,,,S1,,,0.00,Purple,1\n"
                             ",,,,| |,,,,,,,\n"
                             ",,,,,,,,,,,\n"
                             "2,0.75,,| |,| |,| |,,0.00,,1\n"
                             "3,1.25,,D1,,,,,,2\n"
                             "4,1.50,,,C2,,,1.50,Red,3\n";
    const auto map = Read(file);
    ASSERT_TRUE(map);
    ASSERT_EQ(map->roadDatas.size(), 4u);
    EXPECT_EQ(map->roadDatas[0]->pieceDatas.size(), 3u);
    EXPECT_TRUE(map->roadDatas[0]->pieceDatas[2]->IsEmpty());
    EXPECT_EQ(map->roadDatas[0]->colorIndex, 0);
    EXPECT_EQ(map->roadDatas[1]->pieceDatas[0]->tileCount, 3);
    EXPECT_EQ(map->roadDatas[2]->pieceDatas[0]->GetTileByIndex(1)->element, NoteObjectType::X1D);
    EXPECT_EQ(map->roadDatas[2]->vibrations, 2);
    EXPECT_FLOAT_EQ(map->roadDatas[3]->segmentOffsetY, 1.5f);
    EXPECT_EQ(map->roadDatas[3]->colorIndex, 2);
    EXPECT_EQ(map->roadDatas[3]->pieceDatas[0]->GetTileByIndex(2)->type(), TileType::Circle_Si_N_So);
    map->enviromentFXID = 1;
    // The true writes every segment. A level read from a file has no bonus segment at its end, so
    // leaving out the last one would lose a real row.
    EXPECT_EQ(LevelGenerateExtention::GetLevelString(*map, true, notes), file);
}

TEST_F(LevelFileTest, WriterPutsTheMainNotePositionInCellZero) {
    // Notes that are not main notes move the main notes' positions away from
    // their indexes; cell 0 must be the position the reader reads.
    notes = MakeSong({{0.5f, "C5"}, {0.75f, "A3"}, {1.0f, "D5"}, {1.25f, "B2"}, {1.5f, "E5"}, {2.0f, "C5"}});
    // The main notes are those with indexes 1, 3, 5 and 6, so number 2 means index 3 and number 3
    // means index 5.
    const std::string file = Header + "2,1.00,,,S1,,,0.00,,1\n3,1.50,,C1,,,,0.00,,1\n";
    const auto map = Read(file);
    ASSERT_TRUE(map);
    EXPECT_EQ(map->roadDatas[0]->index, 3);
    EXPECT_EQ(map->roadDatas[1]->index, 5);
    const std::string written = LevelGenerateExtention::GetLevelString(*map, true, notes);
    // Writing the index 5 in place of the position 3 would go past the four main notes, and the
    // reader would then settle on the last one, index 6.
    EXPECT_EQ(written, file);
    const auto again = Read(written);
    ASSERT_TRUE(again);
    EXPECT_EQ(again->roadDatas[1]->index, 5);
}

// Numbers past the end are not an error. Both lines fall back to the sixth note, so two segments
// can end up with the same index.
TEST_F(LevelFileTest, SegmentNumbersPastTheEndTakeTheLastMainNote) {
    const auto map = Read(Header + "40,9.00,,,S1,,,0.00,,1\n41,9.50,,,S1,,,0.00,,1\n");
    ASSERT_TRUE(map);
    EXPECT_EQ(map->roadDatas[0]->index, 6);
    EXPECT_EQ(map->roadDatas[1]->index, 6);
}

TEST_F(LevelFileTest, BrokenFilesAreRejectedNamingTheLine) {
    // Messages count lines, cells and lanes from one, so lane 3 is the lane that GetTileByIndex
    // calls 2. Blank lines are passed over, a segment line needs ten cells and a piece line seven.
    // Cells after the tenth are optional but checked once filled, as the "x" in cell 12 shows.
    const std::tuple<std::string, std::string> cases[] = {
        {"", "line 1: missing header"},
        {"Index,Attime\n1,0.50,,,S1,,,0.00,,1\n", "line 1: missing header"},
        {"1,0.50,,,S1,,,0.00,,1\n", "line 1: missing header"},
        {Header, "no segments"},
        {Header + "\n\n", "no segments"},
        {Header + "1,0.50,,,S1,,,0.00\n", "line 2: a segment line needs 10 cells, found 8"},
        {Header + "1,0.50,,,ZZ,,,0.00,,1\n", "line 2: unknown tile code 'ZZ' in lane 3"},
        {Header + "1,0.50,,,S1,,,0.00,,1\n,,,Q,,,\n", "line 3: unknown tile code 'Q' in lane 2"},
        {Header + "x,0.50,,,S1,,,0.00,,1\n", "line 2: segment number 'x' is not a whole number"},
        {Header + "-1,0.50,,,S1,,,0.00,,1\n", "line 2: negative segment number"},
        {Header + "1,abc,,,S1,,,0.00,,1\n", "line 2: cell 2 'abc' is not a number"},
        {Header + "1,0.50,,,S1,,,high,,1\n", "line 2: cell 8 'high' is not a number"},
        {Header + "1,0.50,,,S1,,,0.00,,one\n", "line 2: cell 10 'one' is not a whole number"},
        {Header + "1,0.50,,,S1,,,0.00,,1,,x\n", "line 2: cell 12 'x' is not a number"},
        {Header + "1,0.50,,,S1,,,0.00,,1\n,,S1\n", "line 3: a piece line needs 7 cells, found 3"},
    };
    for (const auto& [text, message] : cases) {
        // Fresh for each case, so a message left from the case before cannot satisfy the
        // comparison.
        std::string error;
        EXPECT_FALSE(Read(text, &error)) << text;
        EXPECT_EQ(error, message) << text;
    }
    std::string error;
    NoteList none;
    std::unique_ptr<LevelMap> map;
    // Calls the parser directly, since Read would pass the fixture's song and this case needs an
    // empty one.
    EXPECT_FALSE(LevelGenerateExtention::TryParse(Header + "1,0.50,,,S1,,,0.00,,1\n", map, none, &error));
    EXPECT_EQ(error, "line 2: the song has no main notes");
}

TEST_F(LevelFileTest, LinesEndingInCarriageReturnsRead) {
    // The carriage return lands right behind the tenth cell, which must be a whole number, so it
    // has to be stripped before the cell is read.
    const auto map = Read("Index,Attime,T1,T2,T3,T4,T5,Height,Color,Vibrations,\r\n1,0.50,,,S1,,,0.00,,1\r\n");
    ASSERT_TRUE(map);
    EXPECT_EQ(map->roadDatas.size(), 1u);
}

TEST_F(LevelFileTest, WriterLeavesOutTheBonusSegmentUnlessFull) {
    std::vector<SongNote> song;
    for (int i = 0; i < 119; ++i) song.push_back({1.0f + 0.25f * static_cast<float>(i), "D5"});
    notes = MakeSong(song);
    const auto map = Generate(notes);
    // Two segments more than there are notes; the bonus segment is the last of them.
    ASSERT_EQ(map->roadDatas.size(), 121u);
    // Piece lines begin with a comma, so any other line that is not empty is a segment or the
    // header, and the header is taken off at the end.
    const auto count = [](const std::string& text) {
        int segments = 0;
        for (const auto& line : TypeName::Split(text, '\n')) segments += !line.empty() && line[0] != ',' ? 1 : 0;
        return segments - 1;
    };
    EXPECT_EQ(count(LevelGenerateExtention::GetLevelString(*map, false, notes)), 120);
    EXPECT_EQ(count(LevelGenerateExtention::GetLevelString(*map, true, notes)), 121);
}

TEST_F(LevelFileTest, GeneratedLevelsRoundTripThroughTheFile) {
    notes = MakeRhythm(1.0f, {0.25f, 0.25f, 0.5f, 0.25f, 1.0f, 0.125f, 0.125f, 0.125f, 0.125f, 0.5f}, 8);
    const auto map = Generate(notes);
    const std::string first = LevelGenerateExtention::GetLevelString(*map, false, notes);
    const auto read = Read(first);
    ASSERT_TRUE(read);
    // The first text was written without the bonus segment, hence one fewer.
    EXPECT_EQ(read->roadDatas.size(), map->roadDatas.size() - 1);
    const std::string second = LevelGenerateExtention::GetLevelString(*read, true, notes);
    const auto again = Read(second);
    ASSERT_TRUE(again);
    // Compares the second and third texts and not the first: from a level that was read once,
    // writing and reading again must change nothing.
    EXPECT_EQ(LevelGenerateExtention::GetLevelString(*again, true, notes), second);
    for (std::size_t i = 0; i < read->roadDatas.size(); ++i) {
        EXPECT_EQ(read->roadDatas[i]->index, map->roadDatas[i]->index);
        EXPECT_EQ(read->roadDatas[i]->pieceDatas.size(), map->roadDatas[i]->pieceDatas.size());
        // Diamond rows carry no height in the file.
        if (map->roadDatas[i]->pieceDatas.empty()) continue;
        bool diamond = false;
        for (const auto& tile : map->roadDatas[i]->pieceDatas.front()->tiles)
            diamond = diamond || (tile && IsDiamond(tile->element));
        if (!diamond) {
            // The file keeps two decimals, so rounding moves a height by up to half of 0.01.
            EXPECT_NEAR(read->roadDatas[i]->segmentOffsetY, map->roadDatas[i]->segmentOffsetY, 0.005f);
        }
    }
}

TEST_F(LevelFileTest, CodeTableConversions) {
    // Names without an entry in the table pass through unchanged in both directions, as X1Star and
    // "nothing" do.
    EXPECT_EQ(LevelGenerate::EnumStringDataToExportData("O2F"), "HF");
    EXPECT_EQ(LevelGenerate::EnumStringDataToExportData("X1Star"), "X1Star");
    EXPECT_EQ(LevelGenerate::ExportDataToEnumStringData("X1L"), "| |");
    EXPECT_EQ(LevelGenerate::ExportDataToEnumStringData("D"), "XDR");
    EXPECT_EQ(LevelGenerate::ExportDataToEnumStringData("nothing"), "nothing");
    glm::vec3 v{9.0f};
    // An unreadable part takes only its own component from the default, so the "x" becomes 0 and
    // the call succeeds. With two parts instead of three, the call fails and the whole default
    // replaces the old value.
    EXPECT_TRUE(LevelGenerateExtention::TryParseVector3("1|x|3", v, glm::vec3(0.0f)));
    EXPECT_EQ(v, glm::vec3(1.0f, 0.0f, 3.0f));
    EXPECT_FALSE(LevelGenerateExtention::TryParseVector3("1|2", v, glm::vec3(7.0f)));
    EXPECT_EQ(v, glm::vec3(7.0f));
    // A zero vector is written as a lone comma, while a zero inside another vector is written out
    // as 0.
    EXPECT_EQ(LevelGenerateExtention::ToExportString(glm::vec3(0.0f), false), ",");
    EXPECT_EQ(LevelGenerateExtention::ToExportString(glm::vec3(1.5f, 0.0f, 2.0f), false), "1.5|0|2");
}

TEST_F(LevelFileTest, SavedFileReadsBack) {
    const auto map = Read(Header + "1,0.50,,,S1,,,0.00,,1\n");
    ASSERT_TRUE(map);
    const std::string path = dataDir + "/level.csv";
    ASSERT_TRUE(LevelGenerateExtention::SaveStringToFile(LevelGenerateExtention::GetLevelString(*map, true, notes), path));
    const auto back = Read(LevelGenerateExtention::LoadLocalStringFile(path));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->roadDatas.size(), 1u);
    EXPECT_TRUE(LevelGenerateExtention::DeleteFile(path));
    // A file that is gone loads as empty text, so callers cannot tell it from an empty file.
    EXPECT_EQ(LevelGenerateExtention::LoadLocalStringFile(path), "");
    // Saving reports failure when the folder does not exist; it is not created.
    EXPECT_FALSE(LevelGenerateExtention::SaveStringToFile("x", "/nonexistent-dir/level.csv"));
}

// An export named like a link planted in the data folder replaces the link;
// the file it pointed at keeps its bytes.
TEST_F(LevelFileTest, AnExportNeverWritesThroughALink) {
    const std::string precious = dataDir + "/precious.txt";
    // The temporary stream closes at the end of this statement, so the bytes are in the file
    // before the link to it is made.
    std::ofstream(precious) << "keep me";
    const std::string path = dataDir + "/stage_tmp.csv";
    std::filesystem::create_symlink(precious, path);
    ASSERT_TRUE(LevelGenerateExtention::SaveStringToFile("exported", path));
    // is_symlink looks at the path itself and does not follow it, so this shows that the link was
    // replaced, while the last check shows that its target was not written.
    EXPECT_FALSE(std::filesystem::is_symlink(path));
    EXPECT_EQ(LevelGenerateExtention::LoadLocalStringFile(path), "exported");
    EXPECT_EQ(LevelGenerateExtention::LoadLocalStringFile(precious), "keep me");
}

TEST_F(LevelFileTest, WideRowsSlideSidewaysOnlyWithTheSettingAndHighQuality) {
    GameConfig config;
    LevelMaths::gameConfig = &config;
    const std::string file = Header + "1,0.50,,S1,S1,S1,,0.00,,1\n2,0.75,,S1,S1,S1,,0.00,,1\n"
                                      "3,1.25,,,S1,,,0.00,,1\n4,1.50,,S1,S1,S1,,0.00,,1\n";
    // Reads the file again on each call, because the slide direction is settled during reading and
    // a map already made would not show a changed setting.
    const auto moving = [&] {
        std::vector<int> values;
        const auto map = Read(file);
        for (const auto& seg : map->roadDatas) values.push_back(seg->tileMovingAction);
        return values;
    };
    EXPECT_EQ(moving(), (std::vector<int>{0, 0, 0, 0}));
    config.SetGameTileMoveIn(0.5f);
    QualityManager::SetQuality(Quality::Normal);
    EXPECT_EQ(moving(), (std::vector<int>{0, 0, 0, 0}));
    QualityManager::SetQuality(Quality::High);
    // Wide rows alternate between 1 and -1, and the third row with its single tile gets 0. The
    // earlier checks show that the setting alone, at normal quality, is not enough.
    EXPECT_EQ(moving(), (std::vector<int>{1, -1, 0, 1}));
}

TEST_F(LevelFileTest, NoteObjectsCopyTheNoteAndClampTheirRange) {
    NoteData note;
    note.index = 7;
    note.atTime = 2.5f;
    note.noteName = "D5";
    note.durationTime = 0.4f;
    // Only the index and the time are taken over: the name stays empty and the duration 0 although
    // the note has both.
    NoteObjectData object(note);
    EXPECT_EQ(object.index, 7);
    EXPECT_EQ(object.atTime, 2.5f);
    EXPECT_TRUE(object.noteName.empty());
    EXPECT_EQ(object.durationTime, 0.0f);
    EXPECT_EQ(object.objectTypes[4], NoElement);
    // The field keeps whatever is stored, and the limits apply when ActionRange() reads it: 9
    // comes back as 4 and 0 as 1.5.
    object.actionRange = 9.0f;
    EXPECT_EQ(object.ActionRange(), 4.0f);
    object.actionRange = 0.0f;
    EXPECT_EQ(object.ActionRange(), 1.5f);
}

TEST_F(LevelFileTest, FixtureFileReadsAndWritesBackByteForByte) {
    const std::string file = LevelGenerateExtention::LoadLocalStringFile(std::string(GAME_FIXTURES_DIR) + "/level/small.csv");
    // A missing fixture loads as empty text, so this reports it before the parser complains about
    // a header.
    ASSERT_FALSE(file.empty());
    std::string error;
    const auto map = Read(file, &error);
    ASSERT_TRUE(map) << error;
    EXPECT_EQ(map->enviromentFXID, 1);
    EXPECT_EQ(LevelGenerateExtention::GetLevelString(*map, true, notes), file);
}

TEST_F(LevelFileTest, TheEnvironmentEffectSurvivesARoundTripAndNoEffectStaysNone) {
    // -1 is "no effect chosen": the writer calls it "Default", which must not
    // come back as the first effect of the tuning.
    for (const int fx : {-1, 0, 1, 3}) {
        // The header sets effect 1, which is then overwritten, so each value reaches the second
        // map through the written text alone.
        auto map = Read(Header + "1,0.75,,,S1,,,0.00,,1\n");
        ASSERT_TRUE(map);
        map->enviromentFXID = fx;
        const std::string text = LevelGenerateExtention::GetLevelString(*map, true, notes);
        const auto again = Read(text);
        ASSERT_TRUE(again) << text;
        EXPECT_EQ(again->enviromentFXID, fx) << text;
    }
    // Spaces around the name and its letter case do not matter, so a hand-edited "default" still
    // means no effect.
    EXPECT_EQ(Read("Index,Attime,T1,T2,T3,T4,T5,Height,Color,Vibrations,Speed = 2,EnviFx =  default \n"
                   "1,0.75,,,S1,,,0.00,,1\n")
                  ->enviromentFXID,
              -1);
}
