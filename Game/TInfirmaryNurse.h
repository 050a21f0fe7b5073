// The player's nurse. She walks where the player's queued actions send her,
// pushes a cart (one of the carts under her clip's "Cart", chosen by the
// bought level of the "Cart" upgrade) that turns with her, and walks at half
// speed while the air conditioner is broken, showing the animation variant
// named after its mode (children "Normal", "Cold", "Hot", "Default" of each
// animation clip). When the player clears the action queue she stops at the
// next node she reaches, without running the action she was walking to.
#pragma once

#include "World/TPlayerCharacter.h"

#include <memory>
#include <vector>

class TInfirmaryCart;
class TItem;

namespace Vela {
class TImageExRenderable;
}

class TInfirmaryNurse : public TPlayerCharacter {
public:
    static std::shared_ptr<TInfirmaryNurse> Create(const std::shared_ptr<IGame>& game, const ClipPtr& clip);

    void Update(float seconds) override;
    int GetElevatorPriority() const override { return 5; }
    float GetWalkSpeed() const override;

    virtual bool PickUpItem(int type);
    virtual void UseItem(int type);
    virtual void DropItem(int type);
    virtual void UseTrash();
    virtual bool CartHasItem(int type) const;
    virtual bool CartHasFlaggedItem() const;
    virtual int CartCountItems(int type) const;
    virtual bool CartHasFreeSlot() const;
    virtual std::shared_ptr<TItem> CartFindItem(int type) const;
    // A change waits for the end of a one-shot action animation, so the
    // action is not cut short; the latest value asked for is the one applied,
    // also when another action took over the animation meanwhile.
    virtual void SetAirConditionerState(bool working);
    virtual void SetAirConditionerMode(int mode);
    // False (logged) without the "Nurse" character record.
    virtual bool Init(const std::shared_ptr<TCharacter>& self, const std::shared_ptr<IGame>& game,
                      const ClipPtr& clip);
    virtual bool OnWaypointReached(const NodePtr& from, const NodePtr& reached, const NodePtr& next);
    virtual ClipPtr SelectAnimationVariant(const ClipPtr& clip) const;

    // The cart in use; empty when her clip holds none.
    std::shared_ptr<TInfirmaryCart> GetCart() const;
    const std::vector<std::shared_ptr<TInfirmaryCart>>& GetCarts() const { return mCarts; }
    void SetCartFacing(int facing);
    bool IsAirConditionerWorking() const { return mAirConditionerWorking; }
    int GetAirConditionerMode() const { return mAirConditionerMode; }

protected:
    void ShowAnimationClip(const ClipPtr& clip) override;
    void HideAnimationClip(const ClipPtr& clip) override;
    ClipPtr ResolveAnimationClip(const ClipPtr& clip) const override { return SelectAnimationVariant(clip); }
    void OnAnimationChanged() override;

private:
    using TPlayerCharacter::Init;

    void LoadCarts();
    void TryApplyAirConditionerState();
    void ApplyAirConditionerState();
    // Shows the clip's variant alone among its siblings, then shows or hides it.
    void SwitchVariant(const ClipPtr& clip, bool visible) const;

    std::vector<std::shared_ptr<TInfirmaryCart>> mCarts;
    bool mAirConditionerWorking = true;
    bool mWantedAirConditionerWorking = true;
    // The action animation whose end the change waits for.
    std::weak_ptr<Vela::TImageExRenderable> mWaitingImage;
    int mAirConditionerMode = 0;
};
