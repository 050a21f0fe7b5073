// A reception desk: a numbered group of waiting places on the level's first
// navigation graph. Desk N collects every node under the layer mask whose id
// is "Reception" + N (two digits) followed by exactly six characters, the
// last two being the place number ("Reception01Slot02" is place 2 of desk 1).
// A node whose id adds "Wait" is where that place's customer moves on to.
#pragma once

#include "World/TReceptionSlot.h"

#include <memory>
#include <vector>

class IGame;

class TReception {
public:
    // Empty when the level has no place for that desk.
    static std::shared_ptr<TReception> Create(int deskNumber, const std::shared_ptr<IGame>& game);

    TReception() = default;
    virtual ~TReception() = default;
    TReception(const TReception&) = delete;
    TReception& operator=(const TReception&) = delete;

    virtual bool Init(const std::shared_ptr<TReception>& self, int deskNumber, const std::shared_ptr<IGame>& game);

    void Update(float) {}
    bool HasFreeSlot() const;
    // Seats the customer in the free place with the lowest number; the world
    // then hands the place to the customer. Empty when none is free.
    std::shared_ptr<TReceptionSlot> AssignSlot(const std::shared_ptr<TCustomer>& customer);
    void OccupySlot(const std::shared_ptr<TReceptionSlot>& slot, const std::shared_ptr<TCustomer>& customer);
    void ReleaseSlot(const std::weak_ptr<TReceptionSlot>& slot);

    int GetDeskNumber() const { return mDeskNumber; }
    const std::vector<std::shared_ptr<TReceptionSlot>>& GetSlots() const { return mSlots; }

private:
    std::weak_ptr<TReception> mSelf;
    std::weak_ptr<IGame> mOwner;
    std::vector<std::shared_ptr<TReceptionSlot>> mSlots;
    int mDeskNumber = 0;
};
