// The bytes of a profile file and what the reader accepts and refuses.
#include "Base/Profiles/PlayerProfile.h"
#include "Base/Profiles/ProfileFile.h"
#include "Support/ScratchFolder.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include <sys/stat.h>

using namespace Vela;
using TestSupport::ScratchFolder;

namespace {

// Every formatted file starts with these three lines, each ending in CRLF. The layout tests
// compare whole outputs against them, so any change to the header bytes breaks those tests.
const std::string kHeader =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\" ?>\r\n"
    "<!DOCTYPE boost_serialization>\r\n"
    "<boost_serialization signature=\"serialization::archive\" version=\"5\">\r\n";

// Records a non-fatal failure when Format reports false. The bytes are returned either way, so the
// test goes on and compares them.
std::string Format(const PlayerProfile& profile)
{
    std::string bytes;
    EXPECT_TRUE(ProfileFile::Format(profile, bytes));
    return bytes;
}

// Checks that the reason is empty exactly when the status is Ok. Every case parsed through this
// helper therefore also verifies that a failure carries a reason and a success does not.
ProfileFileStatus Parse(const std::string& bytes, PlayerProfile& profile)
{
    std::string reason;
    const ProfileFileStatus status = ProfileFile::Parse(bytes, profile, reason);
    EXPECT_EQ(status == ProfileFileStatus::Ok, reason.empty()) << reason;
    return status;
}

// A file in the written layout with the given archive version and body lines (LF line ends).
std::string ArchiveText(const std::string& version, const std::string& body)
{
    // Builds the file with LF line ends, unlike the CRLF that Format writes, so cases built here
    // also exercise reading LF files. The version string becomes the root element's version
    // attribute.
    return "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\" ?>\n<!DOCTYPE boost_serialization>\n"
           "<boost_serialization signature=\"serialization::archive\" version=\"" +
           version + "\">\n" + body + "</boost_serialization>\n";
}

// A minimal body: the top-level name, the profile element, and a map with one entry, key
// "1.Level", value 7. The "1." prefix matches profiles constructed with 1, so GetInt("Level") on
// such a profile finds 7.
const std::string kOneEntryBody =
    "<name>Ann</name>\n"
    "<profile class_id=\"0\" tracking_level=\"0\" version=\"0\">\n"
    "\t<Name>Ann</Name>\n"
    "\t<Vars class_id=\"1\" tracking_level=\"0\" version=\"0\">\n"
    "\t\t<count>1</count>\n"
    "\t\t<item_version>0</item_version>\n"
    "\t\t<item class_id=\"2\" tracking_level=\"0\" version=\"0\">\n"
    "\t\t\t<first>1.Level</first>\n"
    "\t\t\t<second>7</second>\n"
    "\t\t</item>\n"
    "\t</Vars>\n"
    "</profile>\n";

// Replaces only the first occurrence and reports a failure if the fragment is absent. A case whose
// fragment no longer exists then fails loudly instead of quietly testing unchanged text.
std::string Replace(std::string text, const std::string& from, const std::string& to)
{
    const auto at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    return at == std::string::npos ? text : text.replace(at, from.size(), to);
}

} // namespace

TEST(ProfileFileTest, WritesTheArchiveLayoutWithEscapes)
{
    // Several things are expected in the output. Entries come out in key order, so "1.Level"
    // precedes "1.Name" though it was set second. Each key carries the "1." prefix from the
    // constructor, and only the first item has class attributes. '&', '<' and '>' are escaped. The
    // name set by SetName appears both as the top-level name and as <Name> inside the profile.
    PlayerProfile profile(1);
    profile.SetName(L"A&B");
    profile.SetString("Name", L"<x>");
    profile.SetInt("Level", 3);
    EXPECT_EQ(Format(profile),
              kHeader +
                  "<name>A&amp;B</name>\r\n"
                  "<profile class_id=\"0\" tracking_level=\"0\" version=\"0\">\r\n"
                  "\t<Name>A&amp;B</Name>\r\n"
                  "\t<Vars class_id=\"1\" tracking_level=\"0\" version=\"0\">\r\n"
                  "\t\t<count>2</count>\r\n"
                  "\t\t<item_version>0</item_version>\r\n"
                  "\t\t<item class_id=\"2\" tracking_level=\"0\" version=\"0\">\r\n"
                  "\t\t\t<first>1.Level</first>\r\n"
                  "\t\t\t<second>3</second>\r\n"
                  "\t\t</item>\r\n"
                  "\t\t<item>\r\n"
                  "\t\t\t<first>1.Name</first>\r\n"
                  "\t\t\t<second>&lt;x&gt;</second>\r\n"
                  "\t\t</item>\r\n"
                  "\t</Vars>\r\n"
                  "</profile>\r\n"
                  "</boost_serialization>\r\n");
}

TEST(ProfileFileTest, WritesAnEmptyMapWithoutItems)
{
    // An empty map still writes count 0 and item_version but no item element. Double and single
    // quotes are escaped as &quot; and &apos;.
    PlayerProfile profile(1);
    profile.SetName(L"\"It's\"");
    EXPECT_EQ(Format(profile),
              kHeader +
                  "<name>&quot;It&apos;s&quot;</name>\r\n"
                  "<profile class_id=\"0\" tracking_level=\"0\" version=\"0\">\r\n"
                  "\t<Name>&quot;It&apos;s&quot;</Name>\r\n"
                  "\t<Vars class_id=\"1\" tracking_level=\"0\" version=\"0\">\r\n"
                  "\t\t<count>0</count>\r\n"
                  "\t\t<item_version>0</item_version>\r\n"
                  "\t</Vars>\r\n"
                  "</profile>\r\n"
                  "</boost_serialization>\r\n");
}

TEST(ProfileFileTest, TextsSurviveAWriteAndARead)
{
    // The texts cover non-Latin letters, a character beyond 16 bits, every XML-special character,
    // LF, CR, tabs, surrounding blanks and the empty string. Each must come back unchanged both as
    // the name and as a var value.
    const std::wstring texts[] = {
        L"Привет",          L"Zoë Ångström",      L"\U0001F600 ward",  L"a & b < c > d \" e ' f",
        L"two\nlines",      L"cr lf\r\nkept",      L"\ttabbed\t",        L"  spaced  ",
        L"",                L"{6F1C2A9E-0D3B-4C1E-9A57-2B8E4D0C7F11}",
    };
    for (const std::wstring& text : texts) {
        PlayerProfile profile(1);
        profile.SetName(text);
        profile.SetString("Value", text);
        // The file base is set on both profiles and checked after parsing, so Parse must leave it
        // as it was.
        profile.SetFileBase("Profile_02");
        PlayerProfile loaded(1);
        loaded.SetFileBase("Profile_02");
        ASSERT_EQ(Parse(Format(profile), loaded), ProfileFileStatus::Ok);
        EXPECT_EQ(loaded.GetName(), text);
        EXPECT_EQ(loaded.GetVars(), profile.GetVars());
        EXPECT_EQ(loaded.GetFileBase(), "Profile_02");
    }
}

// The archive widened narrow keys through a window of 32 bytes and broke an
// escape that straddled the window's edge ("...aaaa&qu&quot;"): the file then
// could not be read again. Keys of every length past two windows, ending in
// or holding each escaped character, in ASCII and with two- and four-byte
// characters before them, read back as written.
TEST(ProfileFileTest, KeysWithEscapesAtAnyLengthSurviveAWriteAndARead)
{
    // Fillers of one, two and four bytes, repeated 0 to 70 times, shift each escaped character
    // across many byte offsets. That includes both sides of the first two 32-byte window edges.
    // The second key, with "b" after the special character, puts the escape mid-key as well as at
    // the end.
    for (const std::string filler : {"a", "\xC3\xA9", "\xF0\x9F\x98\x80"}) {
        for (const char* special : {"\"", "&", "<", ">", "'", "&amp;"}) {
            for (int count = 0; count <= 70; ++count) {
                std::string prefix;
                for (int i = 0; i < count; ++i)
                    prefix += filler;
                PlayerProfile profile(0);
                profile.SetString(prefix + special, L"end");
                profile.SetString(prefix + special + "b", L"middle");
                const std::string bytes = Format(profile);
                PlayerProfile loaded(0);
                ASSERT_EQ(Parse(bytes, loaded), ProfileFileStatus::Ok) << prefix + special << "\n" << bytes;
                ASSERT_EQ(loaded.GetVars(), profile.GetVars()) << bytes;
            }
        }
    }
}

// A save is read back before it replaces the old file, and what the file
// holds is what the profile holds; a name with a damaged wide character is
// saved with U+FFFD in its place rather than refused for reading back
// different.
TEST(ProfileFileTest, SavesReadBackAsTheProfile)
{
    ScratchFolder folder;
    PlayerProfile profile(1);
    // A lone surrogate has no UTF-8 form, so the read-back name must hold U+FFFD in its place.
    // With the "1." prefix, the key is 2 + 29 + 1 = 32 bytes, which puts the quote on the last
    // byte of the first 32-byte window.
    profile.SetName(std::wstring(L"An") + static_cast<wchar_t>(0xD800) + L"n");
    profile.SetString(std::string(29, 'k') + "\"", L"a & b");
    ASSERT_TRUE(ProfileFile::Write(folder.PathOf("Profile_01.xml"), profile));
    // Only the final file may remain in the folder after the write.
    EXPECT_EQ(folder.List(), std::vector<std::string>{"Profile_01.xml"});
    PlayerProfile loaded(1);
    ASSERT_EQ(ProfileFile::Read(folder.PathOf("Profile_01.xml"), loaded), ProfileFileStatus::Ok);
    EXPECT_EQ(loaded.GetName(), L"An\uFFFDn");
    EXPECT_EQ(loaded.GetVars(), profile.GetVars());
}

TEST(ProfileFileTest, NonAsciiTextIsUtf8OnDisk)
{
    PlayerProfile profile(1);
    profile.SetName(L"Привет");
    const std::string bytes = Format(profile);
    // The name must appear as UTF-8 bytes between the tags. The file must not begin with the
    // three-byte byte-order mark.
    EXPECT_NE(bytes.find("<name>\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82</name>"), std::string::npos);
    EXPECT_NE(bytes.compare(0, 3, "\xEF\xBB\xBF"), 0) << "no byte-order mark";
}

TEST(ProfileFileTest, ReadsLfFilesAByteOrderMarkAndOlderArchiveVersions)
{
    const std::string withoutItemVersion = Replace(kOneEntryBody, "\t\t<item_version>0</item_version>\n", "");
    // "version 3" drops the item_version line because that version has none. The last case cuts 23
    // bytes, exactly "</boost_serialization>\n", and must still read fully.
    const struct {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"LF line ends", ArchiveText("5", kOneEntryBody)},
        {"byte-order mark", "\xEF\xBB\xBF" + ArchiveText("5", kOneEntryBody)},
        {"version 4", ArchiveText("4", kOneEntryBody)},
        {"version 3 has no item_version", ArchiveText("3", withoutItemVersion)},
        {"no end tag after the items", ArchiveText("5", kOneEntryBody).substr(0, ArchiveText("5", kOneEntryBody).size() - 23)},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.what);
        PlayerProfile profile(1);
        ASSERT_EQ(Parse(test.bytes, profile), ProfileFileStatus::Ok);
        EXPECT_EQ(profile.GetName(), L"Ann");
        int level = 0;
        EXPECT_TRUE(profile.GetInt("Level", level, -1));
        EXPECT_EQ(level, 7);
    }
}

TEST(ProfileFileTest, RefusesDamagedFilesAsAWhole)
{
    // Each case changes one thing in an otherwise readable file. Faults in the header give
    // BadHeader. Faults in the body give BadContent: missing class attributes on the first item or
    // map, wrong element names, a missing count, a non-numeric count, a count larger than the
    // items present, and bad UTF-8 in a value.
    const std::string good = ArchiveText("5", kOneEntryBody);
    const struct {
        const char* what;
        std::string bytes;
        ProfileFileStatus status;
    } cases[] = {
        {"empty", "", ProfileFileStatus::BadHeader},
        {"not XML", "hello, world", ProfileFileStatus::BadHeader},
        {"foreign XML", "<?xml version=\"1.0\"?>\n<settings><volume>3</volume></settings>\n",
         ProfileFileStatus::BadHeader},
        {"other signature", Replace(good, "serialization::archive", "serialization::other"),
         ProfileFileStatus::BadHeader},
        {"invalid UTF-8 in the header", Replace(good, "DOCTYPE", "DOC\xFFTYPE"), ProfileFileStatus::BadHeader},
        {"first entry without class attributes",
         Replace(good, "<item class_id=\"2\" tracking_level=\"0\" version=\"0\">", "<item>"),
         ProfileFileStatus::BadContent},
        {"misnamed item", Replace(good, "<name>Ann</name>", "<nome>Ann</nome>"), ProfileFileStatus::BadContent},
        {"items before count",
         Replace(good, "\t\t<count>1</count>\n\t\t<item_version>0</item_version>\n", "") , ProfileFileStatus::BadContent},
        {"mismatched end tag", Replace(good, "</second>", "</first>"), ProfileFileStatus::BadContent},
        {"mismatched start tag", Replace(good, "<second>", "<first>"), ProfileFileStatus::BadContent},
        {"unclosed top-level item", Replace(good, "</name>", ""), ProfileFileStatus::BadContent},
        {"first map without class attributes", Replace(good, "<Vars class_id=\"1\" tracking_level=\"0\" version=\"0\">", "<Vars>"),
         ProfileFileStatus::BadContent},
        {"malformed count", Replace(good, "<count>1</count>", "<count>one</count>"), ProfileFileStatus::BadContent},
        {"count beyond the items", Replace(good, "<count>1</count>", "<count>4000000000</count>"),
         ProfileFileStatus::BadContent},
        {"invalid UTF-8 in a value", Replace(good, "<second>7", "<second>\xC3\x28"), ProfileFileStatus::BadContent},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.what);
        // The profile is filled before each parse. The checks after it show that a failure keeps
        // the old name and vars and adds no "Level" from a partly read file.
        PlayerProfile profile(1);
        profile.SetName(L"Kept");
        profile.SetInt("Old", 1);
        EXPECT_EQ(Parse(test.bytes, profile), test.status);
        EXPECT_EQ(profile.GetName(), L"Kept") << "a failed read leaves the profile as it was";
        EXPECT_TRUE(profile.HasVar("Old"));
        EXPECT_FALSE(profile.HasVar("Level"));
    }
}

TEST(ProfileFileTest, EveryTruncationBeforeTheEndOfTheItemsFails)
{
    PlayerProfile written(1);
    written.SetName(L"Zoë");
    written.SetString("Ward", L"Cardiology");
    written.SetInt("Level", 12);
    const std::string bytes = Format(written);
    // itemsEnd is the offset just past "</profile>". Every shorter prefix, from the empty string
    // up, must fail. Cuts after it go unchecked, in line with the case above, where a file missing
    // its closing root tag still reads Ok.
    const size_t itemsEnd = bytes.find("</profile>") + std::string("</profile>").size();
    for (size_t length = 0; length < itemsEnd; ++length) {
        PlayerProfile profile(1);
        EXPECT_NE(Parse(bytes.substr(0, length), profile), ProfileFileStatus::Ok) << "cut at " << length;
    }
}

TEST(ProfileFileTest, NameIsReadWithoutTheRest)
{
    // ParseName stops after the top-level name, so the malformed count later in the body does not
    // make it fail.
    const std::string damagedBody = Replace(ArchiveText("5", kOneEntryBody), "<count>1</count>", "<count>x</count>");
    std::wstring name;
    std::string reason;
    EXPECT_EQ(ProfileFile::ParseName(damagedBody, name, reason), ProfileFileStatus::Ok);
    EXPECT_EQ(name, L"Ann");

    // Replacing the name item with "<profile>" makes the first item misnamed, which gives
    // BadContent. "garbage" fails at the header. Neither failure overwrites the name read earlier.
    const std::string badName = Replace(ArchiveText("5", kOneEntryBody), "<name>Ann</name>", "<profile>");
    EXPECT_EQ(ProfileFile::ParseName(badName, name, reason), ProfileFileStatus::BadContent);
    EXPECT_EQ(ProfileFile::ParseName("garbage", name, reason), ProfileFileStatus::BadHeader);
    EXPECT_EQ(name, L"Ann") << "a failed read leaves the name as it was";
}

TEST(ProfileFileTest, KeysThatAreNotUtf8TextAreNotWritten)
{
    PlayerProfile profile(0);
    // The 0xFF byte makes the key invalid UTF-8. Format must refuse the whole profile and leave
    // the output string as it was.
    profile.SetInt(std::string("Bad\xFFKey"), 1);
    std::string bytes = "unchanged";
    EXPECT_FALSE(ProfileFile::Format(profile, bytes));
    EXPECT_EQ(bytes, "unchanged");
}

TEST(ProfileFileTest, FilesAreWrittenAndReadFromDisk)
{
    ScratchFolder folder;
    PlayerProfile profile(1);
    profile.SetName(L"Ann");
    profile.SetInt("Level", 7);
    // Write must leave only the final file, and its bytes must equal Format's output. Reading a
    // name that does not exist gives Missing, not an error status.
    ASSERT_TRUE(ProfileFile::Write(folder.PathOf("Profile_01.xml"), profile));
    EXPECT_EQ(folder.List(), std::vector<std::string>{"Profile_01.xml"}) << "no temporary file is left";
    EXPECT_EQ(folder.Read("Profile_01.xml"), Format(profile));

    PlayerProfile loaded(1);
    EXPECT_EQ(ProfileFile::Read(folder.PathOf("Profile_01.xml"), loaded), ProfileFileStatus::Ok);
    EXPECT_EQ(loaded.GetVars(), profile.GetVars());
    EXPECT_EQ(ProfileFile::Read(folder.PathOf("Profile_02.xml"), loaded), ProfileFileStatus::Missing);

    // A file one byte over kMaxFileSize gets BadHeader even from ReadName, which only needs the
    // name. A folder at the path gives Unreadable instead.
    folder.Write("big.xml", std::string(ProfileFile::kMaxFileSize + 1, ' '));
    std::wstring name;
    EXPECT_EQ(ProfileFile::ReadName(folder.PathOf("big.xml"), name), ProfileFileStatus::BadHeader);

    std::filesystem::create_directory(folder.PathOf("folder.xml"));
    EXPECT_EQ(ProfileFile::ReadName(folder.PathOf("folder.xml"), name), ProfileFileStatus::Unreadable);
}

// A FIFO, a link or a device where a profile should be is refused at once
// (a FIFO would block the start for ever waiting for a writer).
TEST(ProfileFileTest, OnlyRegularFilesAreReadAndNothingBlocks)
{
    ScratchFolder folder;
    PlayerProfile profile(1);
    profile.SetName(L"Ann");
    ASSERT_TRUE(ProfileFile::Write(folder.PathOf("Profile_01.xml"), profile));
    // Three paths are set up: a FIFO, a link to a readable profile and a link to a device. Each
    // must get BadHeader from both Read and ReadName, the link to Profile_01 included, although
    // its target reads Ok.
    ASSERT_EQ(mkfifo(folder.PathOf("Profile_02.xml").c_str(), 0600), 0);
    std::filesystem::create_symlink(folder.PathOf("Profile_01.xml"), folder.PathOf("Profile_03.xml"));
    std::filesystem::create_symlink("/dev/zero", folder.PathOf("Profile_04.xml"));
    for (const char* name : {"Profile_02.xml", "Profile_03.xml", "Profile_04.xml"}) {
        std::wstring read;
        EXPECT_EQ(ProfileFile::ReadName(folder.PathOf(name), read), ProfileFileStatus::BadHeader) << name;
        PlayerProfile loaded(1);
        EXPECT_EQ(ProfileFile::Read(folder.PathOf(name), loaded), ProfileFileStatus::BadHeader) << name;
    }
}

// The archive library appends whatever errno happens to hold to its stream
// errors; the reason names the file's fault only.
TEST(ProfileFileTest, ReasonsCarryNoUnrelatedSystemError)
{
    // The first 200 bytes end inside the body, past the header, so parsing fails with an input
    // stream error. errno is set to a stale value before each parse. The reason must mention the
    // stream error but not that value's strerror text.
    const std::string cut = ArchiveText("5", kOneEntryBody).substr(0, 200);
    for (const int stale : {EEXIST, ENOENT}) {
        errno = stale;
        PlayerProfile profile(1);
        std::string reason;
        EXPECT_EQ(ProfileFile::Parse(cut, profile, reason), ProfileFileStatus::BadContent);
        EXPECT_NE(reason.find("input stream error"), std::string::npos) << reason;
        EXPECT_EQ(reason.find(std::strerror(stale)), std::string::npos) << reason;
    }
}
