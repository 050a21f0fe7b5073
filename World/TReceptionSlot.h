// One waiting place of a reception desk. It is free when its occupant is gone
// (empty or destroyed), so a destroyed customer never has to free it.
#pragma once

#include <functional>
#include <memory>

class TCustomer;
class TReception;

namespace Vela {
struct TGraphNode;
}

struct TReceptionSlot {
    int mNumber = 0;
    std::weak_ptr<TCustomer> mOccupant;
    std::shared_ptr<Vela::TGraphNode> mSlotNode;
    // Where the customer is put when it moves on from the desk; the slot node without a "...Wait" node.
    std::shared_ptr<Vela::TGraphNode> mWaitNode;
    // Set while occupied; frees the place (at most once). It clears itself,
    // so callers run a copy of it.
    std::function<void()> mRelease;
    std::weak_ptr<TReception> mReception;

    bool IsFree() const { return mOccupant.expired(); }
};
