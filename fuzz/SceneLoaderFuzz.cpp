// Feeds arbitrary bytes to the scene loader as a scene file, then looks clips
// up, updates and draws what loaded through the null renderer. Images (ids
// starting with "IMG") and the default font always exist, so that image and
// text elements are built too. Include and merge paths reach an empty file
// layer and find nothing.
#include "Scene/ClipHelpers.h"
#include "Scene/Graph.h"
#include "Scene/Scene.h"
#include "Scene/SceneServices.h"
#include "Renderer/Font.h"
#include "Renderer/Graphics.h"
#include "Renderer/NullImage.h"
#include "Renderer/NullRenderer.h"
#include "Renderer/RendererAccess.h"
#include "FuzzLargeFile.h"
#include "FuzzQuietRun.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace {

// Stands in for the default font, so text elements get a height and a width without loading any
// font data.
class FuzzFont : public Vela::Font {
public:
    FuzzFont()
    {
        mHeight = 16;
        mAscent = 12;
    }
    bool Load(Vela::FontRes*, const std::string&) override { return true; }
    // Every character is 8 units wide, so "abc" measures 24.
    float StringWidth(const std::wstring& text) override { return 8.0f * static_cast<float>(text.size()); }
};

// The scene services handed to every loaded scene: one shared 64 by 32 image for any image id with
// the prefix, the stub font for "FONT_DEFAULT", and no strings at all.
class FuzzServices : public Vela::ISceneServices {
public:
    FuzzServices()
    {
        mImage->SetPixelSize(64, 32);
        mImage->UpdateUVs();
    }
    std::shared_ptr<Vela::Image> GetImage(const std::string& id) override
    {
        // rfind from position 0 is a prefix test: "IMG_A" gets the image, "A_IMG" gets null.
        return id.rfind("IMG", 0) == 0 ? mImage : nullptr;
    }
    Vela::Font* GetFont(const std::string& id) override { return id == "FONT_DEFAULT" ? &mFont : nullptr; }
    bool TryGetString(const std::string&, std::wstring&) override { return false; }

private:
    std::shared_ptr<Vela::NullImage> mImage = std::make_shared<Vela::NullImage>();
    FuzzFont mFont;
};

// Runs its body only on the first input; later inputs reuse the same services and renderer.
void Setup()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    Vela::SetSceneServices(std::make_shared<FuzzServices>());
    // The renderer is a function-local static, so the capture-free provider returns the same
    // object on every call.
    static std::shared_ptr<Vela::Renderer> renderer = std::make_shared<Vela::NullRenderer>();
    Vela::RendererAccess::SetProvider([] { return renderer; });
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    Setup();
    const FuzzQuietRun::QuietRun quiet;
    const auto scene = Vela::Scene::Create();
    // A file that WriteLargeFile reports as over kPakMaxScene must not load; loading it traps.
    if (FuzzLargeFile::IsLargeFileInput(data, size)) {
        const bool tooLarge = FuzzLargeFile::WriteLargeFile(data, size, Vela::kPakMaxScene, "scene.xml");
        if (scene->Load("scene.xml") && tooLarge)
            __builtin_trap();
        return 0;
    }
    const bool loaded = scene->LoadFromMemory(std::vector<std::uint8_t>(data, data + size), "fuzz.xml");
    // A load may fail, but only with an error text.
    if (!loaded && scene->GetLastError().empty())
        __builtin_trap();
    // Root and library must exist even after a failed load, because the steps below use them
    // without a check.
    if (!scene->GetRoot() || !scene->GetLibrary())
        __builtin_trap();
    // Includes an empty path segment ("_root..") next to plain lookups.
    for (const char* path : {"_root.a", "_root.a.b", "_library.a", "_root.."})
        scene->GetClip(path);
    Vela::Graphics graphics;
    for (int frame = 0; frame < 3; ++frame) {
        scene->Update(0.5f);
        scene->Draw(graphics);
    }
    // Starts the image cycle on the root's children and runs one more frame, so the cycling
    // reaches update and draw.
    Vela::StartChildImageCycle(scene->GetRoot());
    scene->Update(1.0f);
    scene->Draw(graphics);
    // Only graphs of 2 to 199 nodes are searched, from their first node to their last, with every
    // mask bit set.
    for (const auto& graph : scene->GetGraphs())
        if (graph->GetNodes().size() >= 2 && graph->GetNodes().size() < 200)
            graph->GetPath(graph->GetNodes().front(), graph->GetNodes().back(), 0xFFFFFFFFu);
    if (const auto copy = scene->GetRoot()->Duplicate())
        copy->SetPosition(1.0f, 2.0f);
    return 0;
}
