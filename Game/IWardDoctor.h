// What the surgery errand asks of the doctor that operates: how long.
#pragma once

class IWardDoctor {
public:
    virtual ~IWardDoctor() = default;

    virtual float GetSurgeryTime() const = 0;
};
