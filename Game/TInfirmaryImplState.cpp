#include "Game/TInfirmaryImpl.h"

void TInfirmaryImpl::SetState(EInfirmaryState::TYPE state) { mState = state; }
void TInfirmaryImpl::Update(float) {}
void TInfirmaryImpl::OnEnterStartLevel() {}
void TInfirmaryImpl::UpdateStartLevel(float) {}
void TInfirmaryImpl::OnEnterPlay(int) {}
void TInfirmaryImpl::UpdatePaused(float) {}
void TInfirmaryImpl::OnEnterShiftEnd() {}
void TInfirmaryImpl::UpdateShiftEnd(float) {}
void TInfirmaryImpl::OnEnterUpgradeShop() {}
void TInfirmaryImpl::OnLeaveUpgradeShop() {}
void TInfirmaryImpl::OnEnterClinic() {}
void TInfirmaryImpl::OnLeaveClinic() {}
void TInfirmaryImpl::UpdateWaitResume(float) {}
bool TInfirmaryImpl::WaitForDialog() { return false; }
void TInfirmaryImpl::Post(Handler, float) {}
