/*
 * Reads and writes TKpeParticleSystemInfo as serialization-library XML or binary archives, and
 * bounds what was read. Read tries ReadFormat as XML, then as binary; each attempt parses into a
 * fresh object, so a failed attempt never touches the caller's info. ReadXml then writes the
 * result back out and compares element names with TagNames, since the library's own closing-tag
 * check is off. Guarded turns every exception raised while reading or writing into the reason
 * text. SerializeText and SerializeFlag load text and flag fields of a binary archive and throw on
 * values a damaged file could claim. Check rejects non-finite numbers and clamps the rest, listing
 * each change.
 */
#include "Scene/Particles/kpeParticleFile.h"

#include "Base/Files/ArchiveErrorText.h"
#include "Scene/Particles/kpeParticleSerialization.h"

#include <boost/archive/archive_exception.hpp>
#include <boost/archive/binary_iarchive.hpp>
#include <boost/archive/binary_oarchive.hpp>
#include <boost/archive/xml_iarchive.hpp>
#include <boost/archive/xml_oarchive.hpp>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <locale>
#include <memory>
#include <sstream>
#include <stdexcept>

namespace KPE {

namespace {

// Root object element name; reading and writing must use the same one.
const char kXmlObjectName[] = "thePSinfo";
const unsigned kArchiveFlags = boost::archive::no_codecvt;
// The library's own check of closing tags reads past the expected name when
// the file's name is longer; it is off, and TagNames below does that check.
const unsigned kXmlReadFlags = kArchiveFlags | boost::archive::no_xml_tag_checking;

// A binary archive opens with the length of its signature as a native size
// followed by the signature. The library reads that length as any text's and
// would allocate whatever a damaged file claims, so the opening is checked first.
const char kBinarySignature[] = "serialization::archive";

// A file whose size word was written with another width or byte order fails here. On a 64-bit
// build at least 8 + 22 bytes are needed before anything is compared.
bool HasBinarySignature(const std::string& bytes)
{
    const std::size_t length = sizeof kBinarySignature - 1;
    if (bytes.size() < sizeof(std::size_t) + length)
        return false;
    std::size_t stored = 0;
    std::memcpy(&stored, bytes.data(), sizeof stored);
    return stored == length && bytes.compare(sizeof stored, length, kBinarySignature) == 0;
}

// Uses %g, so only six digits show: 1000000.5 bounded to 1000000 prints as "1e+06 bounded to
// 1e+06". Longer names are cut to fit the 160-byte buffer.
std::string Describe(const char* field, float from, float to)
{
    char text[160];
    std::snprintf(text, sizeof text, "%s %g bounded to %g", field, static_cast<double>(from), static_cast<double>(to));
    return text;
}

// Sets the value into [low, high] and notes a change.
void Bound(float& value, float low, float high, const char* field, std::vector<std::string>& adjustments)
{
    const float bounded = Vela::Clamp(value, low, high);
    // Only a value that Clamp actually changes is recorded.
    if (bounded == value)
        return;
    adjustments.push_back(Describe(field, value, bounded));
    value = bounded;
}

// Points into one info; valid only while that info lives.
struct NamedFloat {
    std::string name;
    float* value;
};

// Every float of the info, named as in the file.
std::vector<NamedFloat> Floats(TKpeParticleSystemInfo& info)
{
    std::vector<NamedFloat> floats = {
        {"nEmission", &info.nEmission},
        {"fLifetime", &info.fLifetime},
        {"fParticleLifeMin", &info.fParticleLifeMin},
        {"fParticleLifeMax", &info.fParticleLifeMax},
        {"fDirection", &info.fDirection},
        {"fSpread", &info.fSpread},
        {"fSpeedMin", &info.fSpeedMin},
        {"fSpeedMax", &info.fSpeedMax},
        {"fGravityMin", &info.fGravityMin},
        {"fGravityMax", &info.fGravityMax},
        {"fRadialAccelMin", &info.fRadialAccelMin},
        {"fRadialAccelMax", &info.fRadialAccelMax},
        {"fTangentialAccelMin", &info.fTangentialAccelMin},
        {"fTangentialAccelMax", &info.fTangentialAccelMax},
        {"fSizeStart", &info.fSizeStart},
        {"fSizeEnd", &info.fSizeEnd},
        {"fSizeVar", &info.fSizeVar},
        {"fSpinStart", &info.fSpinStart},
        {"fSpinEnd", &info.fSpinEnd},
        {"fSpinVar", &info.fSpinVar},
        {"fColorVar", &info.fColorVar},
        {"fAlphaVar", &info.fAlphaVar},
        {"vecLocation.x", &info.vecLocation.x},
        {"vecLocation.y", &info.vecLocation.y},
        {"mPlayTime", &info.mPlayTime},
        {"m_shapeSizeA", &info.m_shapeSizeA},
        {"m_shapeSizeB", &info.m_shapeSizeB},
        {"m_delaySoundStart", &info.m_delaySoundStart},
    };
    for (int i = 0; i < TKpeParticleSystemInfo::kColorCount; ++i) {
        kpeColor& color = info.m_colors[i];
        const std::string prefix = "m_colors[" + std::to_string(i) + "].";
        floats.push_back({prefix + "r", &color.r});
        floats.push_back({prefix + "g", &color.g});
        floats.push_back({prefix + "b", &color.b});
        floats.push_back({prefix + "a", &color.a});
    }
    for (int i = 0; i < TKpeParticleSystemInfo::kPeriodCount; ++i)
        floats.push_back({"m_colTimePeriods[" + std::to_string(i) + "]", &info.m_colTimePeriods[i]});
    return floats;
}

// The element names of the archive's object, in document order, closing tags
// marked with '/' (an empty-element tag counts as both): the object's layout
// without its values and attributes. Empty when the text has no object.
std::vector<std::string> TagNames(const std::string& xml)
{
    std::vector<std::string> names;
    const std::size_t root = xml.find("<boost_serialization");
    if (root == std::string::npos)
        return names;
    int depth = 0;
    // The first position is the root tag's '>' rather than a '<', and the branch below steps past
    // it to the next '<'.
    for (std::size_t at = xml.find('>', root); at != std::string::npos && at < xml.size(); at = xml.find('<', at)) {
        if (xml[at] != '<') {
            ++at;
            continue;
        }
        const std::size_t end = xml.find('>', at);
        if (end == std::string::npos)
            break;
        const std::size_t nameEnd = xml.find_first_of(" \t\r\n/>", at + 2);
        const bool closing = xml[at + 1] == '/';
        const std::string name = xml.substr(at + 1, std::min(nameEnd, end) - at - 1);
        at = end + 1;
        if (name.empty() || name[0] == '?' || name[0] == '!')
            continue;
        names.push_back(name);
        depth += closing ? -1 : 1;
        if (!closing && xml[end - 1] == '/') {
            names.push_back("/" + name);
            --depth;
        }
        if (depth <= 0)
            break;
    }
    return names;
}

// Runs one archive read; every error the library or the stream raises becomes the reason.
bool Guarded(const std::function<void()>& read, std::string& reason)
{
    // The library's archive exceptions derive from std::exception, so they land in the first
    // handler.
    try {
        read();
        return true;
    } catch (const std::exception& error) {
        reason = Vela::ArchiveErrorText(error);
    } catch (...) {
        reason = "unknown error";
    }
    return false;
}

bool ReadXml(const std::string& bytes, TKpeParticleSystemInfo& info, std::string& reason)
{
    // The classic locale makes numbers parse with '.' whatever the global locale is.
    std::istringstream stream(bytes);
    stream.imbue(std::locale::classic());
    // The archive lives outside the lambda so it can be destroyed after the stream is failed,
    // outside the exception guard.
    std::unique_ptr<boost::archive::xml_iarchive> archive;
    const bool read = Guarded(
        [&] {
            // Constructing the archive already reads its header and can throw, so it is inside the
            // guard.
            archive = std::make_unique<boost::archive::xml_iarchive>(stream, kXmlReadFlags);
            *archive >> boost::serialization::make_nvp(kXmlObjectName, info);
        },
        reason);
    // Closing the archive parses the closing tag and throws when it is missing;
    // nothing after the object is needed, so the stream is ended first.
    stream.setstate(std::ios::failbit);
    archive.reset();
    if (!read)
        return false;
    // Every file this program reads in XML has the current layout (older class
    // versions used names XML does not allow), so the values read must write
    // out under the same element names.
    std::string written;
    // Writing the just-read values gives the element layout of the current class. With tag
    // checking off, elements are read by position, so a renamed, extra or missing element would
    // otherwise be accepted silently; the name lists expose it.
    if (!kpeParticleFile::Write(info, kpeParticleFile::kXml, written, reason))
        return false;
    if (TagNames(bytes) != TagNames(written)) {
        reason = "element names differ from the particle file layout";
        return false;
    }
    return true;
}

// The signature is checked before the archive is constructed, because the constructor reads the
// length prefix itself.
bool ReadBinary(const std::string& bytes, TKpeParticleSystemInfo& info, std::string& reason)
{
    if (!HasBinarySignature(bytes)) {
        reason = "no archive signature";
        return false;
    }
    std::istringstream stream(bytes);
    return Guarded(
        [&] {
            boost::archive::binary_iarchive archive(stream);
            archive >> info;
        },
        reason);
}

} // namespace

// The length is checked against kMaxTextLength before any allocation, so a claimed 2^40 bytes
// throws a length_error naming the field. A zero length leaves the text empty and reads nothing
// more.
void SerializeText(boost::archive::binary_iarchive& archive, const char* name, std::string& text)
{
    std::size_t length = 0;
    archive.load_binary(&length, sizeof length);
    if (length > kpeParticleFile::kMaxTextLength)
        throw std::length_error(std::string("text '") + name + "' claims " + std::to_string(length) + " bytes");
    text.assign(length, '\0');
    if (length > 0)
        archive.load_binary(&text[0], length);
}

// Only 0 and 1 are accepted; a stored 2 throws "flag 'name' holds 2" rather than reading as true.
void SerializeFlag(boost::archive::binary_iarchive& archive, const char* name, bool& flag)
{
    unsigned char byte = 0;
    archive.load_binary(&byte, sizeof byte);
    if (byte > 1)
        throw std::domain_error(std::string("flag '") + name + "' holds " + std::to_string(byte));
    flag = byte == 1;
}

// The size cap (1 << 20, so 1,048,576 bytes) comes before any parsing. The reader fills a local
// object, and `info` is replaced only on success. Any format other than kXml is read as binary.
bool kpeParticleFile::ReadFormat(const std::string& bytes, Format format, TKpeParticleSystemInfo& info,
                                 std::string& reason)
{
    if (bytes.size() > kMaxFileSize) {
        reason = "larger than any particle file (" + std::to_string(bytes.size()) + " bytes)";
        return false;
    }
    TKpeParticleSystemInfo loaded;
    const bool read = format == kXml ? ReadXml(bytes, loaded, reason) : ReadBinary(bytes, loaded, reason);
    if (!read)
        return false;
    info = std::move(loaded);
    return true;
}

// The binary attempt can reuse `loaded` because ReadFormat assigns it only on success. Check fails
// only before it changes anything, so `info` stays untouched then. `adjustments` is appended to,
// never cleared.
bool kpeParticleFile::Read(const std::string& bytes, TKpeParticleSystemInfo& info, std::string& reason,
                           std::vector<std::string>& adjustments)
{
    TKpeParticleSystemInfo loaded;
    std::string xmlReason;
    if (!ReadFormat(bytes, kXml, loaded, xmlReason)) {
        std::string binaryReason;
        if (!ReadFormat(bytes, kBinary, loaded, binaryReason)) {
            reason = "neither an XML archive (" + xmlReason + ") nor a binary archive (" + binaryReason + ")";
            return false;
        }
    }
    if (!Check(loaded, reason, adjustments))
        return false;
    info = std::move(loaded);
    return true;
}

// The classic locale makes floats use '.'. Each archive is scoped inside the lambda so its
// destructor has written the closing output before str() is taken. `bytes` is left unchanged on
// failure.
bool kpeParticleFile::Write(const TKpeParticleSystemInfo& info, Format format, std::string& bytes,
                            std::string& reason)
{
    std::ostringstream stream;
    stream.imbue(std::locale::classic());
    const bool written = Guarded(
        [&] {
            if (format == kXml) {
                boost::archive::xml_oarchive archive(stream, kArchiveFlags);
                archive << boost::serialization::make_nvp(kXmlObjectName, info);
            } else {
                boost::archive::binary_oarchive archive(stream);
                archive << info;
            }
        },
        reason);
    if (!written)
        return false;
    bytes = stream.str();
    return true;
}

// Runs every finiteness test before changing anything, so a failure leaves the info as it was. All
// floats, colour channels included, are first held to ±1e6; the field-specific bounds below then
// tighten that.
bool kpeParticleFile::Check(TKpeParticleSystemInfo& info, std::string& reason, std::vector<std::string>& adjustments)
{
    const std::vector<NamedFloat> floats = Floats(info);
    for (const NamedFloat& field : floats) {
        if (!std::isfinite(*field.value)) {
            reason = field.name + " is not a finite number";
            return false;
        }
    }
    for (const NamedFloat& field : floats)
        Bound(*field.value, -kMaxMagnitude, kMaxMagnitude, field.name.c_str(), adjustments);
    // Runs after the generic pass: 20000 becomes 15000 and -5 becomes 0, each adding one entry.
    Bound(info.nEmission, 0.0f, kMaxEmission, "nEmission", adjustments);
    // -1 is the lifetime of a system that never ends.
    if (info.fLifetime != -1.0f)
        Bound(info.fLifetime, -kMaxLifetime, kMaxLifetime, "fLifetime", adjustments);
    Bound(info.fParticleLifeMin, 0.0f, kMaxLifetime, "fParticleLifeMin", adjustments);
    Bound(info.fParticleLifeMax, 0.0f, kMaxLifetime, "fParticleLifeMax", adjustments);
    // Below 2 becomes 2, above the table becomes kColorCount; 0 is listed as "m_colorsActive 0
    // bounded to 2".
    if (info.m_colorsActive < 2 || info.m_colorsActive > TKpeParticleSystemInfo::kColorCount) {
        const int bounded = info.m_colorsActive < 2 ? 2 : TKpeParticleSystemInfo::kColorCount;
        adjustments.push_back("m_colorsActive " + std::to_string(info.m_colorsActive) + " bounded to " +
                              std::to_string(bounded));
        info.m_colorsActive = bounded;
    }
    if (info.m_emiterShape < kEmitterPoint || info.m_emiterShape > kEmitterRectangle) {
        adjustments.push_back("m_emiterShape " + std::to_string(info.m_emiterShape) + " taken as a point");
        info.m_emiterShape = kEmitterPoint;
    }
    return true;
}

} // namespace KPE
