#include "Game/TInfirmaryImpl.h"

void TInfirmaryImpl::UpdateHud() {}
std::string TInfirmaryImpl::FormatTime(float) { return "00:00"; }
void TInfirmaryImpl::PlayVictoryEffect(const std::shared_ptr<Vela::Scene>&) {}
void TInfirmaryImpl::SpawnMovableEffect(const std::string&, const std::shared_ptr<TInfirmaryPatient>&,
                                        const Vela::VelaVector2&, float)
{
}
void TInfirmaryImpl::SpawnMovableEffect2(const std::string&, const std::shared_ptr<TInfirmaryPatient>&,
                                         const std::shared_ptr<TInfirmaryPatient>&, float)
{
}
