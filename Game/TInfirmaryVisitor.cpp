/*
 * Builds a visitor character. Create makes the object, hands it to Init along with a pointer to
 * itself, and returns empty when Init fails. Init looks up the "Visitor" staff record, initializes
 * the base character with it and starts the visitor idle.
 */
#include "Game/TInfirmaryVisitor.h"

#include "Game/StaffRecord.h"
#include "World/CharacterAnimation.h"

std::shared_ptr<TInfirmaryVisitor> TInfirmaryVisitor::Create(const std::shared_ptr<IGame>& game,
                                                             const ClipPtr& clip)
{
    auto visitor = std::make_shared<TInfirmaryVisitor>();
    if (!visitor->Init(visitor, game, clip))
        return nullptr;
    return visitor;
}

bool TInfirmaryVisitor::Init(const std::shared_ptr<TCharacter>& self, const std::shared_ptr<IGame>& game,
                             const ClipPtr& clip)
{
    const auto record = FindStaffRecord(game, "Visitor", clip);
    if (!record || !TCharacter::Init(self, game, clip, record))
        return false;
    SetState(kStateIdle, kStateNone);
    return true;
}
