// A particle emitter in a clip: the clip's update steps the system, its draw
// renders the live particles, its colour tints them and its placement moves
// the emitter. With the follow flag set the live particles move along with
// the clip; without it they stay where they were born and only new ones start
// at the clip's new place. A copied clip gets a system of its own, built from
// this one, so copies emit independently.
#pragma once

#include "Scene/ClipContent.h"

#include <memory>

namespace KPE {
class kpeParticleSystem;
}

namespace Vela {

class TParticleControler : public TUpdatable, public TRenderable, public TTimeUpdatable, public TClipContent {
public:
    TParticleControler(std::shared_ptr<KPE::kpeParticleSystem> system, bool follow);

    std::shared_ptr<TClipContent> Clone() const override;
    // The system keeps its own placement; the clip's final transform is not needed.
    void Draw(Graphics& graphics, const Matrix3& m) override;
    void SetColor(const Color& color) override;
    void Update(float dt) override;
    void SetTransform(const Matrix3& world) override;

    // Game code fires, pauses or inspects the clip's system through it; empty when none.
    const std::shared_ptr<KPE::kpeParticleSystem>& GetSystem() const { return mSystem; }
    void SetFollow(bool follow) { mFollow = follow; }
    bool IsFollowing() const { return mFollow; }

private:
    std::shared_ptr<KPE::kpeParticleSystem> mSystem;
    bool mFollow = false;
};

} // namespace Vela
