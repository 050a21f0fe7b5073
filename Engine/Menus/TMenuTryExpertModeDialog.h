// The offer to raise the difficulty to expert after a won shift. Either
// answer marks the question as asked, runs the opener's function and then
// closes the dialog, unless that function already changed the screen.
#pragma once

#include "Engine/TMenuBase.h"

#include <functional>

class TMenuTryExpertModeDialog : public TMenuBase {
public:
    static std::shared_ptr<TMenuBase> Create(const std::shared_ptr<TApplication>& application,
                                             const std::string& layout);

    void SetCallback(std::function<void()> callback) { mCallback = std::move(callback); }

    void OnButtonClick(const ButtonPtr& button) override;

private:
    std::function<void()> mCallback;
};
