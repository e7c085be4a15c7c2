/*
 * Tests the path of the interface art from its text table to the sprites the theme draws with. The
 * first tests parse tables from strings and check both the entries kept and the problems reported.
 * The next loads the packaged table and compares it with the pictures it names. The last two point
 * the resources path at a good and a bad folder and check the theme's sprites and the warnings
 * logged.
 */
#include "UiTest.h"

#include "platform/engine/Paths.h"
#include "platform/store/FileSystem.h"
#include "platform/ui/Sprite.h"
#include "ui/SpriteTable.h"
#include "ui/Theme.h"

#include <fstream>

namespace {

const std::string Header = std::string(SpriteTable::Header) + "\n";

TEST(SpriteTableTest, ReadsEachPictureWithItsBorders) {
    // One text covers a carriage return before the line end, a blank line and a last line with no
    // line end; none of them may count as a problem.
    const SpriteTable table = SpriteTable::Parse(Header + "panel,panel.png,128,128,36,30,36,20\r\n\nbar,bar.png,64,32,15,15,15,15");
    ASSERT_EQ(table.entries().size(), 2u);
    EXPECT_EQ(table.problems(), std::vector<std::string>{});
    const SpriteTable::Entry* panel = table.Find("panel");
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->file, "panel.png");
    EXPECT_EQ(panel->width, 128);
    // The second and fourth borders differ, 30 and 20, so swapping them would show.
    EXPECT_EQ(panel->border, glm::vec4(36, 30, 36, 20));
    EXPECT_EQ(table.Find("frame"), nullptr);
}

TEST(SpriteTableTest, LeavesOutLinesThatDoNotReadAndSaysWhy) {
    // Each line breaks one rule. In the last, the borders take 36 + 36 = 72 of a width of 64,
    // while the height of 128 still has room.
    const struct {
        const char* line;
        const char* problem;
    } cases[] = {
        {"panel,panel.png,128,128,36,36,36", "fewer than eight columns"},
        {"panel,panel.png,128,128,36,36,36,36,1", "more than eight columns"},
        {"Panel,panel.png,128,128,36,36,36,36", "the name is not lower case letters, digits and _"},
        {"panel,../panel.png,128,128,36,36,36,36", "the file is not a plain file name"},
        {"panel,panel.png,0,128,36,36,36,36", "the size is not a whole number of pixels"},
        {"panel,panel.png,128,99999,36,36,36,36", "the size is not a whole number of pixels"},
        {"panel,panel.png,128,128,-1,36,36,36", "a border is not a whole number of pixels"},
        {"panel,panel.png,128,128,3.5,36,36,36", "a border is not a whole number of pixels"},
        {"panel,panel.png,64,128,36,36,36,36", "the borders are wider than the picture"},
    };
    for (const auto& c : cases) {
        // A good row follows each bad one: the single entry left shows that reading goes on after
        // a line is rejected.
        const SpriteTable table = SpriteTable::Parse(Header + c.line + "\nbar,bar.png,64,32,15,15,15,15\n");
        EXPECT_EQ(table.entries().size(), 1u) << c.line;
        EXPECT_EQ(table.problems(), std::vector<std::string>{std::string("line 2: ") + c.problem}) << c.line;
    }
    const SpriteTable twice = SpriteTable::Parse(Header + "bar,bar.png,64,32,1,1,1,1\nbar,bar.png,64,32,2,2,2,2\n");
    ASSERT_EQ(twice.entries().size(), 1u);
    // When a name comes twice the first row stands, so the borders are 1 and not 2.
    EXPECT_EQ(twice.entries().front().border, glm::vec4(1.0f));
    EXPECT_TRUE(SpriteTable::Parse("panel,panel.png,128,128,36,36,36,36\n").entries().empty()) << "no header";
    EXPECT_TRUE(SpriteTable::Parse(Header + std::string(SpriteTable::MaxBytes, '\n')).entries().empty()) << "too long";
}

// The packaged table was written by the art tool beside the art it drew.
TEST(SpriteTableTest, ThePackagedTableMatchesThePackagedArt) {
    const std::string folder = std::string(GAME_RESOURCES_DIR) + "/ui/";
    const SpriteTable table = SpriteTable::Load(folder + std::string(SpriteTable::FileName));
    EXPECT_EQ(table.problems(), std::vector<std::string>{});
    for (const char* name : {"panel", "button", "bar", "frame"}) {
        const SpriteTable::Entry* entry = table.Find(name);
        ASSERT_NE(entry, nullptr) << name;
        const auto sprite = engine::Sprite::Load(folder + entry->file, entry->border);
        ASSERT_NE(sprite, nullptr) << entry->file;
        // Compares the size written in the table with that of the loaded picture, so replacing a
        // picture with one of another size without updating its row fails here.
        EXPECT_EQ(sprite->size, glm::vec2(entry->width, entry->height)) << name;
        EXPECT_GT(entry->border.x, 0.0f) << name;
    }
}

// The resources folder outlives a test: each puts back the one it found.
class ThemeArtTest : public UiTest {
protected:
    // Runs even when a fatal assertion ends the test early, so the changed path does not reach the
    // next test.
    void TearDown() override {
        engine::Paths::SetResourcesPath(resourcesBefore);
        UiTest::TearDown();
    }
    // Read as the fixture is constructed, before the test body can change the path.
    const std::string resourcesBefore = engine::Paths::resourcesPath();
};

TEST_F(ThemeArtTest, TheThemeSlicesThePackagedArtAtTheTablesBorders) {
    engine::Paths::SetResourcesPath(GAME_RESOURCES_DIR);
    const auto panel = Theme::Sprite(Theme::Art::Panel);
    ASSERT_NE(panel, nullptr);
    const SpriteTable table = SpriteTable::Load(std::string(GAME_RESOURCES_DIR) + "/ui/sprites.csv");
    EXPECT_EQ(panel->border, table.Find("panel")->border);
    // A fallback that logs a warning would fail here even if the sprite looked right.
    EXPECT_EQ(warningLines, std::vector<std::string>{});
}

TEST_F(ThemeArtTest, WithoutItsTableTheArtDrawsAsPlainRectanglesAndSaysSo) {
    const std::string resources = dataDir + "/resources";
    ASSERT_TRUE(engine::FileSystem::CreateDirectories(resources + "/ui"));
    // The temporary stream closes at the end of this statement, so the text is on disk before the
    // theme looks for it.
    std::ofstream(resources + "/ui/sprites.csv") << "not a table\n";
    engine::Paths::SetResourcesPath(resources);
    EXPECT_EQ(Theme::Sprite(Theme::Art::Button), nullptr);
    EXPECT_EQ(Theme::Panel().sprite, nullptr);
    // Two messages are expected: one for the table that cannot be read, and one naming the art
    // that falls back.
    EXPECT_TRUE(HasLogContaining("The interface art table: the first line is not the header"));
    EXPECT_TRUE(HasLogContaining("The interface art table has no button: it draws as a plain rectangle"));
}

}  // namespace
