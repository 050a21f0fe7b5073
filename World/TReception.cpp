/*
 * Builds a reception desk's places from the game scene's first navigation graph and hands them to
 * customers. Create runs Init, which matches node ids to the desk and sorts the places by number.
 * AssignSlot takes the first free place and OccupySlot stores the customer weakly, installing a
 * release closure that holds weak pointers to the desk and the place. ReleaseSlot, reached through
 * that closure, empties the place again.
 */
#include "World/TReception.h"

#include "Base/Log.h"
#include "Base/Text/StringUtils.h"
#include "Scene/Graph.h"
#include "Scene/Scene.h"
#include "World/GameScene.h"

#include <algorithm>
#include <cctype>

std::shared_ptr<TReception> TReception::Create(int deskNumber, const std::shared_ptr<IGame>& game)
{
    auto desk = std::make_shared<TReception>();
    if (!desk->Init(desk, deskNumber, game))
        return nullptr;
    return desk;
}

bool TReception::Init(const std::shared_ptr<TReception>& self, int deskNumber, const std::shared_ptr<IGame>& game)
{
    mSelf = self;
    mOwner = game;
    mDeskNumber = deskNumber;
    mSlots.clear();
    // Desk 1 gives "Reception01".
    const std::string deskName = Vela::StrFormat("Reception%02d", deskNumber);
    const auto scene = GetGameScene(game);
    const auto graph = GetFirstGraph(scene);
    // Without a graph Init fails and Create returns empty.
    if (!graph)
        return false;
    const std::uint32_t mask = scene->GetLayerMask();
    for (const auto& node : graph->GetNodes()) {
        const std::string& id = node->mId;
        // "Reception01Slot02" is 11 + 6 = 17 characters and matches desk 1, while
        // "Reception01Slot02Wait" is too long, so wait nodes never become places. Nodes whose
        // group shares no bit with the scene's layer mask are skipped.
        if (id.size() != deskName.size() + 6 || id.compare(0, deskName.size(), deskName) != 0 ||
            (node->mGroup & mask) == 0)
            continue;
        const char tens = id[id.size() - 2];
        const char ones = id[id.size() - 1];
        if (!std::isdigit(static_cast<unsigned char>(tens)) || !std::isdigit(static_cast<unsigned char>(ones))) {
            LOG_WARNING("reception node \"%s\" does not end in a two-digit place number; skipped", id.c_str());
            continue;
        }
        auto slot = std::make_shared<TReceptionSlot>();
        // "Reception01Slot07" ends in '0' and '7', giving place 7.
        slot->mNumber = (tens - '0') * 10 + (ones - '0');
        slot->mSlotNode = node;
        const auto waits = graph->GetNodesById(id + "Wait", mask);
        // Only the first wait node found is used; without one the place itself serves.
        slot->mWaitNode = waits.empty() ? node : waits.front();
        slot->mReception = self;
        mSlots.push_back(std::move(slot));
    }
    // A desk with no place fails Init.
    if (mSlots.empty())
        return false;
    // AssignSlot depends on this order to pick the lowest free number; equal numbers keep graph
    // order.
    std::stable_sort(mSlots.begin(), mSlots.end(),
                     [](const auto& a, const auto& b) { return a->mNumber < b->mNumber; });
    return true;
}

bool TReception::HasFreeSlot() const
{
    return std::any_of(mSlots.begin(), mSlots.end(), [](const auto& slot) { return slot->IsFree(); });
}

std::shared_ptr<TReceptionSlot> TReception::AssignSlot(const std::shared_ptr<TCustomer>& customer)
{
    if (mSlots.empty() || !customer)
        return nullptr;
    const auto free = std::find_if(mSlots.begin(), mSlots.end(), [](const auto& slot) { return slot->IsFree(); });
    if (free == mSlots.end())
        return nullptr;
    OccupySlot(*free, customer);
    return *free;
}

void TReception::OccupySlot(const std::shared_ptr<TReceptionSlot>& slot, const std::shared_ptr<TCustomer>& customer)
{
    if (!slot)
        return;
    // Releasing through a copy keeps the closure alive while ReleaseSlot clears the member it came
    // from.
    if (!slot->IsFree() && slot->mRelease) {
        const auto release = slot->mRelease;
        release();
    }
    slot->mOccupant = customer;
    // Weak captures keep the closure from holding the desk or the place alive; once the desk is
    // gone, running it does nothing.
    std::weak_ptr<TReception> desk = mSelf;
    std::weak_ptr<TReceptionSlot> place = slot;
    slot->mRelease = [desk, place] {
        if (const auto live = desk.lock())
            live->ReleaseSlot(place);
    };
}

void TReception::ReleaseSlot(const std::weak_ptr<TReceptionSlot>& slot)
{
    const auto place = slot.lock();
    if (!place)
        return;
    place->mOccupant.reset();
    // Dropping the closure marks the place as having no pending release.
    place->mRelease = nullptr;
}
