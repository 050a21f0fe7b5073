#include "Game/TInfirmaryPointEffect.h"

#include "Game/TInfirmaryImpl.h"
#include "Scene/ClipHelpers.h"

namespace {

// Indexed by reason code. 2 and 3 share a text; "MACHING" is the key as the
// string tables spell it.
const char* const kPointReasonKeys[] = {
    "POINT_CHART",          "POINT_MEDKIT",         "POINT_LAUNDRY",        "POINT_LAUNDRY",
    "POINT_SYRINGE",        "POINT_FLOWERS",        "POINT_SHEETS",         "POINT_MOP",
    "POINT_FAST_SERVICE",   "POINT_PATIENT_MOVED",  "POINT_PATIENT_HEALED", "POINT_NO_MORE_PILLS",
    "POINT_GOAL_REACHED",   "POINT_EXPERT_REACHED", "POINT_TREATMENT_MATCHING", "POINT_PAIR_MACHING",
};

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
    return TPointEffect::Create(self, world, x, y, templateName, 0);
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
