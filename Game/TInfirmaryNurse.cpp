/*
 * Drives the nurse through TPlayerCharacter and adds her cart, item handling and air-conditioner
 * behaviour. Init loads her carts from the clip and installs a waypoint handler that can stop her
 * when the ward's action queue has been cleared. Each Update advances movement, applies any
 * pending air-conditioner change, resets the ward's queue-cleared flag once she stands still, and
 * turns the carts to match her direction. The item methods work on the cart chosen by the "Cart"
 * config's current index and play a ward sound. A change to the air-conditioner state waits for a
 * one-shot animation to end by wrapping that animation's finished callback.
 */
#include "Game/TInfirmaryNurse.h"

#include "Base/Log.h"
#include "Engine/Config/TCharacterConfig.h"
#include "Engine/Config/TConfig.h"
#include "Engine/Config/TItemConfig.h"
#include "Engine/IGame.h"
#include "Game/AirConditionerMode.h"
#include "Game/IInfirmaryWard.h"
#include "Game/StaffRecord.h"
#include "Game/TInfirmaryCart.h"
#include "Game/WardSound.h"
#include "Scene/Clip.h"
#include "Scene/ClipHelpers.h"
#include "Scene/ImageExRenderable.h"
#include "World/CharacterAnimation.h"

namespace {

// Matches the id of the "Bucket" row in the item-type table; using it plays the mop sound.
constexpr int kBucketType = 12;

// A null game gives a null config, which every caller treats as having no upgrades.
std::shared_ptr<TConfig> NurseConfigOf(const std::shared_ptr<IGame>& game)
{
    return game ? game->GetConfig() : nullptr;
}

// The cart facing for a direction; -1 for Up or Down alone (the cart keeps its facing).
int CartFacingFor(int direction)
{
    // Left is tested before right, so a direction with both bits set faces left. For example,
    // Left|Down gives kDownLeft and Right alone gives kRight.
    const bool left = (direction & kDirectionLeft) != 0;
    const bool right = (direction & kDirectionRight) != 0;
    const bool up = (direction & kDirectionUp) != 0;
    const bool down = (direction & kDirectionDown) != 0;
    if (left)
        return down ? TInfirmaryCart::kDownLeft : up ? TInfirmaryCart::kUpLeft : TInfirmaryCart::kLeft;
    if (right)
        return down ? TInfirmaryCart::kDownRight : up ? TInfirmaryCart::kUpRight : TInfirmaryCart::kRight;
    return -1;
}

} // namespace

std::shared_ptr<TInfirmaryNurse> TInfirmaryNurse::Create(const std::shared_ptr<IGame>& game, const ClipPtr& clip)
{
    auto nurse = std::make_shared<TInfirmaryNurse>();
    if (!nurse->Init(nurse, game, clip))
        return nullptr;
    return nurse;
}

// LoadCarts needs the clip that the base Init sets up, so it runs after it. The handler holds only
// a weak pointer, so it does not keep the nurse alive; once she is gone it returns true and the
// walk is not stopped.
bool TInfirmaryNurse::Init(const std::shared_ptr<TCharacter>& self, const std::shared_ptr<IGame>& game,
                           const ClipPtr& clip)
{
    const auto record = FindStaffRecord(game, "Nurse", clip);
    if (!record)
        return false;
    if (!TPlayerCharacter::Init(self, game, clip, record))
        return false;
    mAirConditionerWorking = true;
    mWantedAirConditionerWorking = true;
    mWaitingImage.reset();
    mAirConditionerMode = 0;
    SetState(kStateIdle, kStateNone);
    LoadCarts();
    std::weak_ptr<TInfirmaryNurse> weak = std::static_pointer_cast<TInfirmaryNurse>(self);
    SetWaypointHandler([weak](const std::shared_ptr<TCharacter>&, const NodePtr& from, const NodePtr& reached,
                              const NodePtr& next) {
        const auto nurse = weak.lock();
        return !nurse || nurse->OnWaypointReached(from, reached, next);
    });
    return true;
}

// Each non-null child of "Cart" becomes one cart. Only the cart that GetCart picks is shown, and
// all carts start facing right.
void TInfirmaryNurse::LoadCarts()
{
    mCarts.clear();
    const ClipPtr clip = GetClip();
    const ClipPtr carts = clip ? clip->FindChild("Cart") : nullptr;
    if (carts)
        for (const ClipPtr& child : carts->GetChildren())
            if (child)
                mCarts.push_back(TInfirmaryCart::Create(GetOwner(), child));
    if (mCarts.empty()) {
        LOG_ERROR("nurse: no cart clip under \"Cart\"; she can carry nothing");
        return;
    }
    const auto used = GetCart();
    for (const auto& cart : mCarts)
        if (const ClipPtr cartClip = cart->GetClip())
            cartClip->Show(cart == used);
    SetCartFacing(TInfirmaryCart::kRight);
}

// The config index is clamped to [0, last]. With 3 carts, an index of 5 gives cart 2, an index of
// -1 gives cart 0, and no "Cart" config also gives cart 0.
std::shared_ptr<TInfirmaryCart> TInfirmaryNurse::GetCart() const
{
    if (mCarts.empty())
        return nullptr;
    const auto config = NurseConfigOf(GetOwner());
    const auto record = config ? config->FindItemConfig("Cart") : nullptr;
    const int last = static_cast<int>(mCarts.size()) - 1;
    const int index = record ? std::min(std::max(record->GetCurrentIndex(), 0), last) : 0;
    return mCarts[static_cast<std::size_t>(index)];
}

void TInfirmaryNurse::SetCartFacing(int facing)
{
    for (const auto& cart : mCarts)
        cart->SetFacing(facing);
}

float TInfirmaryNurse::GetWalkSpeed() const
{
    const auto config = NurseConfigOf(GetOwner());
    const auto floor = config ? config->FindItemConfig("AntiSlipperyFloor") : nullptr;
    float factor = floor ? floor->GetUpgradeFactor() : 1.0f;
    if (!mAirConditionerWorking)
        factor *= 0.5f;
    return TPlayerCharacter::GetWalkSpeed() * factor;
}

// The base update moves her first, so the air-conditioner check and the cart facing below see this
// frame's state and direction.
void TInfirmaryNurse::Update(float seconds)
{
    TPlayerCharacter::Update(seconds);
    TryApplyAirConditionerState();
    // The queue-cleared flag is reset only once she has stopped walking, so every waypoint of the
    // walk in progress still sees it.
    if (!IsWalking())
        if (const auto ward = IInfirmaryWard::Of(GetOwner()); ward && ward->WasActionQueueCleared())
            ward->ResetActionQueueCleared();
    OnAnimationChanged();
}

// Returning true lets the walk go on. Returning false ends it at `reached`, where she is placed
// after her movement is reset.
bool TInfirmaryNurse::OnWaypointReached(const NodePtr&, const NodePtr& reached, const NodePtr&)
{
    const auto ward = IInfirmaryWard::Of(GetOwner());
    if (!ward || !ward->WasActionQueueCleared())
        return true;
    // The queue she was walking for is gone: stop here, without the arrival action.
    ResetMovement();
    PlaceAtNode(reached);
    return false;
}

// The cart is hidden in kStateNone, in kStateClean and in the elevator. A pure up or down
// direction keeps the cart's current facing, or hides it when there is no cart.
void TInfirmaryNurse::OnAnimationChanged()
{
    int facing = TInfirmaryCart::kHidden;
    if (GetState() != kStateNone && GetState() != kStateClean) {
        facing = CartFacingFor(GetDirection());
        if (facing < 0) {
            const auto cart = GetCart();
            facing = cart ? cart->GetFacing() : TInfirmaryCart::kHidden;
        }
    }
    if (IsInElevator())
        facing = TInfirmaryCart::kHidden;
    SetCartFacing(facing);
}

// The pick-up sound plays only when the cart accepted the item.
bool TInfirmaryNurse::PickUpItem(int type)
{
    const auto cart = GetCart();
    if (!cart || !cart->AddItem(type))
        return false;
    PlayWardSound(GetOwner(), "SOUND_H_ITEM_PICK_UP");
    return true;
}

// The sound plays even when she has no cart. Only one item of the type is removed.
void TInfirmaryNurse::UseItem(int type)
{
    PlayWardSound(GetOwner(), type == kBucketType ? "SOUND_H_USE_MOP" : "SOUND_H_ITEM_DROP");
    if (const auto cart = GetCart())
        cart->RemoveOneItem(type);
}

// Unlike UseItem, this removes every item of the type.
void TInfirmaryNurse::DropItem(int type)
{
    PlayWardSound(GetOwner(), "SOUND_H_ITEM_DROP");
    if (const auto cart = GetCart())
        cart->RemoveAllItems(type);
}

void TInfirmaryNurse::UseTrash()
{
    PlayWardSound(GetOwner(), "SOUND_H_USE_TRASH");
    if (const auto cart = GetCart())
        cart->RemoveCarriedItems();
}

bool TInfirmaryNurse::CartHasItem(int type) const
{
    const auto cart = GetCart();
    return cart && cart->HasItem(type);
}

bool TInfirmaryNurse::CartHasFlaggedItem() const
{
    const auto cart = GetCart();
    return cart && cart->HasCarriedItem();
}

int TInfirmaryNurse::CartCountItems(int type) const
{
    const auto cart = GetCart();
    return cart ? cart->CountItems(type) : 0;
}

bool TInfirmaryNurse::CartHasFreeSlot() const
{
    const auto cart = GetCart();
    return cart && cart->HasFreeSlot();
}

std::shared_ptr<TItem> TInfirmaryNurse::CartFindItem(int type) const
{
    const auto cart = GetCart();
    return cart ? cart->FindItem(type) : nullptr;
}

// While the unit works, mode 0 is passed whatever the stored mode is.
TCharacter::ClipPtr TInfirmaryNurse::SelectAnimationVariant(const ClipPtr& clip) const
{
    return SelectAirConditionerVariant(clip, mAirConditionerWorking ? 0 : mAirConditionerMode);
}

void TInfirmaryNurse::ShowAnimationClip(const ClipPtr& clip)
{
    ShowAirConditionerVariant(clip, SelectAnimationVariant(clip), true);
}

void TInfirmaryNurse::HideAnimationClip(const ClipPtr& clip)
{
    ShowAirConditionerVariant(clip, SelectAnimationVariant(clip), false);
}

// Unlike the working state, a mode change re-shows the current state's animation at once.
void TInfirmaryNurse::SetAirConditionerMode(int mode)
{
    mAirConditionerMode = mode;
    HideAnimation();
    ShowStateAnimation(GetState(), kStateNone);
}

// The last value asked for is kept in mWantedAirConditionerWorking, so several calls made during
// one animation collapse into one switch.
void TInfirmaryNurse::SetAirConditionerState(bool working)
{
    mWantedAirConditionerWorking = working;
    TryApplyAirConditionerState();
}

// With no image, or an image without a finished callback, nothing is playing that could be cut
// short, so the change is applied now.
void TInfirmaryNurse::TryApplyAirConditionerState()
{
    if (mWantedAirConditionerWorking == mAirConditionerWorking)
        return;
    const auto image = Vela::GetImageRenderable(GetCurrentAnimation());
    if (!image || !image->HasFinishedCallback()) {
        ApplyAirConditionerState();
        return;
    }
    // An action animation ends its action through this callback: switch after
    // it. Should a new action replace the callback, the update applies the
    // change once that one has ended.
    if (mWaitingImage.lock() == image)
        return;
    mWaitingImage = image;
    std::weak_ptr<TInfirmaryNurse> weak = std::static_pointer_cast<TInfirmaryNurse>(mSelf.lock());
    // The previous callback runs first, so the action still ends as before. The retry then
    // compares the states again, and if the wanted value was flipped back in the meantime it does
    // nothing.
    image->SetFinishedCallback([weak, previous = image->GetFinishedCallback()] {
        if (previous)
            previous();
        const auto nurse = weak.lock();
        if (!nurse)
            return;
        nurse->mWaitingImage.reset();
        nurse->TryApplyAirConditionerState();
    });
}

// Hiding and then re-showing the state animation makes the show path pick the variant for the new
// state.
void TInfirmaryNurse::ApplyAirConditionerState()
{
    mAirConditionerWorking = mWantedAirConditionerWorking;
    HideAnimation();
    ShowStateAnimation(GetState(), kStateNone);
}
