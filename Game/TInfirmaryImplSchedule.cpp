#include "Game/TInfirmaryImpl.h"

void TInfirmaryImpl::SpawnDuePatients() {}
void TInfirmaryImpl::CreatePatient(const std::shared_ptr<TInfirmaryPatientInfo>&) {}
void TInfirmaryImpl::PairPatients() {}
void TInfirmaryImpl::RequestParamedic(CharacterFunction) {}
void TInfirmaryImpl::RequestDoctor(CharacterFunction) {}
bool TInfirmaryImpl::CallVisitor(VisitorFunction) { return false; }
