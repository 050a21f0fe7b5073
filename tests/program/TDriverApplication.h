// The game's own application with two additions for whole-program runs: after
// every drawn frame it hands itself to an observer, which reads the real
// state (menus, buttons, texts, pixels) and injects the next input through
// the platform's test hooks; and every screen the menu manager enters is
// named to a second observer at once, so that a screen that comes and goes
// between two frames (a short loading screen) is still seen. Everything else
// is the program's behaviour.
#pragma once

#include "Engine/TApplication.h"

#include <functional>
#include <memory>
#include <string>

class TDriverApplication : public TApplication {
public:
    using FrameObserver = std::function<void(TDriverApplication&)>;
    using MenuObserver = std::function<void(const std::string& menuName)>;

    // Created and set up as the program's own application; empty on failure.
    static std::shared_ptr<TDriverApplication> Create(FrameObserver frames, MenuObserver menus);

    void Start() override;
    void Draw() override;

private:
    FrameObserver mObserver;
    MenuObserver mMenuObserver;
};
