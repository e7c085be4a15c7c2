#include "platform/store/DataFolderLock.h"

#include "TempDir.h"

#include <gtest/gtest.h>

#include <csignal>

#include <sys/wait.h>
#include <unistd.h>

using engine::DataFolderLock;

TEST(DataFolderLock, OneHolderPerFolderUntilItLetsGo) {
    TempDir dir;
    DataFolderLock first;
    ASSERT_TRUE(first.Acquire(dir.path().string()));
    DataFolderLock second;
    std::string error;
    EXPECT_FALSE(second.Acquire(dir.path().string(), &error));
    EXPECT_TRUE(second.heldElsewhere());
    EXPECT_NE(error.find("is in use by another game (process " + std::to_string(::getpid()) + ")"), std::string::npos)
        << error;
    first.Release();
    EXPECT_TRUE(second.Acquire(dir.path().string(), &error)) << error;
    EXPECT_FALSE(second.heldElsewhere());
}

TEST(DataFolderLock, AnotherProcessIsRefusedAndAKilledHolderFreesTheFolder) {
    TempDir dir;
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t child = ::fork();
    if (child == 0) {
        DataFolderLock held;
        const char ok = held.Acquire(dir.path().string()) ? 'y' : 'n';
        (void)!::write(ready[1], &ok, 1);
        ::pause();  // holds the folder until killed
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
    EXPECT_TRUE(mine.Acquire(dir.path().string(), &error)) << error;
    ::close(ready[0]);
    ::close(ready[1]);
}

TEST(DataFolderLock, AFolderThatCannotHoldTheLockSaysWhy) {
    TempDir dir;
    DataFolderLock lock;
    std::string error;
    EXPECT_FALSE(lock.Acquire(dir.File("missing/deeper"), &error));
    EXPECT_FALSE(lock.heldElsewhere());
    EXPECT_NE(error.find("cannot open"), std::string::npos) << error;
}
