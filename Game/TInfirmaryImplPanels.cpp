#include "Game/TInfirmaryImpl.h"

void TInfirmaryImpl::ShowBriefingPanel() {}
void TInfirmaryImpl::ShowEndOfShiftPanel() {}
void TInfirmaryImpl::OfferExpertMode() {}
