/*
 * Stores every value as wide text under a key prefixed by the profile's section, converting on the
 * way in and out: setters write a text form, getters parse it and fall back to the caller's
 * default. Every lookup and store goes through MakeKey, so callers always pass the bare key, and
 * reading one back must use the same bare key it was set with.
 */
#include "Base/Profiles/PlayerProfile.h"

#include "Base/Text/TextEncoding.h"

#include <boost/lexical_cast.hpp>

#include <locale>
#include <sstream>

namespace Vela {

namespace {

// Integers and booleans follow lexical_cast: the whole text must convert, no
// blanks, no overflow; a boolean is the text "0" or "1".
template <class T>
bool ConvertVar(const std::wstring* text, T& value, T defaultValue)
{
    // A missing key and text that does not convert both end with the default and false.
    if (text && boost::conversion::try_lexical_convert(*text, value))
        return true;
    value = defaultValue;
    return false;
}

} // namespace

PlayerProfile::PlayerProfile(int keySection)
    : mKeySection(keySection)
{
}

std::string PlayerProfile::MakeKey(const std::string& key) const
{
    // Section 0 stores keys bare; section 3 turns "SoundVolume" into "3.SoundVolume".
    if (mKeySection == 0)
        return key;
    return std::to_string(mKeySection) + "." + key;
}

const std::wstring* PlayerProfile::FindVar(const std::string& key) const
{
    const auto found = mVars.find(MakeKey(key));
    return found == mVars.end() ? nullptr : &found->second;
}

bool PlayerProfile::HasVar(const std::string& key) const
{
    return FindVar(key) != nullptr;
}

void PlayerProfile::SetString(const std::string& key, const std::wstring& value)
{
    // Inserts or overwrites; nothing here removes a key.
    mVars[MakeKey(key)] = value;
}

void PlayerProfile::SetUtf8String(const std::string& key, const std::string& value)
{
    SetString(key, Utf8ToWide(value));
}

void PlayerProfile::SetInt(const std::string& key, int value)
{
    SetString(key, std::to_wstring(value));
}

void PlayerProfile::SetBool(const std::string& key, bool value)
{
    // Written as "1" or "0", the only texts GetBool's conversion accepts.
    SetString(key, value ? L"1" : L"0");
}

void PlayerProfile::SetFloat(const std::string& key, float value)
{
    // Nine significant digits keep every float exact; the classic locale keeps the point a point.
    std::wostringstream text;
    text.imbue(std::locale::classic());
    text.precision(9);
    // Widened to double so the stream prints the float's own value: 0.1f comes out as 0.100000001
    // and reads back as the same float.
    text << static_cast<double>(value);
    SetString(key, text.str());
}

bool PlayerProfile::GetString(const std::string& key, std::wstring& value, const std::wstring& defaultValue) const
{
    const std::wstring* text = FindVar(key);
    // The out value is always set; the result says only whether the key was present.
    value = text ? *text : defaultValue;
    return text != nullptr;
}

bool PlayerProfile::GetUtf8String(const std::string& key, std::string& value, const std::string& defaultValue) const
{
    const std::wstring* text = FindVar(key);
    value = text ? WideToUtf8(*text) : defaultValue;
    return text != nullptr;
}

std::string PlayerProfile::GetUtf8StringOr(const std::string& key, const std::string& defaultValue) const
{
    std::string value;
    // The found flag is dropped: a missing key and a stored text equal to the default look the
    // same.
    GetUtf8String(key, value, defaultValue);
    return value;
}

bool PlayerProfile::GetInt(const std::string& key, int& value, int defaultValue) const
{
    return ConvertVar(FindVar(key), value, defaultValue);
}

bool PlayerProfile::GetBool(const std::string& key, bool& value, bool defaultValue) const
{
    return ConvertVar(FindVar(key), value, defaultValue);
}

void PlayerProfile::SetSoundVolume(float volume)
{
    // These fixed keys get the section prefix like any other.
    SetFloat("SoundVolume", volume);
}

void PlayerProfile::SetMusicVolume(float volume)
{
    SetFloat("MusicVolume", volume);
}

void PlayerProfile::SetUseGameCursors(bool use)
{
    SetBool("UseGameCursors", use);
}

} // namespace Vela
