// The difficulty question of a new player: normal or expert. The player
// must answer; no key closes it.
#pragma once

#include "Engine/TMenuBase.h"

class TMenuChooseDifficultyDialog : public TMenuBase {
public:
    static std::shared_ptr<TMenuBase> Create(const std::shared_ptr<TApplication>& application,
                                             const std::string& layout);

    void OnButtonClick(const ButtonPtr& button) override;
};
