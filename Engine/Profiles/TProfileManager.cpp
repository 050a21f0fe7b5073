#include "Engine/Profiles/TProfileManager.h"

#include "App/System.h"
#include "Base/Guid.h"
#include "Base/Log.h"
#include "Base/Profiles/CurrentPlayerProfile.h"
#include "Base/Profiles/PlayerProfile.h"
#include "Base/Profiles/ProfileManager.h"
#include "Base/Text/TextEncoding.h"
#include "Engine/Profiles/TGameProfile.h"
#include "Engine/Profiles/TProfileInfo.h"
#include "Widgets/InputManager.h"

#include <algorithm>

namespace {

// A fresh random id that is already taken means a broken generator; a few draws
// are enough to tell, and the creation fails instead of spinning forever.
const int kMaxIdDraws = 8;

std::string Printable(const std::wstring& id)
{
    return Vela::WideToUtf8(id);
}

} // namespace

// The creation dialog takes no empty name and no braces, so an empty one or a
// drawn id (an older creation cut short saved the id as the name) is none.
bool TProfileManager::IsPlayerName(const std::wstring& name)
{
    return !name.empty() && !Vela::IsGuidString(Printable(name));
}

std::shared_ptr<TProfileManager> TProfileManager::Create(const std::weak_ptr<TApplication>& application,
                                                         ProfileFactory factory)
{
    auto manager = std::make_shared<TProfileManager>();
    manager->Init(manager, application, std::move(factory));
    return manager;
}

void TProfileManager::Init(const std::shared_ptr<TProfileManager>& self, const std::weak_ptr<TApplication>& application,
                           ProfileFactory factory)
{
    mSelf = self;
    mApplication = application;
    mProfileFactory = std::move(factory);
}

std::shared_ptr<TGameProfile> TProfileManager::MakeProfile(const std::wstring& id) const
{
    if (!mProfileFactory) {
        LOG_ERROR("No profile factory: profile '%s' not opened", Printable(id).c_str());
        return nullptr;
    }
    auto profile = mProfileFactory(mApplication.lock(), id);
    if (!profile)
        LOG_ERROR("The profile factory made no profile for '%s'", Printable(id).c_str());
    return profile;
}

void TProfileManager::InitNewKeepingValues(TGameProfile& profile) const
{
    const auto stored = Vela::GetCurrentPlayerProfile();
    if (!stored) {
        profile.InitNew();
        return;
    }
    // A profile written before creation times were kept may still hold progress
    // (points, hearts) that the new-profile values would overwrite.
    const Vela::PlayerProfile::VarMap before = stored->GetVars();
    profile.InitNew();
    const std::string prefix = stored->MakeKey("");
    for (const auto& [key, value] : before) {
        if (key.compare(0, prefix.size(), prefix) == 0)
            stored->SetString(key.substr(prefix.size()), value);
    }
}

void TProfileManager::LoadProfiles()
{
    std::wstring last;
    const auto store = Vela::System::GetProfileManager();
    if (store)
        store->FindLastProfile(last);
    RefreshProfileList();
    if (!last.empty() && FindProfileInfo(last)) {
        SelectProfile(last);
        return;
    }
    if (!mProfileList.empty())
        SelectProfile(mProfileList.front()->GetProfileId());
}

void TProfileManager::RefreshProfileList()
{
    mProfileList.clear();
    mDamagedIds.clear();
    const auto store = Vela::System::GetProfileManager();
    if (!store) {
        LOG_ERROR("No profile store: the profile list stays empty");
        return;
    }
    const int kind = GetProfileKind();
    // Every profile is loaded in turn as the store's current one; the current
    // profile's values (possibly not saved yet) are put back afterwards.
    const auto currentStored = mCurrentProfile ? Vela::GetCurrentPlayerProfile() : nullptr;
    int currentIndex = -1;
    std::vector<std::wstring> nameless;
    for (int index = 0; index < store->GetProfileCount(); ++index) {
        std::wstring id;
        store->GetProfileName(index, id);
        if (mCurrentProfile && id == mCurrentProfile->GetId()) {
            currentIndex = static_cast<int>(mProfileList.size());
            continue;
        }
        const bool loaded = Vela::SelectPlayerProfile(id);
        const auto stored = Vela::GetCurrentPlayerProfile();
        if (!loaded || !stored || stored->GetName() != id) {
            LOG_ERROR("Player profile '%s' cannot be read; it is kept on disk and not listed", Printable(id).c_str());
            mDamagedIds.push_back(id);
            continue;
        }
        const auto profile = MakeProfile(id);
        if (!profile)
            continue;
        const int storedKind = profile->GetInt(TProfile::kProfileKindKey, -1);
        if (storedKind != kind) {
            if (storedKind >= 0) {
                LOG_INFO("Player profile '%s' belongs to the other input kind; not listed", Printable(id).c_str());
                continue;
            }
            if (kind != kMouseProfile) {
                LOG_WARNING("Player profile '%s' has no kind and is kept unlisted on touch input",
                            Printable(id).c_str());
                continue;
            }
            // A profile from before kinds were stored: a mouse profile whose
            // store name was its name. An id this program drew never was one.
            if (!profile->HasKey(TProfile::kNameKey) && !Vela::IsGuidString(Printable(id)))
                profile->SetName(id);
            profile->SetProfileKind(TProfile::kProfileKindKey, kMouseProfile);
        }
        if (!IsPlayerName(profile->GetName())) {
            // A career an older build saved under its id: kept, and its player
            // is asked for a name once it is current. Only an empty one goes.
            if (!profile->HoldsProgress()) {
                LOG_WARNING("Player profile '%s' has no name a player gave and holds no progress (its creation was "
                            "cut short); it is set aside, not listed, and told",
                            Printable(id).c_str());
                nameless.push_back(id);
                continue;
            }
            LOG_INFO("Player profile '%s' has no name a player gave but holds progress; it is listed and its player "
                     "will be asked for a name",
                     Printable(id).c_str());
        }
        const bool adopted = storedKind < 0;
        const bool isNew = !profile->HasKey(TProfile::kCreationTimeKey);
        if (isNew)
            InitNewKeepingValues(*profile);
        const Vela::PlayerProfile::VarMap asRead = stored->GetVars();
        profile->OnLoaded();
        // Selecting reloads the file, so what was filled in or mended here
        // must be in it (a count mended and told again at selection otherwise).
        const bool mended = stored->GetVars() != asRead;
        if ((adopted || isNew || mended) && !store->SaveProfile(*stored))
            LOG_ERROR("Player profile '%s' was completed but could not be saved", Printable(id).c_str());
        mProfileList.push_back(TProfileInfo::Create(mApplication, profile));
    }
    // A file whose name cannot be read is not in the store's list at all; it
    // is told as damaged all the same, under its file name.
    for (const std::string& fileName : store->GetUnnamedProfileFiles()) {
        LOG_ERROR("Player profile file '%s' has no readable name; it is kept on disk and not listed",
                  fileName.c_str());
        mDamagedIds.push_back(Vela::Utf8ToWide(fileName));
    }
    Vela::SetCurrentPlayerProfile(currentStored);
    // Set aside once the walk is over: it frees their slots and rescans the
    // store's list. Set aside or not, the player does not find it in the list
    // and is told, as of an unreadable one.
    for (const std::wstring& id : nameless) {
        if (!store->SetProfileAside(id))
            LOG_ERROR("Nameless player profile '%s' could not be set aside", Printable(id).c_str());
        mDamagedIds.push_back(id);
    }
    if (currentIndex >= 0)
        mProfileList.insert(mProfileList.begin() + currentIndex, TProfileInfo::Create(mApplication, mCurrentProfile));
}

int TProfileManager::GetProfileCount() const
{
    return static_cast<int>(mProfileList.size());
}

std::shared_ptr<TProfileInfo> TProfileManager::GetProfileInfo(int index) const
{
    if (index < 0 || index >= GetProfileCount())
        return nullptr;
    return mProfileList[static_cast<size_t>(index)];
}

std::shared_ptr<TProfileInfo> TProfileManager::FindProfileInfo(const std::wstring& id) const
{
    for (const auto& info : mProfileList) {
        if (info->GetProfileId() == id)
            return info;
    }
    return nullptr;
}

std::shared_ptr<TGameProfile> TProfileManager::SelectProfile(const std::wstring& id)
{
    auto profile = ActivateProfile(id);
    mNameRequested = profile && !IsPlayerName(profile->GetName());
    return profile;
}

bool TProfileManager::TakeNameRequest()
{
    const bool requested = mNameRequested && mCurrentProfile && !IsPlayerName(mCurrentProfile->GetName());
    mNameRequested = false;
    return requested;
}

bool TProfileManager::NameCurrentProfile(const std::wstring& name)
{
    if (!mCurrentProfile || !IsPlayerName(name)) {
        LOG_ERROR("No current profile, or no name a player gives: the name is not set");
        return false;
    }
    mNameRequested = false;
    mCurrentProfile->SetName(name);
    if (!Vela::SaveCurrentPlayerProfile()) {
        LOG_ERROR("Player profile '%s' was named but could not be saved", Printable(mCurrentProfile->GetId()).c_str());
        return false;
    }
    LOG_INFO("Player profile '%s' was given the name its player typed", Printable(mCurrentProfile->GetId()).c_str());
    return true;
}

void TProfileManager::CloseCurrentProfile()
{
    mCurrentProfile->EndSession();
    // The summary keeps the last live values (a name set since creation) once the profile is gone.
    if (const auto info = FindProfileInfo(mCurrentProfile->GetId()))
        info->SetProfile(mCurrentProfile);
    if (!Vela::SaveCurrentPlayerProfile())
        LOG_ERROR("Player profile '%s' not saved on closing", Printable(mCurrentProfile->GetId()).c_str());
    Vela::SetCurrentPlayerProfile(nullptr);
    mCurrentProfile.reset();
}

std::shared_ptr<TGameProfile> TProfileManager::ActivateProfile(const std::wstring& id)
{
    if (mCurrentProfile) {
        if (mCurrentProfile->GetId() == id)
            return mCurrentProfile;
        Save();
        CloseCurrentProfile();
    }
    const auto store = Vela::System::GetProfileManager();
    const auto info = id.empty() ? nullptr : FindProfileInfo(id);
    if (!id.empty() && !info)
        LOG_ERROR("Player profile '%s' is not listed and cannot be selected", Printable(id).c_str());
    if (info && Vela::SelectPlayerProfile(id)) {
        if (store)
            store->RememberCurrentProfile();
        auto profile = MakeProfile(id);
        if (profile) {
            if (!profile->HasKey(TProfile::kCreationTimeKey))
                InitNewKeepingValues(*profile);
            profile->OnLoaded();
            info->SetProfile(profile);
            mCurrentProfile = profile;
            profile->StartSession();
            if (!Vela::SaveCurrentPlayerProfile())
                LOG_ERROR("Player profile '%s' not saved on selection", Printable(id).c_str());
            return profile;
        }
    } else if (info) {
        LOG_ERROR("Player profile '%s' cannot be read; no profile is selected", Printable(id).c_str());
    }
    if (store)
        store->ForgetCurrentProfile();
    Vela::SetCurrentPlayerProfile(nullptr);
    return nullptr;
}

std::shared_ptr<TGameProfile> TProfileManager::CreateNamedProfile(const std::wstring& name)
{
    return CreateProfileWithNewId(name);
}

std::shared_ptr<TGameProfile> TProfileManager::CreateProfileWithNewId(const std::wstring& name)
{
    const auto store = Vela::System::GetProfileManager();
    for (int draw = 0; draw < kMaxIdDraws; ++draw) {
        const std::wstring id = Vela::Utf8ToWide(Vela::MakeGuidString());
        if (!FindProfileInfo(id) && !(store && store->IsProfileListed(id)))
            return CreateProfile(id, name);
    }
    LOG_ERROR("No unused profile id could be drawn; no profile created");
    return nullptr;
}

// The new profile's values (kind, times, name) are made in memory first and
// reach the disk in its first file, and the settings name it as the current
// profile only in the save after that: a crash at any write leaves either no
// profile or one with its name.
std::shared_ptr<TGameProfile> TProfileManager::CreateProfile(const std::wstring& id, const std::wstring& name)
{
    const auto store = Vela::System::GetProfileManager();
    if (!store) {
        LOG_ERROR("No profile store: player profile '%s' not created", Printable(id).c_str());
        return nullptr;
    }
    // Two files under one name would make one of them unreachable.
    if (id.empty() || FindProfileInfo(id) || store->IsProfileListed(id)) {
        LOG_ERROR("Player profile not created: the id '%s' is empty or taken", Printable(id).c_str());
        return nullptr;
    }
    std::wstring previous;
    if (mCurrentProfile) {
        previous = mCurrentProfile->GetId();
        CloseCurrentProfile();
    }
    const auto firstValues = store->MakeProfile(id, std::string());
    Vela::SetCurrentPlayerProfile(firstValues);
    auto profile = MakeProfile(id);
    if (profile) {
        profile->SetProfileKind(TProfile::kProfileKindKey, GetProfileKind());
        profile->InitNew();
        if (!name.empty())
            profile->SetName(name);
    }
    if (!profile || !Vela::CreatePlayerProfile(id, firstValues.get())) {
        if (profile)
            LOG_ERROR("Player profile not created: the store holds %d profiles at most, or the file cannot be written",
                      Vela::ProfileManager::kSlotCount);
        Vela::SetCurrentPlayerProfile(nullptr);
        SelectProfile(previous);
        return nullptr;
    }
    store->RememberCurrentProfile();
    mProfileList.push_back(TProfileInfo::Create(mApplication, profile));
    mCurrentProfile = profile;
    profile->StartSession();
    if (!Vela::SaveCurrentPlayerProfile())
        LOG_ERROR("New player profile '%s' not saved", Printable(id).c_str());
    return profile;
}

void TProfileManager::DeleteCurrentProfile()
{
    if (!mCurrentProfile)
        return;
    const auto profile = mCurrentProfile;
    profile->EndSession();
    profile->OnDelete();
    const std::wstring id = profile->GetId();
    if (!Vela::DeletePlayerProfile(id))
        LOG_ERROR("Player profile '%s' could not be deleted", Printable(id).c_str());
    mProfileList.erase(std::remove_if(mProfileList.begin(), mProfileList.end(),
                                      [&id](const std::shared_ptr<TProfileInfo>& info) {
                                          return info->GetProfileId() == id;
                                      }),
                       mProfileList.end());
    Vela::SetCurrentPlayerProfile(nullptr);
    mCurrentProfile.reset();
}

void TProfileManager::Save()
{
    SaveCurrentProfile();
}

void TProfileManager::SaveCurrentProfile()
{
    if (!mCurrentProfile)
        return;
    mCurrentProfile->OnSave();
    if (!Vela::SaveCurrentPlayerProfile()) {
        LOG_ERROR("Player profile '%s' not saved", Printable(mCurrentProfile->GetId()).c_str());
        return;
    }
    if (const auto store = Vela::System::GetProfileManager())
        store->RememberCurrentProfile();
}

void TProfileManager::Shutdown()
{
    if (!mCurrentProfile)
        return;
    Save();
    CloseCurrentProfile();
}

int TProfileManager::GetProfileKind() const
{
    const auto input = Vela::System::GetInputManager();
    return input && input->IsTouchMode() ? kTouchProfile : kMouseProfile;
}

bool TProfileManager::SignIn(const SignInCompletion&)
{
    return false;
}
