/*
 * Runs each way of writing into the data folder through one loop and checks the permission bits of
 * the file that results. A case performs its write and answers whether it worked; ModeOf then
 * reads the mode from disk.
 */
#include "platform/store/AtomicFile.h"
#include "platform/store/DataFolderLock.h"
#include "platform/store/DurableWriter.h"

#include "TempDir.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using engine::AtomicFile;

// The mask drops the file type and keeps the permission bits, so a plain private file gives 0600.
// A file that cannot be examined gives 0, which no case expects.
mode_t ModeOf(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 ? info.st_mode & 07777 : 0;
}

// The data folder holds ids and keys: every way the game writes a file
// there makes it the player's alone, even under a umask that allows all.
TEST(FileModes, EveryWriteMakesAFileOnlyThePlayerReads) {
    TempDir dir;
    engine::DataFolderLock lock;
    engine::DurableWriter writer;
    struct Case {
        const char* name;
        std::function<bool(const std::string&)> write;
    };
    // The name is also the file that gets examined, so the lock's case has to be called
    // "game.lock", the file Acquire makes by itself. The queued case flushes, since the file must
    // be on disk before its mode is read.
    const std::vector<Case> cases = {
        {"written", [](const std::string& path) { return AtomicFile::Write(path, "x"); }},
        {"cached", [](const std::string& path) { return AtomicFile::WriteCache(path, "x"); }},
        {"together",
         [](const std::string& path) {
             const AtomicFile::Replacement files[] = {{path, "x"}};
             return AtomicFile::WriteAll(files)[0].empty();
         }},
        {"queued", [&writer](const std::string& path) { return writer.Queue(path, "x", "Test") && writer.Flush(path); }},
        {"game.lock", [&lock, &dir](const std::string&) { return lock.Acquire(dir.path().string()); }},
    };
    // The umask belongs to the whole process, so it is put back after the loop. At 0 it hides
    // nothing: a file created with 0666 would show up as 0666.
    const mode_t previous = ::umask(0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = dir.File(c.name);
        EXPECT_TRUE(c.write(path));
        EXPECT_EQ(ModeOf(path), 0600u);
    }
    ::umask(previous);
}

}  // namespace
