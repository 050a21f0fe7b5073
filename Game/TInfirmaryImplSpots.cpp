// Spots of the ward and how a click on one becomes a nurse action: the spot
// name decides the handler that runs when she arrives and the graph node she
// walks to. Clicks that cannot be served (a tutorial step asking for another
// spot, a full queue, an unknown name, no node) are dropped without a sound.
#include "Game/TInfirmaryImpl.h"

#include "Engine/TGameBase.h"
#include "Engine/TTutorial.h"
#include "Game/TInfirmaryIntruder.h"
#include "Game/TInfirmaryNurse.h"
#include "Game/TInfirmaryPatient.h"
#include "Game/TInfirmaryRoom.h"
#include "Game/WardNodes.h"
#include "Scene/Clip.h"
#include "Scene/CommandManager.h"
#include "Scene/Graph.h"
#include "Scene/Scene.h"
#include "World/GameScene.h"

#include <utility>

namespace {

constexpr std::size_t kSpotMaxQueuedActions = 20;
constexpr std::size_t kSpotMaxQueuedTutorialActions = 1;

// The room number of a spot named "Room" + two digits + "Def"; -1 for any other name.
int SpotRoomNumber(const std::string& spot)
{
    if (spot.size() != 9 || spot.compare(0, 4, "Room") != 0 || spot.compare(6, 3, "Def") != 0)
        return -1;
    return ReadTwoDigits(spot, 4);
}

bool SpotNameStartsWith(const std::string& text, const std::string& prefix)
{
    return text.compare(0, prefix.size(), prefix) == 0;
}

using SpotWorldRef = std::weak_ptr<TInfirmaryImpl>;
using SpotSourceHandler = void (TInfirmaryImpl::*)();

struct SpotSourceEntry {
    const char* spot;
    SpotSourceHandler handler;
};

const SpotSourceEntry kSpotSources[] = {
    {"LaundryDef", &TInfirmaryImpl::OnUseLaundry},
    {"SyringeDef", &TInfirmaryImpl::OnUseSyringe},
    {"ClothesDef", &TInfirmaryImpl::OnUseClothes},
    {"PharmacyDef", &TInfirmaryImpl::OnUsePharmacy},
    {"ChartDef", &TInfirmaryImpl::OnUseChart},
    {"FlowerBasketDef", &TInfirmaryImpl::OnUseFlowerBasket},
    {"TrashDef", &TInfirmaryImpl::OnUseTrash},
    {"AirConditionerDef", &TInfirmaryImpl::OnUseAirConditioner},
    {"PillsDef", &TInfirmaryImpl::OnUsePills},
    {"FirstAidKitDef", &TInfirmaryImpl::OnUseFirstAidKit},
    {"MopDef", &TInfirmaryImpl::OnUseMop},
    {"IceCreamDef", &TInfirmaryImpl::OnUseIceCream},
};

// The handlers hold the world weakly: the world owns the queue that holds them.
template <typename Argument>
TInfirmaryImpl::Handler BindSpotHandler(const SpotWorldRef& world,
                                        void (TInfirmaryImpl::*handler)(const std::shared_ptr<Argument>&),
                                        std::shared_ptr<Argument> argument)
{
    return [world, handler, argument = std::move(argument)] {
        if (const auto self = world.lock())
            ((*self).*handler)(argument);
    };
}

// The first node of the graph, in node order, whose attribute equals the text;
// group bits and the layer mask play no part.
TInfirmaryImpl::NodePtr FindSpotNode(const std::shared_ptr<Vela::TGraph>& graph,
                                     std::string Vela::TGraphNode::*attribute, const std::string& text)
{
    if (!graph)
        return nullptr;
    for (const TInfirmaryImpl::NodePtr& node : graph->GetNodes())
        if (node && (*node).*attribute == text)
            return node;
    return nullptr;
}

} // namespace

void TInfirmaryImpl::TClipMove::Start(const ClipPtr& clip, const Vela::VelaVector2& target, float duration)
{
    mClip = clip;
    mTarget = target;
    mDuration = duration;
    mStep = clip ? target - clip->GetWorldPosition() : Vela::VelaVector2{0.0f, 0.0f};
}

void TInfirmaryImpl::TClipMove::Step(float seconds)
{
    if (!mClip || !(mDuration > 0.0f))
        return;
    mClip->MoveBy(mStep * (seconds / mDuration));
}

bool TInfirmaryImpl::IsTutorialStepShown() const
{
    return mTutorial && mTutorial->IsStepActive() && !mTutorial->IsCurrentStepHidden();
}

bool TInfirmaryImpl::TutorialAcceptsSpot(const std::string& spotName) const
{
    const std::string wanted = mTutorial->GetCurrentAction();
    if (const auto room = FindRoomByNumber(SpotRoomNumber(spotName))) {
        const auto definition = room->GetDefinition();
        if (definition && definition->mId == wanted)
            return true;
        const auto twin = room->GetPairRoom();
        const auto twinDefinition = twin ? twin->GetDefinition() : nullptr;
        return twinDefinition && twinDefinition->mId == wanted;
    }
    return spotName == wanted;
}

void TInfirmaryImpl::AddAction(const std::string& spotName, const std::weak_ptr<Vela::TButton>& button,
                               const Vela::VelaVector2* position)
{
    if (ToggleActionAtMouse())
        return;
    if (IsTutorialStepShown() && !TutorialAcceptsSpot(spotName))
        return;
    NodePtr node = FindSceneObjectImpl(spotName);
    const bool tutorialStep = mTutorial && mTutorial->IsStepActive();
    if (mActionQueue.size() >= (tutorialStep ? kSpotMaxQueuedTutorialActions : kSpotMaxQueuedActions))
        return;

    const SpotWorldRef world = std::static_pointer_cast<TInfirmaryImpl>(mSelf.lock());
    std::string queuedSpot = spotName;
    Handler handler;
    if (const int number = SpotRoomNumber(spotName); number >= 0) {
        auto room = FindRoomByNumber(number);
        if (!room)
            return;
        const auto patient = room->GetPatient();
        const auto twin = room->GetPairRoom();
        if (twin && patient && patient->GetPatientState() == EPatientState::Paired) {
            room = twin;
            node = twin->GetDefinition();
            queuedSpot = node ? node->mId : std::string();
        }
        handler = BindSpotHandler(world, &TInfirmaryImpl::OnDeliverToRoom, room);
    } else if (SpotNameStartsWith(spotName, "PatientAt")) {
        handler = BindSpotHandler(world, &TInfirmaryImpl::OnPatientSpotReached, mGrabbedPatient);
        node = FindSceneObjectByName(spotName.substr(9));
    } else if (SpotNameStartsWith(spotName, "IntruderAt")) {
        handler = BindSpotHandler(world, &TInfirmaryImpl::OnIntruderSpotReached, mClickedIntruder);
        node = FindSceneObjectByName(spotName.substr(10));
    } else if (SpotNameStartsWith(spotName, "AdhdAt")) {
        handler = BindSpotHandler(world, &TInfirmaryImpl::OnAdhdSpotReached, mCaughtRoamingPatient);
        node = FindSceneObjectByName(spotName.substr(6));
    } else {
        for (const SpotSourceEntry& source : kSpotSources)
            if (spotName == source.spot) {
                const SpotSourceHandler use = source.handler;
                handler = [world, use] {
                    if (const auto self = world.lock())
                        ((*self).*use)();
                };
                break;
            }
        if (!handler)
            return;
    }
    if (!node)
        return;
    AppendAction(queuedSpot, button, position ? *position : Vela::VelaVector2{0.0f, 0.0f}, node, std::move(handler));
}

void TInfirmaryImpl::AddActionAtCharacter(const std::string& prefix, const std::string& suffix,
                                          const std::shared_ptr<TCharacter>& character, const NodePtr& node)
{
    if (!character || !node)
        return;
    // The marker goes to the top centre of the character's hit area as it
    // stands on the node: its clip position is the bottom centre of that area.
    const Vela::VelaVector2 position{node->mX, node->mY - character->GetHitHeight()};
    AddAction(prefix + "At" + node->mName + suffix, std::weak_ptr<Vela::TButton>(), &position);
}

TInfirmaryImpl::NodePtr TInfirmaryImpl::FindSceneObjectImpl(const std::string& id) const
{
    return FindSpotNode(GetFirstGraph(GetScene()), &Vela::TGraphNode::mId, id);
}

TInfirmaryImpl::NodePtr TInfirmaryImpl::FindSceneObjectByName(const std::string& name) const
{
    return FindSpotNode(GetFirstGraph(GetScene()), &Vela::TGraphNode::mName, name);
}

void TInfirmaryImpl::ScheduleClipMove(const ClipPtr& clip, const Vela::VelaVector2& from, const Vela::VelaVector2& to,
                                      float seconds)
{
    if (!clip || !mCommandManager)
        return;
    clip->SetWorldPosition(from.x, from.y);
    auto move = std::make_shared<TClipMove>();
    move->Start(clip, to, seconds);
    // A move without duration has nowhere to go over time: it lands at once.
    if (!(seconds > 0.0f)) {
        clip->SetWorldPosition(to.x, to.y);
        return;
    }
    mCommandManager->AddProgressCommand([move](float consumed) { move->Step(consumed); }, seconds, 0.0f);
}
