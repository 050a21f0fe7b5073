/*
 * Drives the ambulance car and hands patients over. Init builds the car closed from the clip.
 * DeliverPatient plays the new-patient sound, then opens the car and leaves the arrival timing to
 * ScheduleDeliveryAfterArrival; when the car cannot move, it runs the continuation at once.
 */
#include "Game/TInfirmaryAmbulance.h"

#include "Base/Log.h"
#include "Game/TInfirmaryAmbulanceCar.h"
#include "Game/VehicleDelivery.h"
#include "Game/WardSound.h"

std::shared_ptr<TInfirmaryAmbulance> TInfirmaryAmbulance::Create(const std::shared_ptr<Vela::Clip>& clip,
                                                                 const std::shared_ptr<IGame>& game)
{
    auto ambulance = std::make_shared<TInfirmaryAmbulance>();
    ambulance->Init(ambulance, clip, game);
    return ambulance;
}

void TInfirmaryAmbulance::Init(const std::shared_ptr<TInfirmaryAmbulance>& self,
                               const std::shared_ptr<Vela::Clip>& clip, const std::shared_ptr<IGame>& game)
{
    mSelf = self;
    mClip = clip;
    mOwner = game;
    mCar = TInfirmaryAmbulanceCar::Create(clip, game, TDoorBase::kClosed);
    // The warning only reports this; deliveries still work, just without the car.
    if (!mCar->CanMove())
        LOG_WARNING("the ambulance has no \"Image\", \"Open\" or \"Close\"; patients arrive without it");
}

void TInfirmaryAmbulance::UpdateCar(float seconds)
{
    mCar->Update(seconds);
}

void TInfirmaryAmbulance::DeliverPatient(std::function<void()> continuation)
{
    const auto game = mOwner.lock();
    PlayWardSound(game, "SOUND_H_NEW_PATIENT");
    if (!mCar->CanMove()) {
        if (continuation)
            continuation();
        return;
    }
    // The callback holds the game and the car weakly, so a pending open does not keep either one
    // alive.
    std::weak_ptr<IGame> weakGame = game;
    std::weak_ptr<TDoorBase> car = mCar;
    mCar->Open([weakGame, car, continuation] {
        ScheduleDeliveryAfterArrival(weakGame.lock(), car, continuation);
    });
}
