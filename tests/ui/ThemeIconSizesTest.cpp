#include "tests/support/GameTest.h"

#include "platform/render/Font.h"
#include "platform/store/FileSystem.h"
#include "platform/ui/Sprite.h"
#include "ui/Theme.h"

#include <fmt/format.h>

#include <bit>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>

namespace {

class ThemeIconSizesTest : public GameTest {
protected:
    std::string faces, icons;

    void SetUp() override {
        GameTest::SetUp();
        faces = dataDir + "/font_faces.cache";
        icons = dataDir + "/icon_sizes.cache";
        Start();
    }
    // As a start of the program sets the caches up.
    void Start() {
        engine::Font::Reset();
        engine::Font::KeepFacesIn(faces);
        Theme::ResetStatics();
        Theme::KeepIconSizesIn(icons, faces);
    }
    glm::vec2 StarSize() {
        const auto sprite = Theme::IconSprite(Theme::Glyph::star);
        return sprite ? sprite->size : glm::vec2(-1.0f);
    }
    static std::string Read(const std::string& path) { return engine::FileSystem::ReadAll(path, 1u << 20).value_or(""); }
    static void Write(const std::string& path, const std::string& text) {
        std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
    }
    // The kept line of the star at the title size, given another size.
    void Doctor(int width, int height) {
        std::string text = Read(icons);
        const std::string key = fmt::format("{:x} {} ", static_cast<unsigned>(Theme::Glyph::star), Theme::Size(Theme::Type::Title));
        const std::size_t at = text.find("\n" + key);
        ASSERT_NE(at, std::string::npos) << text;
        const std::size_t end = text.find('\n', at + 1);
        text.replace(at + 1, end - at - 1, key + fmt::format("{} {}", width, height));
        Write(icons, text);
    }
    // The kept line metrics of the body size, given another line height.
    void DoctorLineHeight(float lineHeight) {
        std::string text = Read(icons);
        const std::string key = fmt::format("\nm {} ", Theme::Size(Theme::Type::Body));
        const std::size_t at = text.find(key);
        ASSERT_NE(at, std::string::npos) << text;
        const std::size_t end = text.find('\n', at + 1);
        const std::size_t last = text.rfind(' ', end);
        text.replace(last + 1, end - last - 1, fmt::format("{:x}", std::bit_cast<std::uint32_t>(lineHeight)));
        Write(icons, text);
    }
    static float BodyLineHeight() { return engine::Font::Default().Metrics(Theme::Size(Theme::Type::Body)).lineHeight; }
};

TEST_F(ThemeIconSizesTest, ALaterStartTakesTheKeptSizesInsteadOfMeasuring) {
    const glm::vec2 measured = StarSize();
    ASSERT_GT(measured.x, 0.0f);
    Theme::KeepIconSizes();
    ASSERT_TRUE(engine::FileSystem::Exists(icons));
    // A size only the cache can give shows that it is what a later start reads.
    Doctor(7, 9);
    Start();
    EXPECT_EQ(StarSize(), glm::vec2(7.0f, 9.0f));
    // Nothing new was measured: the kept file stays as it was.
    const std::string kept = Read(icons);
    Theme::KeepIconSizes();
    EXPECT_EQ(Read(icons), kept);
}

TEST_F(ThemeIconSizesTest, ALaterStartTakesTheKeptLineMetricsUntilAFaceIsOpened) {
    StarSize();
    const float measured = BodyLineHeight();
    Theme::KeepIconSizes();
    DoctorLineHeight(3.5f);
    Start();
    StarSize();
    EXPECT_EQ(BodyLineHeight(), 3.5f);
    // Once a face is open for a glyph, the face answers.
    engine::Font::Default().Advance(U'a', Theme::Size(Theme::Type::Body));
    EXPECT_EQ(BodyLineHeight(), measured);
}

TEST_F(ThemeIconSizesTest, KeptSizesGoStaleWithTheFontFacesAndAreMeasuredAgain) {
    const glm::vec2 measured = StarSize();
    Theme::KeepIconSizes();
    Doctor(7, 9);
    const std::string doctored = Read(icons);
    const struct {
        const char* what;
        std::function<void()> change;
    } cases[] = {
        {"the faces cache changed", [&] { Write(faces, Read(faces) + "stamp\t/nowhere\t1\t1\n"); }},
        {"the faces cache is gone", [&] { std::filesystem::remove(faces); }},
        {"a damaged line", [&] { Write(icons, doctored.substr(0, doctored.size() - 3)); }},
        {"another kind of file", [&] { Write(icons, "icon-sizes 0\n" + doctored.substr(doctored.find('\n') + 1)); }},
    };
    for (const auto& c : cases) {
        // Each case from a fresh first start's files.
        std::filesystem::remove(faces);
        std::filesystem::remove(icons);
        Start();
        StarSize();
        Theme::KeepIconSizes();
        Doctor(7, 9);
        c.change();
        Start();
        EXPECT_EQ(StarSize(), measured) << c.what;
    }
}

}  // namespace
