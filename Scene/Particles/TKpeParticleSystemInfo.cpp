/*
 * Compares two particle system parameter sets field by field with exact equality; operator!= is
 * its negation.
 */
#include "Scene/Particles/TKpeParticleSystemInfo.h"

#include <algorithm>
#include <iterator>

namespace KPE {

bool TKpeParticleSystemInfo::operator==(const TKpeParticleSystemInfo& o) const
{
    // Floats are compared with ==, so values that differ only by rounding are unequal. The colour
    // and period arrays are compared over their full fixed length, including colours beyond
    // m_colorsActive. The std::list members must match in size and in element order.
    return mTextureName == o.mTextureName && nEmission == o.nEmission && fLifetime == o.fLifetime &&
           fParticleLifeMin == o.fParticleLifeMin && fParticleLifeMax == o.fParticleLifeMax &&
           fDirection == o.fDirection && fSpread == o.fSpread && bRelative == o.bRelative &&
           fSpeedMin == o.fSpeedMin && fSpeedMax == o.fSpeedMax && fGravityMin == o.fGravityMin &&
           fGravityMax == o.fGravityMax && fRadialAccelMin == o.fRadialAccelMin &&
           fRadialAccelMax == o.fRadialAccelMax && fTangentialAccelMin == o.fTangentialAccelMin &&
           fTangentialAccelMax == o.fTangentialAccelMax && fSizeStart == o.fSizeStart && fSizeEnd == o.fSizeEnd &&
           fSizeVar == o.fSizeVar && fSpinStart == o.fSpinStart && fSpinEnd == o.fSpinEnd && fSpinVar == o.fSpinVar &&
           std::equal(std::begin(m_colors), std::end(m_colors), std::begin(o.m_colors)) &&
           std::equal(std::begin(m_colTimePeriods), std::end(m_colTimePeriods), std::begin(o.m_colTimePeriods)) &&
           m_colorsActive == o.m_colorsActive && fColorVar == o.fColorVar && fAlphaVar == o.fAlphaVar &&
           mbAdditiveBlend == o.mbAdditiveBlend && vecLocation == o.vecLocation &&
           mPolygonClipPoints == o.mPolygonClipPoints && mWayPoints == o.mWayPoints && mPlayMode == o.mPlayMode &&
           mPlayTime == o.mPlayTime && m_emiterShape == o.m_emiterShape && m_shapeSizeA == o.m_shapeSizeA &&
           m_shapeSizeB == o.m_shapeSizeB && m_soundStartPath == o.m_soundStartPath &&
           m_soundEndPath == o.m_soundEndPath && m_loopedSound == o.m_loopedSound &&
           m_delaySoundStart == o.m_delaySoundStart;
}

} // namespace KPE
