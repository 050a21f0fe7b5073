/*
 * Creates doctors and works out surgery time. Create calls Init, which needs the "Doctor" staff
 * record for the clip and starts the doctor idle. Surgery time is read afresh on every call from
 * the ward's surgery room record.
 */
#include "Game/TInfirmaryDoctor.h"

#include "Engine/Config/TRoomConfig.h"
#include "Game/IInfirmaryWard.h"
#include "Game/StaffRecord.h"
#include "Game/TInfirmarySurgeryRoom.h"
#include "World/CharacterAnimation.h"

std::shared_ptr<TInfirmaryDoctor> TInfirmaryDoctor::Create(const std::shared_ptr<IGame>& game, const ClipPtr& clip)
{
    auto doctor = std::make_shared<TInfirmaryDoctor>();
    if (!doctor->Init(doctor, game, clip))
        return nullptr;
    return doctor;
}

bool TInfirmaryDoctor::Init(const std::shared_ptr<TCharacter>& self, const std::shared_ptr<IGame>& game,
                            const ClipPtr& clip)
{
    // Without the record, Init fails and Create returns null.
    const auto record = FindStaffRecord(game, "Doctor", clip);
    if (!record || !TCharacter::Init(self, game, clip, record))
        return false;
    SetState(kStateIdle, kStateNone);
    return true;
}

float TInfirmaryDoctor::GetSurgeryTime() const
{
    const auto ward = IInfirmaryWard::Of(GetOwner());
    const auto room = ward ? std::dynamic_pointer_cast<TInfirmarySurgeryRoom>(ward->GetSurgeryRoom()) : nullptr;
    const auto record = room ? room->GetConfig() : nullptr;
    // With an upgrade factor of 0.5 the time is 8 * 0.5 = 4 s. Without a ward, surgery room or
    // record it stays at 8 s.
    return record ? kBaseSurgeryTime * record->GetUpgradeFactor() : kBaseSurgeryTime;
}
