#include "Game/TInfirmaryImpl.h"

void TInfirmaryImpl::PopActionQueue(Handler) {}
void TInfirmaryImpl::ClearActionQueue() {}
void TInfirmaryImpl::FlushActionQueue() {}
bool TInfirmaryImpl::ToggleActionAtMouse() { return false; }
void TInfirmaryImpl::LayoutActionMarkers() {}
void TInfirmaryImpl::OnPatientSpotReached(const std::shared_ptr<TInfirmaryPatient>&) {}
void TInfirmaryImpl::OnIntruderSpotReached(const std::shared_ptr<TInfirmaryIntruder>&) {}
void TInfirmaryImpl::OnAdhdSpotReached(const std::shared_ptr<TInfirmaryPatient>&) {}
