/*
 * Fills in the fake scene services: images, sprite sheets, strings and particle prototypes live in
 * maps keyed by id, and lookups answer null or false for an unknown id. Adding an image also tells
 * the scene that images changed. InstalledSceneServices makes one fake, installs it as the scene
 * services when built and clears them when destroyed, so tests reach the fake through the wrapper
 * while it lives.
 */
#include "Support/SceneTestSupport.h"

#include "Scene/Particles/kpeParticleSystem.h"
#include "Support/ParticleTestHost.h"


namespace TestSupport {

std::shared_ptr<Vela::Image> FakeSceneServices::GetImage(const std::string& idOrPath)
{
    auto it = images.find(idOrPath);
    return it == images.end() ? nullptr : it->second;
}

Vela::Font* FakeSceneServices::GetFont(const std::string& id)
{
    // Only these two ids map to the one shared test font; any other id gives null.
    return id == "FONT_DEFAULT" || id == "FONT_SMALL" ? &font : nullptr;
}

bool FakeSceneServices::TryGetString(const std::string& key, std::wstring& text)
{
    auto it = strings.find(key);
    if (it == strings.end())
        return false;
    text = it->second;
    return true;
}

std::shared_ptr<Vela::NullImage> FakeSceneServices::AddImage(const std::string& id, int width, int height)
{
    auto image = std::make_shared<Vela::NullImage>();
    image->SetPixelSize(width, height);
    // Without a texture the quad is in pixels: a source rectangle maps to its own pixels.
    image->UpdateUVs();
    images[id] = image;
    // As the resource manager does: a button may keep the image an id gave.
    Vela::SceneImagesChanged();
    return image;
}

std::shared_ptr<Vela::NullImage> FakeSceneServices::AddSheet(const std::string& id, int width, int height,
                                                             int columns, int rows, int type, int delay)
{
    // The sheet is a plain image plus a resource record for its cel grid; the image gets only a
    // raw pointer, so records owns the record.
    auto image = AddImage(id, width, height);
    auto record = std::make_unique<Vela::ImageRes>();
    record->mCols = columns;
    record->mRows = rows;
    // Cel size is the pixel size shared out evenly in float: 64 x 32 with 4 columns and 2 rows
    // gives 16 x 16 cels, and uneven sizes keep their fractions.
    record->mCelWidth = static_cast<float>(width) / static_cast<float>(columns);
    record->mCelHeight = static_cast<float>(height) / static_cast<float>(rows);
    record->mAnimInfo.mAnimType = type;
    record->mAnimInfo.mFrameDelay = delay;
    // Animation timing is computed only for an animated sheet, over all columns times rows cels.
    if (type != Vela::ImageAnimation::kNone)
        record->mAnimInfo.Compute(columns * rows, 0, 0, 0);
    image->SetResource(record.get());
    records[id] = std::move(record);
    return image;
}

std::shared_ptr<KPE::kpeParticleSystem> FakeSceneServices::CreateParticleSystem(const std::string& id)
{
    const auto found = particles.find(id);
    // Each call builds a new system copy-constructed from the stored prototype rather than
    // returning the prototype.
    return found == particles.end() ? nullptr : std::make_shared<KPE::kpeParticleSystem>(*found->second);
}

std::shared_ptr<KPE::kpeParticleSystem> FakeSceneServices::AddParticle(const std::string& id,
                                                                       const std::string& description)
{
    auto system = std::make_shared<KPE::kpeParticleSystem>();
    system->SetInfo(ParticleInfo(description));
    // The sprite is registered as an ordinary image under id + ".sprite", so it also appears in
    // images.
    system->SetTexture(AddImage(id + ".sprite", 4, 4));
    system->SetName(id);
    particles[id] = system;
    return system;
}

InstalledSceneServices::InstalledSceneServices() : mServices(std::make_shared<FakeSceneServices>())
{
    Vela::SetSceneServices(mServices);
}

InstalledSceneServices::~InstalledSceneServices() { Vela::SetSceneServices(nullptr); }

std::string WriteSceneFile(const MountedScratchFolder& folder, const std::string& name, const std::string& text)
{
    folder.Write(name, std::vector<std::uint8_t>(text.begin(), text.end()));
    return name;
}

std::string SceneWithRoot(const std::string& body) { return "<scene><root>" + body + "</root></scene>"; }

} // namespace TestSupport
