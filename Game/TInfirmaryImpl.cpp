#include "Game/TInfirmaryImpl.h"

#include "Common/TGameBase.h"
#include "Framework/Scene/CommandManager.h"
#include "Game/TInfirmaryConfig.h"
#include "Game/TInfirmaryNurse.h"

std::shared_ptr<TInfirmaryImpl> TInfirmaryImpl::Create(const std::shared_ptr<TGameBase>&) { return nullptr; }

TInfirmaryImpl::TInfirmaryImpl() { ResetLevelState(); }

TInfirmaryImpl::~TInfirmaryImpl() = default;

void TInfirmaryImpl::AttachOwner(const std::shared_ptr<TGameBase>& owner) { mOwner = owner; }

void TInfirmaryImpl::AttachSelf(const std::shared_ptr<TInfirmaryImpl>& self) { mSelf = self; }

void TInfirmaryImpl::ResetLevelState() {}

void TInfirmaryImpl::EndLevel() {}

int TInfirmaryImpl::GetTotalPoints() const { return mBankedPoints; }

std::shared_ptr<TInfirmaryRoom> TInfirmaryImpl::FindRoomByNumber(int number) const
{
    const auto found = mRooms.find(number);
    return found == mRooms.end() ? nullptr : found->second;
}

void TInfirmaryImpl::NotifyAirConditionerState(bool) {}

void TInfirmaryImpl::OnDepartmentCombo(const std::shared_ptr<TInfirmaryDepartment>&) {}

void TInfirmaryImpl::RestartLevel() {}

std::shared_ptr<Vela::Scene> TInfirmaryImpl::GetScene() const
{
    const auto owner = mOwner.lock();
    return owner ? owner->GetScene() : nullptr;
}

std::shared_ptr<TGameBase> TInfirmaryImpl::GetOwnerScreen() { return mOwner.lock(); }

std::shared_ptr<TConfig> TInfirmaryImpl::GetConfig() { return mConfig; }

std::shared_ptr<TPlayerCharacter> TInfirmaryImpl::GetPlayer() { return mNurse; }

std::shared_ptr<TTutorial> TInfirmaryImpl::GetTutorial() { return mTutorial; }

std::shared_ptr<Vela::TCommandManager> TInfirmaryImpl::GetCommandManager() { return mCommandManager; }

std::shared_ptr<TElevator> TInfirmaryImpl::GetElevator(int) { return nullptr; }

void TInfirmaryImpl::SetHandler(int, std::shared_ptr<void>) {}

void TInfirmaryImpl::ReleaseObject(std::shared_ptr<void>) {}

void TInfirmaryImpl::ShowInGameMenu() {}

void TInfirmaryImpl::AddPoints(int) {}

void TInfirmaryImpl::AddHearts(int) {}

void TInfirmaryImpl::RequestUpgradeShop() {}

void TInfirmaryImpl::RequestShiftEnd() {}

std::vector<std::shared_ptr<TInfirmaryRoom>> TInfirmaryImpl::CollectRoomItems(int) { return {}; }

bool TInfirmaryImpl::HasRoom(int number) const { return mRooms.count(number) != 0; }

std::shared_ptr<IInfirmaryPetRoom> TInfirmaryImpl::FindPetRoom(int) const { return nullptr; }

std::shared_ptr<TRoomBase> TInfirmaryImpl::GetSurgeryRoom() const { return nullptr; }

std::shared_ptr<TInfirmaryDoctor> TInfirmaryImpl::GetDoctor(int) const { return nullptr; }

void TInfirmaryImpl::RegisterRequest(const std::string&, const std::shared_ptr<TRequest>&) {}

float TInfirmaryImpl::GetPatienceModifier() { return 0.0f; }
