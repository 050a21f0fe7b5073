// A patient of the ward: a customer that arrives, waits at a reception desk,
// is dragged by the player into a room, raises requests the nurse serves,
// and leaves healed or out of patience.
//
// States (EPatientState) change only through SetState, which runs each
// state's entry effects. Requests come one at a time from the patient's
// request list; a request's service countdown drives the patience meter, and
// special requests take the patient out of bed (roaming, heal, scream). The
// patient's clips are trees: animation clip -> mood ("Angry", "Irritated",
// "Normal") -> lying pose (named after the room type), each level optional.
//
// The patient reaches the world through IInfirmaryWard (its game) and the
// paramedic that carries it through IWardParamedic. Sequence steps take a
// continuation last and call it when their work is done.
#pragma once

#include "Engine/Config/TRequestConfig.h"
#include "World/TCustomer.h"

#include <deque>
#include <functional>
#include <memory>
#include <string>

class IInfirmaryWard;
class TInfirmaryPet;
class TInfirmaryRequest;
class TInfirmaryRoom;
class TRequest;
struct TInfirmaryPatientConfig;

enum class EPatientState {
    Reception = 0,
    Surgery = 1,
    Visitor = 2,
    InRoom = 3,
    Moved = 4,
    Healed = 5,
    Roaming = 6,
    HealPrepare = 7,
    HealWait = 8,
    Scream = 9,
    Paired = 10,
};

class TInfirmaryPatient : public TCustomer {
public:
    enum RequestType {
        kLaundry = 3,
        kSurgery = 5,
        kVisitor = 6,
        kReception = 7,
        kLaundryOut = 8,
        kBucket = 12,
        kAdhd = 13,
        kHeal = 14,
        kScream = 15,
        kIceCream = 16,
        kPet = 17,
        kHeart = 18,
    };

    static constexpr int kInitialPatience = 3;
    // Pause between the last request and the final state change, and between two tries to call a visitor.
    static constexpr float kEndOfStayDelay = 2.5f;
    // Service time of a heal request before the patient waits for the nurse.
    static constexpr float kHealPrepareTime = 2.0f;
    static constexpr float kReceptionRequestDelay = 0.05f;
    // Without an animated image the cure animation counts as this long.
    static constexpr float kCureAnimationTime = 3.5f;

    // Empty when the initialisation fails.
    static std::shared_ptr<TInfirmaryPatient> Create(const std::shared_ptr<IGame>& game, const ClipPtr& clip,
                                                     const std::shared_ptr<TInfirmaryPatientConfig>& config);
    ~TInfirmaryPatient() override;

    void Update(float seconds) override;
    // Also lets go of the requests, escort and pet, whose callbacks hold the patient.
    void DropCallbacks() override;
    void ShowAnimationClip(const ClipPtr& clip) override;
    void HideAnimationClip(const ClipPtr& clip) override;
    ClipPtr ResolveAnimationClip(const ClipPtr& clip) const override;
    void SetReceptionSlot(const std::shared_ptr<TReceptionSlot>& slot) override;
    // Shows the reception request and asks for a paramedic to wheel the
    // patient into its assigned room.
    void MoveToWaitPoint() override;
    void LeaveReception() override;
    void PickFromReception(const std::shared_ptr<TCharacter>& paramedic, Function continuation) override;
    virtual bool InitPatient(const std::shared_ptr<TInfirmaryPatient>& self, const std::shared_ptr<IGame>& game,
                             const ClipPtr& clip, const std::shared_ptr<TInfirmaryPatientConfig>& config);
    // The customer's trace line, logged as the patient's own: every message of
    // a patient names the patient's source, so the log can be filtered by it.
    void Trace(int level, const TCharacter* character, const char* format, ...) const
        __attribute__((format(printf, 4, 5)));

    // State.
    // (GetState and SetState(int, int) of the character are its animation state.)
    using TCharacter::SetState;
    EPatientState GetPatientState() const { return mPatientState; }
    void SetState(EPatientState state);
    void ApplyStatePose(EPatientState state);

    // Accessors.
    std::shared_ptr<TInfirmaryRoom> GetRoom() const { return mRoom.lock(); }
    std::shared_ptr<TInfirmaryPatient> GetPairedPatient() const { return mPartner.lock(); }
    void SetPairedPatient(const std::shared_ptr<TInfirmaryPatient>& partner) { mPartner = partner; }
    std::shared_ptr<TInfirmaryRequest> GetCurrentRequest() const { return mCurrentRequest; }
    // What the patient asks for: its own request, or for the passive half of a
    // pair (state Paired) the active partner's, which the pair shares; a click
    // on the passive half's room is taken to the partner's room.
    std::shared_ptr<TInfirmaryRequest> GetEffectiveRequest() const;
    bool IsHighlighted() const { return mHighlighted; }
    void SetHighlighted(bool highlighted);
    bool IsVisitorPending() const { return mVisitorPending; }
    void MarkCaught() { mCaught = true; }
    bool IsCaught() const { return mCaught; }
    bool IsInWheelchair() const { return mInWheelchair; }
    void ClearWheelchairFlag() { mInWheelchair = false; }
    bool WasPatienceRaised() const { return mPatienceRaised; }
    void SetPatienceRaised() { mPatienceRaised = true; }
    NodePtr GetRoamTarget() const { return mRoamTarget; }
    float GetRoamTimer() const { return mRoamTimer; }
    bool HasLeft() const { return mStayOver; }
    bool GetSecondaryFlag() const { return mTransportStarted; }
    std::shared_ptr<TInfirmaryPet> GetOwnPet() const { return mPet; }
    const std::deque<TRequestConfig>& GetRequestList() const { return mRequestList; }
    std::shared_ptr<TInfirmaryPatientConfig> GetPatientConfig() const;
    // The game as the ward; empty outside a ward.
    std::shared_ptr<IInfirmaryWard> GetWorld() const;

    // Clip choice.
    static std::string GetMoodName(int level);
    ClipPtr ResolveMoodClip(const ClipPtr& clip, int level) const;
    ClipPtr ResolvePoseClip(const ClipPtr& clip) const;

    // End of the stay.
    void LeaveLaundry();
    void HideFigure();
    void DismissPet();

    // Room assignment and steps.
    void AssignRoom(const std::shared_ptr<TInfirmaryRoom>& room);
    void EnterRoom(const std::shared_ptr<TCharacter>& paramedic, Function continuation);
    void LeaveRoom(const std::shared_ptr<TCharacter>& paramedic, Function continuation);
    void OpenDoors(Function continuation);
    void CloseDoors(Function continuation);
    static void VacateRoom(const std::shared_ptr<TCharacter>& character, Function continuation,
                           const std::shared_ptr<TInfirmaryPatient>& patient);
    void ReleaseCharacter(const std::shared_ptr<TCharacter>& character, Function continuation);
    void CancelRequest(Function continuation);
    void CancelRequestOfType(int type, Function continuation);

    // Requests.
    std::shared_ptr<TInfirmaryRequest> CreateRequest(int type, float delay);
    void SetCurrentRequest(const std::shared_ptr<TInfirmaryRequest>& request);
    void NewRequest(int type, float delay);
    void FinishAndRequest(int type, float delay);
    void RequeueAndRequest(int type, float delay);
    void ScheduleStateChange();
    void OnPetArrived(const std::shared_ptr<TCharacter>& pet);
    void CompleteVisitorRequest();
    void ChangeNeighboursPatience(int delta);
    NodePtr GetRoomDefNode() const;
    NodePtr PickRoamNode(const NodePtr& avoid) const;

    // Roaming.
    void ReturnToRoom();
    void OnReturnedToRoom();

    // Errands. Each is re-entered with the staff character the world hands
    // over; a patient that is leaving (Moved or Healed) turns every queued
    // errand away without keeping the character. An errand that cannot be
    // built (nodes or places missing) releases its characters and puts the
    // patient back where it was.
    void TransportToRoom(const std::shared_ptr<TCharacter>& paramedic);
    // Needs a paramedic and a doctor, asked for one after the other.
    void CallToSurgery(const std::shared_ptr<TCharacter>& paramedic, const std::shared_ptr<TCharacter>& doctor);
    // True when a visitor came and the visit started.
    bool CallVisitor(const std::shared_ptr<TCharacter>& visitor);
    // Replaces the request list with the customer record's (a pair's requests).
    void JoinPair(const std::string& recordName);
    bool IsLeaving() const
    {
        return mPatientState == EPatientState::Moved || mPatientState == EPatientState::Healed;
    }

    void RecallCharacter(const std::shared_ptr<TCharacter>& character, const NodePtr& node, Function continuation);
    void MoveCharacterToLayer(const std::shared_ptr<TCharacter>& character, const ClipPtr& layer,
                              Function continuation);
    void ShowRequestProgress(float seconds, Function continuation);
    void OpenSurgeryRoom(Function continuation);
    void CloseSurgeryRoom(Function continuation);
    void EnterSurgeryRoom(const std::shared_ptr<TCharacter>& paramedic, Function continuation);
    void LeaveSurgeryRoom(const std::shared_ptr<TCharacter>& paramedic, Function continuation);
    void StartSurgery(Function continuation);
    void HideSurgeryProgress(Function continuation);
    void WaitForLaundry(Function continuation);
    void ParkRequestForLaundry();
    void RestoreParkedRequest(const std::shared_ptr<TInfirmaryRequest>& request);
    std::shared_ptr<TInfirmaryRequest> GetParkedRequest() const { return mParkedRequest; }
    std::shared_ptr<TCharacter> GetEscort() const { return mEscort; }

    // Leaving with a paramedic: from the room, or from the reception desk
    // while the transport into the room has not begun. Without a paramedic
    // the world is asked for one.
    void LeaveInfirmary(const std::shared_ptr<TCharacter>& paramedic);

private:
    void OnNewRequest(const std::shared_ptr<TRequest>& request);
    void OnRequestShown(const std::shared_ptr<TRequest>& request);
    void OnRequestHidden(const std::shared_ptr<TRequest>& request);
    void OnRequestCancelled(const std::shared_ptr<TRequest>& request);
    void OnRequestFinished(const std::shared_ptr<TRequest>& request);
    void UpdateNeeds(const std::shared_ptr<TRequest>& request);
    void PatienceStep(const std::shared_ptr<TRequest>& request);
    void ReturnToBedAfterEpisode();
    void LeaveBedFor(EPatientState state, int animationState);
    void EnterMoved(EPatientState oldState);
    void EnterHealed(EPatientState oldState);
    void EnterPaired();
    void PropagateToPartner(EPatientState oldState, EPatientState state);
    // The patient's room, or the ward's surgery room.
    void MoveRoomDoors(bool surgeryRoom, bool open, Function continuation);
    void AbandonSurgery(const std::shared_ptr<TCharacter>& paramedic, const std::shared_ptr<TCharacter>& doctor,
                        const char* reason);
    void LeaveWithEscort(const std::shared_ptr<TCharacter>& escort, const NodePtr& entrance);
    void MoveClipTo(const ClipPtr& layer);
    void RestoreHomeLayer();
    void PlaySound(const char* sound) const;
    bool IsTutorialStepShown() const;
    float ServiceTimeFactor() const;
    void SelectAnimationBranch(const ClipPtr& clip, ClipPtr& chosen) const;
    void RoamStep();
    std::shared_ptr<TInfirmaryPatient> Self() const;
    void AbandonTransport(const std::shared_ptr<TCharacter>& paramedic, const char* reason);
    // The room the player dropped the patient on before she was carried
    // there: its bubble hidden, the room free again for the next patient.
    void GiveUpAssignedRoom();

    EPatientState mPatientState = EPatientState::Reception;
    std::weak_ptr<TInfirmaryRoom> mRoom;
    std::deque<TRequestConfig> mRequestList;
    std::weak_ptr<Vela::Clip> mHomeLayer;
    std::shared_ptr<TInfirmaryRequest> mCurrentRequest;
    std::shared_ptr<TInfirmaryRequest> mParkedRequest;
    bool mTransportStarted = false;
    bool mInWheelchair = false;
    bool mStayOver = false;
    bool mPatienceRaised = false;
    std::shared_ptr<TCharacter> mEscort;
    float mRoamTimer = 0.0f;
    NodePtr mRoamTarget;
    bool mCaught = false;
    Vela::VelaVector2 mMeterHome;
    bool mVisitorPending = false;
    Function mVisitorContinuation;
    std::shared_ptr<TInfirmaryPet> mPet;
    bool mReplacingRequest = false;
    std::weak_ptr<TInfirmaryPatient> mPartner;
    bool mHighlighted = false;
    // Sends the doctor of a surgery errand back while the operation has not
    // begun; set while such an errand runs.
    Function mSurgeryAbort;
    // A visitor came but the level lacks the places for a visit.
    bool mVisitImpossible = false;
};
