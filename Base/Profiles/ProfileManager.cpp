/*
 * Manages the folder of profile files: numbered slot files named Profile_01.xml onward, plus
 * globalcfg.xml holding the global profile behind the configuration getters and setters. A scan
 * fills mProfiles with the name and slot of each listable slot file, while mUnsaved holds profiles
 * whose writes failed so that later loads and scans in this run see them as if saved.
 * LoadGlobalProfile must run first: until then the setters drop values and the getters give
 * defaults. Creating, deleting and setting aside each end with a new scan, so the list is rebuilt
 * from the files after each change. An empty folder means nothing is read from or written to disk.
 */
#include "Base/Profiles/ProfileManager.h"

#include "Base/Profiles/CurrentPlayerProfile.h"
#include "Base/Log.h"
#include "Base/Files/Paths.h"
#include "Base/OSServices.h"
#include "Base/Profiles/ProfileFile.h"
#include "Base/ServiceRegistry.h"
#include "Base/Text/TextEncoding.h"
#include "Platform/SafeFile.h"

#include <cstdio>
#include <filesystem>

namespace Vela {

namespace {

// File base of the global profile; GetProfileFileName turns it into globalcfg.xml.
const char kGlobalFileBase[] = "globalcfg";
const wchar_t kGlobalProfileName[] = L"Global Configuration Profile";
// Global-profile key holding the file base of the last current profile.
const char kCurrentProfileKey[] = "CurrentProfilePath";

// Profile file names are made here or come from the global profile; neither may
// reach outside the store's folder.
bool IsPlainFileName(const std::string& name)
{
    // The name must be a single path component: not empty, not "." or "..", with no '/' and no
    // NUL.
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos &&
           name.find('\0') == std::string::npos;
}

bool FileExists(const std::string& path)
{
    std::error_code error;
    // symlink_status does not follow links, so a dangling link counts as existing, and so does a
    // path whose status cannot be read, since that reports file_type::none.
    return std::filesystem::symlink_status(path, error).type() != std::filesystem::file_type::not_found;
}

} // namespace

ProfileManager::ProfileManager(int keySection)
    : ProfileManager(keySection, WideToUtf8(GetAppDataFolder()))
{
}

ProfileManager::ProfileManager(int keySection, const std::string& folder)
    : mKeySection(keySection)
    , mFolder(folder)
{
    // Unless empty, the folder always ends in '/', so GetPath can just concatenate: "saves"
    // becomes "saves/".
    if (!mFolder.empty() && mFolder.back() != '/')
        mFolder += '/';
}

std::string ProfileManager::GetPath(const std::string& fileName) const
{
    return mFolder + fileName;
}

std::shared_ptr<PlayerProfile> ProfileManager::MakeProfile(const std::wstring& name, const std::string& fileBase) const
{
    auto profile = std::make_shared<PlayerProfile>(mKeySection);
    profile->SetName(name);
    profile->SetFileBase(fileBase);
    return profile;
}

std::string ProfileManager::MakeKey(const std::string& key) const
{
    // A throwaway profile of this section applies the same prefix rule.
    return PlayerProfile(mKeySection).MakeKey(key);
}

// --- The global profile behind IConfiguration -------------------------------

void ProfileManager::Save()
{
    // Before LoadGlobalProfile nothing is written, so defaults never overwrite a file not yet
    // read.
    if (mGlobalProfile)
        SaveProfile(*mGlobalProfile);
}

bool ProfileManager::GetString(const std::string& key, std::string& value, const std::string& defaultValue)
{
    // Before the global profile is loaded every getter gives the default and false.
    if (!mGlobalProfile) {
        value = defaultValue;
        return false;
    }
    return mGlobalProfile->GetUtf8String(key, value, defaultValue);
}

bool ProfileManager::GetInt(const std::string& key, int& value, int defaultValue)
{
    if (!mGlobalProfile) {
        value = defaultValue;
        return false;
    }
    return mGlobalProfile->GetInt(key, value, defaultValue);
}

bool ProfileManager::GetBool(const std::string& key, bool& value, bool defaultValue)
{
    if (!mGlobalProfile) {
        value = defaultValue;
        return false;
    }
    return mGlobalProfile->GetBool(key, value, defaultValue);
}

void ProfileManager::SetString(const std::string& key, const std::string& value)
{
    // Values set before loading are lost, not queued; each one is logged.
    if (!mGlobalProfile) {
        LOG_WARNING("Setting '%s' dropped: the global profile is not loaded yet", key.c_str());
        return;
    }
    mGlobalProfile->SetUtf8String(key, value);
}

void ProfileManager::SetInt(const std::string& key, int value)
{
    if (!mGlobalProfile) {
        LOG_WARNING("Setting '%s' dropped: the global profile is not loaded yet", key.c_str());
        return;
    }
    mGlobalProfile->SetInt(key, value);
}

void ProfileManager::SetBool(const std::string& key, bool value)
{
    if (!mGlobalProfile) {
        LOG_WARNING("Setting '%s' dropped: the global profile is not loaded yet", key.c_str());
        return;
    }
    mGlobalProfile->SetBool(key, value);
}

void ProfileManager::LoadGlobalProfile()
{
    if (!mFolder.empty()) {
        // Temporary .xml files of interrupted atomic writes are removed before any profile file is
        // read.
        const int removed = RemoveStaleTemporaryFiles(mFolder, ".xml");
        if (removed > 0)
            LOG_INFO("%d temporary files of interrupted saves removed", removed);
    }
    // Only slot files are scanned, so the global file never appears in the list.
    ScanProfiles();
    const ProfileFileStatus status = LoadProfileFile(mGlobalProfile, kGlobalFileBase);
    if (status == ProfileFileStatus::Ok)
        return;
    // The next save would overwrite a damaged file, so it is kept aside first.
    if (status != ProfileFileStatus::Missing)
        SetAside(GetProfileFileName(kGlobalFileBase));
    LOG_INFO("Starting with default settings");
    // After a missing or failed read the run starts from an empty global profile, and the next
    // Save writes a new file.
    mGlobalProfile = MakeProfile(kGlobalProfileName, kGlobalFileBase);
}

// --- Slots and the list ------------------------------------------------------

std::string ProfileManager::GetSlotFileBase(int slot)
{
    char base[32];
    // Slots count from 0 but file names from 1: slot 0 is Profile_01, slot 9 is Profile_10.
    std::snprintf(base, sizeof base, "Profile_%02d", slot + 1);
    return base;
}

std::string ProfileManager::GetSlotFileName(int slot)
{
    return GetProfileFileName(GetSlotFileBase(slot));
}

std::string ProfileManager::GetProfileFileName(const std::string& fileBase)
{
    // The empty base gives just ".xml", which ReadListedName uses to measure the extension.
    return fileBase + ".xml";
}

bool ProfileManager::IsSlotFileBase(const std::string& fileBase)
{
    // Compares with each slot's generated name, so only exact forms such as Profile_03 pass, not
    // Profile_3.
    for (int slot = 0; slot < kSlotCount; ++slot) {
        if (fileBase == GetSlotFileBase(slot))
            return true;
    }
    return false;
}

int ProfileManager::GetProfileCount() const
{
    return static_cast<int>(mProfiles.size());
}

bool ProfileManager::GetProfileName(int index, std::wstring& name) const
{
    if (index < 0 || index >= GetProfileCount())
        return false;
    // Indices follow mProfiles, which skips unlisted slots, so an index and a slot number can
    // differ.
    name = mProfiles[static_cast<size_t>(index)].mName;
    return true;
}

std::optional<ProfileEntry> ProfileManager::FindProfile(const std::wstring& name) const
{
    for (const ProfileEntry& entry : mProfiles) {
        // The scan never lists a name twice, so the first match is the only one.
        if (entry.mName == name)
            return entry;
    }
    return std::nullopt;
}

bool ProfileManager::IsProfileListed(const std::wstring& name) const
{
    return FindProfile(name).has_value();
}

bool ProfileManager::FindFreeSlot(int& slot) const
{
    // The lowest unused slot wins; a slot whose file the scan could not list counts as free.
    for (int candidate = 0; candidate < kSlotCount; ++candidate) {
        bool used = false;
        for (const ProfileEntry& entry : mProfiles)
            used = used || entry.mSlot == candidate;
        if (!used) {
            slot = candidate;
            return true;
        }
    }
    return false;
}

void ProfileManager::ScanProfiles()
{
    mProfiles.clear();
    mUnnamedFiles.clear();
    for (int slot = 0; slot < kSlotCount; ++slot) {
        const std::string fileName = GetSlotFileName(slot);
        std::wstring name;
        const ProfileFileStatus status = ReadListedName(fileName, name);
        // BadContent files go to mUnnamedFiles; Missing and Unreadable ones are dropped; BadHeader
        // ones are listed under their file name; a name already listed by an earlier slot leaves
        // the later slot free.
        if (status == ProfileFileStatus::BadContent)
            mUnnamedFiles.push_back(fileName);
        else if ((status == ProfileFileStatus::Ok || status == ProfileFileStatus::BadHeader) && !IsProfileListed(name))
            mProfiles.push_back({name, slot});
    }
}

bool ProfileManager::ReadProfileName(const std::string& fileName, std::wstring& name)
{
    const ProfileFileStatus status = ReadListedName(fileName, name);
    // A BadHeader file counts as read, its name being its file name.
    return status == ProfileFileStatus::Ok || status == ProfileFileStatus::BadHeader;
}

ProfileFileStatus ProfileManager::ReadListedName(const std::string& fileName, std::wstring& name)
{
    if (!IsPlainFileName(fileName)) {
        LOG_ERROR("Refused profile file name '%s'", fileName.c_str());
        // A refused name reads as Unreadable, which the scan drops.
        return ProfileFileStatus::Unreadable;
    }
    // The extension is cut off to get the file base: "Profile_02.xml" less the four characters of
    // ".xml" gives "Profile_02"; a profile kept after a failed save answers with its own name.
    const auto unsaved = mUnsaved.find(fileName.substr(0, fileName.size() - GetProfileFileName("").size()));
    if (unsaved != mUnsaved.end()) {
        name = unsaved->second->GetName();
        return ProfileFileStatus::Ok;
    }
    // Without a folder every file reads as Missing, so only kept profiles are listed.
    if (mFolder.empty())
        return ProfileFileStatus::Missing;
    const ProfileFileStatus status = ProfileFile::ReadName(GetPath(fileName), name);
    // Listed under its file name, so that the player can see it and delete it.
    if (status == ProfileFileStatus::BadHeader)
        name = Utf8ToWide(fileName);
    return status;
}

// --- Files -------------------------------------------------------------------

ProfileFileStatus ProfileManager::LoadProfileFile(std::shared_ptr<PlayerProfile>& profile, const std::string& fileBase)
{
    const std::string fileName = GetProfileFileName(fileBase);
    // The base is checked rather than the file name, since mUnsaved is keyed by base.
    if (!IsPlainFileName(fileBase)) {
        LOG_ERROR("Refused profile file name '%s'", fileName.c_str());
        return ProfileFileStatus::Unreadable;
    }
    const auto unsaved = mUnsaved.find(fileBase);
    if (unsaved != mUnsaved.end()) {
        // A copy, so changes to the loaded profile reach the kept one only when saved again.
        profile = std::make_shared<PlayerProfile>(*unsaved->second);
        return ProfileFileStatus::Ok;
    }
    if (mFolder.empty())
        return ProfileFileStatus::Missing;
    // The caller's pointer changes only on Ok; after a failed read it stays as it was.
    auto loaded = MakeProfile(L"Player", fileBase);
    const ProfileFileStatus status = ProfileFile::Read(GetPath(fileName), *loaded);
    if (status == ProfileFileStatus::Ok)
        profile = loaded;
    return status;
}

bool ProfileManager::LoadProfile(std::shared_ptr<PlayerProfile>& profile, const std::string& fileBase)
{
    return LoadProfileFile(profile, fileBase) == ProfileFileStatus::Ok;
}

bool ProfileManager::SaveProfileAs(const PlayerProfile& profile, const std::string& fileBase)
{
    if (!IsPlainFileName(fileBase)) {
        LOG_ERROR("Profile not saved: refused file base '%s'", fileBase.c_str());
        return false;
    }
    // A good write drops any kept copy; a failed write, or no folder, keeps a copy under this base
    // so this run still reads it back.
    if (!mFolder.empty() && ProfileFile::Write(GetPath(GetProfileFileName(fileBase)), profile)) {
        mUnsaved.erase(fileBase);
        return true;
    }
    auto kept = std::make_shared<PlayerProfile>(profile);
    // The base is set on the copy too, so saving the kept profile later targets the same file.
    kept->SetFileBase(fileBase);
    mUnsaved[fileBase] = kept;
    ReportSaveFailure();
    return false;
}

// Once per run: the player learns that nothing is kept, and plays on. Without
// a per-user folder the program told the player so at its start already.
void ProfileManager::ReportSaveFailure()
{
    if (mSaveFailureReported)
        return;
    mSaveFailureReported = true;
    if (mFolder.empty()) {
        LOG_WARNING("Settings and profiles are not saved: there is no per-user folder");
        return;
    }
    LOG_ERROR("Settings and profiles cannot be saved in '%s'; the game goes on without saving", mFolder.c_str());
    const auto os = ServiceRegistry::GetOsServices();
    if (!os)
        return;
    // A folder that refuses the saves often refuses the log too: the message
    // points at the log only where lines reached it.
    const std::string log = GetLogFilePath();
    const std::string why = log.empty() ? ", and no log of this run could be kept either." : " (see " + log + ").";
    os->ShowMessage("Your settings and progress cannot be saved in " + mFolder + why +
                    " You can play on, but nothing will be kept after the game ends.");
}

bool ProfileManager::SaveProfile(const PlayerProfile& profile)
{
    // A profile with an empty file base is refused by the name check.
    return SaveProfileAs(profile, profile.GetFileBase());
}

bool ProfileManager::LoadProfileByName(std::shared_ptr<PlayerProfile>& profile, const std::wstring& name)
{
    const auto entry = FindProfile(name);
    if (!entry)
        return false;
    // Loads afresh from the slot's file or its kept copy, even when that profile is current.
    return LoadProfile(profile, GetSlotFileBase(entry->mSlot));
}

void ProfileManager::SetAside(const std::string& fileName)
{
    std::string error;
    const std::string kept = SetFileAside(GetPath(fileName), error);
    // An empty result is taken as failure, with the reason in error.
    if (kept.empty())
        LOG_ERROR("Profile file not kept aside: %s", error.c_str());
    else
        LOG_WARNING("Profile file '%s' kept aside as '%s'", fileName.c_str(), kept.c_str());
}

bool ProfileManager::CreateProfile(const std::wstring& name, const PlayerProfile* firstValues)
{
    int slot = 0;
    // There is no free slot only when every slot holds a listed profile.
    if (!FindFreeSlot(slot)) {
        LOG_WARNING("No free profile slot");
        return false;
    }
    // A file in a free slot is one the scan could not list (unreadable name, or a
    // name an earlier slot already holds); it is kept, not overwritten.
    const std::string fileName = GetSlotFileName(slot);
    if (!mFolder.empty() && FileExists(GetPath(fileName))) {
        SetAside(fileName);
        // If the file could not be moved away, creation fails rather than overwrite it.
        if (FileExists(GetPath(fileName)))
            return false;
    }
    // A copy of firstValues keeps its key section and keys; it then gets the new name and slot.
    const auto profile = firstValues ? std::make_shared<PlayerProfile>(*firstValues) : MakeProfile(name, "");
    profile->SetName(name);
    profile->SetFileBase(GetSlotFileBase(slot));
    // A profile that cannot be written is kept for this run (see SaveProfileAs).
    if (!SaveProfile(*profile))
        LOG_ERROR("Saving new profile failed. Filename: %s", profile->GetFileBase().c_str());
    // The rescan lists the new name even after a failed write, through mUnsaved; true is returned
    // either way.
    ScanProfiles();
    return true;
}

bool ProfileManager::SetProfileAside(const std::wstring& name)
{
    const auto entry = FindProfile(name);
    if (!entry)
        return false;
    const std::string fileBase = GetSlotFileBase(entry->mSlot);
    // The kept copy is dropped first, or the rescan would still list the name.
    mUnsaved.erase(fileBase);
    if (!mFolder.empty())
        SetAside(GetProfileFileName(fileBase));
    ScanProfiles();
    // True only when the name is gone from the list after the rescan.
    return !IsProfileListed(name);
}

bool ProfileManager::DeleteProfile(const std::wstring& name, const std::string& companionExtension)
{
    const auto entry = FindProfile(name);
    if (!entry)
        return false;
    const std::string fileBase = GetSlotFileBase(entry->mSlot);
    mUnsaved.erase(fileBase);
    // A file that is already gone is fine; any other failure leaves it listed after the scan.
    for (const std::string& fileName : {GetProfileFileName(fileBase), fileBase + companionExtension}) {
        if (mFolder.empty())
            break;
        std::error_code error;
        // remove reports a missing file as false without an error, so only real failures are
        // logged.
        if (IsPlainFileName(fileName) && !std::filesystem::remove(GetPath(fileName), error) && error)
            LOG_WARNING("Cannot delete '%s': %s", fileName.c_str(), error.message().c_str());
    }
    ScanProfiles();
    // True once the name was listed, even if a file could not be removed.
    return true;
}

// --- The remembered current profile ------------------------------------------

bool ProfileManager::FindLastProfile(std::wstring& name)
{
    std::string fileBase;
    // Read through the global getters, so before loading this is empty and nothing is found.
    GetString(kCurrentProfileKey, fileBase, "");
    if (fileBase.empty())
        return false;
    // Only a slot base is followed, so the stored value cannot name another file.
    if (!IsSlotFileBase(fileBase)) {
        LOG_WARNING("Ignored remembered profile '%s': not a profile slot", fileBase.c_str());
        return false;
    }
    // Also true for a file with a bad header, whose name is then its file name.
    return ReadProfileName(GetProfileFileName(fileBase), name);
}

void ProfileManager::RememberCurrentProfile()
{
    const auto current = GetCurrentPlayerProfile();
    // Without a current profile nothing is recorded and the earlier value stays.
    if (current)
        SetString(kCurrentProfileKey, current->GetFileBase());
}

void ProfileManager::ForgetCurrentProfile()
{
    // Clearing also needs a current profile; without one the key keeps its value.
    if (GetCurrentPlayerProfile())
        SetString(kCurrentProfileKey, "");
}

} // namespace Vela
