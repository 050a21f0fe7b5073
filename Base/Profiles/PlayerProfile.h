// One profile: a name and an ordered map of text keys to wide-text values, with
// typed getters that fall back to a default and typed setters that store the
// value's text form. Every key is stored under the key section of the store that
// made the profile ("1.SoundVolume" for the key "SoundVolume" in section 1).
#pragma once

#include <map>
#include <string>

namespace Vela {

class PlayerProfile {
public:
    using VarMap = std::map<std::string, std::wstring>;

    explicit PlayerProfile(int keySection);

    bool HasVar(const std::string& key) const;

    void SetString(const std::string& key, const std::wstring& value);
    void SetUtf8String(const std::string& key, const std::string& value);
    void SetInt(const std::string& key, int value);
    void SetBool(const std::string& key, bool value);
    void SetFloat(const std::string& key, float value);

    bool GetString(const std::string& key, std::wstring& value, const std::wstring& defaultValue) const;
    bool GetUtf8String(const std::string& key, std::string& value, const std::string& defaultValue) const;
    std::string GetUtf8StringOr(const std::string& key, const std::string& defaultValue) const;
    bool GetInt(const std::string& key, int& value, int defaultValue) const;
    bool GetBool(const std::string& key, bool& value, bool defaultValue) const;

    void SetSoundVolume(float volume);
    void SetMusicVolume(float volume);
    void SetUseGameCursors(bool use);

    // The stored form of a key: the section number and "." in front, unless the section is 0.
    std::string MakeKey(const std::string& key) const;

    int GetKeySection() const { return mKeySection; }
    const std::string& GetFileBase() const { return mFileBase; }
    void SetFileBase(const std::string& fileBase) { mFileBase = fileBase; }
    const std::wstring& GetName() const { return mName; }
    void SetName(const std::wstring& name) { mName = name; }
    // The stored map as it is written to the file, keys with their section prefix.
    const VarMap& GetVars() const { return mVars; }

    // Writes and reads "Name" and "Vars"; defined where the profile file is handled.
    template <class Archive>
    void serialize(Archive& archive, unsigned int version);

private:
    const std::wstring* FindVar(const std::string& key) const;

    std::string mFileBase;
    std::wstring mName = L"Player";
    VarMap mVars;
    int mKeySection = 0;
};

} // namespace Vela
