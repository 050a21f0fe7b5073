/*
 * Each of the world's public operations is passed on to TInfirmaryImpl by casting this object down
 * to it. Of the input handlers, only a press of "RetryButton" has an effect. The points come back
 * as a float.
 */
#include "Game/TInfirmary.h"

#include "Game/TInfirmaryImpl.h"
#include "Widgets/TButton.h"

// A TInfirmary is always a TInfirmaryImpl: every public operation forwards.
namespace {
TInfirmaryImpl& Impl(TInfirmary& world) { return static_cast<TInfirmaryImpl&>(world); }
} // namespace

void TInfirmary::Update(float seconds) { Impl(*this).Update(seconds); }

void TInfirmary::OnButtonPressed(const std::shared_ptr<Vela::TButton>& button)
{
    if (button && button->GetName() == "RetryButton")
        Impl(*this).RestartLevel();
}

void TInfirmary::OnKey(int) {}

void TInfirmary::OnScreenHook(int) {}

float TInfirmary::GetTotalPointsF() { return static_cast<float>(Impl(*this).GetTotalPoints()); }

// This reads mTimeLeft through a const cast, because the Impl helper takes only a non-const world.
float TInfirmary::GetTimeLeft() const { return static_cast<const TInfirmaryImpl&>(*this).mTimeLeft; }

std::shared_ptr<Vela::TGraphNode> TInfirmary::FindSceneObject(const std::string& id)
{
    return Impl(*this).FindSceneObjectImpl(id);
}
