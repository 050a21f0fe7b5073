// One running copy per user: the first copy holds an exclusive lock (flock) on a
// lock file named after the program; a second copy fails to take it and is
// refused. The lock goes with the process, so a crashed copy never blocks the
// next start. The lock file is not removed (removing it would let two copies
// lock two different files).
#pragma once

#include <string>

namespace Platform {

class TSingleInstance {
public:
    enum class Result { Owned, AlreadyRunning, Failed };

    TSingleInstance() = default;
    ~TSingleInstance();
    TSingleInstance(const TSingleInstance&) = delete;
    TSingleInstance& operator=(const TSingleInstance&) = delete;

    // folder: where the lock file lives (the runtime folder, else the per-user
    // folder); name: the program's notification name. Characters other than
    // letters, digits, '-', '_' and '.' are replaced in the file name.
    Result Acquire(const std::string& folder, const std::string& name);
    void Release();
    bool IsOwned() const { return mFd >= 0; }
    const std::string& GetLockPath() const { return mPath; }

private:
    int mFd = -1;
    std::string mPath;
};

} // namespace Platform
