// The parameters of one particle system as a particle file stores them. The
// field names are the element names of the XML form of the file (see
// kpeParticleSerialization.h for the order and the versions).
#pragma once

#include "Base/Math/TPoint.h"
#include "Scene/Particles/kpeColor.h"
#include "Scene/Particles/kpeVector.h"

#include <list>
#include <string>

namespace KPE {

// Values of TKpeParticleSystemInfo::m_emiterShape.
enum { kEmitterPoint = 0, kEmitterEllipse = 1, kEmitterRectangle = 2 };

struct TKpeParticleSystemInfo {
    static constexpr int kColorCount = 4;
    static constexpr int kPeriodCount = 2;
    // The class version written by this program; older ones are read as well.
    static constexpr unsigned kVersion = 5;

    std::string mTextureName;
    float nEmission = 0.0f;
    float fLifetime = 0.0f;
    float fParticleLifeMin = 0.0f;
    float fParticleLifeMax = 0.0f;
    float fDirection = 0.0f;
    float fSpread = 0.0f;
    bool bRelative = false;
    float fSpeedMin = 0.0f;
    float fSpeedMax = 0.0f;
    float fGravityMin = 0.0f;
    float fGravityMax = 0.0f;
    float fRadialAccelMin = 0.0f;
    float fRadialAccelMax = 0.0f;
    float fTangentialAccelMin = 0.0f;
    float fTangentialAccelMax = 0.0f;
    float fSizeStart = 0.0f;
    float fSizeEnd = 0.0f;
    float fSizeVar = 0.0f;
    float fSpinStart = 0.0f;
    float fSpinEnd = 0.0f;
    float fSpinVar = 0.0f;
    kpeColor m_colors[kColorCount];
    // Files before version 2 store no periods and two colours: these values stand.
    float m_colTimePeriods[kPeriodCount] = {0.33333334f, 0.5f};
    int m_colorsActive = 2;
    float fColorVar = 0.0f;
    float fAlphaVar = 0.0f;
    bool mbAdditiveBlend = false;
    kpeVector vecLocation;
    std::list<Vela::TPoint<int>> mPolygonClipPoints;
    std::list<Vela::TPoint<int>> mWayPoints;
    int mPlayMode = 0;
    float mPlayTime = 0.0f;
    int m_emiterShape = kEmitterPoint;
    float m_shapeSizeA = 0.0f;
    float m_shapeSizeB = 0.0f;
    std::string m_soundStartPath;
    std::string m_soundEndPath;
    bool m_loopedSound = false;
    float m_delaySoundStart = 0.0f;

    bool operator==(const TKpeParticleSystemInfo& o) const;
    bool operator!=(const TKpeParticleSystemInfo& o) const { return !(*this == o); }
};

} // namespace KPE
