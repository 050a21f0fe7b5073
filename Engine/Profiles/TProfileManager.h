// The application's list of player profiles (at most ten, the store's limit) with
// one current profile.
//
// Life cycle of the current profile: entering it runs InitNew (when it has no
// creation time yet), OnLoaded and StartSession; leaving it runs OnSave (except
// when a new profile is created), EndSession and a save. While a profile is
// current it is also the framework store's current player profile.
//
// Stored profiles that cannot be read are never deleted here: they are left on
// disk, kept out of the list and reported by GetDamagedProfileIds, so that the
// player can be told and the file recovered. Profiles of the other input kind
// (mouse or touch) stay on disk unlisted. A profile without a name a player
// gave (empty, missing or its drawn id: an older build's creation cut short,
// then saved so) is kept when it holds progress (TGameProfile::HoldsProgress):
// it is listed and may be made current, and its player is asked for a name
// (TakeNameRequest, NameCurrentProfile). One that holds nothing is no profile:
// its file is set aside, freeing its slot, and it is reported with the damaged
// ones.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

class TApplication;
class TGameProfile;
class TProfile;
class TProfileInfo;

class TProfileManager {
public:
    // Constructs the game's profile class and calls TProfile::Init on it.
    using ProfileFactory =
        std::function<std::shared_ptr<TGameProfile>(const std::shared_ptr<TApplication>&, const std::wstring&)>;
    using SignInCompletion = std::function<void(bool, const std::shared_ptr<TProfile>&)>;

    // Profile kinds stored under "ProfileKind".
    static constexpr int kMouseProfile = 0;
    static constexpr int kTouchProfile = 1;

    static std::shared_ptr<TProfileManager> Create(const std::weak_ptr<TApplication>& application,
                                                   ProfileFactory factory);
    virtual ~TProfileManager() = default;
    virtual void Init(const std::shared_ptr<TProfileManager>& self, const std::weak_ptr<TApplication>& application,
                      ProfileFactory factory);

    // Once at start-up: lists the stored profiles and selects the remembered one,
    // else the first.
    void LoadProfiles();
    void RefreshProfileList();

    int GetProfileCount() const;
    std::shared_ptr<TProfileInfo> GetProfileInfo(int index) const;
    std::shared_ptr<TProfileInfo> FindProfileInfo(const std::wstring& id) const;
    // Ids of stored profiles the last refresh could not read (a file whose name
    // cannot be read by its file name), and of the never-played nameless ones
    // it set aside; their bytes stay on disk.
    const std::vector<std::wstring>& GetDamagedProfileIds() const { return mDamagedIds; }

    std::shared_ptr<TGameProfile> GetCurrentProfile() const { return mCurrentProfile; }
    // The id must be a listed profile, or empty for none.
    // Also when the profile is current already: a current profile without a
    // player's name leaves a name request (TakeNameRequest).
    std::shared_ptr<TGameProfile> SelectProfile(const std::wstring& id);
    std::shared_ptr<TGameProfile> ActivateProfile(const std::wstring& id);

    // Empty when the store refuses (ten profiles exist, or the file cannot be
    // written). The name, when given, is in the new profile's first file.
    std::shared_ptr<TGameProfile> CreateNamedProfile(const std::wstring& name);
    std::shared_ptr<TGameProfile> CreateProfileWithNewId(const std::wstring& name = std::wstring());
    std::shared_ptr<TGameProfile> CreateProfile(const std::wstring& id, const std::wstring& name = std::wstring());

    // A name a player gave: not empty and not shaped like a drawn id
    // ("{8-4-4-4-12}"), which the creation dialog never lets through.
    static bool IsPlayerName(const std::wstring& name);
    // True once after a selection left a profile without a player's name
    // current: its player is to be asked for one.
    bool TakeNameRequest();
    // Gives the current profile a name a player typed and saves it at once
    // (the store replaces the whole file); false when there is no current
    // profile, the name is none, or the save failed (the name is then kept in
    // memory for the next save).
    bool NameCurrentProfile(const std::wstring& name);

    void DeleteCurrentProfile();
    void Save();
    void SaveCurrentProfile();
    // At application exit: saves and closes the current profile's session.
    void Shutdown();

    // 1 on touch-style input, else 0; a platform with player accounts answers 2.
    virtual int GetProfileKind() const;
    // Profiles are local here: no sign-in exists, the completion is never
    // called. A platform with player accounts signs the player in and answers
    // through the completion.
    virtual bool SignIn(const SignInCompletion& completion);

private:
    std::shared_ptr<TGameProfile> MakeProfile(const std::wstring& id) const;
    // Fills a stored profile that predates the creation time, keeping every stored value.
    void InitNewKeepingValues(TGameProfile& profile) const;
    // Ends the current profile's session and saves it; the store keeps no current profile.
    void CloseCurrentProfile();

    std::weak_ptr<TProfileManager> mSelf;
    std::weak_ptr<TApplication> mApplication;
    ProfileFactory mProfileFactory;
    std::vector<std::shared_ptr<TProfileInfo>> mProfileList;
    std::shared_ptr<TGameProfile> mCurrentProfile;
    std::vector<std::wstring> mDamagedIds;
    bool mNameRequested = false;
};
