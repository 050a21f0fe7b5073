// Scores that are not tied to one delivery: the stage's thresholds, request
// points of the level scene, point effects, healed and lost patients (hearts,
// the pair bonus, the endless ward's health, department slots), the flowers
// bonus, department combos and whether the upgrade break has anything to sell.
#include "Game/TInfirmaryImpl.h"

#include "Base/Log.h"
#include "Engine/Config/ConfigText.h"
#include "Engine/Config/TLevelConfig.h"
#include "Engine/Config/TUpgradeConfig.h"
#include "Engine/PointCounts.h"
#include "Engine/Profiles/TGameProfile.h"
#include "Engine/Profiles/TProfileManager.h"
#include "Engine/TApplication.h"
#include "Engine/TGameBase.h"
#include "Game/TInfirmaryConfig.h"
#include "Game/TInfirmaryDoctor.h"
#include "Game/TInfirmaryDepartment.h"
#include "Game/TInfirmaryNurse.h"
#include "Game/TInfirmaryPatient.h"
#include "Game/TInfirmaryPointEffect.h"
#include "Game/TInfirmaryRoom.h"
#include "Scene/Clip.h"
#include "Scene/Scene.h"
#include "Scene/Variable.h"
#include "World/TPatience.h"

#include <algorithm>

namespace {

constexpr int kPairBonusPoints = 300;
// A line beside a waiting patient keeps this far left of her hearts' first
// centre: half a heart and a little air.
constexpr float kDeskLineHeartsClearance = 14.0f;
// Half the height of a line of floating text.
constexpr float kDeskLineHalfHeight = 16.0f;
// A character stands in a cel this wide and high above its feet.
constexpr float kFigureHalfWidth = 24.0f;
constexpr float kFigureHeight = 96.0f;
// The lines of the two patients of a pair keep this far apart, one block above the other.
constexpr float kPairLinesGap = 6.0f;

// Point reasons of this file.
namespace ScoringReason {
enum : int { Flowers = 5, PatientMoved = 9, PatientHealed = 10, PairBonus = 15 };
}

std::shared_ptr<TApplication> ScoringApplicationOf(const std::weak_ptr<TGameBase>& owner)
{
    const auto screen = owner.lock();
    return screen ? screen->GetApplication() : nullptr;
}

// The current stage's record. A level without one is refused by the build;
// the level screen's bars may still ask, and get the record's defaults.
std::shared_ptr<const TLevelConfig> ScoringStageOf(const std::shared_ptr<TInfirmaryConfig>& config)
{
    static const auto defaults = std::make_shared<const TLevelConfig>();
    const auto stage = config ? config->GetCurrentStageConfig() : nullptr;
    return stage ? stage : defaults;
}

// Hearts for a healed patient: a full meter earns 2, one short of full 1;
// a patient of a double room earns twice that.
int HeartsForHealing(int patienceLevel, bool paired)
{
    const int hearts = patienceLevel == 5 ? 2 : patienceLevel == 4 ? 1 : 0;
    return paired ? hearts * 2 : hearts;
}

} // namespace

float TInfirmaryImpl::GetGoal() const
{
    return ScoringStageOf(mConfig)->GetGoalPoints(ScoringApplicationOf(mOwner));
}

float TInfirmaryImpl::GetExpertGoal() const
{
    return ScoringStageOf(mConfig)->GetExpertPoints(ScoringApplicationOf(mOwner));
}

float TInfirmaryImpl::GetTimeLimit() const { return ScoringStageOf(mConfig)->mTime; }

int TInfirmaryImpl::GetRequestPoints(const std::string& name) const
{
    const auto scene = GetScene();
    const auto points = scene ? scene->GetVariable("RequestPoints") : nullptr;
    if (!points || !points->mFields || points->mFields->empty())
        return 0;
    std::string text;
    points->GetString(name, text, std::string());
    int value = 0;
    if (ReadPriceText(text, value) == TPriceText::kNoNumber) {
        // Points for a request the level does not price would be points for nothing.
        LOG_ERROR("\"RequestPoints\" gives no number for \"%s\" (\"%s\"); it scores 0", name.c_str(), text.c_str());
        return 0;
    }
    // Text after the number and out of range are said once, when the level is built.
    return std::clamp(value, 0, kMostPointCount);
}

std::shared_ptr<TInfirmaryPointEffect> TInfirmaryImpl::SpawnPointEffect(float x, float y)
{
    return SpawnLargePointEffect(x, y, "PointEffect");
}

std::shared_ptr<TInfirmaryPointEffect> TInfirmaryImpl::SpawnPointEffectAt(const Vela::VelaVector2& position)
{
    return SpawnPointEffect(position.x, position.y);
}

std::shared_ptr<TInfirmaryPointEffect> TInfirmaryImpl::SpawnLargePointEffect(float x, float y,
                                                                              const std::string& templateName)
{
    auto effect =
        TInfirmaryPointEffect::Create(std::static_pointer_cast<TInfirmaryImpl>(mSelf.lock()), x, y, templateName);
    if (effect)
        mPointEffects.push_back(effect);
    return effect;
}

std::shared_ptr<TInfirmaryPointEffect> TInfirmaryImpl::SpawnDeskLineEffect(const Vela::VelaVector2& feet,
                                                                            const Vela::VelaVector2& hearts)
{
    const auto effect = SpawnPointEffect(feet.x, hearts.y);
    if (!effect)
        return nullptr;
    effect->LimitAreaRight(hearts.x - kDeskLineHeartsClearance);
    // The band the line passes through: from the hearts' height up by its rise.
    const float top = hearts.y - TPointEffect::kRiseSpeed * TPointEffect::kLifetime - kDeskLineHalfHeight;
    const float bottom = hearts.y + kDeskLineHalfHeight;
    for (const auto& doctor : mDoctors) {
        const auto clip = doctor ? doctor->GetClip() : nullptr;
        if (!clip || !clip->IsVisible() || doctor->IsWalking())
            continue;
        const Vela::VelaVector2 at = clip->GetWorldPosition();
        if (at.x < hearts.x && at.y - kFigureHeight < bottom && at.y > top)
            effect->LimitAreaRight(at.x - kFigureHalfWidth - kDeskLineHeartsClearance);
    }
    return effect;
}

std::shared_ptr<TInfirmaryPointEffect> TInfirmaryImpl::SpawnHealedEffect(const Vela::VelaVector2& at,
                                                                          const Vela::VelaVector2* partner)
{
    const auto effect = SpawnPointEffectAt(at);
    if (!effect)
        return nullptr;
    if (partner)
        effect->AddPointsAndReason(kPairBonusPoints, ScoringReason::PairBonus, TInfirmaryPointEffect::Orange());
    effect->AddReasonLine(ScoringReason::PatientHealed, TInfirmaryPointEffect::Orange());
    // The lines are wider than a room, so side by side they would meet: the
    // patient on the right has hers start above her partner's, which show
    // the same lines, and both rise at one speed.
    if (partner && partner->x < at.x)
        effect->Raise(effect->GetLinesHeight() + kPairLinesGap);
    return effect;
}

std::shared_ptr<TInfirmaryPointEffect> TInfirmaryImpl::SpawnPointEffectAtClip(const ClipPtr& clip)
{
    if (!clip)
        return nullptr;
    return SpawnPointEffectAt(clip->GetWorldPosition());
}

void TInfirmaryImpl::OnPatientHealed(const std::shared_ptr<TInfirmaryPatient>& patient)
{
    if (!patient)
        return;
    ++mHealedPatients;
    const auto patience = patient->GetPatience();
    const bool paired = patient->GetPairedPatient() != nullptr;
    mHeartsEarned += HeartsForHealing(patience ? patience->GetLevel() : 0, paired);
    // The healed patient's kind fills its room's slot: that is what makes a
    // department's combo (an empty patient would only grey the slot).
    if (const auto room = patient->GetRoom())
        for (const auto& department : mDepartments)
            department->UpdateCombo(room->GetNumber(), patient);
    if (paired)
        AddPoints(kPairBonusPoints);
    UpdateHud();
    const auto clip = patient->GetClip();
    if (!clip)
        return;
    const Vela::VelaVector2 at = clip->GetWorldPosition();
    const auto partner = paired ? patient->GetPairedPatient()->GetClip() : nullptr;
    const Vela::VelaVector2 partnerAt = partner ? partner->GetWorldPosition() : at;
    SpawnHealedEffect(at, paired ? &partnerAt : nullptr);
}

void TInfirmaryImpl::OnPatientMoved(const std::shared_ptr<TInfirmaryPatient>& patient)
{
    if (!patient)
        return;
    ++mMovedPatients;
    if (mHealthMeter)
        mHealthMeter->SetLevel(mHealthMeter->GetLevel() - 1);
    if (const auto room = patient->GetRoom())
        for (const auto& department : mDepartments)
            department->UpdateCombo(room->GetNumber(), nullptr);
    const auto clip = patient->GetClip();
    const auto patience = patient->GetPatience();
    const auto hearts = patience ? patience->GetClip() : nullptr;
    const auto effect = clip && hearts && patient->GetReceptionSlot()
                            ? SpawnDeskLineEffect(clip->GetWorldPosition(), hearts->GetWorldPosition())
                            : SpawnPointEffectAtClip(clip);
    if (effect)
        effect->AddReasonLine(ScoringReason::PatientMoved, TInfirmaryPointEffect::Orange());
    if (const auto owner = mOwner.lock())
        owner->PlaySound("SOUND_H_PATIENT_MOVED");
}

void TInfirmaryImpl::AwardFlowersPoints(int count, float x, float y)
{
    const int points = MultiplyPointCounts(GetRequestPoints("Flowers"), count);
    AddPoints(points);
    if (const auto effect = SpawnPointEffect(x, y))
        effect->AddPointsAndReason(points, ScoringReason::Flowers, TInfirmaryPointEffect::Orange());
}

std::shared_ptr<TInfirmaryDepartment>
TInfirmaryImpl::FindDepartmentForPatient(const std::shared_ptr<TInfirmaryPatient>& patient)
{
    const auto room = patient ? patient->GetRoom() : nullptr;
    const int number = room ? room->GetNumber() : -1;
    for (const auto& department : mDepartments)
        if (department->ContainsRoom(number))
            return department;
    return nullptr;
}

int TInfirmaryImpl::CheckDepartmentCombo(const std::shared_ptr<TInfirmaryPatient>& patient)
{
    const auto department = FindDepartmentForPatient(patient);
    return department && department->IsComboActive() ? department->GetSlotCount() : 1;
}

bool TInfirmaryImpl::CanBuyUpgrade() const
{
    if (!mConfig)
        return false;
    int budget = mNurse ? mNurse->GetPoints() : 0;
    const auto application = ScoringApplicationOf(mOwner);
    const auto profiles = application ? application->GetGameProfileManager() : nullptr;
    if (const auto profile = profiles ? profiles->GetCurrentProfile() : nullptr)
        budget = TGameProfile::AddCounts(budget, profile->GetCurrentLevelPoints());
    for (const auto& entry : mConfig->GetUpgradeMap()) {
        const auto& upgrade = entry.second;
        if (!upgrade || !upgrade->IsAvailable(mConfig))
            continue;
        const auto next = upgrade->GetNextUpgrade();
        if (next && next->mPrice <= budget)
            return true;
    }
    return false;
}
