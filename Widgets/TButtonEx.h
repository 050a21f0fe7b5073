// The widget of a scene-defined button: a ButtonEx that knows its TButton.
#pragma once

#include "Widgets/ButtonEx.h"

#include <memory>

namespace Vela {

class TButton;

class TButtonEx : public ButtonEx {
public:
    using ButtonEx::ButtonEx;

    void SetButton(const std::weak_ptr<TButton>& button) { mButton = button; }
    std::shared_ptr<TButton> GetButton() const { return mButton.lock(); }

private:
    std::weak_ptr<TButton> mButton;
};

} // namespace Vela
