// Reading and writing particle files: a TKpeParticleSystemInfo in an XML
// archive (the object "thePSinfo") or a binary archive of the serialization
// library. A reader tries XML first, then binary. Whatever the file holds is
// then bounded by Check, so that a damaged or hostile file cannot make a
// system with numbers that break the engine (not-a-number values, colour
// indices past the table, lifetimes that float steps never reach).
#pragma once

#include "Scene/Particles/TKpeParticleSystemInfo.h"

#include <cstddef>
#include <string>
#include <vector>

namespace KPE {

class kpeParticleFile {
public:
    enum Format { kXml = 0, kBinary = 1 };

    // Larger files are refused before they are parsed.
    static constexpr std::size_t kMaxFileSize = 1 << 20;
    // Longest text field (paths) a binary archive may claim.
    static constexpr std::size_t kMaxTextLength = 4096;
    // Emission beyond 500 particles a step can never be used.
    static constexpr float kMaxEmission = 15000.0f;
    // Longest system or particle lifetime, in seconds (one hour): far beyond
    // any effect, and well below the ages at which 1/30 s steps stop adding up.
    static constexpr float kMaxLifetime = 3600.0f;
    // Largest magnitude of any other number of a file.
    static constexpr float kMaxMagnitude = 1.0e6f;

    // XML first, then binary. On success the info holds the file's values, already
    // checked, and `adjustments` lists the values Check changed; on failure the
    // info is untouched and `reason` says why.
    static bool Read(const std::string& bytes, TKpeParticleSystemInfo& info, std::string& reason,
                     std::vector<std::string>& adjustments);
    // One archive form only, without Check.
    static bool ReadFormat(const std::string& bytes, Format format, TKpeParticleSystemInfo& info, std::string& reason);
    // The info in the given form with class version TKpeParticleSystemInfo::kVersion.
    static bool Write(const TKpeParticleSystemInfo& info, Format format, std::string& bytes, std::string& reason);

    // False, with the reason, when a number is not finite. Otherwise brings
    // every value into the range the engine works with and lists each change.
    static bool Check(TKpeParticleSystemInfo& info, std::string& reason, std::vector<std::string>& adjustments);
};

} // namespace KPE
