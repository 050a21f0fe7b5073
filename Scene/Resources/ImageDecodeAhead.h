// Decodes image files on a few worker threads ahead of the group loader.
//
// The loader queues the image records of the groups it is about to load, in
// their order; the workers decode them (file read and image decode, no lock
// of the renderer or the resource manager) in that order, and the loader
// takes each result when it comes to that record, installing the pixels
// itself. So resources still load one by one in the group's order, with the
// same progress per resource; only the decoding runs earlier and side by side.
//
// Taking a record whose job has not started decodes it on the taking thread;
// taking one being decoded waits for it, or, when the taker asks to help (the
// background loader, which has nothing else to do meanwhile), decodes the
// next waiting jobs until it is done: the loader is one more decoder rather
// than an idle one. Without worker threads (none could be started) every job
// is decoded when taken.
//
// Jobs are named by their files (KeyFor), so that files can be queued before
// the records that will ask for them exist (the start-up queues the first
// screens' pictures while the window and its context are being made). Such a
// job (and every sound job) keeps the lines its decoding logged and replays
// them on the thread that takes it, so the log reads as if the file were
// decoded when it was taken, and a job never taken logs nothing; the other
// jobs log as they decode. A job whose decoder image belongs to a
// renderer that is no longer the current one (the first choice failed to
// start) is dropped when taken: its taker decodes anew.
#pragma once

#include "Base/Log.h"
#include "Renderer/ImageFiles/DecodedImageFile.h"

#include <condition_variable>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace Vela {

class Image;
class PreparedSound;
class Renderer;
class ResourceSoundLoader;
class Thread;

class ImageDecodeAhead {
public:
    // threadCount 0: one worker per core beyond the main and loading threads,
    // at least one.
    explicit ImageDecodeAhead(int threadCount = 0);
    ~ImageDecodeAhead();
    ImageDecodeAhead(const ImageDecodeAhead&) = delete;
    ImageDecodeAhead& operator=(const ImageDecodeAhead&) = delete;

    // The name of the job that decodes these files.
    static std::string KeyFor(const std::string& colorPath, const std::string& alphaPath);
    // Queues the decoding of the files with `image` (made by the current
    // renderer) as the decoder; a key queued again keeps its first job, which
    // may be decoded already.
    // With `holdLog` its lines wait for its taker (work queued before anyone
    // asks for it); without, they are written as the worker decodes.
    void Queue(std::shared_ptr<Image> image, std::string colorPath, std::string alphaPath, bool holdLog = false);
    // The files' decoded result and the image that decoded it, with the lines
    // the decoding logged written now; false when the files have no job (or
    // one of a renderer that is gone). With `help`, a wait for a job being
    // decoded is spent decoding waiting jobs.
    bool Take(const std::string& key, std::shared_ptr<Image>& image, DecodedImageFile& file, bool help = false);
    // Sound files too: `loader` reads and decodes the file ahead
    // (ResourceSoundLoader::PrepareSound); named by SoundKeyFor.
    static std::string SoundKeyFor(const std::string& path);
    void QueueSound(std::shared_ptr<ResourceSoundLoader> loader, std::string path);
    // The prepared sound, with the lines its reading logged written now; null
    // when the file has no job or its loader did not prepare it.
    std::shared_ptr<PreparedSound> TakeSound(const std::string& path);
    // Drops every job and waits for those being decoded, so that no worker
    // reads a file after it returns.
    void Clear();

private:
    struct Job {
        std::shared_ptr<Image> mImage;
        std::weak_ptr<Renderer> mRenderer;
        std::shared_ptr<ResourceSoundLoader> mSounds;
        std::shared_ptr<PreparedSound> mSound;
        HeldLogLines mLog;
        bool mHoldLog = false;
        std::string mColorPath;
        std::string mAlphaPath;
        bool mStarted = false;
        bool mDone = false;
        DecodedImageFile mResult;
    };

    void StartWorkers();
    void Add(std::string key, const std::shared_ptr<Job>& job);
    // The key's finished job, removed; null when there is none.
    std::shared_ptr<Job> Finish(const std::string& key, bool help);
    // Decodes the first waiting job, the lock let go meanwhile.
    void DecodeNextWaiting(std::unique_lock<std::mutex>& hold);
    void Work();
    static void Decode(Job& job);

    const int mThreadCount;
    mutable std::mutex mMutex;
    std::condition_variable mWork;
    std::condition_variable mDone;
    std::deque<std::shared_ptr<Job>> mWaiting;
    std::map<std::string, std::shared_ptr<Job>> mJobs;
    int mRunning = 0;
    bool mStopping = false;
    bool mWorkersStarted = false;
    std::vector<std::unique_ptr<Thread>> mWorkers;
};

} // namespace Vela
