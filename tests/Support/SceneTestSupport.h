// Helpers for the scene tests: scene files written into a scratch folder
// mounted in the file layer, and a fake provider of images, fonts, texts and
// particle systems installed as the scene services.
#pragma once

#include "Renderer/Font.h"
#include "Renderer/NullImage.h"
#include "Scene/Resources/ImageRes.h"
#include "Scene/SceneServices.h"
#include "Support/MountedScratchFolder.h"
#include "Support/RecordingFont.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace KPE {
class kpeParticleSystem;
}

namespace TestSupport {

// Every character is 10 wide; height 20, ascent 15, line spacing 24.
class TestFont : public RecordingFont {
public:
    TestFont() : RecordingFont(10.0f, 15)
    {
        mHeight = 20;
        mLineSpacingOffset = 4;
    }
    bool HasChar(wchar_t) override { return true; }
};

class FakeSceneServices : public Vela::ISceneServices {
public:
    std::shared_ptr<Vela::Image> GetImage(const std::string& idOrPath) override;
    Vela::Font* GetFont(const std::string& id) override;
    bool TryGetString(const std::string& key, std::wstring& text) override;
    float GetViewScale() override { return viewScale; }
    // A copy of the prototype of that id, as the resource manager hands out.
    std::shared_ptr<KPE::kpeParticleSystem> CreateParticleSystem(const std::string& id) override;

    // A plain image of that pixel size.
    std::shared_ptr<Vela::NullImage> AddImage(const std::string& id, int width, int height);
    // A sheet of columns x rows cels; an animation of the given type with
    // `delay` hundredths of a second per cel when type is not none.
    std::shared_ptr<Vela::NullImage> AddSheet(const std::string& id, int width, int height, int columns, int rows,
                                              int type = Vela::ImageAnimation::kNone, int delay = 10);

    std::map<std::string, std::shared_ptr<Vela::NullImage>> images;
    // A prototype of particle description lines ("nEmission = 10\n..."),
    // drawn with a 4 x 4 sprite.
    std::shared_ptr<KPE::kpeParticleSystem> AddParticle(const std::string& id, const std::string& description);

    std::map<std::string, std::unique_ptr<Vela::ImageRes>> records;
    std::map<std::string, std::shared_ptr<KPE::kpeParticleSystem>> particles;
    std::map<std::string, std::wstring> strings;
    TestFont font; // "FONT_DEFAULT" and "FONT_SMALL"
    float viewScale = 1.0f;
};

// Installs a FakeSceneServices for the object's life.
class InstalledSceneServices {
public:
    InstalledSceneServices();
    ~InstalledSceneServices();
    InstalledSceneServices(const InstalledSceneServices&) = delete;
    InstalledSceneServices& operator=(const InstalledSceneServices&) = delete;
    FakeSceneServices* operator->() const { return mServices.get(); }
    FakeSceneServices& operator*() const { return *mServices; }

private:
    std::shared_ptr<FakeSceneServices> mServices;
};

// Writes a text file into a mounted scratch folder and answers its name.
std::string WriteSceneFile(const MountedScratchFolder& folder, const std::string& name, const std::string& text);

// "<scene><root>" + body + "</root></scene>"
std::string SceneWithRoot(const std::string& body);

} // namespace TestSupport
