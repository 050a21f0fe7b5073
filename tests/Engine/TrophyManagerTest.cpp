/*
 * Tests the trophy manager: Create reads properties/trophy.lua whole and reports its size, or 0
 * when the file is absent. Notifications are forwarded to listeners in the order they were added.
 */
#include "Engine/TTrophyManager.h"
#include "Support/MountedScratchFolder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using TestSupport::MountedScratchFolder;

namespace {

class RecordingListener : public ITrophyListener {
public:
    RecordingListener(std::string name, std::vector<std::string>& log) : mName(std::move(name)), mLog(log) {}
    void OnSessionStarted() override { mLog.push_back(mName + " session"); }
    void OnProgressSaved() override { mLog.push_back(mName + " saved"); }

private:
    std::string mName;
    // All listeners append to the one log owned by the test, which shows how their calls
    // interleave; the log must outlive them.
    std::vector<std::string>& mLog;
};

TEST(TrophyManager, ReadsTheTrophyFileWholeWhenPresent)
{
    MountedScratchFolder folder;
    ASSERT_TRUE(folder.IsMounted());
    // No trophy file has been written yet, so the size is expected to be 0.
    const auto missing = TTrophyManager::Create(nullptr);
    ASSERT_NE(missing, nullptr);
    EXPECT_EQ(missing->GetTrophyFileSize(), 0u);

    const std::string text = "-- trophies\ntrophies = {}\n";
    folder.Write("properties/trophy.lua", std::vector<std::uint8_t>(text.begin(), text.end()));
    const auto present = TTrophyManager::Create(nullptr);
    ASSERT_NE(present, nullptr);
    EXPECT_EQ(present->GetTrophyFileSize(), text.size());
}

TEST(TrophyManager, ForwardsNotificationsToListenersInOrder)
{
    const auto hub = TTrophyManager::Create(nullptr);
    ASSERT_NE(hub, nullptr);
    std::vector<std::string> log;
    // With no listeners, these notifications must leave the log unchanged.
    hub->NotifySessionStarted();
    hub->NotifyProgressSaved();
    EXPECT_TRUE(log.empty());

    hub->AddListener(std::make_shared<RecordingListener>("first", log));
    // A null listener is accepted and adds no log entry.
    hub->AddListener(nullptr);
    hub->AddListener(std::make_shared<RecordingListener>("second", log));
    hub->NotifySessionStarted();
    hub->NotifyProgressSaved();
    // Entries are grouped by notification, and within each group they follow the order of
    // registration.
    const std::vector<std::string> expected = {"first session", "second session", "first saved", "second saved"};
    EXPECT_EQ(log, expected);
}

} // namespace
