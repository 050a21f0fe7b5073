// A patient's timed request of one item type, shown as a bubble in its room.
// The request's type is the type id of the item it carries.
#pragma once

#include "World/TVisualRequest.h"

#include <memory>

class TInfirmaryRequest : public TVisualRequest {
public:
    // A delay above 0 starts the request delayed, else it is active at once.
    // The item is empty for a type the table lacks (callers pass table ids).
    static std::shared_ptr<TInfirmaryRequest> Create(const std::shared_ptr<IGame>& game,
                                                     const std::shared_ptr<TRequestSource>& patient, int type,
                                                     float delay);

    bool Init(const std::shared_ptr<TRequest>& self, const std::shared_ptr<IGame>& owner,
              const std::shared_ptr<TRequestSource>& source, const std::shared_ptr<TItem>& item,
              float delay) override;

    // The carried item's type id, -1 without an item.
    int GetType() const;
};
