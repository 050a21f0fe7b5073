// What a patient asks of the ward's surgery room besides its doors and
// occupant (a TRoomBase): the operation with its progress bar, and the clip
// that holds the patience meter while the patient is inside.
#pragma once

#include <memory>

namespace Vela {
class Clip;
}

class IWardSurgeryRoom {
public:
    virtual ~IWardSurgeryRoom() = default;

    virtual void StartSurgery() = 0;
    virtual void HideProgressBar() = 0;
    virtual std::shared_ptr<Vela::Clip> GetHealthClip() const = 0;
};
