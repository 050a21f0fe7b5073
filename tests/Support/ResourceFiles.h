// For the resource tests: a scratch folder mounted as the root of the file
// layer (files written into it are found by their archive names), small PNG
// files made on the spot, and a recording renderer whose images and textures
// really load, installed as the current renderer.
#pragma once

#include "Support/InstalledRenderer.h"
#include "Support/RecordingRenderer.h"
#include "Support/MountedScratchFolder.h"

#include "Base/ResourceSoundLoader.h"

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

namespace TestSupport {

class TextureRecordingRenderer : public RecordingRenderer {
public:
    std::shared_ptr<Vela::ImageTexture> CreateTexture() override;

    std::atomic<int> texturesCreated{0};
};

// 256 sound slots; a file loads when the file layer has it.
class FakeSoundLoader : public Vela::ResourceSoundLoader {
public:
    int GetFreeSoundId() override;
    bool LoadSound(int id, const std::string& fileName) override;
    void ReleaseSound(int id) override;

    std::string slots[256];
    std::vector<std::string> loads; // file names in load order
};

// The content of a file under tests/data.
std::string ReadTestData(const std::string& name);

// A w x h PNG filled with one 0xAARRGGBB colour.
std::string SolidPng(int w, int h, std::uint32_t argb);

class ResourceFiles {
public:
    bool IsMounted() const { return mFolder.IsMounted(); }
    // Writes a file under its archive name.
    void Write(const std::string& name, const std::string& content) const
    {
        mFolder.Write(name, std::vector<std::uint8_t>(content.begin(), content.end()));
    }
    void WritePng(const std::string& name, int w, int h, std::uint32_t argb = 0xFF336699) const
    {
        Write(name, SolidPng(w, h, argb));
    }
    TextureRecordingRenderer& Renderer() const { return *mRenderer; }

private:
    MountedScratchFolder mFolder;
    InstalledRenderer<TextureRecordingRenderer> mRenderer;
};

} // namespace TestSupport
