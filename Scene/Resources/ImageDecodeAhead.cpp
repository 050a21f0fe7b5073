/*
 * Decodes image and sound files on lazily started worker threads. A map holds each job under its
 * file key, and a FIFO queue holds the jobs not yet started. Queue and QueueSound add jobs, and
 * workers take them from the queue's front. Take and TakeSound remove a job, then decode it, wait
 * for it or help with others. One mutex guards the queue, the map, the counters and the flags.
 * mWork wakes the workers, and mDone wakes the takers and Clear.
 */
#include "Scene/Resources/ImageDecodeAhead.h"

#include "Base/ResourceSoundLoader.h"
#include "Base/Threads/Thread.h"
#include "Renderer/Image.h"
#include "Renderer/RendererAccess.h"

#include <algorithm>
#include <optional>
#include <thread>

namespace Vela {

namespace {

// More decoders than this gain little: the loading thread installs the
// results one at a time (and decodes beside them while it waits).
constexpr int kMostDecodeThreads = 6;

int DecodeThreadsFor(int requested)
{
    // A positive request is used as it is.
    if (requested > 0)
        return requested;
    const int cores = static_cast<int>(std::thread::hardware_concurrency());
    // 8 cores give 6; 16 give 6 (the cap); 2 cores, or an unknown count (0), give 1.
    return std::clamp(cores - 2, 1, kMostDecodeThreads);
}

// An empty path is passed as null, so DecodeFile gets no file for it.
const char* PathOrNull(const std::string& path) { return path.empty() ? nullptr : path.c_str(); }

} // namespace

ImageDecodeAhead::ImageDecodeAhead(int threadCount) : mThreadCount(DecodeThreadsFor(threadCount)) {}

ImageDecodeAhead::~ImageDecodeAhead()
{
    {
        std::lock_guard<std::mutex> hold(mMutex);
        // Pending jobs are dropped under the lock, so woken workers see the stop and return.
        // Waiting on each worker then lets any decode in progress finish.
        mStopping = true;
        mWaiting.clear();
        mJobs.clear();
    }
    mWork.notify_all();
    for (const std::unique_ptr<Thread>& worker : mWorkers)
        WaitForever(*worker);
}

void ImageDecodeAhead::StartWorkers()
{
    // Set before starting, so workers are started at most once, even when none start. In that case
    // every job is decoded by its taker.
    mWorkersStarted = true;
    for (int i = 0; i < mThreadCount; ++i) {
        std::unique_ptr<Thread> worker = StartThread(
            [this](void*) {
                Work();
                return 0;
            },
            nullptr, 0);
        // Fewer workers only mean more decoding on the taking thread.
        if (!worker)
            break;
        mWorkers.push_back(std::move(worker));
    }
}

std::string ImageDecodeAhead::KeyFor(const std::string& colorPath, const std::string& alphaPath)
{
    // Both paths make up the key, so the same colour file with a different alpha file is a
    // separate job.
    return colorPath + '\n' + alphaPath;
}

std::string ImageDecodeAhead::SoundKeyFor(const std::string& path) { return "sound\n" + path; }

void ImageDecodeAhead::Add(std::string key, const std::shared_ptr<Job>& job)
{
    {
        std::lock_guard<std::mutex> hold(mMutex);
        if (!mWorkersStarted)
            StartWorkers();
        if (!mJobs.emplace(std::move(key), job).second)
            return;
        mWaiting.push_back(job);
    }
    mWork.notify_one();
}

void ImageDecodeAhead::Queue(std::shared_ptr<Image> image, std::string colorPath, std::string alphaPath,
                             bool holdLog)
{
    if (!image)
        return;
    auto job = std::make_shared<Job>();
    job->mHoldLog = holdLog;
    job->mImage = std::move(image);
    // The current renderer is recorded so that Take can refuse a result whose decoder belongs to a
    // renderer since replaced.
    job->mRenderer = RendererAccess::GetShared();
    std::string key = KeyFor(colorPath, alphaPath);
    job->mColorPath = std::move(colorPath);
    job->mAlphaPath = std::move(alphaPath);
    Add(std::move(key), job);
}

void ImageDecodeAhead::QueueSound(std::shared_ptr<ResourceSoundLoader> loader, std::string path)
{
    if (!loader)
        return;
    auto job = std::make_shared<Job>();
    // Sound jobs always hold their lines for the taker.
    job->mHoldLog = true;
    job->mSounds = std::move(loader);
    std::string key = SoundKeyFor(path);
    job->mColorPath = std::move(path);
    Add(std::move(key), job);
}

void ImageDecodeAhead::Decode(Job& job)
{
    // Lines of a job that holds them wait for its taker; others are written
    // now, from this thread.
    std::optional<LogHold> hold;
    if (job.mHoldLog)
        hold.emplace(job.mLog);
    if (job.mSounds)
        job.mSound = job.mSounds->PrepareSound(job.mColorPath);
    else
        job.mResult = job.mImage->DecodeFile(PathOrNull(job.mColorPath), PathOrNull(job.mAlphaPath));
}

void ImageDecodeAhead::DecodeNextWaiting(std::unique_lock<std::mutex>& hold)
{
    const std::shared_ptr<Job> job = mWaiting.front();
    mWaiting.pop_front();
    // Marking the job started under the lock makes a taker wait for it instead of decoding it
    // twice. mRunning lets Clear wait for it.
    job->mStarted = true;
    ++mRunning;
    // The lock is let go during the decode, so other threads can queue, take and decode meanwhile.
    hold.unlock();
    Decode(*job);
    hold.lock();
    --mRunning;
    job->mDone = true;
    mDone.notify_all();
}

void ImageDecodeAhead::Work()
{
    std::unique_lock<std::mutex> hold(mMutex);
    while (true) {
        mWork.wait(hold, [this] { return mStopping || !mWaiting.empty(); });
        // A stop wins over waiting work.
        if (mStopping)
            return;
        DecodeNextWaiting(hold);
    }
}

std::shared_ptr<ImageDecodeAhead::Job> ImageDecodeAhead::Finish(const std::string& key, bool help)
{
    std::unique_lock<std::mutex> hold(mMutex);
    const auto found = mJobs.find(key);
    if (found == mJobs.end())
        return nullptr;
    const std::shared_ptr<Job> job = found->second;
    // The job is removed at once, so a second take of the same key finds nothing.
    mJobs.erase(found);
    if (!job->mStarted) {
        // An unstarted job is pulled from the queue before the lock is let go, so no worker can
        // pick it up; the taker decodes it.
        mWaiting.erase(std::remove(mWaiting.begin(), mWaiting.end(), job), mWaiting.end());
        hold.unlock();
        Decode(*job);
        return job;
    }
    // Helping decodes waiting jobs on this thread, one at a time, until this job is done or
    // nothing waits; then the taker waits on mDone.
    while (help && !job->mDone && !mWaiting.empty())
        DecodeNextWaiting(hold);
    mDone.wait(hold, [&job] { return job->mDone; });
    return job;
}

bool ImageDecodeAhead::Take(const std::string& key, std::shared_ptr<Image>& image, DecodedImageFile& file, bool help)
{
    const std::shared_ptr<Job> job = Finish(key, help);
    // A sound job, or one whose renderer is gone or no longer current, yields false. The job is
    // already removed, so its taker decodes anew.
    if (!job || job->mSounds || job->mRenderer.lock() != RendererAccess::GetShared())
        return false;
    // Lines held by the job are written here, on the taking thread.
    ReplayLogLines(job->mLog);
    image = job->mImage;
    file = std::move(job->mResult);
    return true;
}

std::shared_ptr<PreparedSound> ImageDecodeAhead::TakeSound(const std::string& path)
{
    const std::shared_ptr<Job> job = Finish(SoundKeyFor(path), false);
    if (!job || !job->mSounds || !job->mSound)
        return nullptr;
    ReplayLogLines(job->mLog);
    return job->mSound;
}

void ImageDecodeAhead::Clear()
{
    std::unique_lock<std::mutex> hold(mMutex);
    mWaiting.clear();
    mJobs.clear();
    // Running jobs are no longer in the map, so nobody takes them; waiting for mRunning to reach
    // zero lets their decoding end first.
    mDone.wait(hold, [this] { return mRunning == 0; });
}

} // namespace Vela
