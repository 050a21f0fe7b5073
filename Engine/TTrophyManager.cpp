#include "Engine/TTrophyManager.h"

#include "Engine/PakText.h"

namespace {

// Far beyond any trophy table; keeps a damaged archive entry from taking all memory.
constexpr std::size_t kMaxTrophyFileBytes = 1024 * 1024;

} // namespace

std::shared_ptr<TTrophyManager> TTrophyManager::Create(const std::shared_ptr<TApplication>& application)
{
    auto manager = std::make_shared<TTrophyManager>();
    if (!manager->Init(manager, application))
        return nullptr;
    return manager;
}

bool TTrophyManager::Init(const std::shared_ptr<TTrophyManager>& self, const std::shared_ptr<TApplication>& application)
{
    mSelf = self;
    mApplication = application;
    ReadTrophyFile();
    return true;
}

void TTrophyManager::ReadTrophyFile()
{
    std::string text;
    mTrophyFileSize = ReadPakText(kTrophyFile, kMaxTrophyFileBytes, text) ? text.size() : 0;
}

void TTrophyManager::AddListener(const std::shared_ptr<ITrophyListener>& listener)
{
    if (listener)
        mListeners.push_back(listener);
}

void TTrophyManager::NotifySessionStarted()
{
    // A copy: a listener may add another while it is told.
    const auto listeners = mListeners;
    for (const auto& listener : listeners)
        listener->OnSessionStarted();
}

void TTrophyManager::NotifyProgressSaved()
{
    const auto listeners = mListeners;
    for (const auto& listener : listeners)
        listener->OnProgressSaved();
}
