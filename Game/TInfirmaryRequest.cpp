/*
 * Creates a patient request. Its item is built for it first, with the request as the item's owner,
 * and Init then hands everything to the visual request base.
 */
#include "Game/TInfirmaryRequest.h"

#include "Game/TInfirmaryItem.h"

std::shared_ptr<TInfirmaryRequest> TInfirmaryRequest::Create(const std::shared_ptr<IGame>& game,
                                                             const std::shared_ptr<TRequestSource>& patient, int type,
                                                             float delay)
{
    auto request = std::make_shared<TInfirmaryRequest>();
    // The item is made before Init because Init takes it; it is given the request that has not
    // been initialised yet.
    const auto item = TInfirmaryItem::Create(game, request, type, nullptr);
    if (!request->Init(request, game, patient, item, delay))
        return nullptr;
    return request;
}

bool TInfirmaryRequest::Init(const std::shared_ptr<TRequest>& self, const std::shared_ptr<IGame>& owner,
                             const std::shared_ptr<TRequestSource>& source, const std::shared_ptr<TItem>& item,
                             float delay)
{
    return TVisualRequest::Init(self, owner, source, item, delay);
}

int TInfirmaryRequest::GetType() const
{
    const auto item = GetItem();
    // A request whose type was missing from the table has no item and reports -1.
    return item ? item->GetType() : -1;
}
