// The game's own application with one addition for whole-program runs: after
// every drawn frame it hands itself to an observer, which reads the real
// state (menus, buttons, texts, pixels) and injects the next input through
// the platform's test hooks. Everything else is the program's behaviour.
#pragma once

#include "Common/TApplication.h"

#include <functional>
#include <memory>

class TDriverApplication : public TApplication {
public:
    using FrameObserver = std::function<void(TDriverApplication&)>;

    // Created and set up as the program's own application; empty on failure.
    static std::shared_ptr<TDriverApplication> Create(FrameObserver observer);

    void Draw() override;

private:
    FrameObserver mObserver;
};
