// A plain-text description of particle-file parameters, for the particle tool
// and for tests: one "name = value" line per field, with the field names of
// the file. Floats are written with nine significant digits, so a description
// reads back to the same values. Values by kind:
//   numbers           fLifetime = 2.5          bRelative = 1 (or true / false)
//   colours           m_colors[1] = 1 0.5 0 1  (red, green, blue, alpha)
//   pairs             vecLocation = 10 20      m_colTimePeriods = 0.3 0.5
//   point lists       mWayPoints = 1 2 3 4     (x y x y ...)
//   texts             mTextureName = spark.png (the rest of the line)
// Empty lines and lines starting with '#' are skipped; a field not named keeps
// its value.
#pragma once

#include "Scene/Particles/TKpeParticleSystemInfo.h"

#include <string>

namespace KPE {

class kpeParticleDescription {
public:
    // False, with the line number and the reason, at the first bad line; the
    // lines before it have been applied.
    static bool Parse(const std::string& text, TKpeParticleSystemInfo& info, std::string& reason);
    // One "name = value" (or "name=value") assignment.
    static bool Apply(const std::string& assignment, TKpeParticleSystemInfo& info, std::string& reason);
    // Every field, one line each, in the file's order.
    static std::string Format(const TKpeParticleSystemInfo& info);
};

} // namespace KPE
