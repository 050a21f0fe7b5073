// Asks whether to play a tutorial (Yes) or skip it (No), for one tutorial id
// or for all of them, and stores the answer in the current profile.
#pragma once

#include "Engine/ITutorialQuestion.h"
#include "Engine/TMenuBase.h"

#include <functional>

class TMenuSkipTutorialDialog : public TMenuBase, public ITutorialQuestion {
public:
    static std::shared_ptr<TMenuBase> Create(const std::shared_ptr<TApplication>& application,
                                             const std::string& layout);

    void SetTutorial(const std::string& id, const std::shared_ptr<TTutorial>& tutorial) override;
    void SetAllTutorials(const std::shared_ptr<TTutorial>& tutorial) override;
    void SetCallback(std::function<void()> callback) override { mOnYes = std::move(callback); }

    void OnButtonClick(const ButtonPtr& button) override;
    void OnKeyDown(int key) override;

private:
    std::function<void()> mOnYes;
    std::string mTutorialId;
    std::shared_ptr<TTutorial> mTutorial;
};
