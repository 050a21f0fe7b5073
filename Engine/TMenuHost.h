// What the menu machinery needs of the application that owns it: the session
// state behind the special ids (next screen, exit request, stage cutscene),
// the application's screen list that every open menu belongs to, and the
// application pointer handed to menu factories. TApplication implements it;
// tests implement it with a small application of their own.
#pragma once

#include <memory>
#include <string>

class TApplication;

namespace Vela {
class Widget;
}

class TMenuHost {
public:
    virtual ~TMenuHost() = default;

    // The application as menu factories receive it (may be empty in tests).
    virtual std::shared_ptr<TApplication> GetMenuApplication() = 0;
    // The screen that the special id -3 opens; -1 until one is stored.
    virtual int GetNextScreenId() const = 0;
    virtual void SetNextScreenId(int id) = 0;
    // What the special id -4 runs.
    virtual void RequestExit() = 0;
    // The cutscene of the current stage; empty when it has none.
    virtual std::string GetCutscenePath() = 0;
    virtual bool IsCutsceneShown() const = 0;
    // Shows or hides a screen that is in the application's screen list.
    virtual void SetScreenVisible(const std::shared_ptr<Vela::Widget>& screen, bool visible) = 0;
    // Adds a menu to, or removes it from, the application's screen list; both
    // take effect at the start of the next update.
    virtual void AddMenuScreen(const std::shared_ptr<Vela::Widget>& screen) = 0;
    virtual void RemoveMenuScreen(Vela::Widget* screen) = 0;
};
