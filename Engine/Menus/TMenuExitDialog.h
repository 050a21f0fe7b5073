// The quit confirmation. Yes asks the application to quit from the next
// update of its command manager, never from inside the click.
#pragma once

#include "Engine/TMenuBase.h"

class TMenuExitDialog : public TMenuBase {
public:
    static std::shared_ptr<TMenuBase> Create(const std::shared_ptr<TApplication>& application,
                                             const std::string& layout);

    void OnButtonClick(const ButtonPtr& button) override;
    void OnKeyDown(int key) override;
};
