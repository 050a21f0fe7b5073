// The nurse's cart: numbered slots that hold one item each, drawn on the cart
// picture in one of six facings. Capacity and look come from the cart clip:
// every child "SlotNN" of its "Slots" child is one place, and each slot clip
// holds one anchor per facing where the item's picture goes. Facing 0 hides
// the cart and its items.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

class IGame;
class TItem;

namespace Vela {
class Clip;
}

class TInfirmaryCart {
public:
    using ClipPtr = std::shared_ptr<Vela::Clip>;

    enum Facing { kHidden = 0, kLeft = 1, kRight = 2, kDownLeft = 3, kDownRight = 4, kUpLeft = 5, kUpRight = 6 };

    struct TSlot {
        int mNumber = 0;
        std::map<std::string, ClipPtr> mAnchors;
        std::shared_ptr<TItem> mItem;
    };

    static std::shared_ptr<TInfirmaryCart> Create(const std::shared_ptr<IGame>& game, const ClipPtr& clip);

    TInfirmaryCart(const std::shared_ptr<IGame>& game, const ClipPtr& clip);
    virtual ~TInfirmaryCart() = default;
    TInfirmaryCart(const TInfirmaryCart&) = delete;
    TInfirmaryCart& operator=(const TInfirmaryCart&) = delete;

    void Init(const std::shared_ptr<TInfirmaryCart>& self);

    int GetFacing() const { return mFacing; }
    void SetFacing(int facing);
    // False when every slot is full or no item of that type can be made.
    bool AddItem(int type);
    void RemoveOneItem(int type);
    void RemoveAllItems(int type);
    // Throws away the carried things (flag bit 1) and keeps the laundry.
    void RemoveCarriedItems();

    bool HasItem(int type) const { return FindItem(type) != nullptr; }
    int CountItems(int type) const;
    std::shared_ptr<TItem> FindItem(int type) const;
    bool HasFreeSlot() const;
    bool HasCarriedItem() const;

    ClipPtr GetClip() const { return mClip; }
    const std::vector<std::shared_ptr<TSlot>>& GetSlots() const { return mSlots; }
    // The facing's name ("Left" ... "UpRight"); empty for 0 and unknown values.
    static const std::string& GetFacingName(int facing);

private:
    struct FacingClips {
        ClipPtr mBody;
        ClipPtr mMiddle;
        ClipPtr mOverlay;
    };

    void LoadSlots();
    void ApplyFacing(int facing);
    void ClearItemClips();
    void ShowItems(const std::string& facingName);

    std::weak_ptr<TInfirmaryCart> mSelf;
    std::weak_ptr<IGame> mOwner;
    ClipPtr mClip;
    int mFacing = kHidden;
    FacingClips mFacings[6];
    std::vector<std::shared_ptr<TSlot>> mSlots;
};
