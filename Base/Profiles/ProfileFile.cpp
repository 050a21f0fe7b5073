#include "Base/Profiles/ProfileFile.h"

#include "Base/Files/ArchiveErrorText.h"
#include "Base/Log.h"
#include "Base/Profiles/PlayerProfile.h"
#include "Base/Text/TextEncoding.h"
#include "Platform/SafeFile.h"

#include <boost/archive/xml_wiarchive.hpp>
#include <boost/archive/xml_woarchive.hpp>
#include <boost/serialization/map.hpp>
#include <boost/serialization/nvp.hpp>
#include <boost/serialization/string.hpp>
#include <boost/serialization/utility.hpp>
#include <utf8.h>

#include <functional>
#include <map>
#include <memory>
#include <sstream>

namespace Vela {

template <class Archive>
void PlayerProfile::serialize(Archive& archive, unsigned int)
{
    archive & boost::serialization::make_nvp("Name", mName);
    archive & boost::serialization::make_nvp("Vars", mVars);
}

namespace {

// The archive writes its header with the version of the library it was built
// from; profile files carry archive version 5, the layout every build reads, so
// the header's three lines are replaced by these.
const wchar_t kHeader[] =
    L"<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\" ?>\n"
    L"<!DOCTYPE boost_serialization>\n"
    L"<boost_serialization signature=\"serialization::archive\" version=\"5\">\n";
const int kHeaderLines = 3;
const unsigned kArchiveFlags = boost::archive::no_codecvt;

// The file is a text file in the Windows sense: every line break is CR LF on disk.
// A wide character that is no code point (only a damaged text holds one) is
// written as U+FFFD so that the file stays valid UTF-8.
std::string EncodeText(const std::wstring& text)
{
    std::string bytes;
    bytes.reserve(text.size() + text.size() / 8);
    for (wchar_t c : text) {
        if (c == L'\n')
            bytes += '\r';
        AppendUtf8(bytes, static_cast<char32_t>(c));
    }
    return bytes;
}

// The reverse: CR LF becomes LF. Decoding stops at the first invalid UTF-8
// sequence, so the archive sees the end of its input there and fails only when
// it has to read that far.
std::wstring DecodeText(const std::string& bytes)
{
    auto begin = bytes.begin();
    if (bytes.compare(0, 3, "\xEF\xBB\xBF") == 0)
        begin += 3;
    const auto end = utf8::find_invalid(begin, bytes.end());
    std::wstring text;
    text.reserve(static_cast<size_t>(end - begin));
    for (auto it = begin; it != end;) {
        const auto c = static_cast<wchar_t>(utf8::unchecked::next(it));
        if (c == L'\n' && !text.empty() && text.back() == L'\r')
            text.back() = L'\n';
        else
            text.push_back(c);
    }
    return text;
}

// Keys reach the archive as narrow texts that it decodes as UTF-8; a key that is
// not valid UTF-8, or holds a NUL, cannot be written faithfully.
bool IsWritableKey(const std::string& key)
{
    return key.find('\0') == std::string::npos && utf8::is_valid(key.begin(), key.end());
}

// The archive reader checks end tags only below the top level and takes class
// attributes as optional. A profile file must follow the written layout exactly:
// these checks, run over the same text once the archive has read it, refuse a
// misnamed or unmatched element and a first occurrence without its class attributes.
class LayoutCheck {
public:
    LayoutCheck(const std::wstring& text, std::string& reason)
        : mText(text)
        , mReason(reason)
    {
        // The items begin after the start tag of "boost_serialization", which the archive has read.
        const size_t root = mText.find(L"<boost_serialization");
        mPos = root == std::wstring::npos ? mText.size() : mText.find(L'>', root);
    }

    bool Name() { return Primitive(L"name"); }

    bool Profile(bool itemVersion)
    {
        if (!Start(L"profile", true) || !Primitive(L"Name") || !Start(L"Vars", true) || !Primitive(L"count"))
            return false;
        if (itemVersion && !Primitive(L"item_version"))
            return false;
        for (bool first = true; NextIsStart(L"item"); first = false) {
            if (!Start(L"item", first) || !Primitive(L"first") || !Primitive(L"second") || !End(L"item"))
                return false;
        }
        return End(L"Vars") && End(L"profile");
    }

private:
    struct Tag {
        std::wstring mName;
        std::wstring mAttributes;
        bool mEnd = false;
    };

    bool Read(Tag& tag, size_t& pos) const
    {
        const size_t open = mText.find(L'<', pos);
        const size_t close = open == std::wstring::npos ? open : mText.find(L'>', open);
        if (close == std::wstring::npos)
            return false;
        std::wstring body = mText.substr(open + 1, close - open - 1);
        pos = close + 1;
        tag.mEnd = !body.empty() && body[0] == L'/';
        if (tag.mEnd)
            body.erase(0, 1);
        const size_t nameEnd = body.find_first_of(L" \t\r\n/");
        tag.mName = body.substr(0, nameEnd);
        tag.mAttributes = nameEnd == std::wstring::npos ? std::wstring() : body.substr(nameEnd);
        return true;
    }

    bool NextIsStart(const wchar_t* name) const
    {
        Tag tag;
        size_t pos = mPos;
        return Read(tag, pos) && !tag.mEnd && tag.mName == name;
    }

    bool Expect(const wchar_t* name, bool end, bool classInfo)
    {
        Tag tag;
        if (!Read(tag, mPos) || tag.mEnd != end || tag.mName != name) {
            mReason = std::string("bad archive layout: expected ") + (end ? "end" : "start") + " tag of '" +
                      WideToUtf8(name) + "'";
            return false;
        }
        for (const wchar_t* attribute : {L"class_id=\"", L"tracking_level=\"", L"version=\""}) {
            if (classInfo && tag.mAttributes.find(attribute) == std::wstring::npos) {
                mReason = "bad archive layout: '" + WideToUtf8(name) + "' lacks its class attributes";
                return false;
            }
        }
        return true;
    }

    bool Start(const wchar_t* name, bool classInfo) { return Expect(name, false, classInfo); }
    bool End(const wchar_t* name) { return Expect(name, true, false); }
    bool Primitive(const wchar_t* name) { return Start(name, false) && End(name); }

    const std::wstring& mText;
    std::string& mReason;
    size_t mPos = 0;
};

ProfileFileStatus ParseArchive(const std::string& bytes,
                               const std::function<bool(boost::archive::xml_wiarchive&, LayoutCheck&)>& readItems,
                               std::string& reason)
{
    const std::wstring text = DecodeText(bytes);
    std::wistringstream stream(text);
    stream.imbue(std::locale::classic());
    std::unique_ptr<boost::archive::xml_wiarchive> archive;
    try {
        archive = std::make_unique<boost::archive::xml_wiarchive>(stream, kArchiveFlags);
    } catch (const std::exception& error) {
        reason = "bad archive header: " + ArchiveErrorText(error);
        return ProfileFileStatus::BadHeader;
    }
    ProfileFileStatus status = ProfileFileStatus::Ok;
    try {
        LayoutCheck layout(text, reason);
        if (!readItems(*archive, layout))
            status = ProfileFileStatus::BadContent;
    } catch (const std::exception& error) {
        reason = "bad archive content: " + ArchiveErrorText(error);
        status = ProfileFileStatus::BadContent;
    }
    // Closing the archive reads the end tag; nothing after the items is needed,
    // so the stream is ended first and the archive has nothing left to read.
    stream.setstate(std::ios::failbit);
    return status;
}

ProfileFileStatus ReadFileBytes(const std::string& path, std::string& bytes, std::string& reason)
{
    // Only a regular file is read: a FIFO in its place would block the start for ever.
    switch (ReadRegularFile(path, ProfileFile::kMaxFileSize, bytes, reason)) {
    case RegularFileRead::Ok:
        return ProfileFileStatus::Ok;
    case RegularFileRead::Missing:
        return ProfileFileStatus::Missing;
    case RegularFileRead::Refused:
        return ProfileFileStatus::BadHeader;
    case RegularFileRead::Failed:
        break;
    }
    return ProfileFileStatus::Unreadable;
}

template <class Result>
ProfileFileStatus ReadFile(const std::string& path, Result& result,
                           ProfileFileStatus (*parse)(const std::string&, Result&, std::string&))
{
    std::string bytes;
    std::string reason;
    ProfileFileStatus status = ReadFileBytes(path, bytes, reason);
    if (status == ProfileFileStatus::Ok)
        status = parse(bytes, result, reason);
    if (status != ProfileFileStatus::Ok && status != ProfileFileStatus::Missing)
        LOG_WARNING("Profile file '%s' cannot be read: %s", path.c_str(), reason.c_str());
    return status;
}

// What a file holds, every text wide. The archive widens a narrow text through
// a window of 32 bytes and breaks an escape that straddles the window's edge
// (a key of about 30 bytes ending in '"' came out as "&qu&quot;"), so the
// writer gives it wide texts only: the keys are widened here. The layout on
// disk is the same as for the profile's own map of narrow keys, which the
// reader reads back.
struct WrittenProfile {
    std::wstring mName;
    std::map<std::wstring, std::wstring> mVars;

    template <class Archive>
    void serialize(Archive& archive, unsigned int)
    {
        archive & boost::serialization::make_nvp("Name", mName);
        archive & boost::serialization::make_nvp("Vars", mVars);
    }
};

// A wide character that is no code point (only a damaged text holds one) is
// written as U+FFFD; the record holds the text as it will read back.
std::wstring AsWritten(const std::wstring& text)
{
    return Utf8ToWide(WideToUtf8(text));
}

bool MakeRecord(const PlayerProfile& profile, WrittenProfile& record)
{
    record.mName = AsWritten(profile.GetName());
    for (const auto& var : profile.GetVars()) {
        if (!IsWritableKey(var.first)) {
            LOG_ERROR("Profile key '%s' is not valid UTF-8 text; the profile is not written", var.first.c_str());
            return false;
        }
        // UTF-8 orders as its code points do, so the keys keep their order.
        record.mVars.emplace_hint(record.mVars.end(), Utf8ToWide(var.first), AsWritten(var.second));
    }
    return true;
}

bool FormatRecord(const WrittenProfile& record, std::string& bytes)
{
    std::wostringstream stream;
    stream.imbue(std::locale::classic());
    try {
        boost::archive::xml_woarchive archive(stream, kArchiveFlags);
        archive << boost::serialization::make_nvp("name", record.mName);
        archive << boost::serialization::make_nvp("profile", record);
    } catch (const std::exception& error) {
        LOG_ERROR("Profile archive cannot be written: %s", ArchiveErrorText(error).c_str());
        return false;
    }
    std::wstring text = stream.str();
    size_t headerEnd = 0;
    for (int line = 0; line < kHeaderLines && headerEnd != std::wstring::npos; ++line) {
        headerEnd = text.find(L'\n', headerEnd);
        if (headerEnd != std::wstring::npos)
            ++headerEnd;
    }
    if (headerEnd == std::wstring::npos) {
        LOG_ERROR("Profile archive came out without its header");
        return false;
    }
    text.replace(0, headerEnd, kHeader);
    bytes = EncodeText(text);
    return true;
}

// Whether the profile read from a file holds exactly what the record wrote.
bool ReadsAsRecord(const PlayerProfile& loaded, const WrittenProfile& record)
{
    if (loaded.GetName() != record.mName || loaded.GetVars().size() != record.mVars.size())
        return false;
    auto written = record.mVars.begin();
    for (const auto& var : loaded.GetVars()) {
        if (Utf8ToWide(var.first) != written->first || var.second != written->second)
            return false;
        ++written;
    }
    return true;
}

} // namespace

bool ProfileFile::Format(const PlayerProfile& profile, std::string& bytes)
{
    WrittenProfile record;
    return MakeRecord(profile, record) && FormatRecord(record, bytes);
}

ProfileFileStatus ProfileFile::Parse(const std::string& bytes, PlayerProfile& profile, std::string& reason)
{
    PlayerProfile loaded(profile.GetKeySection());
    const ProfileFileStatus status = ParseArchive(
        bytes,
        [&loaded](boost::archive::xml_wiarchive& archive, LayoutCheck& layout) {
            std::wstring name;
            archive >> boost::serialization::make_nvp("name", name);
            archive >> boost::serialization::make_nvp("profile", loaded);
            // Archives before version 4 have no "item_version".
            return layout.Name() && layout.Profile(archive.get_library_version() > boost::archive::library_version_type(3));
        },
        reason);
    if (status != ProfileFileStatus::Ok)
        return status;
    loaded.SetFileBase(profile.GetFileBase());
    profile = std::move(loaded);
    return status;
}

ProfileFileStatus ProfileFile::ParseName(const std::string& bytes, std::wstring& name, std::string& reason)
{
    std::wstring read;
    const ProfileFileStatus status = ParseArchive(
        bytes,
        [&read](boost::archive::xml_wiarchive& archive, LayoutCheck& layout) {
            archive >> boost::serialization::make_nvp("name", read);
            return layout.Name();
        },
        reason);
    if (status == ProfileFileStatus::Ok)
        name = std::move(read);
    return status;
}

bool ProfileFile::Write(const std::string& path, const PlayerProfile& profile)
{
    WrittenProfile record;
    std::string bytes;
    if (!MakeRecord(profile, record) || !FormatRecord(record, bytes))
        return false;
    // The written file is read back before it replaces the old one: a fault of
    // the writer then costs this save only, never the save before it.
    const auto readsBack = [&record, &profile](const std::string& writtenPath, std::string& error) {
        std::string written;
        if (ReadFileBytes(writtenPath, written, error) != ProfileFileStatus::Ok) {
            error = "the written file cannot be read back: " + error;
            return false;
        }
        PlayerProfile loaded(profile.GetKeySection());
        if (Parse(written, loaded, error) != ProfileFileStatus::Ok) {
            error = "the written file does not read back: " + error;
            return false;
        }
        if (!ReadsAsRecord(loaded, record)) {
            error = "the written file reads back different from the profile";
            return false;
        }
        return true;
    };
    std::string error;
    if (!WriteFileAtomically(path, bytes, error, readsBack)) {
        LOG_ERROR("Profile not saved: %s", error.c_str());
        return false;
    }
    return true;
}

ProfileFileStatus ProfileFile::Read(const std::string& path, PlayerProfile& profile)
{
    return ReadFile(path, profile, &ProfileFile::Parse);
}

ProfileFileStatus ProfileFile::ReadName(const std::string& path, std::wstring& name)
{
    return ReadFile(path, name, &ProfileFile::ParseName);
}

} // namespace Vela
