#include "Game/TInfirmaryPointEffect.h"

#include "Game/TInfirmaryImpl.h"
#include "Game/TInfirmaryRoom.h"
#include "Scene/ClipHelpers.h"
#include "Scene/ImageExRenderable.h"
#include "Scene/Scene.h"

#include <algorithm>

namespace {

// Indexed by reason code. 2 and 3 share a text; "MACHING" is the key as the
// string tables spell it.
const char* const kPointReasonKeys[] = {
    "POINT_CHART",          "POINT_MEDKIT",         "POINT_LAUNDRY",        "POINT_LAUNDRY",
    "POINT_SYRINGE",        "POINT_FLOWERS",        "POINT_SHEETS",         "POINT_MOP",
    "POINT_FAST_SERVICE",   "POINT_PATIENT_MOVED",  "POINT_PATIENT_HEALED", "POINT_NO_MORE_PILLS",
    "POINT_GOAL_REACHED",   "POINT_EXPERT_REACHED", "POINT_TREATMENT_MATCHING", "POINT_PAIR_MACHING",
};

// The rooms' walls are drawn with an ink line about this wide along their
// edge, on which what stands beside them (an upgrade's badge) may reach.
constexpr float kPointWallInk = 2.0f;

// Floating points stay on the ward's face, which its HUD bar frames: below
// the bar, which would hide a line rising from a room of the top row, and
// from inside the left wall of the rooms to the right of the screen, so that
// a wide line over the first room neither runs to the screen's edge nor over
// what the ward keeps left of its rooms (a lift, the upgrades' badges). A
// scene without the bar keeps its effects on the whole screen.
void KeepOnTheWardsFace(TPointEffect& effect, const TInfirmaryImpl& world)
{
    const auto scene = world.GetScene();
    const auto bar = scene ? scene->GetClip("_root.HUD.Panel") : nullptr;
    const auto picture = bar ? std::dynamic_pointer_cast<Vela::TImageExRenderable>(bar->GetContent()) : nullptr;
    if (!picture)
        return;
    const float top = bar->GetWorldPosition().y + static_cast<float>(picture->GetHeight()) / 2.0f;
    float left = TPointEffect::kScreenWidth;
    for (const auto& [number, room] : world.mRooms) {
        const auto clip = room ? room->GetClip() : nullptr;
        if (clip && room->GetRoomConfig())
            left = std::min(left, clip->GetWorldPosition().x + kPointWallInk);
    }
    if (left >= TPointEffect::kScreenWidth)
        left = 0.0f;
    effect.SetArea(std::max(left, 0.0f), top, TPointEffect::kScreenWidth, TPointEffect::kScreenHeight);
}

} // namespace

std::shared_ptr<TInfirmaryPointEffect> TInfirmaryPointEffect::Create(const std::shared_ptr<TInfirmaryImpl>& world,
                                                                     float x, float y, const std::string& templateName)
{
    auto effect = std::make_shared<TInfirmaryPointEffect>();
    if (!effect->Init(effect, world, x, y, templateName))
        return nullptr;
    return effect;
}

bool TInfirmaryPointEffect::Init(const std::shared_ptr<TInfirmaryPointEffect>& self,
                                 const std::shared_ptr<TInfirmaryImpl>& world, float x, float y,
                                 const std::string& templateName)
{
    if (!TPointEffect::Create(self, world, x, y, templateName, 0))
        return false;
    KeepOnTheWardsFace(*this, *world);
    return true;
}

void TInfirmaryPointEffect::AddPointsLine(int points, int count, const Vela::Color& colour)
{
    const std::string text =
        " x" + std::to_string(count) + (points >= 1 ? "   +" : " ") + std::to_string(points);
    AddLine(colour, [&text](const Vela::Clip::ClipPtr& line) { Vela::SetClipTextWithShadowsUtf8(line, text); });
}

std::string TInfirmaryPointEffect::GetReasonText(int reason) { return GetReasonTextKey(reason); }

std::string TInfirmaryPointEffect::GetReasonTextKey(int reason)
{
    constexpr int count = static_cast<int>(sizeof(kPointReasonKeys) / sizeof(kPointReasonKeys[0]));
    if (reason < 0 || reason >= count)
        return "UNKNOWN";
    return kPointReasonKeys[reason];
}
