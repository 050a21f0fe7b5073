/*
 * Builds the nurse's cart from its clip and keeps the drawing in step with the slots. Init
 * collects the body, middle and overlay clips of each of the six facings, and LoadSlots reads the
 * numbered slots from "Slots", sorted by number. Each item lives in a slot's mItem. Every call
 * that changes the items or the facing ends in ApplyFacing, which hides all facings, empties every
 * anchor, then shows the current facing and copies each item's clip into that slot's anchor for
 * the facing. Init must run before any other call, and Create does this.
 */
#include "Game/TInfirmaryCart.h"

#include "Base/Log.h"
#include "Game/TInfirmaryItem.h"
#include "Scene/Clip.h"
#include "World/TItem.h"

#include <algorithm>

namespace {

// Indexed by facing minus one, so this order must match the Facing enum: entry 0 is kLeft (1) and
// entry 5 is kUpRight (6).
const std::string kCartFacingNames[] = {"Left", "Right", "DownLeft", "DownRight", "UpLeft", "UpRight"};

// The slot number of a "SlotNN" clip name: the two characters after "Slot".
bool ReadSlotNumber(const std::string& name, int& number)
{
    // Needs "Slot" plus two characters, so "Slot7" fails. Characters after the sixth are ignored,
    // so "Slot07b" reads 7. For "Slot12" the result is 1 * 10 + 2 = 12.
    if (name.size() < 6)
        return false;
    const char high = name[4];
    const char low = name[5];
    if (high < '0' || high > '9' || low < '0' || low > '9')
        return false;
    number = (high - '0') * 10 + (low - '0');
    return true;
}

// Removes the first child until none are left; a null clip is skipped.
void RemoveCartAnchorChildren(const std::shared_ptr<Vela::Clip>& clip)
{
    while (clip && clip->GetChildCount() > 0)
        clip->RemoveChild(clip->GetChildAt(0));
}

void ShowCartClip(const std::shared_ptr<Vela::Clip>& clip, bool visible)
{
    if (clip)
        clip->Show(visible);
}

} // namespace

// Init needs the cart's own shared pointer, which does not exist inside the constructor, so Create
// makes the shared object first and then calls Init.
std::shared_ptr<TInfirmaryCart> TInfirmaryCart::Create(const std::shared_ptr<IGame>& game, const ClipPtr& clip)
{
    auto cart = std::make_shared<TInfirmaryCart>(game, clip);
    cart->Init(cart);
    return cart;
}

TInfirmaryCart::TInfirmaryCart(const std::shared_ptr<IGame>& game, const ClipPtr& clip)
    : mOwner(game), mClip(clip)
{
}

// Facing 3 (kDownLeft) gives kCartFacingNames[2], "DownLeft". Other values get a static empty
// string, so the returned reference stays valid.
const std::string& TInfirmaryCart::GetFacingName(int facing)
{
    static const std::string none;
    return facing >= kLeft && facing <= kUpRight ? kCartFacingNames[facing - 1] : none;
}

// Clears the slots and resets the facing to hidden, so calling this again rebuilds the cart from
// the clip.
void TInfirmaryCart::Init(const std::shared_ptr<TInfirmaryCart>& self)
{
    mSelf = self;
    mFacing = kHidden;
    mSlots.clear();
    if (!mClip) {
        LOG_WARNING("a cart without a clip has no slots");
        return;
    }
    for (int i = 0; i < 6; ++i) {
        const std::string& name = kCartFacingNames[i];
        // For "Left" this looks up "Left", "Slots.LeftMiddle" and "LeftOverlay". A clip that is
        // not found stays null, and ShowCartClip then skips it.
        mFacings[i] = {mClip->FindChild(name), mClip->FindChild("Slots." + name + "Middle"),
                       mClip->FindChild(name + "Overlay")};
    }
    LoadSlots();
}

void TInfirmaryCart::LoadSlots()
{
    // Without a "Slots" child the cart has no slots, so AddItem always returns false.
    const ClipPtr slots = mClip->FindChild("Slots");
    if (!slots)
        return;
    for (const ClipPtr& child : slots->GetChildren()) {
        // Only children whose names begin with "Slot" become slots; the others are ignored.
        if (!child || child->GetName().compare(0, 4, "Slot") != 0)
            continue;
        auto slot = std::make_shared<TSlot>();
        if (!ReadSlotNumber(child->GetName(), slot->mNumber)) {
            // One badly numbered slot makes the whole cart unusable rather than
            // silently reordering what the layout meant.
            LOG_ERROR("cart \"%s\": slot clip \"%s\" has no two-digit number; the cart has no slots",
                      mClip->GetName().c_str(), child->GetName().c_str());
            mSlots.clear();
            return;
        }
        // Anchors are keyed by clip name, and ShowItems looks them up by facing name. If two
        // anchors share a name, emplace keeps the first.
        for (const ClipPtr& anchor : child->GetChildren())
            if (anchor)
                slot->mAnchors.emplace(anchor->GetName(), anchor);
        mSlots.push_back(slot);
    }
    // Stable, so slots of equal numbers keep their child order.
    std::stable_sort(mSlots.begin(), mSlots.end(),
                     [](const auto& a, const auto& b) { return a->mNumber < b->mNumber; });
}

void TInfirmaryCart::SetFacing(int facing)
{
    // Setting the same facing again does nothing, so item clips are not rebuilt for no change.
    if (facing == mFacing)
        return;
    mFacing = facing;
    ApplyFacing(facing);
}

bool TInfirmaryCart::AddItem(int type)
{
    // Slots are sorted by number, so the item goes into the lowest-numbered empty slot.
    const auto free = std::find_if(mSlots.begin(), mSlots.end(), [](const auto& slot) { return !slot->mItem; });
    if (free == mSlots.end())
        return false;
    // An item of the ward's kind: it is worth what the level's "RequestPoints"
    // prices its type, which the laundry machine pays for each bag.
    auto item = TInfirmaryItem::Create(mOwner.lock(), nullptr, type, nullptr);
    if (!item) {
        // Reporting success here would play the pick-up and end the action
        // with nothing in the cart.
        LOG_WARNING("cart: no item of type %d can be made; nothing added", type);
        return false;
    }
    (*free)->mItem = std::move(item);
    // Redraws at the current facing so the new item appears at once.
    ApplyFacing(mFacing);
    return true;
}

// Clears only the first matching slot in number order. If no slot matches, nothing is redrawn.
void TInfirmaryCart::RemoveOneItem(int type)
{
    for (const auto& slot : mSlots) {
        if (slot->mItem && slot->mItem->GetType() == type) {
            slot->mItem = nullptr;
            ApplyFacing(mFacing);
            return;
        }
    }
}

// Redraws even when no slot matched.
void TInfirmaryCart::RemoveAllItems(int type)
{
    for (const auto& slot : mSlots)
        if (slot->mItem && slot->mItem->GetType() == type)
            slot->mItem = nullptr;
    ApplyFacing(mFacing);
}

// Clears every slot whose item reports its second flag as set; other items keep their slots.
void TInfirmaryCart::RemoveCarriedItems()
{
    for (const auto& slot : mSlots)
        if (slot->mItem && slot->mItem->IsSecondFlagSet())
            slot->mItem = nullptr;
    ApplyFacing(mFacing);
}

int TInfirmaryCart::CountItems(int type) const
{
    return static_cast<int>(std::count_if(mSlots.begin(), mSlots.end(), [type](const auto& slot) {
        return slot->mItem && slot->mItem->GetType() == type;
    }));
}

// Returns the match in the lowest-numbered slot, or null when no slot matches.
std::shared_ptr<TItem> TInfirmaryCart::FindItem(int type) const
{
    for (const auto& slot : mSlots)
        if (slot->mItem && slot->mItem->GetType() == type)
            return slot->mItem;
    return nullptr;
}

bool TInfirmaryCart::HasFreeSlot() const
{
    return std::any_of(mSlots.begin(), mSlots.end(), [](const auto& slot) { return !slot->mItem; });
}

bool TInfirmaryCart::HasCarriedItem() const
{
    return std::any_of(mSlots.begin(), mSlots.end(),
                       [](const auto& slot) { return slot->mItem && slot->mItem->IsSecondFlagSet(); });
}

// Hides all six facings and empties every anchor before showing anything. This keeps at most one
// facing visible and stops item copies from piling up. Facing 0, or any value outside 1 to 6,
// leaves everything hidden.
void TInfirmaryCart::ApplyFacing(int facing)
{
    for (const FacingClips& clips : mFacings) {
        ShowCartClip(clips.mBody, false);
        ShowCartClip(clips.mMiddle, false);
        ShowCartClip(clips.mOverlay, false);
    }
    ClearItemClips();
    if (facing < kLeft || facing > kUpRight)
        return;
    const FacingClips& clips = mFacings[facing - 1];
    ShowCartClip(clips.mBody, true);
    ShowCartClip(clips.mMiddle, true);
    ShowCartClip(clips.mOverlay, true);
    ShowItems(GetFacingName(facing));
}

void TInfirmaryCart::ClearItemClips()
{
    for (const auto& slot : mSlots)
        for (const auto& anchor : slot->mAnchors)
            RemoveCartAnchorChildren(anchor.second);
}

// Skips slots with no item and items with no clip. A slot with no anchor named after the facing
// shows nothing in that facing. Each copy added here is removed by the next ClearItemClips.
void TInfirmaryCart::ShowItems(const std::string& facingName)
{
    for (const auto& slot : mSlots) {
        if (!slot->mItem || !slot->mItem->GetItemClip())
            continue;
        const auto anchor = slot->mAnchors.find(facingName);
        if (anchor != slot->mAnchors.end())
            anchor->second->AddChildCopy(slot->mItem->GetItemClip());
    }
}
