/*
 * Checks the lock by which one holder at a time owns a data folder, and the clean-up that the
 * holder may do. Acquire either takes the folder or explains why not, and heldElsewhere tells a
 * folder in use apart from one that cannot be locked at all. The lock file carries the holder's
 * process id, which the refusal repeats. SweepLeftovers works only between Acquire and Release,
 * because another running game could still be using its temporaries.
 */
#include "platform/store/DataFolderLock.h"

#include "TempDir.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

using engine::DataFolderLock;

TEST(DataFolderLock, OneHolderPerFolderUntilItLetsGo) {
    TempDir dir;
    DataFolderLock first;
    ASSERT_TRUE(first.Acquire(dir.path().string()));
    DataFolderLock second;
    std::string error;
    // Both locks live in this process, so the refusal goes by holder and not by process, and the
    // id in the message is our own.
    EXPECT_FALSE(second.Acquire(dir.path().string(), &error));
    EXPECT_TRUE(second.heldElsewhere());
    EXPECT_NE(error.find("is in use by another game (process " + std::to_string(::getpid()) + ")"), std::string::npos)
        << error;
    first.Release();
    EXPECT_TRUE(second.Acquire(dir.path().string(), &error)) << error;
    // The earlier refusal had set this, so a successful Acquire must clear it again.
    EXPECT_FALSE(second.heldElsewhere());
}

TEST(DataFolderLock, AnotherProcessIsRefusedAndAKilledHolderFreesTheFolder) {
    TempDir dir;
    int ready[2];
    // The pipe has to exist before the fork so that parent and child share it.
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t child = ::fork();
    if (child == 0) {
        DataFolderLock held;
        // The byte is sent only after Acquire has returned. The parent blocks on its read until
        // then, so it cannot try the folder before the child holds it.
        const char ok = held.Acquire(dir.path().string()) ? 'y' : 'n';
        (void)!::write(ready[1], &ok, 1);
        ::pause();  // holds the folder until killed
        // Reached only if a handled signal ends the pause. _exit skips the exit handlers and
        // buffers the child inherited from the test program.
        _exit(0);
    }
    char ok = 0;
    ASSERT_EQ(::read(ready[0], &ok, 1), 1);
    ASSERT_EQ(ok, 'y');
    DataFolderLock mine;
    std::string error;
    EXPECT_FALSE(mine.Acquire(dir.path().string(), &error));
    EXPECT_NE(error.find("(process " + std::to_string(child) + ")"), std::string::npos) << error;
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
    // SIGKILL leaves the child no chance to release anything, and waitpid returns only when it is
    // gone. Success here shows that the lock ends with its holder, though the child's lock file
    // was never tidied up.
    EXPECT_TRUE(mine.Acquire(dir.path().string(), &error)) << error;
    ::close(ready[0]);
    ::close(ready[1]);
}

TEST(DataFolderLock, AFolderThatCannotHoldTheLockSaysWhy) {
    TempDir dir;
    DataFolderLock lock;
    std::string error;
    // Acquire does not make the missing folder, and the failure must not be reported as another
    // game holding it.
    EXPECT_FALSE(lock.Acquire(dir.File("missing/deeper"), &error));
    EXPECT_FALSE(lock.heldElsewhere());
    EXPECT_NE(error.find("cannot open"), std::string::npos) << error;
}

// A lock file that names another file (by a symbolic or a hard link) would
// have that file truncated and overwritten with a process id.
TEST(DataFolderLock, ALockFileThatIsALinkIsRefusedAndItsTargetKept) {
    using Path = std::filesystem::path;
    using Make = void (*)(const Path&, const Path&);
    // Each maker takes the existing file first and the new link second. A symbolic link can be
    // told from its own entry, whereas a hard link is an ordinary file that has more than one
    // name, so the two need separate cases.
    const std::pair<const char*, Make> links[] = {
        {"symbolic", [](const Path& to, const Path& at) { std::filesystem::create_symlink(to, at); }},
        {"hard", [](const Path& to, const Path& at) { std::filesystem::create_hard_link(to, at); }},
    };
    for (const auto& [kind, make] : links) {
        SCOPED_TRACE(kind);
        TempDir dir;
        TempDir outside;
        const std::string precious = outside.File("precious");
        WriteFile(precious, "keep me");
        make(precious, dir.File(DataFolderLock::FileName));
        DataFolderLock lock;
        std::string error;
        EXPECT_FALSE(lock.Acquire(dir.path().string(), &error));
        // No one holds this folder: the refusal is about the link, so a caller must not tell the
        // player that another game is running.
        EXPECT_FALSE(lock.heldElsewhere());
        EXPECT_NE(error.find("game.lock is a link to another file"), std::string::npos) << error;
        EXPECT_EQ(ReadFile(precious), "keep me");
    }
}

// Kills during saves and downloads leave temporaries and parts; the next
// start takes away those and nothing else.
TEST(DataFolderLock, TheHolderSweepsLeftOverTemporariesAndPartsOnly) {
    TempDir dir;
    TempDir outside;
    // The target's name also ends in ".part", so its survival comes from the sweep staying on the
    // link and not from the name.
    const std::string precious = outside.File("precious.part");
    WriteFile(precious, "keep me");
    const std::vector<std::string> leftovers = {"GameData.gd.4242-7.tmp", "prefs.json.17-3.tmp", "song.mp3.part"};
    // "notes.tmp" lacks the "<pid>-<n>" part and may be the player's own file, so the ending alone
    // does not condemn it.
    const std::vector<std::string> kept = {"GameData.gd", "GameData.gd.bak", "GameData.gd.corrupt", "notes.tmp",
                                           "song.mp3"};
    for (const std::string& name : leftovers) WriteFile(dir.File(name), "x");
    for (const std::string& name : kept) WriteFile(dir.File(name), "x");
    std::filesystem::create_symlink(precious, dir.File("level.csv.part"));
    std::filesystem::create_directory(dir.File("folder.part"));

    DataFolderLock lock;
    EXPECT_EQ(lock.SweepLeftovers(), 0) << "only while held";
    ASSERT_TRUE(lock.Acquire(dir.path().string()));
    // Three leftover files and the link "level.csv.part" make 4. The directory "folder.part"
    // matches by name but is neither removed nor counted.
    EXPECT_EQ(lock.SweepLeftovers(), 4);
    for (const std::string& name : leftovers) EXPECT_FALSE(std::filesystem::exists(dir.File(name))) << name;
    EXPECT_FALSE(std::filesystem::is_symlink(dir.File("level.csv.part")));
    for (const std::string& name : kept) EXPECT_TRUE(std::filesystem::exists(dir.File(name))) << name;
    EXPECT_TRUE(std::filesystem::is_directory(dir.File("folder.part")));
    EXPECT_EQ(ReadFile(precious), "keep me");
    EXPECT_TRUE(std::filesystem::exists(dir.File(DataFolderLock::FileName)));
}
