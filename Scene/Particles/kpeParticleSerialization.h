// The archive layout of a particle file: TKpeParticleSystemInfo and the types
// inside it, field by field, for every class version a file may carry. Both
// the XML and the binary archives go through these functions, the XML form
// naming each field. The writer stores kVersion; the older branches exist to
// read files made before it (and to make such files in tests).
//
// Some fields have guarded readers, because the library would trust the file
// there: a point list's count (the library sizes the list to whatever count
// the file claims before reading any point), and in binary archives a text's
// length (allocated as claimed) and a flag's byte (copied into a bool as it is).
#pragma once

#include "Scene/Particles/TKpeParticleSystemInfo.h"

// list.hpp of this library release uses library_version_type without including it.
#include <boost/serialization/library_version_type.hpp>
#include <boost/serialization/list.hpp>
#include <boost/serialization/collection_size_type.hpp>
#include <boost/serialization/item_version_type.hpp>
#include <boost/serialization/nvp.hpp>
#include <boost/serialization/string.hpp>
#include <boost/serialization/version.hpp>

#include <cstddef>
#include <stdexcept>
#include <string>

namespace boost {
namespace archive {
class binary_iarchive;
} // namespace archive
} // namespace boost

namespace KPE {

// Guarded binary readers (kpeParticleFile.cpp); every other archive uses the library's forms.
void SerializeText(boost::archive::binary_iarchive& archive, const char* name, std::string& text);
void SerializeFlag(boost::archive::binary_iarchive& archive, const char* name, bool& flag);

template <class Archive>
void SerializeText(Archive& archive, const char* name, std::string& text)
{
    archive & boost::serialization::make_nvp(name, text);
}

template <class Archive>
void SerializeFlag(Archive& archive, const char* name, bool& flag)
{
    archive & boost::serialization::make_nvp(name, flag);
}

// The reading side of a point list, in the library's own layout (class
// information as for the list type, count, item version, items), but growing the list point by point, so that a damaged
// count fails at the end of the file instead of filling memory.
struct PointListReader {
    // Each point takes more than 8 bytes of a file, so no file holds more.
    static constexpr std::size_t kMaxPoints = (std::size_t(1) << 20) / 8;

    std::list<Vela::TPoint<int>>* points;

    template <class Archive>
    void serialize(Archive& archive, unsigned int)
    {
        boost::serialization::collection_size_type count;
        archive >> boost::serialization::make_nvp("count", count);
        boost::serialization::item_version_type itemVersion(0);
        if (archive.get_library_version() > boost::serialization::library_version_type(3))
            archive >> boost::serialization::make_nvp("item_version", itemVersion);
        if (static_cast<std::size_t>(count) > kMaxPoints)
            throw std::length_error("point list claims " + std::to_string(static_cast<std::size_t>(count)) +
                                    " points");
        points->clear();
        for (std::size_t i = 0; i < static_cast<std::size_t>(count); ++i) {
            Vela::TPoint<int> point;
            archive >> boost::serialization::make_nvp("item", point);
            points->push_back(point);
        }
    }
};

template <class Archive>
void SerializePoints(Archive& archive, const char* name, std::list<Vela::TPoint<int>>& points)
{
    if constexpr (Archive::is_loading::value) {
        PointListReader reader{&points};
        archive & boost::serialization::make_nvp(name, reader);
    } else {
        archive & boost::serialization::make_nvp(name, points);
    }
}

template <class Archive>
void serialize(Archive& archive, kpeColor& color, unsigned int)
{
    archive & boost::serialization::make_nvp("r", color.r);
    archive & boost::serialization::make_nvp("g", color.g);
    archive & boost::serialization::make_nvp("b", color.b);
    archive & boost::serialization::make_nvp("a", color.a);
}

template <class Archive>
void serialize(Archive& archive, kpeVector& vector, unsigned int)
{
    archive & boost::serialization::make_nvp("x", vector.x);
    archive & boost::serialization::make_nvp("y", vector.y);
}

// The fields of the info as class version `version` stores them.
template <class Archive>
void SerializeInfo(Archive& archive, TKpeParticleSystemInfo& info, unsigned int version)
{
    using boost::serialization::make_nvp;
    // The library reads any class version; a layout from the future is unknown here.
    if (version > TKpeParticleSystemInfo::kVersion)
        throw std::runtime_error("particle parameters of class version " + std::to_string(version) +
                                 " are newer than this program reads");
    SerializeText(archive, "mTextureName", info.mTextureName);
    if (version >= 3) {
        archive & make_nvp("nEmission", info.nEmission);
    } else {
        // Old files count whole particles per second.
        int emission = static_cast<int>(Vela::Clamp(info.nEmission, -1e9f, 1e9f));
        archive & make_nvp("emission", emission);
        if constexpr (Archive::is_loading::value)
            info.nEmission = static_cast<float>(emission);
    }
    archive & make_nvp("fLifetime", info.fLifetime);
    archive & make_nvp("fParticleLifeMin", info.fParticleLifeMin);
    archive & make_nvp("fParticleLifeMax", info.fParticleLifeMax);
    archive & make_nvp("fDirection", info.fDirection);
    archive & make_nvp("fSpread", info.fSpread);
    SerializeFlag(archive, "bRelative", info.bRelative);
    archive & make_nvp("fSpeedMin", info.fSpeedMin);
    archive & make_nvp("fSpeedMax", info.fSpeedMax);
    archive & make_nvp("fGravityMin", info.fGravityMin);
    archive & make_nvp("fGravityMax", info.fGravityMax);
    archive & make_nvp("fRadialAccelMin", info.fRadialAccelMin);
    archive & make_nvp("fRadialAccelMax", info.fRadialAccelMax);
    archive & make_nvp("fTangentialAccelMin", info.fTangentialAccelMin);
    archive & make_nvp("fTangentialAccelMax", info.fTangentialAccelMax);
    archive & make_nvp("fSizeStart", info.fSizeStart);
    archive & make_nvp("fSizeEnd", info.fSizeEnd);
    archive & make_nvp("fSizeVar", info.fSizeVar);
    archive & make_nvp("fSpinStart", info.fSpinStart);
    archive & make_nvp("fSpinEnd", info.fSpinEnd);
    archive & make_nvp("fSpinVar", info.fSpinVar);
    if (version >= 5) {
        archive & make_nvp("m_colors", info.m_colors);
        archive & make_nvp("m_colTimePeriods", info.m_colTimePeriods);
    } else if (version >= 2) {
        for (kpeColor& color : info.m_colors)
            archive & make_nvp("m_colors[i]", color);
        for (float& period : info.m_colTimePeriods)
            archive & make_nvp("m_colTimePeriods[i]", period);
    } else {
        archive & make_nvp("m_colors[0]", info.m_colors[0]);
        archive & make_nvp("m_colors[1]", info.m_colors[1]);
    }
    if (version >= 2)
        archive & make_nvp("m_colorsActive", info.m_colorsActive);
    archive & make_nvp("fColorVar", info.fColorVar);
    archive & make_nvp("fAlphaVar", info.fAlphaVar);
    SerializeFlag(archive, "mbAdditiveBlend", info.mbAdditiveBlend);
    archive & make_nvp("vecLocation", info.vecLocation);
    SerializePoints(archive, "mPolygonClipPoints", info.mPolygonClipPoints);
    SerializePoints(archive, "mWayPoints", info.mWayPoints);
    archive & make_nvp("mPlayMode", info.mPlayMode);
    archive & make_nvp("mPlayTime", info.mPlayTime);
    if (version >= 1) {
        archive & make_nvp("m_emiterShape", info.m_emiterShape);
        archive & make_nvp("m_shapeSizeA", info.m_shapeSizeA);
        archive & make_nvp("m_shapeSizeB", info.m_shapeSizeB);
    }
    if (version >= 4) {
        SerializeText(archive, "m_soundStartPath", info.m_soundStartPath);
        SerializeText(archive, "m_soundEndPath", info.m_soundEndPath);
        SerializeFlag(archive, "m_loopedSound", info.m_loopedSound);
        archive & make_nvp("m_delaySoundStart", info.m_delaySoundStart);
    }
}

template <class Archive>
void serialize(Archive& archive, TKpeParticleSystemInfo& info, unsigned int version)
{
    SerializeInfo(archive, info, version);
}

} // namespace KPE

namespace boost {
namespace serialization {

template <class Archive>
void serialize(Archive& archive, Vela::TPoint<int>& point, unsigned int)
{
    archive & make_nvp("mX", point.mX);
    archive & make_nvp("mY", point.mY);
}

} // namespace serialization
} // namespace boost

BOOST_CLASS_VERSION(KPE::TKpeParticleSystemInfo, KPE::TKpeParticleSystemInfo::kVersion)
