// One shift of play on the ward: it owns every actor, place, queue and
// counter of the running level. The level screen creates it, updates it once
// per frame and forwards the player's input to it; actors and rooms hold it
// weakly and reach it through IGame and IInfirmaryWard.
//
// The object is one class written over several files, one per concern:
//   TInfirmaryImpl.cpp            construction, reset, tear-down, small answers
//   TInfirmaryImplState.cpp       the level state machine and its waits
//   TInfirmaryImplPlay.cpp        the play state's per-frame tick
//   TInfirmaryImplBuild.cpp       building the ward from the level scene
//   TInfirmaryImplSpots.cpp       spots, action entry, clip moves
//   TInfirmaryImplActions.cpp     the nurse's action queue and its markers
//   TInfirmaryImplDeliveries.cpp  item sources and deliveries
//   TInfirmaryImplMouse.cpp       dragging, catching and clicking on the ward
//   TInfirmaryImplSchedule.cpp    patient arrivals, pairing, staff jobs
//   TInfirmaryImplScoring.cpp     points, hearts, combos, goals
//   TInfirmaryImplPanels.cpp      briefing, summary and expert offer
//   TInfirmaryImplHud.cpp         HUD texts and movable effects
// Its state is public so that those parts, and tests that build a ward piece
// by piece, reach it without a wall of accessors.
#pragma once

#include "Base/Math/VelaVector2.h"
#include "Game/TInfirmary.h"

#include <deque>
#include <functional>
#include <list>
#include <map>
#include <memory>
#include <string>
#include <vector>

class TApplication;
class TElevator;
class TGameBase;
class TInfirmaryAirConditioner;
class TInfirmaryAmbulance;
class TInfirmaryConfig;
class TInfirmaryDepartment;
class TInfirmaryDoctor;
class TInfirmaryHelicopter;
class TInfirmaryIntruder;
class TInfirmaryNurse;
class TInfirmaryParamedic;
class TInfirmaryPatient;
class TInfirmaryPet;
class TInfirmaryPointEffect;
class TInfirmaryRoom;
class TInfirmarySurgeryRoom;
class TInfirmaryVisitor;
struct TLevelConfig;
class TMenuManager;
class TPatience;
class TReception;
class TRequest;
class TTutorial;

namespace Vela {
class Clip;
class Scene;
class TButton;
class TCommandManager;
struct TGraphNode;
} // namespace Vela

namespace EInfirmaryState {
enum TYPE {
    kNone = 0,
    kStartLevel = 1,
    kPlay = 2,
    kPaused = 3,
    kShiftEnd = 4,
    kUpgradeShop = 5,
    kClinic = 6,
};
}

class TInfirmaryImpl : public TInfirmary {
public:
    using ClipPtr = std::shared_ptr<Vela::Clip>;
    using NodePtr = std::shared_ptr<Vela::TGraphNode>;
    using ButtonPtr = std::shared_ptr<Vela::TButton>;
    using Handler = std::function<void()>;

    // One queued nurse action.
    struct TPlayerAction {
        std::string mSpotName;
        ClipPtr mMarker;
        std::weak_ptr<Vela::TButton> mSpotButton;
        Vela::VelaVector2 mPosition;
        Handler mStart;
        bool mCanceled = false;
    };

    // One entry of the patient schedule.
    struct TInfirmaryPatientInfo {
        int mNumber = 0;
        float mTime = 0.0f;
        std::string mCustomerName;
        std::string mTemplate;
        int mArrivalIndex = 0;
        bool mInDelivery = false;
    };

    // A timed straight-line movement of a clip, driven by the command manager.
    struct TClipMove {
        Vela::VelaVector2 mStep;
        ClipPtr mClip;
        Vela::VelaVector2 mTarget;
        float mDuration = 0.0f;

        void Start(const ClipPtr& clip, const Vela::VelaVector2& target, float duration);
        void Step(float seconds);
    };

    // ---- construction, reset, tear-down (TInfirmaryImpl.cpp)
    // A world for the screen; empty when the level cannot be built (the reason is logged).
    static std::shared_ptr<TInfirmaryImpl> Create(const std::shared_ptr<TGameBase>& owner);
    TInfirmaryImpl();
    ~TInfirmaryImpl() override;
    void AttachOwner(const std::shared_ptr<TGameBase>& owner);
    void AttachSelf(const std::shared_ptr<TInfirmaryImpl>& self);
    void ResetLevelState();
    void EndLevel();
    int GetState() const { return mState; }
    int GetTotalPoints() const;
    std::shared_ptr<TInfirmaryRoom> FindRoomByNumber(int number) const;
    std::shared_ptr<TInfirmarySurgeryRoom> GetSurgeryRoomImpl() const { return mSurgeryRoom; }
    void NotifyAirConditionerState(bool working);
    void OnDepartmentCombo(const std::shared_ptr<TInfirmaryDepartment>& department);
    // Opens a new level screen for the same stage in place of this one.
    void RestartLevel() override;
    // The nearest screen below the level screen that a change can return to; kIdNone when none.
    int FindScreenBelowOwner(const TMenuManager& menus) const;
    // The level screen's scene; empty without a screen.
    std::shared_ptr<Vela::Scene> GetScene() const;
    // The level screen's application and menu manager; empty without them.
    std::shared_ptr<TApplication> GetApplication() const;
    std::shared_ptr<TMenuManager> GetMenus() const;
    bool IsEndless() const;
    // Set while a blocking dialog or menu lies above the level screen.
    bool IsScreenDisabled() const;
    void ReportWorldEvent(const std::string& name, const std::string& parameters);
    void PlayWorldSound(const std::string& soundId);
    // Cuts the continuations by which characters hold themselves (and the ward).
    void DropCharacterCallbacks();

    // IGame.
    std::shared_ptr<TGameBase> GetOwnerScreen() override;
    std::shared_ptr<TConfig> GetConfig() override;
    std::shared_ptr<TPlayerCharacter> GetPlayer() override;
    std::shared_ptr<TTutorial> GetTutorial() override;
    std::shared_ptr<Vela::TCommandManager> GetCommandManager() override;
    std::shared_ptr<TElevator> GetElevator(int index) override;
    void SetHandler(int key, std::shared_ptr<void> object) override;
    void ReleaseObject(std::shared_ptr<void> object) override;
    void ShowInGameMenu() override;
    void AddPoints(int points) override;
    void AddHearts(int hearts) override;
    void RequestUpgradeShop() override;
    void RequestShiftEnd() override;

    // IInfirmaryWard.
    void SpawnMovableEffect(const std::string& particle, const std::shared_ptr<TInfirmaryPatient>& source,
                            const Vela::VelaVector2& target, float value) override;
    void SpawnMovableEffect2(const std::string& particle, const std::shared_ptr<TInfirmaryPatient>& source,
                             const std::shared_ptr<TInfirmaryPatient>& target, float value) override;
    void AwardFlowersPoints(int count, float x, float y) override;
    void OnPatientHealed(const std::shared_ptr<TInfirmaryPatient>& patient) override;
    void OnPatientMoved(const std::shared_ptr<TInfirmaryPatient>& patient) override;
    std::vector<std::shared_ptr<TInfirmaryRoom>> CollectRoomItems(int definitionNumber) override;
    bool HasRoom(int number) const override;
    std::shared_ptr<IInfirmaryPetRoom> FindPetRoom(int number) const override;
    std::shared_ptr<TRoomBase> GetSurgeryRoom() const override;
    std::shared_ptr<TInfirmaryDoctor> GetDoctor(int index) const override;
    void RequestParamedic(CharacterFunction function) override;
    void RequestDoctor(CharacterFunction function) override;
    bool CallVisitor(VisitorFunction function) override;
    void RegisterRequest(const std::string& name, const std::shared_ptr<TRequest>& request) override;
    float GetPatienceModifier() override;
    bool WasActionQueueCleared() const override { return mActionQueueCleared; }
    void ResetActionQueueCleared() override { mActionQueueCleared = false; }

    // ---- level state machine (TInfirmaryImplState.cpp)
    void SetState(EInfirmaryState::TYPE state);
    void Update(float seconds);
    void OnEnterStartLevel();
    void UpdateStartLevel(float seconds);
    void OnEnterPlay(int stateLeft);
    void UpdatePaused(float seconds);
    void OnEnterShiftEnd();
    void UpdateShiftEnd(float seconds);
    void OnEnterUpgradeShop();
    void OnLeaveUpgradeShop();
    void OnEnterClinic();
    void OnLeaveClinic();
    void UpdateWaitResume(float seconds);
    // The common wait of the dialog states: true when the state's action may run.
    bool WaitForDialog();
    // Hands the call to the command manager to run at a later update.
    void Post(Handler call, float delay = 0.0f);
    // Unpauses, a moment after play first begins, the particles of the ward's spots.
    void StartSpotParticles();
    // Moves the nurse's points into the banked points and the profile's upgrade budget.
    void BankNursePoints();

    // ---- play tick (TInfirmaryImplPlay.cpp)
    void UpdatePlay(float seconds);
    // The shift runs in endless mode (the configuration was loaded for it).
    bool IsEndlessShift() const;
    // The first value of the bought level of the item record of that name; 1 without one.
    float GetUpgradeFactor(const std::string& recordName) const;
    // The rate at which a patient's active request runs under the bought upgrades (below 1: slower).
    float GetRequestTimeFactor(const std::shared_ptr<TRequest>& request) const;
    void CelebrateGoals();
    void UpdateRequests(float seconds);
    void UpdatePatients(float seconds);
    // Career: the ward is empty, no laundry is in the cart, and the schedule is done or the
    // overtime is past its grace; or, whatever is left, the overtime is past its longest.
    // Endless: the ward's health is gone.
    bool IsShiftOver() const;
    // A character that cannot reach its goal (a patient whose way out is blocked)
    // must not keep the shift open for ever: this far past the clock it ends.
    static constexpr float kLongestOvertime = 120.0f;
    void SortCharactersForDrawing();

    // ---- level build (TInfirmaryImplBuild.cpp)
    // Throws std::runtime_error (with the reason) for a level a shift cannot run on.
    void InitLevel();
    void BuildSchedule(const TLevelConfig& stage);
    // Every schedule entry arrives at a desk the ward has.
    void CheckScheduleDesks() const;
    // Every character can walk the ward and leave it: the graphs lost no node
    // and link only to nodes, every shaft node of this stage names a floor of
    // an elevator the ward has, and every speed (walking, lift, doors, under
    // every upgrade level) is a positive number, and every room of the stage
    // can be left (CheckRoomsCanBeLeft). Runs once the rooms are built.
    void CheckWardCanBeWalked();
    // Each room has its "Def" node; from every "Paramedic" node on the floor
    // of each of its "Def" nodes that node can be reached, and from it every
    // "Entrance".
    void CheckRoomsCanBeLeft() const;
    // The same for every place of every desk, from the ground floor's
    // "Paramedic" nodes. Runs once the desks are built.
    void CheckDesksCanBeLeft() const;
    // Refuses the level unless a paramedic can walk from every one of
    // `starts`, the "Paramedic" nodes on `floor` (at least one), to `target`,
    // and from there to every one of `entrances` (at least one); `what` names
    // the place in the reason.
    void CheckWayOut(const std::string& what, const NodePtr& target, const std::string& floor,
                     const std::vector<NodePtr>& starts, const std::vector<NodePtr>& entrances) const;
    void BuildStaff(const Vela::Clip& characters);
    void BuildRooms();
    void BuildDepartments();
    void BuildSpotButtons();
    // Binds the button's clicks to the spot's action; the first button of a spot is its entry in the map.
    void AddSpotButton(const std::string& spot, const ButtonPtr& button);

    // ---- spots and action entry (TInfirmaryImplSpots.cpp)
    void AddAction(const std::string& spotName, const std::weak_ptr<Vela::TButton>& button,
                   const Vela::VelaVector2* position);
    void AddActionAtCharacter(const std::string& prefix, const std::string& suffix,
                              const std::shared_ptr<TCharacter>& character, const NodePtr& node);
    NodePtr FindSceneObjectImpl(const std::string& id) const;
    NodePtr FindSceneObjectByName(const std::string& name) const;
    void ScheduleClipMove(const ClipPtr& clip, const Vela::VelaVector2& from, const Vela::VelaVector2& to,
                          float seconds);
    // A tutorial step is on screen (active and not hidden).
    bool IsTutorialStepShown() const;
    // Whether the shown tutorial step asks for this spot (a room counts for its twin too).
    bool TutorialAcceptsSpot(const std::string& spotName) const;

    // ---- player action queue (TInfirmaryImplActions.cpp)
    void PopActionQueue(Handler handler);
    void ClearActionQueue();
    void FlushActionQueue();
    bool ToggleActionAtMouse();
    void LayoutActionMarkers();
    void OnPatientSpotReached(const std::shared_ptr<TInfirmaryPatient>& patient);
    void OnIntruderSpotReached(const std::shared_ptr<TInfirmaryIntruder>& intruder);
    void OnAdhdSpotReached(const std::shared_ptr<TInfirmaryPatient>& patient);
    // Appends a record for a spot whose handler and node are known: marker, sound, layout.
    void AppendAction(const std::string& spotName, const std::weak_ptr<Vela::TButton>& button,
                      const Vela::VelaVector2& position, const NodePtr& node, Handler handler);
    // A copy of "_library.RequestQueueTemplate" under "RequestQueue"; empty when either is missing.
    ClipPtr AddActionMarker();
    void PlayScreenSound(const std::string& soundId) const;

    // ---- item sources and deliveries (TInfirmaryImplDeliveries.cpp)
    void OnUsePharmacy();
    void OnUseSyringe();
    void OnUseClothes();
    void OnUseChart();
    void OnUseFlowerBasket();
    void OnUsePills();
    void OnUseFirstAidKit();
    void OnUseMop();
    void OnUseIceCream();
    void OnUseLaundry();
    void OnUseTrash();
    void OnUseAirConditioner();
    void OnDeliverToRoom(const std::shared_ptr<TInfirmaryRoom>& room);
    std::shared_ptr<TRequest> FindActiveRequest(const std::string& characterName) const;
    // The rooms whose definition spot has that number, in room-number order
    // (the ward's answer to its patients, CollectRoomItems).
    std::vector<std::shared_ptr<TInfirmaryRoom>> FindRoomsByDefinition(int number);
    // Reaching a spot completes the tutorial step shown for it.
    void CompleteTutorialStepAtSpot();
    void PickUpFromSource(int type);
    // The rules of a room whose patient asks for nothing.
    void ServeRoomWithoutRequest(const std::shared_ptr<TInfirmaryRoom>& room,
                                 const std::shared_ptr<TInfirmaryPatient>& patient);
    void ServeRequest(const std::shared_ptr<TInfirmaryRoom>& room, const std::shared_ptr<TInfirmaryPatient>& patient,
                      const std::shared_ptr<TRequest>& request);
    // True when one of the pills rules applied (given, or refused a second time).
    bool GivePills(const std::shared_ptr<TInfirmaryPatient>& patient);
    // Mops the room's floor; the request, when there is one, is the mop request it ends.
    void MopRoom(const std::shared_ptr<TInfirmaryRoom>& room, const std::shared_ptr<TInfirmaryPatient>& patient,
                 const std::shared_ptr<TRequest>& request);
    void DeliverCarriedItem(const std::shared_ptr<TInfirmaryRoom>& room,
                            const std::shared_ptr<TInfirmaryPatient>& patient, const std::shared_ptr<TRequest>& request);
    void AdvanceDeliveryChain(int type);
    void RecordDeliveryChain();
    // The department's points while the patient's department is in combo, else 0.
    int GetDepartmentBonus(const std::shared_ptr<TInfirmaryPatient>& patient);
    // An effect over the room: at its overlay layer, else at the room clip.
    std::shared_ptr<TInfirmaryPointEffect> SpawnDeliveryEffect(const std::shared_ptr<TInfirmaryRoom>& room);
    // The nurse shows the gesture once, then stands idle.
    void PlayNurseGesture(int state);

    // ---- mouse handling (TInfirmaryImplMouse.cpp)
    void OnMouseDown(int x, int y, int button);
    void OnMouseMove(int x, int y);
    void OnMouseUp(int x, int y, int button);
    // Highlights the lowest waiting patient under the point, no other.
    void UpdateHoverHighlight(int x, int y);
    // Puts the grabbed patient's clip back under the parent it had before the drag.
    void RestoreDraggedClip();
    // Ends the drag without a room: the patient goes back to where the drag began.
    void ReturnGrabbedPatient();
    // Every room without occupant and patient opens (or closes) its doors.
    void SetFreeRoomDoors(bool open);
    std::shared_ptr<TInfirmaryRoom> FindDropRoom(int x, int y) const;
    void SetWidgetManagerPressFlag(bool held) const;
    // A release over the character pressed before queues the nurse's trip to its target;
    // the press is forgotten either way. True when an action was queued.
    template <typename Character>
    bool QueueActionAtReleased(std::shared_ptr<Character>& pressed, const std::string& prefix, int x, int y,
                               NodePtr (Character::*target)() const);

    // ---- schedule, spawning, pairing (TInfirmaryImplSchedule.cpp)
    void SpawnDuePatients();
    void CreatePatient(const std::shared_ptr<TInfirmaryPatientInfo>& entry);
    void PairPatients();
    // The reception desk of that number; empty (and logged) when the stage has none.
    std::shared_ptr<TReception> FindArrivalDesk(int index) const;
    // Hands the entry to the vehicle of its desk, which creates the patient on arrival; without one, at once.
    void DeliverPatient(const std::shared_ptr<TInfirmaryPatientInfo>& entry);
    // Takes an entry that can never arrive out of the schedule, so that later patients still come.
    void DropScheduleEntry(const std::shared_ptr<TInfirmaryPatientInfo>& entry, const char* reason);

    // ---- scoring, hearts, combos, goals (TInfirmaryImplScoring.cpp)
    float GetGoal() const;
    float GetExpertGoal() const;
    float GetTimeLimit() const;
    int GetRequestPoints(const std::string& name) const;
    std::shared_ptr<TInfirmaryPointEffect> SpawnPointEffect(float x, float y);
    std::shared_ptr<TInfirmaryPointEffect> SpawnPointEffectAt(const Vela::VelaVector2& position);
    std::shared_ptr<TInfirmaryPointEffect> SpawnLargePointEffect(float x, float y, const std::string& templateName);
    // An effect at the clip's world position; empty without a clip.
    std::shared_ptr<TInfirmaryPointEffect> SpawnPointEffectAtClip(const ClipPtr& clip);
    // The line of a patient waiting at a desk place, her feet at `feet` and
    // her hearts' first centre at `hearts`. The places stand in a column, the
    // hearts of each over the head of the one above, so a line rising over
    // her would cover the patients waiting above her (and, from the lowest
    // place, the counters' labels beside it): it rises at her hearts' height,
    // kept left of them and so of the whole column.
    // A doctor resting beside the column (waiting for an operation) stands in
    // that line's way too: it keeps left of him as well.
    std::shared_ptr<TInfirmaryPointEffect> SpawnDeskLineEffect(const Vela::VelaVector2& feet,
                                                               const Vela::VelaVector2& hearts);
    // The lines of a patient healed where she stands, `at`: for one of a pair
    // (her partner standing at `partner`) the pair's bonus first, then
    // "Patient healed". The two patients of a pair are healed together in
    // rooms side by side, so their lines rise together: those of the patient
    // on the right rise above her partner's.
    std::shared_ptr<TInfirmaryPointEffect> SpawnHealedEffect(const Vela::VelaVector2& at,
                                                             const Vela::VelaVector2* partner);
    std::shared_ptr<TInfirmaryDepartment> FindDepartmentForPatient(const std::shared_ptr<TInfirmaryPatient>& patient);
    int CheckDepartmentCombo(const std::shared_ptr<TInfirmaryPatient>& patient);
    bool CanBuyUpgrade() const;

    // ---- briefing, summary, expert offer (TInfirmaryImplPanels.cpp)
    void ShowBriefingPanel();
    void ShowEndOfShiftPanel();
    void OfferExpertMode();
    // Goes back below this shift's level screen, for the screen the summary's
    // continue action opens next; false without a menu manager.
    bool LeaveLevelScreen(const std::shared_ptr<TMenuManager>& manager) const;

    // ---- HUD and movable effects (TInfirmaryImplHud.cpp)
    void UpdateHud();
    static std::string FormatTime(float seconds);
    void PlayVictoryEffect(const std::shared_ptr<Vela::Scene>& scene);
    // A copy of the library clip, numbered by the counter, flown from one point to the other.
    void FlyMovableEffect(const std::string& templateName, const Vela::VelaVector2& from, const Vela::VelaVector2& to,
                          float seconds, int& counter);

    // ---- state (see the owning files above for who fills and reads what)
    int mState = EInfirmaryState::kNone;
    // Updates the dialog states wait before they look at the screen again (-1: none).
    int mCountdown = -1;
    std::weak_ptr<TGameBase> mOwner;
    float mTimeLeft = 0.0f;
    float mElapsedTime = 0.0f;
    std::map<std::wstring, ButtonPtr> mSpotButtons;
    std::deque<TPlayerAction> mActionQueue;
    std::map<int, std::shared_ptr<TInfirmaryRoom>> mRooms;
    std::vector<std::shared_ptr<TElevator>> mElevators;
    std::list<std::shared_ptr<TInfirmaryPatientInfo>> mSchedule;
    std::vector<std::shared_ptr<TInfirmaryParamedic>> mParamedics;
    std::vector<std::shared_ptr<TInfirmaryPatient>> mPatients;
    std::vector<std::shared_ptr<TInfirmaryVisitor>> mVisitors;
    std::vector<std::shared_ptr<TInfirmaryDoctor>> mDoctors;
    std::vector<std::shared_ptr<TInfirmaryIntruder>> mIntruders;
    std::vector<std::shared_ptr<TInfirmaryPet>> mPets;
    std::vector<std::shared_ptr<TInfirmaryDepartment>> mDepartments;
    std::shared_ptr<TInfirmarySurgeryRoom> mSurgeryRoom;
    std::vector<std::shared_ptr<TReception>> mReceptionDesks;
    std::shared_ptr<TInfirmaryHelicopter> mHelicopter;
    std::shared_ptr<TInfirmaryAmbulance> mAmbulance;
    std::shared_ptr<TInfirmaryAirConditioner> mAirConditioner;
    std::shared_ptr<TInfirmaryNurse> mNurse;
    std::shared_ptr<TInfirmaryConfig> mConfig;
    std::shared_ptr<TTutorial> mTutorial;
    ClipPtr mEndOfShiftClip;
    std::deque<CharacterFunction> mParamedicJobs;
    std::deque<CharacterFunction> mDoctorJobs;
    std::shared_ptr<TPatience> mHealthMeter;
    std::shared_ptr<Vela::TCommandManager> mCommandManager;
    std::shared_ptr<TInfirmaryIntruder> mClickedIntruder;
    std::shared_ptr<TInfirmaryPatient> mCaughtRoamingPatient;
    std::shared_ptr<TInfirmaryPatient> mGrabbedPatient;
    Vela::VelaVector2 mDragStart;
    Vela::VelaVector2 mDragOffset;
    ClipPtr mSavedParent;
    ClipPtr mDraggedPatientClip;
    std::map<std::string, std::list<std::shared_ptr<TRequest>>> mRequests;
    std::vector<ButtonPtr> mHiddenButtons;
    int mLastDeliveredItemType = -1;
    int mDeliveryChain = 0;
    bool mGoalReached = false;
    bool mExpertReached = false;
    bool mShiftEnded = false;
    bool mActionQueueCleared = false;
    float mSpawnOffset = 0.0f;
    int mHealedPatients = 0;
    int mMovedPatients = 0;
    int mHeartsEarned = 0;
    int mLongestDeliveryChain = 0;
    std::list<std::shared_ptr<TInfirmaryPointEffect>> mPointEffects;
    int mBankedPoints = 0;
    bool mPlaySetUpDone = false;
    bool mExpertOfferPending = false;
    // The shift end is entered once per world, whoever asks for it.
    bool mShiftEndEntered = false;
    // The level key the configuration writes its upgrades back under, taken when the level is built.
    std::string mLevelKey;
    // action queue: counts the markers made, so every marker's name is its own.
    int mMarkerSerial = 0;
    // world: set once the level has ended, so that it ends only once.
    bool mEnded = false;
    // level build: spot buttons beyond the first of their spot, removed with the others.
    std::vector<ButtonPtr> mExtraSpotButtons;
    // state machine: a shift end asked for during a break, entered when the break is over.
    bool mShiftEndDeferred = false;
    // Hears every event the world reports (tests, diagnostics).
    std::function<void(const std::string&, const std::string&)> mEventSink;
    // panels: the shift's result went into the profile (once per world), with the hearts it moved there.
    bool mShiftRecorded = false;
    bool mShiftWon = false;
    int mRecordedHearts = 0;
    // panels: the summary's continue or retry has moved the game on; later presses are ignored.
    bool mShiftLeft = false;
    // panels: numbers of the next copies of the two kinds of movable effect.
    int mMovableEffectCount = 0;
    int mMovableEffect2Count = 0;
};
