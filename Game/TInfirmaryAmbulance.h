// The ambulance that brings patients to the ground-floor entrance: its car
// drives in, the new patient is brought in 0.25 s after the car has arrived,
// and the car drives off 0.75 s later. A car that cannot move (no picture or
// markers) does not hold the patients back: they are brought in at once.
#pragma once

#include <functional>
#include <memory>

class IGame;
class TInfirmaryAmbulanceCar;

namespace Vela {
class Clip;
}

class TInfirmaryAmbulance {
public:
    static std::shared_ptr<TInfirmaryAmbulance> Create(const std::shared_ptr<Vela::Clip>& clip,
                                                       const std::shared_ptr<IGame>& game);

    TInfirmaryAmbulance() = default;
    virtual ~TInfirmaryAmbulance() = default;
    TInfirmaryAmbulance(const TInfirmaryAmbulance&) = delete;
    TInfirmaryAmbulance& operator=(const TInfirmaryAmbulance&) = delete;

    virtual void Init(const std::shared_ptr<TInfirmaryAmbulance>& self, const std::shared_ptr<Vela::Clip>& clip,
                      const std::shared_ptr<IGame>& game);

    void UpdateCar(float seconds);
    // The continuation brings the patient in; it runs from a later update.
    void DeliverPatient(std::function<void()> continuation);
    std::shared_ptr<TInfirmaryAmbulanceCar> GetCar() const { return mCar; }

private:
    std::weak_ptr<TInfirmaryAmbulance> mSelf;
    std::weak_ptr<IGame> mOwner;
    std::weak_ptr<Vela::Clip> mClip;
    std::shared_ptr<TInfirmaryAmbulanceCar> mCar;
};
