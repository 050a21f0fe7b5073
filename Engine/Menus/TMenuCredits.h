// The credits screen: its text, pictures and animation are all layout data,
// played by the menu's scene. No key does anything here, Escape included, so
// the player leaves only through a layout button with a "next" or "dialog"
// value. Opened as a dialog that hides the menus below it.
#pragma once

#include "Engine/TMenuBase.h"

class TMenuCredits : public TMenuBase {
public:
    static std::shared_ptr<TMenuBase> Create(const std::shared_ptr<TApplication>& application,
                                             const std::string& layout);

    // Every key is ignored, whatever the menu manager's Escape switch says.
    void OnKeyDown(int) override {}
};
