/*
 * Builds a level's infirmary world from the scene and the level file, and refuses the level by
 * throwing when a shift could not be played. InitLevel resets the counters, reads the stage and
 * its schedule, then makes the nurse, elevators, staff, rooms, departments, reception desks,
 * vehicles and clickable ward spots. The walkability checks run between these steps, because each
 * one needs what the steps before it built. Room and scene spots all pass through AddSpotButton,
 * whose click handler queues the spot's action on the world. Every handler made here holds the
 * world only weakly, so a click that comes after the world is gone does nothing.
 */
#include "Game/TInfirmaryImpl.h"

#include "Engine/Config/ConfigText.h"
#include "Engine/TApplication.h"
#include "Engine/Config/TCustomerConfig.h"
#include "Engine/Config/TElevatorConfig.h"
#include "Engine/Config/TItemConfig.h"
#include "Engine/PointCounts.h"
#include "Engine/TGameBase.h"
#include "Engine/Profiles/TGameProfile.h"
#include "Engine/Config/TLevelConfig.h"
#include "Engine/Profiles/TProfileManager.h"
#include "Engine/TTutorial.h"
#include "Engine/Config/TUpgradeConfig.h"
#include "Engine/TUpgrade.h"
#include "Engine/TValueSet.h"
#include "World/GameScene.h"
#include "World/TCharacter.h"
#include "World/TElevator.h"
#include "World/TPatience.h"
#include "World/TReception.h"
#include "Base/Log.h"
#include "Scene/Music/MusicInterface.h"
#include "Scene/Clip.h"
#include "Scene/ClipHelpers.h"
#include "Scene/CommandManager.h"
#include "Scene/Graph.h"
#include "Scene/Scene.h"
#include "Scene/Variable.h"
#include "App/System.h"
#include "Base/Text/TextEncoding.h"
#include "Widgets/TButton.h"
#include "Widgets/TButtonEx.h"
#include "Game/TInfirmaryAirConditioner.h"
#include "Game/TInfirmaryAmbulance.h"
#include "Game/TInfirmaryConfig.h"
#include "Game/TInfirmaryDepartment.h"
#include "Game/TInfirmaryDepartmentConfig.h"
#include "Game/TInfirmaryDoctor.h"
#include "Game/TInfirmaryHelicopter.h"
#include "Game/TInfirmaryIntruder.h"
#include "Game/TInfirmaryItem.h"
#include "Game/TInfirmaryNurse.h"
#include "Game/TInfirmaryParamedic.h"
#include "Game/TInfirmaryPet.h"
#include "Game/TInfirmaryRoom.h"
#include "Game/TInfirmaryRoomConfig.h"
#include "Game/TInfirmarySurgeryRoom.h"
#include "Game/TInfirmaryVisitor.h"
#include "Game/WardNodes.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <stdexcept>

namespace {

// A level that lacks what a shift cannot do without: the build stops, and
// Create turns this into no world with the reason in the log.
[[noreturn]] void RefuseLevel(const std::string& reason) { throw std::runtime_error(reason); }

// rfind from position 0 can only match at the start, so this is a plain prefix test; an empty
// prefix gives true.
bool HasPrefix(const std::string& text, const std::string& prefix) { return text.rfind(prefix, 0) == 0; }

bool HasSuffix(const std::string& text, const std::string& suffix)
{
    // The size test comes first because the unsigned subtraction would wrap for a suffix longer
    // than the text.
    return text.size() >= suffix.size() && text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

std::string DecimalText(float value)
{
    // %g keeps the text short: 2.5f gives "2.5" and 100.0f gives "100"; snprintf cuts longer
    // output to fit the buffer.
    char text[32];
    std::snprintf(text, sizeof(text), "%g", static_cast<double>(value));
    return text;
}

// A speed of 0, below 0 or not a number, with no upgrade level bought or
// under any of the record's levels (whose first value scales it), leaves a
// character or a car where it is for ever: such a level is refused.
void RefuseStandstill(const TUpgradeConfig& record, float speed, const std::string& what)
{
    // The leading 1 stands for no upgrade bought. For example, speed 2 with level values 1.5 and 0
    // is tested as 2, 3 and 0, and the 0 refuses the level.
    std::vector<float> factors{1.0f};
    for (const auto& level : record.mLevels)
        if (level && level->GetValueSet() && !level->GetValueSet()->mValues.empty())
            factors.push_back(level->GetValueSet()->mValues.front());
    for (const float factor : factors) {
        const float value = speed * factor;
        // Written as !(value > 0) so that NaN, which fails every comparison, is refused as well;
        // isfinite also catches a product that overflows to infinity.
        if (!(value > 0.0f) || !std::isfinite(value))
            RefuseLevel(what + " is " + DecimalText(value) + "; it must be a positive number");
    }
}

// A request price that is no number (an edited level file) scores the
// default, one with text after its number scores the number, and one below 0
// or beyond the bound of a count is held at the nearer end, where the price
// is read, item by item; the log hears of each once, as the level is built.
// The variable's own "name" is a field like the prices but names no request.
void TellOfRequestPricesNotUsedAsWritten(const Vela::Scene& scene)
{
    const auto prices = scene.GetVariable("RequestPoints");
    // A level without the variable, or with no fields in it, has nothing to report.
    if (!prices || !prices->mFields)
        return;
    // The values read here are thrown away: the reads are made only for what they report while the
    // level is built.
    for (const auto& field : *prices->mFields)
        if (field.name != "name")
            ReadSectionPrice(*prices, field.name, TInfirmaryItem::kDefaultPoints, 0, kMostPointCount, "RequestPoints");
}

// The nodes of that id among the nodes of the current layout; none without a graph.
Vela::TGraph::NodeList LayoutNodesById(const std::shared_ptr<Vela::Scene>& scene, const std::string& id)
{
    const auto graph = GetFirstGraph(scene);
    // The layer mask keeps out nodes that belong to other stages' layouts sharing the same graph.
    return graph ? graph->GetNodesById(id, scene->GetLayerMask()) : Vela::TGraph::NodeList();
}

// The button element of a room's spot: the room clip's place and the record's size.
std::shared_ptr<Vela::Variable> RoomSpotElement(const std::string& spotName, const TInfirmaryRoom& room,
                                                const TInfirmaryRoomConfig& record)
{
    const auto clip = room.GetClip();
    // A room without a clip gets its spot button at the origin.
    const Vela::VelaVector2 position = clip ? clip->GetWorldPosition() : Vela::VelaVector2();
    auto fields = std::make_shared<Vela::Variable::FieldList>(Vela::Variable::FieldList{
        {"name", spotName},
        {"x", DecimalText(position.x)},
        {"y", DecimalText(position.y)},
        {"width", std::to_string(record.mWidth)},
        {"height", std::to_string(record.mHeight)},
        {"align", "left"},
        {"valign", "top"},
    });
    bool background = false;
    // The "background" field is added only when GetBool reports success, and it carries the value
    // that was read.
    if (record.mSection && record.mSection->GetBool("background", background, false))
        fields->push_back({"background", background ? "true" : "false"});
    auto element = std::make_shared<Vela::Variable>();
    element->mFields = std::move(fields);
    return element;
}

} // namespace

// Builds in a fixed order: schedule, nurse, elevators, staff, rooms, walk checks, departments,
// desks, desk checks, vehicles and spots, surgery room. The profile is changed, upgrades are
// applied and the state machine is started only after every refusal point has been passed.
void TInfirmaryImpl::InitLevel()
{
    ResetLevelState();
    const auto owner = mOwner.lock();
    const auto scene = GetScene();
    const auto& root = scene ? scene->GetRoot() : nullptr;
    const auto self = std::static_pointer_cast<TInfirmaryImpl>(mSelf.lock());
    // self is null once mSelf has expired; no handler could then reach the world.
    if (!owner || !root || !self)
        RefuseLevel("the ward has no level screen with a scene");
    const auto application = owner->GetApplication();
    const bool endless = IsEndless();
    // Without an application, level and stage both count as 0.
    const int level = application ? application->GetCurrentLevel() : 0;
    const int stageNumber = application ? application->GetCurrentStage() : 0;

    if (application)
        application->SetCurrentGame(self);
    mCommandManager = std::make_shared<Vela::TCommandManager>();
    mConfig = TInfirmaryConfig::Create(self);
    // Upgrades go back into the profile under the level they were read for,
    // even when the application has moved on to another level meanwhile.
    mLevelKey = FormatLevelKey(level);
    const auto stage = mConfig->GetCurrentStageConfig();
    if (!stage)
        RefuseLevel("the level file has no record for stage " + std::to_string(stageNumber));
    // Runs before anything is built, so each price problem reaches the log once per build.
    TellOfRequestPricesNotUsedAsWritten(*scene);

    mTimeLeft = GetTimeLimit();
    mElapsedTime = 0.0f;
    mHeartsEarned = 0;
    mBankedPoints = 0;
    mActionQueueCleared = false;
    mSpawnOffset = 0.0f;
    mPlaySetUpDone = false;
    mExpertOfferPending = false;
    mShiftEndEntered = false;
    mShiftEndDeferred = false;

    char event[96];
    // The id joins level and stage in career mode: level 3 stage 2 gives 32. An endless run
    // reports the level alone, e.g. 3.
    std::snprintf(event, sizeof(event), "action=play;mode=%s;id=%d", endless ? "endless" : "career",
                  endless ? level : level * 10 + stageNumber);
    ReportWorldEvent("LEVEL", event);

    const auto characters = root->FindChild("Characters");
    if (!characters)
        RefuseLevel("the level has no \"Characters\" clip");
    // Built early so that an unknown customer name refuses the level before any actor exists.
    BuildSchedule(*stage);

    // Without her clip the nurse would be made all the same, invisible and unable to walk.
    const auto nurseClip = characters->FindChild("Nurse");
    if (!nurseClip)
        RefuseLevel("the level has no nurse clip \"Characters.Nurse\"");
    mNurse = TInfirmaryNurse::Create(self, nurseClip);
    if (!mNurse)
        RefuseLevel("the nurse (\"Characters.Nurse\") could not be made");
    // The nurse starts on a "ChartDef" node; without one she would have no place in the graph.
    const auto start = FindWardNode(self, "ChartDef");
    if (!start)
        RefuseLevel("the ward's graph has no node \"ChartDef\" for the nurse to start on");
    mNurse->PlaceAtNode(start);

    // Every scene variable whose name starts with "ElevatorShaft" is offered to TElevator::Create;
    // a failed create is skipped. They must exist before CheckWardCanBeWalked, which matches shaft
    // nodes against them.
    for (const auto& [name, variable] : scene->GetVariableMap())
        if (HasPrefix(name, "ElevatorShaft"))
            if (auto elevator = TElevator::Create(name, self))
                mElevators.push_back(std::move(elevator));
    BuildStaff(*characters);
    // Rooms are built before the walk check, because CheckRoomsCanBeLeft goes through mRooms.
    BuildRooms();
    CheckWardCanBeWalked();
    BuildDepartments();
    // Desks are numbered from 0 until Create first returns null, so a missing desk number ends the
    // list and every desk after it is left out.
    for (int desk = 0;; ++desk) {
        auto reception = TReception::Create(desk, self);
        if (!reception)
            break;
        mReceptionDesks.push_back(std::move(reception));
    }
    // Both desk checks need mReceptionDesks filled: arrival indices are compared with its size,
    // and desk places are tested for a way out.
    CheckScheduleDesks();
    CheckDesksCanBeLeft();
    if (const auto helicopter = root->FindChild("Helicopter"))
        mHelicopter = TInfirmaryHelicopter::Create(helicopter, self);
    if (const auto ambulance = root->FindChild("Ambulance"))
        mAmbulance = TInfirmaryAmbulance::Create(ambulance, self);
    // Comes after BuildRooms, so a scene spot that shares a room's spot name ends up as an extra
    // button in AddSpotButton.
    BuildSpotButtons();

    const auto surgery = scene->GetClip("_root.SurgeryRoom");
    mSurgeryRoom = surgery ? TInfirmarySurgeryRoom::Create(self, surgery) : nullptr;
    if (!mSurgeryRoom)
        RefuseLevel("the level has no usable \"SurgeryRoom\" clip");
    // Only a level that can be played starts an endless run's count afresh:
    // a refused one leaves the profile as it was.
    const auto profiles = application ? application->GetGameProfileManager() : nullptr;
    // The endless run's point counts are reset only after the last refusal above.
    if (const auto profile = profiles ? profiles->GetCurrentProfile() : nullptr; profile && endless) {
        profile->SetCurrentLevelPoints(0);
        profile->SetSpecialPointCount(0);
    }
    mEndOfShiftClip = scene->GetClip("_root.EndOfShift");
    if (mEndOfShiftClip)
        mEndOfShiftClip->Show(false);
    mAirConditioner = TInfirmaryAirConditioner::Create(self);
    // The nurse and the paramedics take the air conditioner's mode only when one could be made.
    if (mAirConditioner) {
        for (const auto& paramedic : mParamedics)
            paramedic->SetAirConditionerMode(mAirConditioner->GetMode());
        mNurse->SetAirConditionerMode(mAirConditioner->GetMode());
    }
    mTutorial = TTutorial::Create(self, std::string(), nullptr, nullptr);
    if (mTutorial && endless)
        mTutorial->Skip();
    mHealthMeter.reset();
    // The health clip drives a patience meter only in an endless run; in career mode it is hidden
    // and mHealthMeter stays empty.
    if (const auto health = root->FindChild("HUD.Health")) {
        if (endless)
            mHealthMeter = TPatience::Create(self, health);
        else
            health->Show(false);
    }
    mDraggedPatientClip = root->FindChild("DraggedPatient");
    // An endless shift's clock does not run down: the HUD shows the time on duty.
    if (endless)
        Vela::SetChildTextWithShadows(root, "HUD.TimeLeftLabel", "HUD_TIME_ON_DUTY");

    mState = EInfirmaryState::kNone;
    SetState(EInfirmaryState::kNone);
    UpdateHud();
    mHealedPatients = 0;
    mMovedPatients = 0;
    mLastDeliveredItemType = -1;
    mDeliveryChain = 0;
    mGoalReached = false;
    mExpertReached = false;
    mShiftEnded = false;

    // Upgrades are applied once every actor exists, so they can reach the nurse, staff and rooms.
    for (const auto& [name, upgrade] : mConfig->GetUpgradeMap())
        if (upgrade)
            upgrade->Apply(std::static_pointer_cast<IGame>(self));
    if (const auto shop = owner->FindButton("ShopButton"); shop && shop->GetWidget()) {
        // The shop handler holds the world weakly, so a click after the world is destroyed is
        // ignored.
        const std::weak_ptr<TInfirmaryImpl> weak = self;
        shop->GetWidget()->SetClickHandler([weak] {
            if (const auto world = weak.lock())
                world->SetState(EInfirmaryState::kUpgradeShop);
        });
    }
    if (application && application->IsCutsceneShown())
        application->SetCutsceneShown(false);
    SetState(EInfirmaryState::kStartLevel);
    if (const auto music = Vela::System::GetMusic())
        music->SelectSet("Level_0" + std::to_string(level));
}

// One entry per customer name, numbered by position. A missing arrival time counts as 0 and a
// missing arrival index as desk 0. For example, 3 names with 2 times give the third patient time
// 0.
void TInfirmaryImpl::BuildSchedule(const TLevelConfig& stage)
{
    mSchedule.clear();
    for (std::size_t i = 0; i < stage.mCustomerNames.size(); ++i) {
        const std::string& name = stage.mCustomerNames[i];
        const auto customer = mConfig->FindCustomerConfig(name);
        if (!customer)
            RefuseLevel("the stage's \"Customers\" names \"" + name + "\", which has no record");
        auto entry = std::make_shared<TInfirmaryPatientInfo>();
        entry->mNumber = static_cast<int>(i);
        entry->mTime = i < stage.mArrivalTimes.size() ? stage.mArrivalTimes[i] : 0.0f;
        entry->mCustomerName = name;
        entry->mTemplate = customer->mTemplate;
        entry->mArrivalIndex = i < stage.mArrivalIndices.size() ? stage.mArrivalIndices[i] : 0;
        mSchedule.push_back(std::move(entry));
    }
}

void TInfirmaryImpl::CheckWardCanBeWalked()
{
    const auto scene = GetScene();
    const std::uint32_t mask = scene->GetLayerMask();
    for (const auto& graph : scene->GetGraphs()) {
        // Only the first defect of a graph is named in the refusal.
        if (!graph->GetDefects().empty())
            RefuseLevel("in the ward's graph \"" + graph->GetName() + "\", " + graph->GetDefects().front());
        for (const auto& node : graph->GetNodes()) {
            // Only elevator shaft nodes inside the current layer mask are checked; nodes of other
            // layouts may name elevators this stage lacks.
            if (!TCharacter::IsElevatorShaftNode(node) || (node->mGroup & mask) == 0)
                continue;
            const int shaft = TCharacter::GetShaftNumber(node);
            const int floor = TCharacter::GetShaftFloor(node);
            const auto elevator = GetElevator(shaft);
            if (!elevator || elevator->GetFloors().empty())
                RefuseLevel("the shaft node \"" + node->mName + "\" (\"" + node->mId + "\") names elevator " +
                            std::to_string(shaft) + ", which the ward does not have");
            if (!elevator->HasFloor(floor))
                RefuseLevel("the shaft node \"" + node->mName + "\" (\"" + node->mId + "\") names floor " +
                            std::to_string(floor) + ", which elevator " + std::to_string(shaft) + " does not have");
        }
    }
    for (const auto& [key, character] : mConfig->GetCharacterMap())
        if (character)
            RefuseStandstill(*character, character->mSpeed, "the walking speed of \"" + key + "\"");
    for (const auto& [number, elevator] : mConfig->GetElevatorMap()) {
        if (!elevator)
            continue;
        RefuseStandstill(*elevator, elevator->mLiftSpeed, "the lift speed of elevator " + std::to_string(number));
        RefuseStandstill(*elevator, elevator->mDoorSpeed, "the door speed of elevator " + std::to_string(number));
    }
    if (const auto floor = mConfig->FindItemConfig("AntiSlipperyFloor"))
        RefuseStandstill(*floor, 1.0f, "the nurse's speed factor of \"AntiSlipperyFloor\"");
    CheckRoomsCanBeLeft();
}

// A patient who gives up in her room is fetched by a paramedic who starts on
// a "Paramedic" node of the room's floor, walks to a "RoomNNDef" node of the
// room and wheels her out by an "Entrance"; the walk picks each of them at
// random among the nodes of the layout. Every pick must lead on, or she would
// vanish from her bed.
void TInfirmaryImpl::CheckRoomsCanBeLeft() const
{
    const auto scene = GetScene();
    const auto entrances = LayoutNodesById(scene, "Entrance");
    const auto paramedics = LayoutNodesById(scene, "Paramedic");
    for (const auto& [number, room] : mRooms) {
        char name[16];
        // Room 3 gives "Room03", the form the node ids use.
        std::snprintf(name, sizeof(name), "Room%02d", number);
        const auto definitions = LayoutNodesById(scene, std::string(name) + "Def");
        // A room that failed to give a definition is refused here, like a room whose node is
        // missing.
        if (!room || !room->GetDefinition() || definitions.empty())
            RefuseLevel(std::string("room ") + name + " has no node \"" + name + "Def\" for the patient's way in and out");
        for (const auto& definition : definitions)
            CheckWayOut(std::string("room ") + name, definition, WardNodeFloor(*definition),
                        WardNodesOnFloor(paramedics, WardNodeFloor(*definition)), entrances);
    }
}

// A patient who gives up at the desk is fetched from her place there by a
// paramedic who starts on a "Paramedic" node of the ground floor and leaves
// by an "Entrance", each picked at random as for a room.
void TInfirmaryImpl::CheckDesksCanBeLeft() const
{
    const auto scene = GetScene();
    const auto entrances = LayoutNodesById(scene, "Entrance");
    // Desk patients are fetched from the ground floor, so only its paramedic nodes are kept.
    const auto paramedics = WardNodesOnFloor(LayoutNodesById(scene, "Paramedic"), kWardGroundFloor);
    for (std::size_t desk = 0; desk < mReceptionDesks.size(); ++desk)
        for (const auto& slot : mReceptionDesks[desk]->GetSlots())
            if (slot && slot->mSlotNode)
                CheckWayOut("desk " + std::to_string(desk) + " place " + std::to_string(slot->mNumber),
                            slot->mSlotNode, kWardGroundFloor, paramedics, entrances);
}

// Every start must reach the target and the target must reach every entrance, because either one
// may be picked. A node counts as reaching itself without asking for a path.
void TInfirmaryImpl::CheckWayOut(const std::string& what, const NodePtr& target, const std::string& floor,
                                 const std::vector<NodePtr>& starts, const std::vector<NodePtr>& entrances) const
{
    const auto graph = GetFirstGraph(GetScene());
    const std::uint32_t mask = GetScene()->GetLayerMask();
    const auto reaches = [&graph, mask](const NodePtr& from, const NodePtr& to) {
        return from == to || !graph->GetPath(from, to, mask).empty();
    };
    const std::string place = what + " (node \"" + target->mName + "\")";
    // An empty list would pass the loop below without a single test, so it is refused first.
    if (starts.empty())
        RefuseLevel(place + " has no \"Paramedic\" node on " + floor + " for a paramedic to come from");
    for (const auto& start : starts)
        if (!reaches(start, target))
            RefuseLevel(place + " cannot be reached from the \"Paramedic\" node \"" + start->mName + "\"");
    if (entrances.empty())
        RefuseLevel(place + " has no way to an \"Entrance\" for a patient to leave by");
    for (const auto& entrance : entrances)
        if (!reaches(target, entrance))
            RefuseLevel(place + " has no way to the \"Entrance\" node \"" + entrance->mName +
                        "\" for a patient to leave by");
}

void TInfirmaryImpl::CheckScheduleDesks() const
{
    // Indices run from 0 up to the desk count minus one; with 2 desks, index 2 or -1 is refused.
    for (const auto& entry : mSchedule)
        if (entry->mArrivalIndex < 0 || entry->mArrivalIndex >= static_cast<int>(mReceptionDesks.size()))
            RefuseLevel("customer \"" + entry->mCustomerName + "\" arrives at desk " +
                        std::to_string(entry->mArrivalIndex) + ", which the ward does not have");
}

// Sorts the children of the characters clip into staff lists by name prefix. A child that cannot
// be made is logged and left out rather than refusing the level.
void TInfirmaryImpl::BuildStaff(const Vela::Clip& characters)
{
    const auto self = std::static_pointer_cast<TInfirmaryImpl>(mSelf.lock());
    // The first matching prefix decides; other children (the nurse, patient
    // templates, decoration) are no staff.
    const auto add = [&self](auto& list, const ClipPtr& clip, auto create) {
        if (auto actor = create(self, clip))
            list.push_back(std::move(actor));
        else
            LOG_WARNING("Staff clip \"%s\" could not be made into an actor; left out", clip->GetName().c_str());
    };
    for (int i = 0; i < static_cast<int>(characters.GetChildCount()); ++i) {
        const auto child = characters.GetChildAt(i);
        const std::string name = child ? child->GetName() : std::string();
        // The order of the tests decides a name that matches two prefixes: the first one tested
        // wins.
        if (HasPrefix(name, "Paramedic"))
            add(mParamedics, child, &TInfirmaryParamedic::Create);
        else if (HasPrefix(name, "Doctor"))
            add(mDoctors, child, &TInfirmaryDoctor::Create);
        else if (HasPrefix(name, "Visitor"))
            add(mVisitors, child, &TInfirmaryVisitor::Create);
        else if (HasPrefix(name, "Intruder"))
            add(mIntruders, child, &TInfirmaryIntruder::Create);
        else if (HasPrefix(name, "Pet"))
            add(mPets, child, &TInfirmaryPet::Create);
    }
}

// Builds the rooms of this stage and then links pairs. The first pass records each room number's
// pair, with -1 for a room outside the layer mask or one that failed to build. The second pass
// links only rooms that both exist. For example, room 1 pairs with 2, but room 2 is outside the
// stage: room 1 stays unpaired. Each room links only to its own pair, so the link is one way
// unless both records name each other.
void TInfirmaryImpl::BuildRooms()
{
    const auto self = std::static_pointer_cast<TInfirmaryImpl>(mSelf.lock());
    const auto scene = GetScene();
    const auto mask = scene->GetLayerMask();
    std::map<int, int> pairs;
    for (const auto& [key, base] : mConfig->GetRoomMap()) {
        const auto record = std::dynamic_pointer_cast<TInfirmaryRoomConfig>(base);
        if (!record)
            continue;
        const int number = record->mRoomNumber;
        pairs[number] = record->mPair;
        // The record's group mask is matched against the stage's layer mask; no shared bit means
        // the room is not in this stage.
        if ((mask & static_cast<std::uint32_t>(record->mGroupMask)) == 0) {
            // Not in this stage: nothing may pair with it either.
            record->mPair = -1;
            pairs[number] = -1;
            continue;
        }
        const auto room = TInfirmaryRoom::Create(self, record);
        if (!room) {
            LOG_WARNING("Room \"%s\" could not be made; the stage goes on without it", key.c_str());
            pairs[number] = -1;
            continue;
        }
        mRooms[number] = room;
        const auto definition = room->GetDefinition();
        char fallback[16];
        std::snprintf(fallback, sizeof(fallback), "Room%02dDef", number);
        // A definition with an empty id falls back to the number form, e.g. room 5 gives
        // "Room05Def".
        const std::string spot = definition && !definition->mId.empty() ? definition->mId : std::string(fallback);
        AddSpotButton(spot, GetOwnerScreen()->CreateButtonFromElement(*RoomSpotElement(spot, *room, *record)));
    }
    for (const auto& [number, pair] : pairs) {
        // Skips unpaired rooms, rooms that name themselves, and pairs where either room was not
        // built.
        if (pair < 0 || pair == number || !mRooms.count(pair) || !mRooms.count(number))
            continue;
        mRooms[number]->SetPairRoom(mRooms[pair]);
    }
}

// Makes a department for each department record whose key names a child of the scene root; a
// missing clip or a failed create is skipped silently.
void TInfirmaryImpl::BuildDepartments()
{
    const auto self = std::static_pointer_cast<TInfirmaryImpl>(mSelf.lock());
    const auto& root = GetScene()->GetRoot();
    const std::weak_ptr<TInfirmaryImpl> weak = self;
    for (const auto& [key, record] : mConfig->GetRecordMap()) {
        if (!std::dynamic_pointer_cast<TInfirmaryDepartmentConfig>(record))
            continue;
        const auto clip = root->FindChild(key);
        if (!clip)
            continue;
        auto department = TInfirmaryDepartment::Create(self, clip);
        if (!department)
            continue;
        // The combo callback holds the world weakly, so a department that outlives the world calls
        // nothing.
        department->SetOnCombo([weak](const std::shared_ptr<TInfirmaryDepartment>& which) {
            if (const auto world = weak.lock())
                world->OnDepartmentCombo(which);
        });
        mDepartments.push_back(std::move(department));
    }
}

// Makes a clickable spot for each scene variable ending in "Def" that has fields. Its "group" is
// parsed as a layer mask. The spot is skipped only when ParseGroupMask returns true and its bits
// share none with the stage's mask, so a variable without a group stays in.
void TInfirmaryImpl::BuildSpotButtons()
{
    const auto scene = GetScene();
    const auto owner = GetOwnerScreen();
    const auto mask = scene->GetLayerMask();
    for (const auto& [name, variable] : scene->GetVariableMap()) {
        if (!variable || !variable->mFields || variable->mFields->empty() || name.size() < 3 ||
            !HasSuffix(name, "Def"))
            continue;
        std::string group;
        variable->GetString("group", group, "");
        int bits = 0;
        if (ParseGroupMask(group, bits, -1) && (mask & static_cast<std::uint32_t>(bits)) == 0)
            continue;
        // Every spot variable of a room ("Room03...Def") queues that room's spot.
        const std::string spot = HasPrefix(name, "Room") ? name.substr(0, 6) + "Def" : name;
        AddSpotButton(spot, owner->CreateNamedButtonAtDefault(name));
    }
}

// The first button for a spot is stored under the spot's wide name in mSpotButtons. Any later
// button for the same spot goes to mExtraSpotButtons, and its click queues the same spot.
void TInfirmaryImpl::AddSpotButton(const std::string& spot, const ButtonPtr& button)
{
    if (!button || !button->GetWidget()) {
        // Most often a second button of the same name, which the controller refuses.
        LOG_WARNING("No button could be made for the ward spot \"%s\"; it is not clickable there", spot.c_str());
        return;
    }
    const std::weak_ptr<TInfirmaryImpl> weak = std::static_pointer_cast<TInfirmaryImpl>(mSelf.lock());
    // The handler holds the button weakly, so the closure stored on the button's widget does not
    // keep the button alive.
    const std::weak_ptr<Vela::TButton> weakButton = button;
    button->GetWidget()->SetClickHandler([weak, weakButton, spot] {
        if (const auto world = weak.lock())
            world->AddAction(spot, weakButton, nullptr);
    });
    if (!mSpotButtons.emplace(Vela::Utf8ToWide(spot), button).second)
        mExtraSpotButtons.push_back(button);
}
