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
// taking one being decoded waits for it. Without worker threads (none could be
// started) every job is decoded when taken.
#pragma once

#include "Renderer/Renderer/DecodedImageFile.h"

#include <condition_variable>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace Vela {

class Image;
class Thread;

class ImageDecodeAhead {
public:
    // threadCount 0: one worker per core beyond the main and loading threads,
    // at least one.
    explicit ImageDecodeAhead(int threadCount = 0);
    ~ImageDecodeAhead();
    ImageDecodeAhead(const ImageDecodeAhead&) = delete;
    ImageDecodeAhead& operator=(const ImageDecodeAhead&) = delete;

    // `key` names the job (the record); a key queued again keeps its first
    // job, which may be decoded already.
    void Queue(const void* key, std::shared_ptr<Image> image, std::string colorPath, std::string alphaPath);
    // The key's decoded file and the image that decoded it; false when the
    // key has no job.
    bool Take(const void* key, std::shared_ptr<Image>& image, DecodedImageFile& file);
    // Drops every job and waits for those being decoded, so that no worker
    // reads a file after it returns.
    void Clear();

private:
    struct Job {
        std::shared_ptr<Image> mImage;
        std::string mColorPath;
        std::string mAlphaPath;
        bool mStarted = false;
        bool mDone = false;
        DecodedImageFile mResult;
    };

    void StartWorkers();
    void Work();
    static void Decode(Job& job);

    const int mThreadCount;
    mutable std::mutex mMutex;
    std::condition_variable mWork;
    std::condition_variable mDone;
    std::deque<std::shared_ptr<Job>> mWaiting;
    std::map<const void*, std::shared_ptr<Job>> mJobs;
    int mRunning = 0;
    bool mStopping = false;
    bool mWorkersStarted = false;
    std::vector<std::unique_ptr<Thread>> mWorkers;
};

} // namespace Vela
