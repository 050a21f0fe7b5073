// The settings and profile store. It keeps the global configuration profile
// ("globalcfg.xml") and lists up to ten player profiles, slot n in the file
// "Profile_NN.xml" with NN = n + 1, all in the per-user data folder. The global
// profile is reached through IConfiguration; the player profiles are loaded,
// created, saved and deleted here, and the current one is held by the operations
// of CurrentPlayerProfile.h.
//
// Files are addressed by absolute paths built from the store's folder; the process's
// working folder is never changed. Saves replace a file only once the new one is
// complete on disk. A file that cannot be read is never overwritten or deleted
// behind the user's back: a damaged global profile, or a file in a slot that the
// next creation takes, is renamed aside (".damaged") first.
#pragma once

#include "Base/IConfiguration.h"
#include "Base/Profiles/PlayerProfile.h"
#include "Base/Profiles/ProfileEntry.h"

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Vela {

enum class ProfileFileStatus;

class ProfileManager : public IConfiguration {
public:
    static constexpr int kSlotCount = 10;

    // The folder is the per-user data folder set at start-up.
    explicit ProfileManager(int keySection);
    // The folder (UTF-8, with or without a final '/') is given, as tests do.
    ProfileManager(int keySection, const std::string& folder);

    void Save() override;
    bool GetString(const std::string& key, std::string& value, const std::string& defaultValue) override;
    bool GetInt(const std::string& key, int& value, int defaultValue) override;
    bool GetBool(const std::string& key, bool& value, bool defaultValue) override;
    void SetString(const std::string& key, const std::string& value) override;
    void SetInt(const std::string& key, int value) override;
    void SetBool(const std::string& key, bool value) override;

    int GetProfileCount() const;
    bool GetProfileName(int index, std::wstring& name) const;
    const std::vector<ProfileEntry>& GetProfiles() const { return mProfiles; }
    // The slots' files whose header reads but whose name does not, found by the
    // last scan: they are not listed, their slots count as free, and a creation
    // in such a slot sets the file aside first.
    const std::vector<std::string>& GetUnnamedProfileFiles() const { return mUnnamedFiles; }

    void ScanProfiles();
    void LoadGlobalProfile();
    std::shared_ptr<PlayerProfile> GetGlobalProfile() const { return mGlobalProfile; }

    bool LoadProfile(std::shared_ptr<PlayerProfile>& profile, const std::string& fileBase);
    bool SaveProfileAs(const PlayerProfile& profile, const std::string& fileBase);
    bool SaveProfile(const PlayerProfile& profile);
    bool LoadProfileByName(std::shared_ptr<PlayerProfile>& profile, const std::wstring& name);
    // Creates a profile of that name in the first free slot and writes it, with
    // the keys of firstValues when given: a new profile's first file already
    // holds what it was made with, so no crash leaves it on disk without them.
    bool CreateProfile(const std::wstring& name, const PlayerProfile* firstValues = nullptr);
    // Renames the listed profile's file aside (".damaged"): its slot is free
    // again and its bytes are kept. False when it is not listed or stays in place.
    bool SetProfileAside(const std::wstring& name);
    bool DeleteProfile(const std::wstring& name, const std::string& companionExtension);
    bool ReadProfileName(const std::string& fileName, std::wstring& name);

    bool FindLastProfile(std::wstring& name);
    void RememberCurrentProfile();
    void ForgetCurrentProfile();

    std::optional<ProfileEntry> FindProfile(const std::wstring& name) const;
    bool IsProfileListed(const std::wstring& name) const;
    bool FindFreeSlot(int& slot) const;
    static std::string GetSlotFileBase(int slot);
    static std::string GetSlotFileName(int slot);
    static std::string GetProfileFileName(const std::string& fileBase);
    // True for the file bases of the ten slots, "Profile_01" to "Profile_10", and nothing else.
    static bool IsSlotFileBase(const std::string& fileBase);
    std::string MakeKey(const std::string& key) const;

    // A new empty profile under this store's key section.
    std::shared_ptr<PlayerProfile> MakeProfile(const std::wstring& name, const std::string& fileBase) const;
    const std::string& GetFolder() const { return mFolder; }

private:
    std::string GetPath(const std::string& fileName) const;
    // The name a file is listed under (its file name when its header is
    // damaged, with that status), and how reading it went.
    ProfileFileStatus ReadListedName(const std::string& fileName, std::wstring& name);
    ProfileFileStatus LoadProfileFile(std::shared_ptr<PlayerProfile>& profile, const std::string& fileBase);
    void SetAside(const std::string& fileName);
    void ReportSaveFailure();

    std::vector<ProfileEntry> mProfiles;
    std::vector<std::string> mUnnamedFiles;
    // Profiles whose last save failed (no per-user folder, a read-only one, a
    // full disk), by file base: the run goes on with them as if they were
    // stored, and a later save that succeeds writes them out.
    std::map<std::string, std::shared_ptr<PlayerProfile>> mUnsaved;
    bool mSaveFailureReported = false;
    std::shared_ptr<PlayerProfile> mGlobalProfile;
    int mKeySection = 0;
    std::string mFolder;
};

} // namespace Vela
