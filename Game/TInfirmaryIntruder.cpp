/*
 * Runs one intruder that enters, wanders and is sent out. Create and Init set up the idle timer
 * and the idle pose. Update counts that timer down only while the intruder stands unclicked. Each
 * time the timer runs out, the intruder either enters (it is placed at a ground-floor entrance and
 * walks to an "Intruder" spot) or moves to a different spot. MarkClicked freezes the timer, and
 * Expel walks the intruder out and clears mTarget, so a later expiry brings it back in through an
 * entrance.
 */
#include "Game/TInfirmaryIntruder.h"

#include "Base/Math/Random.h"
#include "Game/StaffRecord.h"
#include "Game/WardRandom.h"
#include "Scene/Graph.h"
#include "Scene/Scene.h"
#include "World/CharacterAnimation.h"
#include "World/GameScene.h"

// Init needs the shared pointer itself, so the object is made first and thrown away (null
// returned) when Init fails.
std::shared_ptr<TInfirmaryIntruder> TInfirmaryIntruder::Create(const std::shared_ptr<IGame>& game,
                                                               const ClipPtr& clip)
{
    auto intruder = std::make_shared<TInfirmaryIntruder>();
    if (!intruder->Init(intruder, game, clip))
        return nullptr;
    return intruder;
}

bool TInfirmaryIntruder::Init(const std::shared_ptr<TCharacter>& self, const std::shared_ptr<IGame>& game,
                              const ClipPtr& clip)
{
    const auto record = FindStaffRecord(game, "Intruder", clip);
    if (!record || !TCharacter::Init(self, game, clip, record))
        return false;
    // The first wait uses WardRandomSeconds(20, 5); every later wait uses (10, 15).
    mIdleTimer = WardRandomSeconds(20.0f, 5.0f);
    mTarget = nullptr;
    mClicked = false;
    SetState(kStateIdle, kStateNone);
    // The hit area is built from the idle animation that SetState has just shown.
    SetHitClip(GetCurrentAnimation());
    return true;
}

std::vector<TCharacter::NodePtr> TInfirmaryIntruder::NodesById(const std::string& id) const
{
    const auto scene = GetGameScene(GetOwner());
    const auto graph = GetFirstGraph(scene);
    if (!graph)
        return {};
    return graph->GetNodesById(id, scene->GetLayerMask());
}

TCharacter::NodePtr TInfirmaryIntruder::PickSpot(const NodePtr& avoid) const
{
    const auto spots = NodesById("Intruder");
    if (spots.empty())
        return nullptr;
    // Worked example: with 3 spots and a Rand15 value of 7, index is 7 % 3 = 1; if spots[1] is
    // `avoid`, the index steps to 2, and from 2 it would wrap to 0.
    std::size_t index = static_cast<std::size_t>(Vela::Rand15()) % spots.size();
    if (spots[index] == avoid && spots.size() > 1)
        index = (index + 1) % spots.size();
    return spots[index];
}

TCharacter::NodePtr TInfirmaryIntruder::PickEntrance() const
{
    std::vector<NodePtr> entrances;
    for (const NodePtr& node : NodesById("Entrance"))
        if (node->mName.compare(0, 7, "Floor00") == 0)
            entrances.push_back(node);
    return PickRandomNode(entrances);
}

void TInfirmaryIntruder::Expel()
{
    // Without a target the intruder is already outside, and a walk in progress is left to finish.
    if (!mTarget || IsWalking())
        return;
    WalkTo(PickEntrance(), nullptr);
    mTarget = nullptr;
    // Clearing the click lets Update run the idle timer again, so the intruder comes back when the
    // timer next runs out.
    mClicked = false;
}

void TInfirmaryIntruder::Update(float seconds)
{
    TCharacter::Update(seconds);
    // A clicked intruder stays put until Expel, and no time is counted while it walks.
    if (mClicked || IsWalking())
        return;
    mIdleTimer -= seconds;
    if (mIdleTimer >= 0.0f || !GetClip())
        return;
    // The timer is reset before the checks below, so a level with no entrance or no spot just
    // tries again at the next expiry.
    mIdleTimer = WardRandomSeconds(10.0f, 15.0f);
    if (!mTarget) {
        const NodePtr entrance = PickEntrance();
        const NodePtr spot = PickSpot(entrance);
        if (!entrance || !spot)
            return;
        // It appears at the entrance first and then walks in, so it is seen entering.
        PlaceAtNode(entrance);
        WalkTo(spot, nullptr);
        mTarget = spot;
        return;
    }
    // Passing the current spot as `avoid` makes it move elsewhere whenever more than one spot
    // exists.
    mTarget = PickSpot(mTarget);
    WalkTo(mTarget, nullptr);
}
