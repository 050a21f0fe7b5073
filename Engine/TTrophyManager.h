// The trophy hub: the game profile reports the start of a play session and
// every save, and the hub forwards both to its listeners in order. The trophy
// file is read whole at start so a broken archive shows up in the log early;
// nothing is taken from its text.
#pragma once

#include <memory>
#include <vector>

class TApplication;

class ITrophyListener {
public:
    virtual ~ITrophyListener() = default;
    virtual void OnSessionStarted() = 0;
    virtual void OnProgressSaved() = 0;
};

class TTrophyManager {
public:
    static constexpr const char* kTrophyFile = "properties/trophy.lua";

    virtual ~TTrophyManager() = default;

    static std::shared_ptr<TTrophyManager> Create(const std::shared_ptr<TApplication>& application);
    bool Init(const std::shared_ptr<TTrophyManager>& self, const std::shared_ptr<TApplication>& application);

    void AddListener(const std::shared_ptr<ITrophyListener>& listener);
    void NotifySessionStarted();
    void NotifyProgressSaved();

    // Bytes read from the trophy file at Init (0 when it is missing).
    std::size_t GetTrophyFileSize() const { return mTrophyFileSize; }

private:
    void ReadTrophyFile();

    std::weak_ptr<TTrophyManager> mSelf;
    std::weak_ptr<TApplication> mApplication;
    std::vector<std::shared_ptr<ITrophyListener>> mListeners;
    std::size_t mTrophyFileSize = 0;
};
