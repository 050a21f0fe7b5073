#include "Game/TInfirmaryImpl.h"

void TInfirmaryImpl::OnUsePharmacy() {}
void TInfirmaryImpl::OnUseSyringe() {}
void TInfirmaryImpl::OnUseClothes() {}
void TInfirmaryImpl::OnUseChart() {}
void TInfirmaryImpl::OnUseFlowerBasket() {}
void TInfirmaryImpl::OnUsePills() {}
void TInfirmaryImpl::OnUseFirstAidKit() {}
void TInfirmaryImpl::OnUseMop() {}
void TInfirmaryImpl::OnUseIceCream() {}
void TInfirmaryImpl::OnUseLaundry() {}
void TInfirmaryImpl::OnUseTrash() {}
void TInfirmaryImpl::OnUseAirConditioner() {}
void TInfirmaryImpl::OnDeliverToRoom(const std::shared_ptr<TInfirmaryRoom>&) {}
std::shared_ptr<TRequest> TInfirmaryImpl::FindActiveRequest(const std::string&) const { return nullptr; }
std::vector<std::shared_ptr<TInfirmaryRoom>> TInfirmaryImpl::FindRoomsByDefinition(int) const { return {}; }
