#include "Scene/ParticleControler.h"

#include "Renderer/Color.h"
#include "Renderer/Matrix3.h"
#include "Scene/Particles/kpeParticleSystem.h"

namespace Vela {

TParticleControler::TParticleControler(std::shared_ptr<KPE::kpeParticleSystem> system, bool follow)
    : mSystem(std::move(system)), mFollow(follow)
{
}

std::shared_ptr<TClipContent> TParticleControler::Clone() const
{
    auto system = mSystem ? std::make_shared<KPE::kpeParticleSystem>(*mSystem) : nullptr;
    return std::make_shared<TParticleControler>(std::move(system), mFollow);
}

void TParticleControler::Draw(Graphics& graphics, const Matrix3&)
{
    if (mSystem)
        mSystem->Render(graphics);
}

void TParticleControler::SetColor(const Color& color)
{
    if (mSystem)
        mSystem->SetColor(color.red, color.green, color.blue, color.alpha);
}

void TParticleControler::Update(float dt)
{
    if (!mSystem)
        return;
    // A delayed fire puts the emitter at the bare position it was given, which
    // drops the offsets, scale and rotation of the clips above; the placement
    // the clip gave stays in force.
    const Matrix3 placement = mSystem->GetTransform();
    mSystem->Update(dt);
    if (mSystem->GetTransform() != placement)
        mSystem->SetTransform(placement, false);
}

void TParticleControler::SetTransform(const Matrix3& world)
{
    if (mSystem)
        mSystem->SetTransform(world, !mFollow);
}

} // namespace Vela
