// A yes-or-no question before a destructive action; Yes runs the opener's
// function after the dialog has closed. Registered twice, with two layouts.
#pragma once

#include "Engine/TMenuBase.h"

#include <functional>

class TMenuConfirmDialog : public TMenuBase {
public:
    static std::shared_ptr<TMenuBase> Create(const std::shared_ptr<TApplication>& application,
                                             const std::string& layout);

    void SetOnYes(std::function<void()> onYes) { mOnYes = std::move(onYes); }

    void OnButtonClick(const ButtonPtr& button) override;
    void OnKeyDown(int key) override;

private:
    std::function<void()> mOnYes;
};
