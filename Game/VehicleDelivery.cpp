/*
 * Chains two timed steps after a vehicle arrives: first the continuation runs, then the vehicle's
 * door closes. Each step waits on the game's command manager, or runs at once when there is none.
 */
#include "Game/VehicleDelivery.h"

#include "Engine/IGame.h"
#include "Scene/CommandManager.h"
#include "World/TDoorBase.h"

namespace {

constexpr float kPatientDelay = 0.25f;
constexpr float kLeaveDelay = 0.75f;

void RunDeliveryStepAfter(const std::shared_ptr<IGame>& game, float delay, std::function<void()> step)
{
    const auto commands = game ? game->GetCommandManager() : nullptr;
    if (!commands) {
        step();
        return;
    }
    commands->AddCommand(std::move(step), 0.0f, delay);
}

} // namespace

void ScheduleDeliveryAfterArrival(const std::shared_ptr<IGame>& game, const std::weak_ptr<TDoorBase>& vehicle,
                                  std::function<void()> continuation)
{
    std::weak_ptr<IGame> weakGame = game;
    // The game and the vehicle are held weakly between the steps. If the game is gone by the
    // second step, that step runs at once, and the door is closed only if the vehicle still
    // exists.
    RunDeliveryStepAfter(game, kPatientDelay, [weakGame, vehicle, continuation] {
        if (continuation)
            continuation();
        RunDeliveryStepAfter(weakGame.lock(), kLeaveDelay, [vehicle] {
            if (const auto door = vehicle.lock())
                door->Close(nullptr);
        });
    });
}
