/*
 * Checks how a texture gets its pixels, from PNG and JPEG bytes, from files, from a paint function
 * and from direct edits, and what it does when they are wrong. Small helpers build images in
 * memory, some of them broken on purpose, and a log capture around a failing call shows that the
 * failure was reported. Failed decodes must give null, while failed writes must leave the texture
 * as it was. The version counter is followed through edits, since it tells whether a copy made
 * earlier is still current.
 */
#include "RenderTestKit.h"
#include "tests/support/TestFolder.h"

#include "platform/render/Material.h"
#include "platform/render/ScreenCapture.h"
#include "platform/render/Texture.h"

#include <stb_image_write.h>

#include <filesystem>
#include <fstream>
#include <iterator>

using engine::Texture;

namespace {

using Bytes = std::vector<std::uint8_t>;

// 2 x 2, top row red then green, bottom row blue then white (file order).
Bytes SmallPng() {
    // The last pixel alone has an alpha below 255, so a decoder that dropped alpha would be
    // noticed.
    const Bytes topFirst{255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 128};
    return engine::ScreenCapture::EncodePng(topFirst, 2, 2);
}

// A PNG signature and a header chunk claiming the given size.
Bytes PngHeader(std::uint32_t width, std::uint32_t height) {
    Bytes bytes{0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n', 0, 0, 0, 13, 'I', 'H', 'D', 'R'};
    // PNG stores its numbers with the highest byte first: a width of 8000 is 0x1f40 and goes in as
    // 0, 0, 0x1f, 0x40.
    for (const std::uint32_t v : {width, height})
        for (int shift = 24; shift >= 0; shift -= 8) bytes.push_back(static_cast<std::uint8_t>(v >> shift));
    // Eight bits per channel, RGBA, then the compression, filter and interlace bytes. These five
    // and the two sizes make up the 13 bytes announced above; the last four zeros take the
    // checksum's place.
    bytes.insert(bytes.end(), {8, 6, 0, 0, 0, 0, 0, 0, 0});
    return bytes;
}

// The image with one more chunk of the given type that claims `length`
// bytes but holds only four (and a checksum), placed before the end chunk.
Bytes ChunkClaiming(const Bytes& png, std::uint32_t length, const char (&type)[5] = "IDAT") {
    Bytes chunk;
    for (int shift = 24; shift >= 0; shift -= 8) chunk.push_back(static_cast<std::uint8_t>(length >> shift));
    // The array's fifth character is the terminating zero and stays out of the chunk.
    chunk.insert(chunk.end(), type, type + 4);
    chunk.insert(chunk.end(), {1, 2, 3, 4, 0, 0, 0, 0});
    // The end chunk holds no data, so it is 12 bytes: length, type and checksum, four each.
    Bytes bytes(png.begin(), png.end() - 12);
    bytes.insert(bytes.end(), chunk.begin(), chunk.end());
    bytes.insert(bytes.end(), png.end() - 12, png.end());
    return bytes;
}

void WriteBytes(const std::string& path, const Bytes& bytes) {
    // The stream is a temporary, so the file is closed when this statement ends and can be read
    // right after.
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                static_cast<std::streamsize>(bytes.size()));
}

TEST(TextureTest, BadBytesGiveNullAndAnError) {
    const Bytes png = SmallPng();
    struct Case {
        const char* name;
        Bytes bytes;
    };
    // The cases fail at different depths: no known signature, a signature with nothing after it,
    // half a file, sizes out of range, and a chunk length of 1 GiB. At four bytes a pixel, 8000 x
    // 8000 would take 256 million bytes.
    const Case cases[] = {
        {"empty", {}},
        {"text", {'h', 'e', 'l', 'l', 'o'}},
        {"gif", {'G', 'I', 'F', '8', '9', 'a', 1, 0, 1, 0, 0, 0, 0}},
        {"signatureOnly", Bytes(png.begin(), png.begin() + 8)},
        {"truncated", Bytes(png.begin(), png.begin() + static_cast<std::ptrdiff_t>(png.size() / 2))},
        {"hugeHeader", PngHeader(100000, 100000)},
        {"tooManyPixels", PngHeader(8000, 8000)},
        {"zeroWidth", PngHeader(0, 10)},
        {"chunkPastTheEnd", ChunkClaiming(png, 0x40000000)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        rendertest::LogCapture log;
        EXPECT_EQ(Texture::Decode(c.bytes, c.name), nullptr);
        // One failure gives one line, and it names the source passed to Decode.
        ASSERT_EQ(log.lines.size(), 1u);
        EXPECT_TRUE(log.Contains("[Render]"));
        EXPECT_TRUE(log.Contains(c.name));
    }
}

// The decoder would grow a buffer to the gigabyte an image-data chunk claims
// before it finds the bytes missing: the chunk is refused first.
TEST(TextureTest, AChunkClaimingMoreThanTheDataHoldsIsRefusedBeforeDecoding) {
    rendertest::LogCapture log;
    EXPECT_EQ(Texture::Decode(ChunkClaiming(SmallPng(), 0x40000000), "claims"), nullptr);
    EXPECT_TRUE(log.Contains("a PNG chunk runs past the end of the data"));
    // A chunk that fits is read past as before.
    EXPECT_NE(Texture::Decode(ChunkClaiming(SmallPng(), 4, "tEXt")), nullptr);
}

TEST(TextureTest, DecodedRowsAreStoredBottomFirst) {
    const std::shared_ptr<Texture> texture = Texture::Decode(SmallPng());
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->width(), 2);
    EXPECT_EQ(texture->height(), 2);
    // The file's top row ends up at y = 1, the highest row of a texture of height 2.
    EXPECT_EQ(texture->GetPixel(0, 1), glm::vec4(1, 0, 0, 1));
    EXPECT_EQ(texture->GetPixel(1, 1), glm::vec4(0, 1, 0, 1));
    EXPECT_EQ(texture->GetPixel(0, 0), glm::vec4(0, 0, 1, 1));
    EXPECT_NEAR(texture->GetPixel(1, 0).a, 128.0f / 255.0f, 1e-6f);
}

TEST(TextureTest, JpegIsAccepted) {
    const Bytes rgb(8 * 4 * 3, 200);
    Bytes jpeg;
    // The writer may hand over its output in several pieces, so the callback appends each one to
    // the vector passed as context.
    stbi_write_jpg_to_func(
        [](void* context, void* data, int size) {
            auto* out = static_cast<Bytes*>(context);
            out->insert(out->end(), static_cast<std::uint8_t*>(data), static_cast<std::uint8_t*>(data) + size);
        },
        &jpeg, 8, 4, 3, rgb.data(), 90);
    const std::shared_ptr<Texture> texture = Texture::Decode(jpeg);
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->width(), 8);
    EXPECT_EQ(texture->height(), 4);
    // JPEG has no alpha, so it is filled in as opaque.
    EXPECT_EQ(texture->GetPixel(3, 2).a, 1.0f);
}

// The decoder builds a Huffman table from counts it never sums: more than
// 256 codes write past the table. Found by fuzzing the decoder instrumented.
TEST(TextureTest, AJpegTableOfMoreThan256CodesIsRefusedBeforeDecoding) {
    std::ifstream in(std::string(GAME_FIXTURES_DIR) + "/fuzz/texture_decode/huffman_overflow.jpg", std::ios::binary);
    const Bytes overflow((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // A fixture that cannot be opened reads as no bytes, and Decode gives null for those too; stop
    // here so that the test does not go on with the wrong input.
    ASSERT_FALSE(overflow.empty());
    rendertest::LogCapture log;
    EXPECT_EQ(Texture::Decode(overflow, "overflow"), nullptr);
    EXPECT_TRUE(log.Contains("a JPEG Huffman table holds more than 256 codes")) << log.lines.front();

    // The same bytes inside another segment's payload are not a table.
    Bytes jpeg;
    stbi_write_jpg_to_func(
        [](void* context, void* data, int size) {
            auto* out = static_cast<Bytes*>(context);
            out->insert(out->end(), static_cast<std::uint8_t*>(data), static_cast<std::uint8_t*>(data) + size);
        },
        &jpeg, 8, 4, 3, Bytes(8 * 4 * 3, 200).data(), 90);
    // A comment segment whose length, 0x15 = 21, counts its own two bytes and 19 of payload: the
    // three here and the sixteen added next. The payload begins with ff c4, the marker of a
    // Huffman table, so a check that searched for markers instead of stepping over whole segments
    // would refuse this image.
    Bytes comment{0xff, 0xfe, 0x00, 0x15, 0xff, 0xc4, 0x00};
    comment.insert(comment.end(), 16, 0xff);
    // The first two bytes are the start-of-image marker, which has to stay in front.
    jpeg.insert(jpeg.begin() + 2, comment.begin(), comment.end());
    EXPECT_NE(Texture::Decode(jpeg), nullptr);
}

TEST(TextureTest, LoadFileReadsAPngAndNamesAMissingFile) {
    const TestFolder folder("texture");
    const std::string path = folder.File("texture.png");
    WriteBytes(path, SmallPng());
    const std::shared_ptr<Texture> texture = Texture::LoadFile(path);
    // Removed before the first pixel is read: the texture must not need its file any more, and the
    // same path then serves as the missing one.
    std::filesystem::remove(path);
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->GetPixel(1, 1), glm::vec4(0, 1, 0, 1));

    rendertest::LogCapture log;
    EXPECT_EQ(Texture::LoadFile(path), nullptr);
    EXPECT_TRUE(log.Contains(path));
}

TEST(TextureTest, MaterialKeepsItsTextureWhenALoadFails) {
    const TestFolder folder("texture");
    const std::string good = folder.File("good.png");
    const std::string bad = folder.File("bad.png");
    WriteBytes(good, SmallPng());
    // The size is acceptable but no image data follows, so this file exists and still fails to
    // decode.
    WriteBytes(bad, PngHeader(4, 4));
    engine::Material material;
    EXPECT_TRUE(material.LoadTexture(good));
    const std::shared_ptr<Texture> loaded = material.mainTexture;
    ASSERT_NE(loaded, nullptr);
    {
        rendertest::LogCapture log;
        EXPECT_FALSE(material.LoadTexture(bad));
        EXPECT_FALSE(log.lines.empty());
    }
    // Compares pointers: the material must hold the same texture object, not just an equal one.
    EXPECT_EQ(material.mainTexture, loaded);
}

TEST(TextureTest, PixelEditsStayInBoundsAndRaiseTheVersion) {
    Texture texture(3, 2);
    EXPECT_EQ(texture.GetPixel(2, 1), glm::vec4(1.0f));
    const std::uint64_t before = texture.version();
    // Channels are clamped to 0..1 and rounded to bytes: 0.5 * 255 = 127.5 is stored as 128, and
    // 2.0 as 255.
    texture.SetPixel(2, 1, {0, 0.5f, 2.0f, 1});
    EXPECT_GT(texture.version(), before);
    EXPECT_EQ(texture.GetPixel(2, 1), glm::vec4(0, 128.0f / 255.0f, 1, 1));
    const std::uint64_t edited = texture.version();
    // With a width of 3 the last column is 2, so x = 3 is just outside. Writes outside change
    // neither pixels nor version, and reads outside give transparent black.
    texture.SetPixel(3, 0, glm::vec4(0.0f));
    texture.SetPixel(0, -1, glm::vec4(0.0f));
    EXPECT_EQ(texture.version(), edited);
    EXPECT_EQ(texture.GetPixel(-1, 0), glm::vec4(0.0f));

    rendertest::LogCapture log;
    // A 3 x 2 texture takes 24 bytes; five are refused with one log line and the white pixels
    // stay.
    texture.SetPixels(Bytes(5, 0));
    EXPECT_EQ(texture.GetPixel(0, 0), glm::vec4(1.0f));
    EXPECT_EQ(log.lines.size(), 1u);
}

TEST(TextureTest, APaintedPictureIsPaintedOnceOnFirstReadAndAWrongSizeLeavesItWhite) {
    int paints = 0;
    const Bytes red{255, 0, 0, 255, 255, 0, 0, 255};
    const auto texture = Texture::Painted(2, 1, [&] {
        ++paints;
        return red;
    });
    // Asking for the version must not set off the painting, as the count below shows.
    const std::uint64_t version = texture->version();
    EXPECT_EQ(paints, 0);
    EXPECT_EQ(texture->GetPixel(1, 0), glm::vec4(1, 0, 0, 1));
    // The copy is made after the painting and carries its result, so the count stays at one.
    EXPECT_EQ(Texture(*texture).pixels(), red);
    EXPECT_EQ(paints, 1);
    // Painting is no edit: a GL copy made at this version stays right.
    EXPECT_EQ(texture->version(), version);

    // An edit before any read keeps the rest of the painted picture.
    const auto edited = Texture::Painted(2, 1, [&] { return red; });
    // The painting has to come before the edit is applied; painted later, it would overwrite the
    // edit, and never painted, the other pixel would not be red.
    edited->SetPixel(0, 0, glm::vec4(0, 0, 0, 1));
    EXPECT_EQ(edited->GetPixel(1, 0), glm::vec4(1, 0, 0, 1));

    rendertest::LogCapture log;
    // Three bytes where 2 x 1 needs eight.
    const auto broken = Texture::Painted(2, 1, [] { return Bytes(3, 0); });
    EXPECT_EQ(broken->GetPixel(0, 0), glm::vec4(1.0f));
    EXPECT_EQ(log.lines.size(), 1u);
}

TEST(TextureTest, CopyPixelsRewritesTheHeldBufferInPlace) {
    Texture texture(2, 1);
    // The address is kept to show that the copy below does not allocate a new buffer.
    const std::uint8_t* held = texture.pixels().data();
    const std::uint64_t before = texture.version();
    const Bytes rgba{255, 0, 0, 255, 0, 0, 255, 255};
    texture.CopyPixels(rgba);
    EXPECT_EQ(texture.pixels(), rgba);
    EXPECT_EQ(texture.pixels().data(), held);
    EXPECT_GT(texture.version(), before);

    // The second argument is an offset in bytes: 4 starts at the second pixel and leaves the first
    // alone.
    texture.CopyPixels(Bytes{1, 2, 3, 4}, 4);
    EXPECT_EQ(texture.pixels(), (Bytes{255, 0, 0, 255, 1, 2, 3, 4}));

    rendertest::LogCapture log;
    const std::uint64_t copied = texture.version();
    // Five bytes from offset 4 would end at 9, one past the 8 held; the next call starts past the
    // end already. Both are refused whole, with a line each and no new version.
    texture.CopyPixels(Bytes(5, 0), 4);
    texture.CopyPixels(Bytes(1, 0), 9);
    EXPECT_EQ(texture.pixels(), (Bytes{255, 0, 0, 255, 1, 2, 3, 4}));
    EXPECT_EQ(texture.version(), copied);
    EXPECT_EQ(log.lines.size(), 2u);
}

TEST(TextureTest, EncodeToPngWritesTheTopRowFirst) {
    Texture texture(1, 2);
    texture.SetPixel(0, 1, {1, 0, 0, 1});
    texture.SetPixel(0, 0, {0, 0, 1, 1});
    // Decoding turns the rows over, so the encoder must do the same or the two colours would come
    // back swapped.
    const std::shared_ptr<Texture> back = Texture::Decode(texture.EncodeToPng());
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->pixels(), texture.pixels());
}

}  // namespace

// The decoder reads a scan's tables whether or not a segment defined them,
// and asserts on what it finds. Found by fuzzing from a decodable seed.
TEST(TextureTest, AJpegScanOfAnUndefinedTableIsRefusedBeforeDecoding) {
    std::ifstream in(std::string(GAME_FIXTURES_DIR) + "/textures/undefined_table.jpg", std::ios::binary);
    const Bytes undefined((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_FALSE(undefined.empty());
    rendertest::LogCapture log;
    EXPECT_EQ(Texture::Decode(undefined, "undefined"), nullptr);
    EXPECT_TRUE(log.Contains("a JPEG scan uses a Huffman table never defined")) << log.lines.front();
    // The check must not turn away sound files: this JPEG has to decode.
    std::ifstream seed(std::string(GAME_FIXTURES_DIR) + "/textures/gradient8.jpg", std::ios::binary);
    const Bytes gradient((std::istreambuf_iterator<char>(seed)), std::istreambuf_iterator<char>());
    EXPECT_NE(Texture::Decode(gradient, "gradient"), nullptr);
}
