// The panel around a shift: the briefing before it ("ID_BREIFING") and the
// summary after it ("ID_SUMMARY"), one class with two layouts. The dialog is a
// passive container: the running shift opens it, fills its texts and pictures
// through the dialog's scene and wires its buttons; the dialog only keeps the
// shift's screen running beneath it, which the widget tree no longer updates
// while the dialog covers (and so disables) it.
//
// How the shift reaches it: TMenuManager::ShowDialog with the id, then
// TMenuManager::GetTopMenu. Before the dialog's first attachment its scene is
// empty; TMenuBase::SetAttachCallback then runs the filling once the layout is
// loaded (Widget::WasAddedToManager tells which case holds). Clips are found
// with GetScene()->GetRoot()->FindChild("Panel. ...") and buttons with
// FindButton("ContinueButton") etc.; a handler set on a button's widget
// (ButtonEx::SetClickHandler) is the button's whole behaviour, since the
// dialog has no click code of its own.
#pragma once

#include "Engine/TMenuBase.h"

class TMenuSummaryDialog : public TMenuBase {
public:
    static std::shared_ptr<TMenuBase> Create(const std::shared_ptr<TApplication>& application,
                                             const std::string& layout);

    // The dialog's own update, then the running game's screen when the
    // widget tree does not update that screen itself (disabled or detached);
    // an enabled screen in the tree is never run twice a frame.
    void UpdateF(float dt) override;
};
