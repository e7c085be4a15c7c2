/*
 * Checks the PNG encoder by decoding its output with stb_image, then by giving it sizes it has to
 * refuse, and checks that a capture without GL fails and leaves no file. The encoder tests need no
 * scene or backend, since they work on plain byte buffers.
 */
#include "RenderTestKit.h"
#include "tests/support/TestFolder.h"

#include "platform/engine/Application.h"
#include "platform/engine/Backend.h"
#include "platform/render/ScreenCapture.h"

#include <stb_image.h>

#include <filesystem>

using engine::ScreenCapture;

namespace {

class ScreenCaptureTest : public rendertest::RenderTest {};

class CaptureStub : public engine::Backend {
public:
    double NextFrameDelta() override { return 1.0 / 60.0; }
    bool IsHeadless() const override { return true; }
};

TEST_F(ScreenCaptureTest, EncodedPngDecodesToTheSamePixels) {
    std::vector<std::uint8_t> rgba(5 * 3 * 4);
    // The values wrap past 255, as at i = 37, where 259 becomes 3, so neighbouring pixels and rows
    // differ and a swap would show.
    for (std::size_t i = 0; i < rgba.size(); ++i) rgba[i] = static_cast<std::uint8_t>(i * 7);
    const std::vector<std::uint8_t> png = ScreenCapture::EncodePng(rgba, 5, 3);
    ASSERT_FALSE(png.empty());
    int width = 0, height = 0, channels = 0;
    // The last argument asks for four channels, so the result has the 60 bytes compared below.
    stbi_uc* decoded = stbi_load_from_memory(png.data(), static_cast<int>(png.size()), &width, &height, &channels, 4);
    ASSERT_NE(decoded, nullptr);
    EXPECT_EQ(width, 5);
    EXPECT_EQ(height, 3);
    EXPECT_EQ(std::vector<std::uint8_t>(decoded, decoded + rgba.size()), rgba);
    stbi_image_free(decoded);
}

TEST_F(ScreenCaptureTest, EncodeRefusesSizesThatDoNotMatch) {
    struct Case {
        const char* name;
        std::size_t bytes;
        int width;
        int height;
    };
    // A 2 x 2 image needs 16 bytes. The last three cases have byte counts that match their
    // product, as -2 * -2 * 4 = 16, so the sizes themselves must be checked.
    const Case cases[] = {
        {"tooFewBytes", 15, 2, 2}, {"tooManyBytes", 17, 2, 2},     {"zeroWidth", 0, 0, 4},
        {"negative", 16, -2, -2},  {"tooWide", 4 * 9000, 9000, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        rendertest::LogCapture log;
        EXPECT_TRUE(ScreenCapture::EncodePng(std::vector<std::uint8_t>(c.bytes), c.width, c.height).empty());
        EXPECT_EQ(log.lines.size(), 1u);
    }
}

TEST_F(ScreenCaptureTest, CaptureWithoutGlAnswersFalseAndWritesNothing) {
    const TestFolder folder("screen-capture");
    const std::string path = folder.File("shot.png");
    rendertest::LogCapture log;
    EXPECT_FALSE(ScreenCapture::CapturePng(path));
    EXPECT_EQ(ScreenCapture::CaptureTexture(), nullptr);
    engine::Application::Instance().SetBackend(std::make_unique<CaptureStub>());
    EXPECT_FALSE(ScreenCapture::CapturePng(path));
    EXPECT_FALSE(std::filesystem::exists(path));
    // No partly written file may stay behind either.
    EXPECT_FALSE(std::filesystem::exists(path + ".part"));
}

}  // namespace
