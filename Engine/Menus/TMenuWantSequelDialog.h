// The rating prompt: "RateButton" marks the rate action as done and closes
// the prompt; other buttons act through their layout attributes.
#pragma once

#include "Engine/TMenuBase.h"

class TMenuWantSequelDialog : public TMenuBase {
public:
    static std::shared_ptr<TMenuBase> Create(const std::shared_ptr<TApplication>& application,
                                             const std::string& layout);

    void OnButtonClick(const ButtonPtr& button) override;
};
