/*
 * Tests the single-instance lock. Acquire takes a folder and a product name, and answers Owned,
 * AlreadyRunning or Failed. Ownership is per name within the folder, holds against other objects
 * in this process and against other processes, and is given up by Release. The name is turned into
 * a lock file name that stays directly inside the folder.
 */
#include "Platform/SingleInstance.h"
#include "Support/ScratchFolder.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

using namespace Platform;
using Result = TSingleInstance::Result;

namespace {

TEST(SingleInstance, SecondCopyIsRefusedUntilTheFirstLetsGo)
{
    TestSupport::ScratchFolder folder;
    TSingleInstance first;
    TSingleInstance second;
    ASSERT_EQ(first.Acquire(folder.Path().string(), "NotifyWard"), Result::Owned);
    EXPECT_TRUE(first.IsOwned());
    // A second object in the same process is refused while the first holds the lock.
    EXPECT_EQ(second.Acquire(folder.Path().string(), "NotifyWard"), Result::AlreadyRunning);
    EXPECT_FALSE(second.IsOwned());
    first.Release();
    // After Release the same name can be taken again by another object.
    EXPECT_EQ(second.Acquire(folder.Path().string(), "NotifyWard"), Result::Owned);
}

TEST(SingleInstance, AnotherProcessIsRefusedToo)
{
    TestSupport::ScratchFolder folder;
    TSingleInstance running;
    ASSERT_EQ(running.Acquire(folder.Path().string(), "NotifyWard"), Result::Owned);
    // The child tries the lock while the parent still holds it, and reports through its exit code.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        TSingleInstance copy;
        // _exit leaves the child without running the test framework's exit handling; exit code 0
        // means the child was told AlreadyRunning.
        _exit(copy.Acquire(folder.Path().string(), "NotifyWard") == Result::AlreadyRunning ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

TEST(SingleInstance, DifferentProductsDoNotBlockEachOther)
{
    TestSupport::ScratchFolder folder;
    TSingleInstance a;
    TSingleInstance b;
    EXPECT_EQ(a.Acquire(folder.Path().string(), "NotifyWard"), Result::Owned);
    // Separate names get separate locks in the same folder, so both objects own theirs.
    EXPECT_EQ(b.Acquire(folder.Path().string(), "NotifyClinic"), Result::Owned);
}

TEST(SingleInstance, NameCannotLeaveTheFolder)
{
    TestSupport::ScratchFolder folder;
    TSingleInstance lock;
    // A trailing slash on the folder is accepted. In the name, '/' and spaces become '_', as the
    // expected file name ".._Notify_Ward_x.lock" shows, so the lock file stays in the folder
    // itself.
    ASSERT_EQ(lock.Acquire(folder.Path().string() + "/", "../Notify Ward/x"), Result::Owned);
    EXPECT_EQ(std::filesystem::path(lock.GetLockPath()).parent_path(), folder.Path());
    EXPECT_EQ(std::filesystem::path(lock.GetLockPath()).filename(), ".._Notify_Ward_x.lock");
}

TEST(SingleInstance, MissingFolderOrNameFails)
{
    TestSupport::ScratchFolder folder;
    TSingleInstance lock;
    // A folder that does not exist, an empty folder or an empty name each fails, and none of these
    // attempts leaves the object owning a lock.
    EXPECT_EQ(lock.Acquire(folder.Path().string() + "/missing", "NotifyWard"), Result::Failed);
    EXPECT_EQ(lock.Acquire("", "NotifyWard"), Result::Failed);
    EXPECT_EQ(lock.Acquire(folder.Path().string(), ""), Result::Failed);
    EXPECT_FALSE(lock.IsOwned());
}

} // namespace
