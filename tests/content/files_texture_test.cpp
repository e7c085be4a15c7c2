/*
 * Drives the picture loaders through a scripted network and real files, and checks the texture and
 * status they answer with. Each test sets its routes, starts the loading routines, then runs
 * frames until the callbacks have fired. Success, a body that does not decode, a 404 and a stalled
 * transfer are covered, for the texture loader and partly for the sprite loader built for callers
 * that take no status.
 */
#include "content/FileExtend.h"
#include "platform/render/Texture.h"
#include "tests/content/files_test_support.h"

#include <gtest/gtest.h>

namespace {

// Only the size matters to these tests: each picture gets its own width and height, so the size
// tells which one was loaded.
std::string Png(int width, int height) {
    const std::vector<std::uint8_t> png = engine::Texture(width, height).EncodeToPng();
    return std::string(png.begin(), png.end());
}

struct CapturedTexture {
    int calls = 0;
    TexturePtr texture;
    FileStatus status = FileStatus::Download;

    // The callback keeps a pointer to this object, which therefore has to stay in place until the
    // load has answered.
    TextureCallback Callback() {
        return [this](TexturePtr t, FileStatus s) {
            ++calls;
            texture = std::move(t);
            status = s;
        };
    }
};

}  // namespace

class FilesTextureTest : public ContentTest {};

TEST_F(FilesTextureTest, PictureLoadsFromAnAddressOrAPath) {
    auto web = InstallFakeWeb();
    web->Route("http://cdn.test/thumb.png", engine::FakeWeb::Body(Png(4, 3)));
    WriteFile(outsideDir() / "thumb.png", Png(2, 5));
    CapturedTexture remote;
    Start(FileExtend::DOLoadTexture(remote.Callback(), "http://cdn.test/thumb.png"));
    CapturedTexture local;
    Start(FileExtend::DOLoadTexture(local.Callback(), (outsideDir() / "thumb.png").string()));
    // Both loads are under way together, so 4x3 against a height of 5 also shows that the answers
    // are not swapped.
    ASSERT_TRUE(RunUntil([&] { return remote.calls > 0 && local.calls > 0; }));
    ASSERT_EQ(remote.status, FileStatus::Success);
    EXPECT_EQ(remote.texture->width(), 4);
    EXPECT_EQ(remote.texture->height(), 3);
    ASSERT_EQ(local.status, FileStatus::Success);
    EXPECT_EQ(local.texture->height(), 5);
    EXPECT_TRUE(HasLog("[FileHelper] DOLoadTexture:  http://cdn.test/thumb.png"));
}

TEST_F(FilesTextureTest, BrokenOrMissingPictureIsFail) {
    auto web = InstallFakeWeb();
    web->Route("http://cdn.test/broken.png", engine::FakeWeb::Body("not a picture"));
    web->Route("http://cdn.test/missing.png", engine::FakeWeb::Body("", 404));
    CapturedTexture broken;
    Start(FileExtend::DOLoadTexture(broken.Callback(), "http://cdn.test/broken.png"));
    CapturedTexture missing;
    Start(FileExtend::DOLoadTexture(missing.Callback(), "http://cdn.test/missing.png"));
    ASSERT_TRUE(RunUntil([&] { return broken.calls > 0 && missing.calls > 0; }));
    // The wait ends at the first answer, so a second one would only show in these extra frames.
    RunFrames(2);
    for (const CapturedTexture* answer : {&broken, &missing}) {
        EXPECT_EQ(answer->calls, 1);
        EXPECT_EQ(answer->status, FileStatus::Fail);
        EXPECT_EQ(answer->texture, nullptr);
    }
}

TEST_F(FilesTextureTest, StalledPictureTimesOutAfterFiveSeconds) {
    auto web = InstallFakeWeb();
    engine::FakeWeb::Reply stall;
    stall.chunks = {"\x89PNG"};
    stall.stall = true;
    // Four bytes arrive out of a declared 100, so the transfer cannot pass for a finished one.
    stall.contentLength = 100;
    web->Route("http://cdn.test/stall.png", stall);
    CapturedTexture answer;
    Start(FileExtend::DOLoadTexture(answer.Callback(), "http://cdn.test/stall.png"));
    // Frames are counted exactly here instead of using RunUntil, which could run past the limit:
    // nothing after 300 frames, the time-out on frame 301. At 1/60 s a frame, 300 frames are 5 s.
    RunFrames(300);
    EXPECT_EQ(answer.calls, 0);
    RunFrames(1);
    EXPECT_EQ(answer.status, FileStatus::TimeOut);
    EXPECT_TRUE(HasLog("[FileHelper] DOLoadTexture: http://cdn.test/stall.png TimeOut"));
}

TEST_F(FilesTextureTest, SpriteCoversThePictureOrIsNull) {
    auto web = InstallFakeWeb();
    web->Route("http://cdn.test/thumb.png", engine::FakeWeb::Body(Png(6, 2)));
    web->Route("http://cdn.test/missing.png", engine::FakeWeb::Body("", 404));
    int calls = 0;
    TexturePtr sprite;
    // Starts as a real texture, so that the null at the end can only come from the callback.
    TexturePtr none = std::make_shared<engine::Texture>(1, 1);
    Start(FileExtend::DOLoadSprite("http://cdn.test/thumb.png", [&](TexturePtr s) {
        ++calls;
        sprite = std::move(s);
    }));
    Start(FileExtend::DOLoadSprite("http://cdn.test/missing.png", [&](TexturePtr s) {
        ++calls;
        none = std::move(s);
    }));
    ASSERT_TRUE(RunUntil([&] { return calls == 2; }));
    ASSERT_NE(sprite, nullptr);
    EXPECT_EQ(sprite->width(), 6);
    EXPECT_EQ(none, nullptr);
}
