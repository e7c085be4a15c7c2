#include "LoopbackServer.h"
#include "NetTestSupport.h"

#include "platform/engine/Log.h"
#include "platform/net/WebRequest.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace engine::test {
namespace {

// A part file name held by a link to a file elsewhere (planted, or left by
// anything): the download lands in a part of its own, the linked file keeps
// its bytes and the finished file is a plain file.
TEST(PartFile, ALinkInThePartsPlaceIsNeverWrittenThrough) {
    Log::SetConsole(false);
    LoopbackServer server;
    ScratchFolder folder;
    ScratchFolder outside;
    const std::string precious = outside.Path("precious");
    WriteFile(precious, "keep me");
    const std::string path = folder.Path("song.mp3");
    std::filesystem::create_symlink(precious, path + ".part");

    const auto request = WebRequest::GetToFile(server.Url("/hello"), path);
    request->Send();
    ASSERT_TRUE(WaitDone(*request));
    EXPECT_FALSE(request->isNetworkError()) << request->error();
    EXPECT_EQ(ReadFile(precious), "keep me");
    EXPECT_FALSE(std::filesystem::is_symlink(path));
    EXPECT_EQ(ReadFile(path), "hello, loopback");
    Log::Reset();
}

}  // namespace
}  // namespace engine::test
