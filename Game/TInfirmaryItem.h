// An item of one row of the ward's item-type table: its name, id and kind
// (as the flag word) come from the row, its points from the level scene's
// "RequestPoints" variable (100 when the scene says nothing). Looks come from
// the library clips "_library.Items.<name>.Item" and ".Request".
#pragma once

#include "World/TItem.h"

#include <memory>

class TRequest;

class TInfirmaryItem : public TItem {
public:
    static constexpr int kDefaultPoints = 100;

    // Empty when no row of the table has that id. The request is empty for
    // items made for the nurse's cart.
    static std::shared_ptr<TInfirmaryItem> Create(const std::shared_ptr<IGame>& game,
                                                  const std::shared_ptr<TRequest>& request, int type,
                                                  const std::shared_ptr<Vela::Clip>& clip);

    bool InitFromType(const std::shared_ptr<TInfirmaryItem>& self, const std::shared_ptr<IGame>& game,
                      const std::shared_ptr<TRequest>& request, int type, const std::shared_ptr<Vela::Clip>& clip);
};
