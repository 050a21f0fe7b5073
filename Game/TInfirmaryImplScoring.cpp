#include "Game/TInfirmaryImpl.h"

#include "Game/TInfirmaryPointEffect.h"

float TInfirmaryImpl::GetGoal() const { return 0.0f; }
float TInfirmaryImpl::GetExpertGoal() const { return 0.0f; }
float TInfirmaryImpl::GetTimeLimit() const { return 0.0f; }
int TInfirmaryImpl::GetRequestPoints(const std::string&) const { return 0; }
std::shared_ptr<TInfirmaryPointEffect> TInfirmaryImpl::SpawnPointEffect(float, float) { return nullptr; }
std::shared_ptr<TInfirmaryPointEffect> TInfirmaryImpl::SpawnPointEffectAt(const Vela::VelaVector2&) { return nullptr; }
std::shared_ptr<TInfirmaryPointEffect> TInfirmaryImpl::SpawnLargePointEffect(float, float, const std::string&)
{
    return nullptr;
}
std::shared_ptr<TInfirmaryDepartment> TInfirmaryImpl::FindDepartmentForPatient(const std::shared_ptr<TInfirmaryPatient>&)
{
    return nullptr;
}
int TInfirmaryImpl::CheckDepartmentCombo(const std::shared_ptr<TInfirmaryPatient>&) { return 1; }
bool TInfirmaryImpl::CanBuyUpgrade() const { return false; }
void TInfirmaryImpl::AwardFlowersPoints(int, float, float) {}
void TInfirmaryImpl::OnPatientHealed(const std::shared_ptr<TInfirmaryPatient>&) {}
void TInfirmaryImpl::OnPatientMoved(const std::shared_ptr<TInfirmaryPatient>&) {}
