/*
 * Implements the resource-test fakes: a renderer that counts the textures it hands out, a sound
 * loader whose 256 slots hold file names and fill only when the file layer has the file, and
 * helpers that read files under the test data folder and encode one-colour PNGs.
 */
#include "Support/ResourceFiles.h"

#include "Support/ImageEncoders.h"
#include "Support/TestImage.h"

#include "Base/Files/Pak.h"

#include <fstream>
#include <sstream>

namespace TestSupport {

std::shared_ptr<Vela::ImageTexture> TextureRecordingRenderer::CreateTexture()
{
    ++texturesCreated;
    return std::make_shared<TestTexture>();
}

int FakeSoundLoader::GetFreeSoundId()
{
    // The lowest empty slot wins; -1 when all 256 slots hold a name.
    for (int id = 0; id < 256; ++id)
        if (slots[id].empty())
            return id;
    return -1;
}

bool FakeSoundLoader::LoadSound(int id, const std::string& fileName)
{
    // The name is logged before any check, so failed and out-of-range loads also appear in loads.
    loads.push_back(fileName);
    if (id < 0 || id > 255 || !Vela::PakExists(fileName.c_str()))
        return false;
    slots[id] = fileName;
    return true;
}

void FakeSoundLoader::ReleaseSound(int id)
{
    if (id >= 0 && id < 256)
        slots[id].clear();
}

std::string ReadTestData(const std::string& name)
{
    std::ifstream in(std::string(CORVELLE_TEST_DATA) + "/" + name, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

std::string SolidPng(int w, int h, std::uint32_t argb)
{
    PngSpec spec;
    spec.width = w;
    spec.height = h;
    // Each pixel goes in as R, G, B, A taken from the 0xAARRGGBB value: bits 16-23, 8-15, 0-7,
    // then 24-31.
    for (int i = 0; i < w * h; ++i) {
        spec.rows.push_back(static_cast<std::uint8_t>(argb >> 16));
        spec.rows.push_back(static_cast<std::uint8_t>(argb >> 8));
        spec.rows.push_back(static_cast<std::uint8_t>(argb));
        spec.rows.push_back(static_cast<std::uint8_t>(argb >> 24));
    }
    const std::vector<std::uint8_t> bytes = EncodePng(spec);
    return std::string(bytes.begin(), bytes.end());
}

} // namespace TestSupport
