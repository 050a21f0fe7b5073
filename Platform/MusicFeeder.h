// Decodes music ahead of the audio callback. Every music stream of a device
// registers here; the feeder asks each in turn to decode into its buffer until
// none has room left, so the callback only mixes samples that are ready and
// never waits for a decoder, a file read or a seek.
//
// A feeder of a device with an output runs its own thread, started with the
// first stream: it tops the buffers up every few milliseconds and at once when
// woken (a seek, a rewind). An offline device's feeder has no thread; its
// owner calls FillAll before each block it renders, so tests and benchmarks
// hear exactly the same samples on every run.
#pragma once

#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace Platform {

// What the feeder drives; implemented by MusicStream.
class DecodeAheadSource {
public:
    virtual ~DecodeAheadSource() = default;
    // Decodes one block when there is room or a seek to do; true when it did
    // something (and may have more to do). Called on the feeder's thread only.
    virtual bool DecodeAhead() = 0;
};

class MusicFeeder {
public:
    enum class Mode { OwnThread, CalledByOwner };

    explicit MusicFeeder(Mode mode) : mMode(mode) {}
    ~MusicFeeder();
    MusicFeeder(const MusicFeeder&) = delete;
    MusicFeeder& operator=(const MusicFeeder&) = delete;

    void Add(DecodeAheadSource* source);
    // Waits while the source is decoding; afterwards it is never called again.
    void Remove(DecodeAheadSource* source);
    // Asks the thread to fill the buffers now rather than at its next round.
    void Wake();
    // Fills every buffer (CalledByOwner mode; on the owner's thread).
    void FillAll();
    bool HasThread() const { return mMode == Mode::OwnThread; }

private:
    void Run();
    // Runs one round over every source; true when any did something. mSourcesMutex is held.
    bool FillRoundLocked();

    const Mode mMode;
    std::mutex mSourcesMutex; // held while a source decodes
    std::vector<DecodeAheadSource*> mSources;
    std::mutex mWakeMutex;
    std::condition_variable mWake;
    bool mWoken = false;
    bool mStopping = false;
    std::thread mThread;
};

} // namespace Platform
