// Particle files: the XML and binary archive forms written and read back,
// files of the older class versions, the plain-text description the particle
// tool reads, loading through the file layer with the texture and sound look-
// ups, and damaged or hostile files, which fail with a reason or are bounded.
#include "Support/MountedScratchFolder.h"
#include "Support/ParticleTestHost.h"
#include "Support/ScratchFolder.h"
#include "Support/TestImage.h"

#include "Scene/Particles/kpeParticleDescription.h"
#include "Scene/Particles/kpeParticleFile.h"
#include "Scene/Particles/kpeParticleSerialization.h"
#include "Scene/Particles/kpeParticleSystem.h"

#include <boost/archive/binary_oarchive.hpp>
#include <gtest/gtest.h>

#include <cerrno>

#include <cstdlib>
#include <cstring>
#include <limits>
#include <filesystem>
#include <sstream>

using KPE::kpeParticleFile;
using KPE::TKpeParticleSystemInfo;
using TestSupport::ParticleInfo;

namespace {

// Every field away from its default, so that a field lost or swapped shows.
const char kFull[] = "mTextureName = spark.png\nnEmission = 12.5\nfLifetime = 2.25\nfParticleLifeMin = 0.5\n"
                     "fParticleLifeMax = 1.5\nfDirection = 0.1\nfSpread = 0.7\nbRelative = 1\nfSpeedMin = 1\n"
                     "fSpeedMax = 2\nfGravityMin = 3\nfGravityMax = 4\nfRadialAccelMin = -5\nfRadialAccelMax = 6\n"
                     "fTangentialAccelMin = 7\nfTangentialAccelMax = 8\nfSizeStart = 0.25\nfSizeEnd = 2\n"
                     "fSizeVar = 0.3\nfSpinStart = 1.1\nfSpinEnd = 2.2\nfSpinVar = 0.4\nm_colors[0] = 1 0.5 0 1\n"
                     "m_colors[1] = 0.1 0.2 0.3 0.4\nm_colors[2] = 0.5 0.6 0.7 0.8\nm_colors[3] = 0.9 1 0 0.25\n"
                     "m_colTimePeriods = 0.2 0.6\nm_colorsActive = 4\nfColorVar = 0.15\nfAlphaVar = 0.35\n"
                     "mbAdditiveBlend = 1\nvecLocation = 12 -34\nmPolygonClipPoints = 1 2 3 4 5 6\n"
                     "mWayPoints = -7 8\nmPlayMode = 3\nmPlayTime = 9.5\nm_emiterShape = 2\nm_shapeSizeA = 40\n"
                     "m_shapeSizeB = 20\nm_soundStartPath = sounds\\start.ogg\nm_soundEndPath = sounds\\end.ogg\n"
                     "m_loopedSound = 1\nm_delaySoundStart = 0.75\n";

std::string Encode(const TKpeParticleSystemInfo& info, kpeParticleFile::Format format)
{
    std::string bytes;
    std::string reason;
    // Writes info in the chosen format and returns the bytes. A failed write is recorded as a test
    // failure together with its reason, but the bytes are still returned, so the calling test
    // carries on.
    EXPECT_TRUE(kpeParticleFile::Write(info, format, bytes, reason)) << reason;
    return bytes;
}

// Read is given no format, so it must tell the XML form from the binary form by itself, which
// BothFormsReadBackEqual relies on. The adjustments Read reports are dropped here, so callers see
// only success and the reason.
bool Decode(const std::string& bytes, TKpeParticleSystemInfo& info, std::string& reason)
{
    std::vector<std::string> adjustments;
    return kpeParticleFile::Read(bytes, info, reason, adjustments);
}

// Writes the fields of an older class version, as files made before the
// current one hold them (binary only: those versions name fields in ways XML
// does not allow).
template <unsigned Version>
struct LegacyInfo {
    TKpeParticleSystemInfo info;
    template <class Archive>
    void serialize(Archive& archive, unsigned int)
    {
        // Passes the template's Version, not the version number the archive hands in, so the
        // fields are written in that older layout. The version specialisation below makes the
        // archive record the same number, which the reader then sees.
        KPE::SerializeInfo(archive, info, Version);
    }
};

template <unsigned Version>
std::string EncodeLegacy(const TKpeParticleSystemInfo& info)
{
    std::ostringstream stream;
    {
        boost::archive::binary_oarchive archive(stream);
        const LegacyInfo<Version> legacy{info};
        archive << legacy;
    }
    return stream.str();
}

} // namespace

namespace boost {
namespace serialization {
// Sets the boost class version of each LegacyInfo to its Version. Without this, boost stores every
// class as version 0, and all the legacy files would claim the oldest layout.
template <unsigned Version>
struct version<LegacyInfo<Version>> {
    typedef mpl::int_<Version> type;
    typedef mpl::integral_c_tag tag;
    // value mirrors type, for code that reads the constant directly rather than through the mpl
    // type.
    BOOST_STATIC_CONSTANT(int, value = Version);
};
} // namespace serialization
} // namespace boost

TEST(ParticleFileTest, BothFormsReadBackEqual)
{
    const TKpeParticleSystemInfo info = ParticleInfo(kFull);
    for (const auto format : {kpeParticleFile::kXml, kpeParticleFile::kBinary}) {
        SCOPED_TRACE(format);
        const std::string bytes = Encode(info, format);
        // Only the XML form may start with "<?xml", so the binary form cannot be mistaken for
        // text.
        EXPECT_EQ(bytes.compare(0, 5, "<?xml") == 0, format == kpeParticleFile::kXml);
        TKpeParticleSystemInfo read;
        std::string reason;
        ASSERT_TRUE(Decode(bytes, read, reason)) << reason;
        EXPECT_EQ(read, info);
        TKpeParticleSystemInfo alone;
        EXPECT_TRUE(kpeParticleFile::ReadFormat(bytes, format, alone, reason)) << reason;
        // Forcing the other decoder must fail outright rather than yield some different info.
        EXPECT_FALSE(kpeParticleFile::ReadFormat(bytes, format == kpeParticleFile::kXml ? kpeParticleFile::kBinary
                                                                                       : kpeParticleFile::kXml,
                                                 alone, reason));
    }
}

TEST(ParticleFileTest, XmlNamesTheObjectAndItsFieldsInFileOrder)
{
    const std::string xml = Encode(ParticleInfo(kFull), kpeParticleFile::kXml);
    const char* names[] = {"<thePSinfo", "<mTextureName>", "<nEmission>", "<fLifetime>", "<bRelative>",
                           "<fSpinVar>", "<m_colors>", "<m_colTimePeriods>", "<m_colorsActive>", "<mbAdditiveBlend>",
                           "<vecLocation", "<mPolygonClipPoints", "<mWayPoints", "<mX>", "<mPlayTime>",
                           "<m_emiterShape>", "<m_soundStartPath>", "<m_delaySoundStart>"};
    // Each search starts at the previous match. A name that appears only before an earlier one in
    // the list is therefore not found, and the test fails on it.
    std::size_t at = 0;
    for (const char* name : names) {
        const std::size_t found = xml.find(name, at);
        ASSERT_NE(found, std::string::npos) << name;
        at = found;
    }
    // The current layout writes class version 5. The damaged-file test below edits this exact
    // attribute.
    EXPECT_NE(xml.find("version=\"5\""), std::string::npos);
}

TEST(ParticleFileTest, OlderVersionsReadWithTheirDefaults)
{
    TKpeParticleSystemInfo info = ParticleInfo(kFull);
    // A value different from kFull's, so that each older version shows it still carries nEmission.
    info.nEmission = 25.0f;
    std::string reason;

    TKpeParticleSystemInfo v0;
    ASSERT_TRUE(Decode(EncodeLegacy<0>(info), v0, reason)) << reason;
    EXPECT_EQ(v0.nEmission, 25.0f);
    EXPECT_EQ(v0.m_colors[1], info.m_colors[1]);
    // Version 0 holds two colours. Colours 2 and 3 keep kpeColor's default, and the periods and
    // active count take the defaults below; 0.33333334f is the float nearest 1/3.
    EXPECT_EQ(v0.m_colors[2], KPE::kpeColor()) << "two colours only";
    EXPECT_EQ(v0.m_colTimePeriods[0], 0.33333334f);
    EXPECT_EQ(v0.m_colTimePeriods[1], 0.5f);
    EXPECT_EQ(v0.m_colorsActive, 2);
    // Shape fields are absent from version 0, so the shape is the point emitter and the sizes are
    // 0.
    EXPECT_EQ(v0.m_emiterShape, KPE::kEmitterPoint);
    EXPECT_EQ(v0.m_shapeSizeA, 0.0f);
    EXPECT_EQ(v0.vecLocation, info.vecLocation);

    TKpeParticleSystemInfo v2;
    ASSERT_TRUE(Decode(EncodeLegacy<2>(info), v2, reason)) << reason;
    EXPECT_EQ(v2.nEmission, 25.0f);
    EXPECT_EQ(v2.m_colors[3], info.m_colors[3]);
    EXPECT_EQ(v2.m_colTimePeriods[1], info.m_colTimePeriods[1]);
    EXPECT_EQ(v2.m_colorsActive, 4);
    // By version 2 the shape is stored: kFull's m_emiterShape = 2 reads back as kEmitterRectangle.
    EXPECT_EQ(v2.m_emiterShape, KPE::kEmitterRectangle);

    TKpeParticleSystemInfo v3;
    ASSERT_TRUE(Decode(EncodeLegacy<3>(info), v3, reason)) << reason;
    // Version 3 has no sound fields, so they read as empty, false and 0 even though kFull sets
    // them.
    EXPECT_TRUE(v3.m_soundStartPath.empty());
    EXPECT_TRUE(v3.m_soundEndPath.empty());
    EXPECT_FALSE(v3.m_loopedSound);
    EXPECT_EQ(v3.m_delaySoundStart, 0.0f);

    TKpeParticleSystemInfo v4;
    ASSERT_TRUE(Decode(EncodeLegacy<4>(info), v4, reason)) << reason;
    // Version 4 carries every field and reads back equal to the current form.
    EXPECT_EQ(v4, info);
}

TEST(ParticleFileTest, DescriptionRoundTripsEveryValue)
{
    TKpeParticleSystemInfo info = ParticleInfo(kFull);
    // Values that stress text formatting. 0.1 has no exact binary form, 1e-7 is tiny, and -3.4e38
    // is near float's lowest. Format must print enough digits for the text to parse back to the
    // identical floats.
    info.fDirection = 0.1f;
    info.fSpread = 1e-7f;
    info.fGravityMax = -3.4e38f;
    const std::string text = KPE::kpeParticleDescription::Format(info);
    EXPECT_EQ(ParticleInfo(text), info) << text;
}

TEST(ParticleFileTest, DescriptionRefusesBadLines)
{
    // In order: no '=', an unknown name, a non-number, an extra value, a flag other than 0 or 1, a
    // colour with three parts, an odd coordinate count, a fractional integer, nan, and a value
    // beyond float's range.
    const char* lines[] = {"nEmission", "nothing = 1", "nEmission = ten", "nEmission = 1 2", "bRelative = 2",
                           "m_colors[0] = 1 2 3", "mWayPoints = 1 2 3", "m_colorsActive = 1.5", "fSpread = nan",
                           "fSpread = 1e99"};
    for (const char* line : lines) {
        TKpeParticleSystemInfo info;
        std::string reason;
        EXPECT_FALSE(KPE::kpeParticleDescription::Parse(std::string("# comment\n\n") + line, info, reason)) << line;
        EXPECT_EQ(reason.rfind("line 3: ", 0), 0u) << reason;
    }
}

TEST(ParticleFileTest, CheckBoundsAbsurdValuesAndRefusesNonNumbers)
{
    const struct {
        const char* description;
        bool accepted;
        const char* field;
        float kept;
    } cases[] = {
        {"nEmission = -5", true, "nEmission", 0.0f},
        {"nEmission = 1e9", true, "nEmission", kpeParticleFile::kMaxEmission},
        {"fLifetime = 1e9", true, "fLifetime", kpeParticleFile::kMaxLifetime},
        {"fLifetime = -1", true, "fLifetime", -1.0f},
        {"fParticleLifeMax = 1e7", true, "fParticleLifeMax", kpeParticleFile::kMaxLifetime},
        {"fParticleLifeMin = -2", true, "fParticleLifeMin", 0.0f},
        {"fSpeedMax = 1e12", true, "fSpeedMax", kpeParticleFile::kMaxMagnitude},
        {"vecLocation = 0 -1e30", true, "vecLocation.y", -kpeParticleFile::kMaxMagnitude},
    };
    for (const auto& c : cases) {
        TKpeParticleSystemInfo info = ParticleInfo(c.description);
        std::string reason;
        std::vector<std::string> adjustments;
        ASSERT_EQ(kpeParticleFile::Check(info, reason, adjustments), c.accepted) << c.description;
        // Only the "fLifetime = -1" case leaves adjustments empty; every other case must record a
        // change.
        EXPECT_EQ(adjustments.empty(), std::string(c.description) == "fLifetime = -1") << c.description;
        const std::string name = c.field;
        const float* value = name == "nEmission"          ? &info.nEmission
                             : name == "fLifetime"        ? &info.fLifetime
                             : name == "fParticleLifeMax" ? &info.fParticleLifeMax
                             : name == "fParticleLifeMin" ? &info.fParticleLifeMin
                             : name == "fSpeedMax"        ? &info.fSpeedMax
                                                          : &info.vecLocation.y;
        EXPECT_EQ(*value, c.kept) << c.description;
    }

    // Out-of-range indices: 9 active colours is cut to 4, and the unknown shape 7 falls back to
    // the point emitter. Each field adds one adjustment.
    TKpeParticleSystemInfo indices = ParticleInfo("m_colorsActive = 9\nm_emiterShape = 7");
    std::string reason;
    std::vector<std::string> adjustments;
    ASSERT_TRUE(kpeParticleFile::Check(indices, reason, adjustments));
    EXPECT_EQ(indices.m_colorsActive, 4);
    EXPECT_EQ(indices.m_emiterShape, KPE::kEmitterPoint);
    EXPECT_EQ(adjustments.size(), 2u);

    TKpeParticleSystemInfo broken;
    // A NaN has no bound to clamp to, so Check refuses and names the field, including the
    // component, in reason.
    broken.m_colors[2].g = std::numeric_limits<float>::quiet_NaN();
    EXPECT_FALSE(kpeParticleFile::Check(broken, reason, adjustments));
    EXPECT_NE(reason.find("m_colors[2].g"), std::string::npos) << reason;
}

TEST(ParticleFileTest, DamagedFilesFailWithAReasonAndLeaveTheInfo)
{
    const TKpeParticleSystemInfo full = ParticleInfo(kFull);
    const std::string xml = Encode(full, kpeParticleFile::kXml);
    const std::string binary = Encode(full, kpeParticleFile::kBinary);

    std::vector<std::pair<std::string, std::string>> damaged = {
        {"empty", ""},
        {"plain text", "this is no archive at all"},
        {"newer class version", [&] {
             std::string text = xml;
             // Raises the class version from 5 to 6, newer than the reader knows. The 11 is the
             // length of version="5".
             text.replace(text.find("version=\"5\""), 11, "version=\"6\"");
             return text;
         }()},
        {"not a number", [&] {
             std::string text = xml;
             // 9 is the length of "<fSpread>". The text up to the next '<' is replaced with nan.
             const std::size_t at = text.find("<fSpread>") + 9;
             text.replace(at, text.find('<', at) - at, "nan");
             return text;
         }()},
        {"too large", std::string(kpeParticleFile::kMaxFileSize + 1, ' ') + xml},
    };
    // The binary length of the texture name claims far more than the file holds.
    std::string longText = binary;
    // The binary form stores the name's length as an 8-byte count just before its characters. That
    // count is overwritten with 2^40.
    const std::size_t name = longText.find("spark.png");
    const std::size_t huge = std::size_t(1) << 40;
    std::memcpy(&longText[name - sizeof huge], &huge, sizeof huge);
    damaged.emplace_back("text longer than the file", longText);
    // A flag byte other than 0 or 1.
    std::string flaggedBytes = binary;
    // The bRelative byte follows the 9 characters of "spark.png" and six 4-byte floats, nEmission
    // through fSpread in kFull's order: 9 + 24 = 33 bytes past the name.
    const std::size_t flagAt = name + 9 + 4 * 6;
    ASSERT_EQ(flaggedBytes[flagAt], 1) << "bRelative after the name and six floats";
    flaggedBytes[flagAt] = 7;
    damaged.emplace_back("flag byte 7", flaggedBytes);
    // Element names that are not the layout's, opening and closing, or closing only.
    const auto renamed = [&](const std::string& from, const std::string& to) {
        std::string text = xml;
        // The search resumes after the inserted text, so a replacement that contains `from` is not
        // renamed again.
        for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
            text.replace(at, from.size(), to);
        return text;
    };
    // "fSpread>" matches both the opening and the closing tag. The next case changes the closing
    // tag only.
    damaged.emplace_back("renamed element", renamed("fSpread>", "fSpreed>"));
    damaged.emplace_back("longer closing name", renamed("</mTextureName>", "</mTextureNameAndMore>"));
    damaged.emplace_back("renamed object", renamed("thePSinfo", "somethingElse"));
    // Point lists whose count claims more points than any file holds.
    std::string manyPoints = xml;
    // kFull's six clip coordinates make three points. 16 is the length of "<count>3</count>".
    manyPoints.replace(manyPoints.find("<count>3</count>"), 16, "<count>4000000000</count>");
    damaged.emplace_back("xml point count", manyPoints);
    std::string manyBinaryPoints = binary;
    // Finds the binary clip points by their first three coordinates, each stored as a 4-byte
    // little-endian integer (1, 2, 3). The 8-byte count 3 is searched for backwards from there.
    const std::size_t firstPoints = manyBinaryPoints.find(std::string("\x01\0\0\0\x02\0\0\0\x03\0\0\0", 12));
    ASSERT_NE(firstPoints, std::string::npos);
    const std::size_t count = manyBinaryPoints.rfind(std::string("\x03\0\0\0\0\0\0\0", 8), firstPoints);
    ASSERT_NE(count, std::string::npos);
    const std::size_t claimed = 4000000000u;
    std::memcpy(&manyBinaryPoints[count], &claimed, sizeof claimed);
    damaged.emplace_back("binary point count", manyBinaryPoints);
    // XML is cut every 97 bytes. Binary is cut at every length, since any prefix of it must fail.
    for (std::size_t length = 0; length < xml.size(); length += 97)
        damaged.emplace_back("xml cut at " + std::to_string(length), xml.substr(0, length));
    for (std::size_t length = 0; length < binary.size(); ++length)
        damaged.emplace_back("binary cut at " + std::to_string(length), binary.substr(0, length));

    for (const auto& item : damaged) {
        TKpeParticleSystemInfo info = ParticleInfo("nEmission = 3");
        std::string reason;
        // The archive library would append this stale system error to its stream errors.
        errno = EEXIST;
        EXPECT_FALSE(Decode(item.second, info, reason)) << item.first;
        EXPECT_FALSE(reason.empty()) << item.first;
        EXPECT_EQ(reason.find(std::strerror(EEXIST)), std::string::npos) << item.first << ": " << reason;
        // nEmission = 3 is the sentinel: a failed read must leave it untouched.
        EXPECT_EQ(info.nEmission, 3.0f) << item.first;
    }
}

TEST(ParticleFileTest, LoadReadsThroughTheFileLayerAndFindsTheTexture)
{
    TestSupport::MountedScratchFolder folder;
    ASSERT_TRUE(folder.IsMounted());
    TestSupport::InstalledParticleHost host;
    // The host finds images by backslash paths, although the file is written with forward slashes.
    // The texture is registered beside the file.
    host->images["particles\\spark.png"] = std::make_shared<TestSupport::TestImage>();
    const TKpeParticleSystemInfo info = ParticleInfo(kFull);
    for (const auto format : {kpeParticleFile::kXml, kpeParticleFile::kBinary}) {
        SCOPED_TRACE(format);
        const std::string bytes = Encode(info, format);
        folder.Write("particles/fizz.psi", std::vector<std::uint8_t>(bytes.begin(), bytes.end()));
        KPE::kpeParticleSystem system;
        // The second argument loads the texture. The load with false below leaves the system
        // untextured.
        ASSERT_TRUE(system.Load("particles/fizz.psi", true));
        EXPECT_EQ(system.GetInfo(), info);
        EXPECT_EQ(system.GetFolder(), "particles\\");
        EXPECT_EQ(system.GetTexturePath(), "particles\\spark.png");
        EXPECT_TRUE(system.IsTextured());
        EXPECT_GE(system.GetStartSoundId(), 0);
        // The start sound got an id, and the host saw exactly one request for its path.
        EXPECT_EQ(host->soundIds.count("sounds\\start.ogg"), 1u);
    }

    KPE::kpeParticleSystem withoutTexture;
    ASSERT_TRUE(withoutTexture.Load("particles/fizz.psi", false));
    EXPECT_FALSE(withoutTexture.IsTextured());

    // A file holding only "<?xml" and a file that does not exist must both fail and keep the info
    // set before.
    folder.Write("particles/broken.psi", {'<', '?', 'x', 'm', 'l'});
    KPE::kpeParticleSystem kept;
    kept.SetInfo(ParticleInfo("nEmission = 3"));
    EXPECT_FALSE(kept.Load("particles/broken.psi", true));
    EXPECT_FALSE(kept.Load("particles/missing.psi", true));
    EXPECT_EQ(kept.GetInfo().nEmission, 3.0f);
}

TEST(ParticleFileTest, TextureNotBesideTheFileIsLookedUpAsAPathOfItsOwn)
{
    TestSupport::MountedScratchFolder folder;
    TestSupport::InstalledParticleHost host;
    const std::string bytes = Encode(ParticleInfo("mTextureName = elsewhere.png"), kpeParticleFile::kXml);
    folder.Write("particles/fizz.psi", std::vector<std::uint8_t>(bytes.begin(), bytes.end()));
    KPE::kpeParticleSystem system;
    ASSERT_TRUE(system.Load("particles/fizz.psi", true));
    EXPECT_FALSE(system.IsTextured());
    // elsewhere.png is not registered. The first lookup is beside the file, and the second uses a
    // different path; neither finds an image, so the system stays untextured.
    ASSERT_EQ(host->imageRequests.size(), 2u);
    EXPECT_EQ(host->imageRequests[0], "particles\\elsewhere.png");
    EXPECT_NE(host->imageRequests[1], host->imageRequests[0]);
}

TEST(ParticleFileTest, ToolWritesFilesThatReadBackAsDescribed)
{
    const std::string tool = std::string(CORVELLE_BINARY_DIR) + "/tools/particle_tool";
    if (!std::filesystem::exists(tool))
        GTEST_SKIP() << "particle_tool is not built here";
    TestSupport::ScratchFolder folder;
    const std::string description = folder.Write("fizz.txt", std::string("# a test effect\n") + kFull);
    const TKpeParticleSystemInfo expected = ParticleInfo(kFull);
    for (const char* form : {"", "--binary "}) {
        SCOPED_TRACE(form);
        const std::string out = folder.PathOf("fizz.psi");
        // The description plus a command-line override nEmission=40 is written in XML (no flag)
        // and with --binary. Both outputs must equal kFull apart from the override.
        const std::string command = tool + " " + form + "-i '" + description + "' nEmission=40 -o '" + out + "'";
        ASSERT_EQ(std::system(command.c_str()), 0) << command;
        TKpeParticleSystemInfo read;
        std::string reason;
        ASSERT_TRUE(Decode(folder.Read("fizz.psi"), read, reason)) << reason;
        TKpeParticleSystemInfo withOverride = expected;
        withOverride.nEmission = 40.0f;
        EXPECT_EQ(read, withOverride);
    }
    // The tool refuses a value that Check would clamp, exits nonzero and writes no file. Its error
    // output is discarded.
    const std::string refused = tool + " fLifetime=1e9 -o '" + folder.PathOf("bad.psi") + "' 2>/dev/null";
    EXPECT_NE(std::system(refused.c_str()), 0) << "values the engine would bound are refused";
    EXPECT_FALSE(folder.Exists("bad.psi"));
}
