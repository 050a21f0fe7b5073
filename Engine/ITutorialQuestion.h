// What the tutorial needs of the dialog that asks the player whether to play
// the tutorials: the tutorial (or tutorials) the answer applies to and a
// function to run once the answer is stored in the profile. The skip-tutorial
// dialog implements it beside its menu base.
#pragma once

#include <functional>
#include <memory>
#include <string>

class TTutorial;

class ITutorialQuestion {
public:
    virtual ~ITutorialQuestion() = default;
    // The answer applies to every tutorial (the empty id).
    virtual void SetAllTutorials(const std::shared_ptr<TTutorial>& tutorial) = 0;
    // The answer applies to the tutorials of one id.
    virtual void SetTutorial(const std::string& id, const std::shared_ptr<TTutorial>& tutorial) = 0;
    virtual void SetCallback(std::function<void()> callback) = 0;
};
