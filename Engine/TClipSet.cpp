/*
 * Shows or hides a fixed list of clips, found by path below a scene's root clip, as a set's Apply
 * and Remove. Create builds the set and runs Init, which hands it its own shared pointer through
 * SetOwner and stores the paths.
 */
#include "Engine/TClipSet.h"

#include "Scene/Scene.h"

std::shared_ptr<TClipSet> TClipSet::Create(std::vector<std::string> paths)
{
    auto set = std::make_shared<TClipSet>();
    set->Init(set, std::move(paths));
    return set;
}

void TClipSet::Init(const std::shared_ptr<TClipSet>& self, std::vector<std::string> paths)
{
    SetOwner(self);
    mPaths = std::move(paths);
}

void TClipSet::Apply(const std::shared_ptr<Vela::Scene>& scene)
{
    ShowAll(scene, true);
}

void TClipSet::Remove(const std::shared_ptr<Vela::Scene>& scene)
{
    ShowAll(scene, false);
}

bool TClipSet::AllClipsPresent(const Vela::Scene& scene) const
{
    for (const std::string& path : mPaths)
        if (!FindSceneClip(scene, path))
            return false;
    return true;
}

std::shared_ptr<Vela::Clip> TClipSet::FindSceneClip(const Vela::Scene& scene, const std::string& path)
{
    const auto& root = scene.GetRoot();
    // A scene without a root clip finds nothing, so AllClipsPresent then reports false for any
    // non-empty path list and true for an empty one.
    return root ? root->FindChild(path) : nullptr;
}

void TClipSet::ShowAll(const std::shared_ptr<Vela::Scene>& scene, bool visible) const
{
    // A null scene makes both Apply and Remove do nothing.
    if (!scene)
        return;
    for (const std::string& path : mPaths)
        if (const auto clip = FindSceneClip(*scene, path))
            clip->Show(visible);
}
