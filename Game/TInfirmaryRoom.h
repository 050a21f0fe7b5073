// A patient room of the ward: a room clip with two sliding doors and the
// layer clips in which the patient, its visitor or a visiting pet, its
// request bubble, a service bar and an alarm bar, two masks for an empty
// room, flowers and a water splash in front of it are shown. Two rooms may
// form a double room, hit as one area while a patient is dragged.
//
// The ward creates one room per room record, links the pairs, updates every
// room each frame and tells it whether the pointer lights or highlights it.
#pragma once

#include "Game/IInfirmaryPetRoom.h"
#include "World/TRoomBase.h"

#include <memory>
#include <string>
#include <vector>

class TInfirmaryPatient;
class TCharacter;
class TInfirmaryProgressBar;
class TInfirmaryRequest;
struct TInfirmaryRoomConfig;

namespace Vela {
struct TGraphNode;
}

class TInfirmaryRoom : public TRoomBase, public IInfirmaryPetRoom {
public:
    using ClipPtr = std::shared_ptr<Vela::Clip>;
    using NodePtr = std::shared_ptr<Vela::TGraphNode>;

    // The bar counts as full from this value on; a deferred bubble then shows.
    static constexpr float kServiceDone = 0.99f;
    // A tutorial step's action that ends it when a request's bubble shows
    // over a room's bed: this, then the room's spot ("BubbleAtRoom01Def").
    static constexpr char kTutorialBubbleAction[] = "BubbleAt";

    static std::shared_ptr<TInfirmaryRoom> Create(const std::shared_ptr<IGame>& game,
                                                  const std::shared_ptr<TInfirmaryRoomConfig>& config);

    // Base behaviour, then the masks follow. An occupant other than the
    // patient given to SetPatient forgets that patient.
    void SetOccupant(const std::shared_ptr<void>& occupant) override;
    void Update(float seconds) override;
    // Within the record's Width x Height.
    bool HitTestLocal(int x, int y) override;
    // This room's area or its pair's: a double room is hit as one.
    bool HitTestFullLocal(int x, int y) override;

    virtual void ShowProgressBar(bool show);
    virtual bool IsProgressBarActive() const;
    virtual void SetLit(bool lit);
    virtual bool IsLit() const { return mLit; }
    virtual void SetHighlighted(bool highlighted);
    virtual bool IsHighlighted() const { return mHighlighted; }
    // A visiting pet (a character) tells the occupant, unless the occupant owns it.
    void SetPet(const std::shared_ptr<TCharacter>& pet) override;
    std::shared_ptr<TCharacter> GetPet() const override { return mPet; }
    bool AreDoorsClosed() const override { return TRoomBase::AreDoorsClosed(); }
    // A patient lying in the room whose running request, if any, is for a
    // thing the nurse carries (a pet would get in the way of anything else).
    bool CanPatientTakePet() const override;
    virtual void PlaySiren();
    virtual bool IsAlarmActive() const;
    virtual bool Load(const std::shared_ptr<TInfirmaryRoom>& self, const std::shared_ptr<IGame>& game,
                      const std::shared_ptr<TInfirmaryRoomConfig>& config);

    // The occupant as a patient: SetOccupant with the patient, remembered typed.
    void SetPatient(const std::shared_ptr<TInfirmaryPatient>& patient);
    std::shared_ptr<TInfirmaryPatient> GetPatient() const;

    NodePtr GetDefinition() const { return mDefinitionNode; }
    NodePtr GetVisitorNode() const { return mVisitorNode; }
    ClipPtr GetVisitorClip() const override { return mVisitorClip; }
    ClipPtr GetPatientClip() const { return mPatientClip; }
    ClipPtr GetStandClip() const { return mStandClip; }
    ClipPtr GetHealthClip() const { return mHealthClip; }
    ClipPtr GetRequestClip() const { return mRequestClip; }
    ClipPtr GetItemClip() const { return mItemClip; }
    std::shared_ptr<TInfirmaryProgressBar> GetProgressBar() const { return mProgressBar; }
    std::shared_ptr<TInfirmaryProgressBar> GetAlarmBar() const { return mAlarmBar; }

    std::shared_ptr<TInfirmaryRoom> GetPairRoom() const { return mPairRoom.lock(); }
    // Unlinks the old pair on both sides, links the new one on both sides.
    void SetPairRoom(const std::shared_ptr<TInfirmaryRoom>& room);

    bool HasFlowers() const { return mFlowers; }
    void ShowFlowers(bool show);

    bool HasWaterSplash() const { return mWaterSplash != nullptr; }
    ClipPtr GetWaterSplash() const { return mWaterSplash; }
    // One splash per room: an earlier one is taken away first.
    void CreateWaterSplash();
    void RemoveWaterSplash();

    // Deferred: the bubble appears once the service bar has filled.
    void ShowRequest(const std::shared_ptr<TInfirmaryRequest>& request, bool deferred);
    void HideRequest(const std::shared_ptr<TInfirmaryRequest>& request);
    std::shared_ptr<TInfirmaryRequest> GetShownRequest() const { return mShownRequest.lock(); }
    bool IsRequestPending() const { return mRequestPending; }

    void RefreshMasks();
    // From the room clip's name "RoomNN"; -1 when those are not digits.
    int GetNumber() const;
    // From the definition node's name "FloorNN..."; -1 without one.
    int GetDefinitionNumber() const;
    int GetRoomType() const;
    std::shared_ptr<TInfirmaryRoomConfig> GetRoomConfig() const;

private:
    void ShowPendingRequest();
    // A shown tip that waits for a bubble over this room's bed (its action
    // kTutorialBubbleAction + the room's spot) ends once the bubble is there,
    // so that the next tip may speak of it.
    void EndTutorialStepOnBubble();
    void FireRequestParticle(const char* particle);
    void PlaySound(const char* sound);
    float ShownRequestValue(bool alarm) const;

    ClipPtr mRequestClip;
    std::vector<ClipPtr> mHiddenRequestChildren;
    ClipPtr mPatientClip;
    ClipPtr mStandClip;
    ClipPtr mHealthClip;
    ClipPtr mVisitorClip;
    ClipPtr mItemClip;
    bool mFlowers = false;
    ClipPtr mWaterSplash;
    NodePtr mDefinitionNode;
    NodePtr mVisitorNode;
    std::weak_ptr<TInfirmaryRoom> mPairRoom;
    std::weak_ptr<TInfirmaryRequest> mShownRequest;
    std::shared_ptr<TInfirmaryProgressBar> mProgressBar;
    std::shared_ptr<TInfirmaryProgressBar> mAlarmBar;
    ClipPtr mDarkMask;
    ClipPtr mBrightMask;
    bool mLit = false;
    bool mHighlighted = false;
    std::shared_ptr<TCharacter> mPet;
    ClipPtr mOverObject;
    bool mRequestPending = false;
    std::weak_ptr<TInfirmaryPatient> mPatient;
};
