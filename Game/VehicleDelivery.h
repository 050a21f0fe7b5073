// The common end of a delivery by ambulance or helicopter: once the vehicle
// has arrived, the new patient is brought in 0.25 s later and the vehicle
// leaves 0.75 s after that, on the game's timed commands (at once without them).
#pragma once

#include <functional>
#include <memory>

class IGame;
class TDoorBase;

void ScheduleDeliveryAfterArrival(const std::shared_ptr<IGame>& game, const std::weak_ptr<TDoorBase>& vehicle,
                                  std::function<void()> continuation);
