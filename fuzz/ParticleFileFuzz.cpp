// Feeds arbitrary bytes to the particle-file reader. Whatever it accepts must
// run as a system (emitting, moving and drawing its particles without a fault)
// and must write out and read back to the same parameters.
#include "Scene/Particles/kpeParticleFile.h"
#include "Scene/Particles/kpeParticleSystem.h"
#include "Renderer/Graphics.h"
#include "Renderer/NullImage.h"
#include "FuzzLargeFile.h"

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (FuzzLargeFile::IsLargeFileInput(data, size)) {
        const bool tooLarge =
            FuzzLargeFile::WriteLargeFile(data, size, KPE::kpeParticleFile::kMaxFileSize, "particles.bin");
        KPE::kpeParticleSystem system;
        if (system.Load("particles.bin", false) && tooLarge)
            __builtin_trap();
        return 0;
    }
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    KPE::TKpeParticleSystemInfo info;
    std::string reason;
    std::vector<std::string> adjustments;
    if (!KPE::kpeParticleFile::Read(bytes, info, reason, adjustments))
        return 0;

    std::string written;
    KPE::TKpeParticleSystemInfo again;
    if (!KPE::kpeParticleFile::Write(info, KPE::kpeParticleFile::kBinary, written, reason) ||
        !KPE::kpeParticleFile::Read(written, again, reason, adjustments) || again != info)
        std::abort();

    KPE::kpeParticleSystem system;
    system.SetInfo(info);
    system.SetTexture(std::make_shared<Vela::NullImage>());
    system.SetInfinite(size % 2 == 0);
    system.FireAt(100.0f, 100.0f, 0.0f);
    Vela::Graphics graphics;
    for (int frame = 0; frame < 4; ++frame) {
        system.Update(0.5f);
        system.Render(graphics);
    }
    return 0;
}
