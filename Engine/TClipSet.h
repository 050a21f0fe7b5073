// The scene clips of an upgrade level: paths below the scene's root clip that
// are shown while the level is the bought one and hidden otherwise. Paths that
// find no clip are ignored here; availability tests them (AllClipsPresent).
#pragma once

#include "Engine/TSet.h"

#include <string>
#include <vector>

namespace Vela {
class Clip;
}

struct TClipSet : TSet {
    static std::shared_ptr<TClipSet> Create(std::vector<std::string> paths = {});
    virtual void Init(const std::shared_ptr<TClipSet>& self, std::vector<std::string> paths);

    void Apply(const std::shared_ptr<Vela::Scene>& scene) override;
    void Remove(const std::shared_ptr<Vela::Scene>& scene) override;

    bool AllClipsPresent(const Vela::Scene& scene) const;
    // The clip at a dotted path below the scene's root clip; empty when none.
    static std::shared_ptr<Vela::Clip> FindSceneClip(const Vela::Scene& scene, const std::string& path);

    std::vector<std::string> mPaths;

private:
    void ShowAll(const std::shared_ptr<Vela::Scene>& scene, bool visible) const;
};
