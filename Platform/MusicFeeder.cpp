#include "Platform/MusicFeeder.h"

#include "Platform/PlatformLog.h"

#include <algorithm>
#include <chrono>
#include <system_error>

namespace Platform {

namespace {

// A stream's buffer holds most of a second; topping it up this often keeps it
// far from empty, however long one callback block is.
constexpr auto kFillPeriod = std::chrono::milliseconds(10);

} // namespace

MusicFeeder::~MusicFeeder()
{
    {
        std::lock_guard<std::mutex> lock(mWakeMutex);
        mStopping = true;
    }
    mWake.notify_one();
    if (mThread.joinable())
        mThread.join();
}

void MusicFeeder::Add(DecodeAheadSource* source)
{
    {
        std::lock_guard<std::mutex> lock(mSourcesMutex);
        mSources.push_back(source);
    }
    if (mMode != Mode::OwnThread || mThread.joinable())
        return;
    try {
        mThread = std::thread([this] { Run(); });
    } catch (const std::system_error& error) {
        // Without the thread the streams stay silent rather than stall the output.
        PLATFORM_LOG_ERROR("music cannot be decoded ahead: no thread: %s", error.what());
    }
}

void MusicFeeder::Remove(DecodeAheadSource* source)
{
    std::lock_guard<std::mutex> lock(mSourcesMutex);
    mSources.erase(std::remove(mSources.begin(), mSources.end(), source), mSources.end());
}

void MusicFeeder::Wake()
{
    {
        std::lock_guard<std::mutex> lock(mWakeMutex);
        mWoken = true;
    }
    mWake.notify_one();
}

void MusicFeeder::FillAll()
{
    std::lock_guard<std::mutex> lock(mSourcesMutex);
    while (FillRoundLocked()) {
    }
}

bool MusicFeeder::FillRoundLocked()
{
    bool worked = false;
    for (DecodeAheadSource* source : mSources)
        worked = source->DecodeAhead() || worked;
    return worked;
}

void MusicFeeder::Run()
{
    for (;;) {
        {
            std::unique_lock<std::mutex> lock(mWakeMutex);
            mWake.wait_for(lock, kFillPeriod, [this] { return mWoken || mStopping; });
            if (mStopping)
                return;
            mWoken = false;
        }
        // One round at a time, so that Remove and Add wait at most one block.
        for (;;) {
            std::lock_guard<std::mutex> lock(mSourcesMutex);
            if (!FillRoundLocked())
                break;
            std::lock_guard<std::mutex> stopLock(mWakeMutex);
            if (mStopping)
                return;
        }
    }
}

} // namespace Platform
