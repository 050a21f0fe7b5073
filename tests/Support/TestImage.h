// An image for tests with a CPU-side texture: loads through the shared image
// glue, can be given a texture larger than itself (padding, atlases), and
// answers texture read-backs from its pixels.
#pragma once

#include "Renderer/Image.h"
#include "Renderer/ImageTexture.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace TestSupport {

class TestTexture : public Vela::ImageTexture {
public:
    bool IsRealized() override { return true; }
    void Realize() override {}
    void CreateBlank(int w, int h) override;
    bool LoadPvr(const std::string&, int, int) override { return false; }
    bool LoadFromFile(const std::string& path, int w, int h) override;
    bool HasPixels() const override { return !pixels.empty(); }

    std::vector<std::uint32_t> pixels;
};

class TestImage : public Vela::Image {
public:
    std::shared_ptr<Vela::ImageTexture> GetTexture() override { return mTexture; }
    bool SetTexture(std::shared_ptr<Vela::ImageTexture> texture) override;
    bool IsTextureValid() override { return mTextureValid; }
    bool LoadFromFile(const char* colorPath, const char* alphaPath) override;
    bool CreateRenderTarget(int w, int h) override;
    bool CreateFromPixels(const std::uint32_t* pixels, int w, int h) override;
    bool ReadTexturePixels(int x, int y, int w, int h, std::uint32_t* out) override;
    bool HasDeviceTexture() override { return mTexture != nullptr; }

    std::shared_ptr<TestTexture> texture() const { return mTexture; }

private:
    std::shared_ptr<TestTexture> mTexture;
};

} // namespace TestSupport
