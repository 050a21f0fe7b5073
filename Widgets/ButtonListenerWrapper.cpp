/*
 * Forwards five of a button's reports to the controller and drops the click count of a press; the
 * other reports keep ButtonListener's empty defaults. The controller pointer is dereferenced
 * without a check, so it must be non-null whenever a report arrives.
 */
#include "Widgets/ButtonListenerWrapper.h"

#include "Widgets/TButtonController.h"

namespace Vela {

void ButtonListenerWrapper::ButtonPressBtn(int id, int button, int)
{
    mController->OnButtonPress(id, button);
}

void ButtonListenerWrapper::ButtonDepress(int id, int button)
{
    mController->OnButtonDepress(id, button);
}

void ButtonListenerWrapper::ButtonMouseEnter(int id)
{
    mController->OnButtonEnter(id);
}

void ButtonListenerWrapper::ButtonMouseLeave(int id)
{
    mController->OnButtonLeave(id);
}

void ButtonListenerWrapper::ButtonMouseDrag(int id, int x, int y)
{
    mController->OnButtonDrag(id, x, y);
}

} // namespace Vela
