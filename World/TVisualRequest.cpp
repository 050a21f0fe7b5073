/*
 * Keeps a request's visible flag in step with its life: Init starts it hidden, activation may show
 * it after the base class has announced activation, and cancel or finish hide it before the base
 * class announces the end.
 */
#include "World/TVisualRequest.h"

bool TVisualRequest::Init(const std::shared_ptr<TRequest>& self, const std::shared_ptr<IGame>& owner,
                          const std::shared_ptr<TRequestSource>& source, const std::shared_ptr<TItem>& item,
                          float delay)
{
    if (!TRequest::Init(self, owner, source, item, delay))
        return false;
    // Set directly rather than through SetVisible, so a fresh request announces no hide.
    mVisible = false;
    mShowOnActivate = false;
    return true;
}

void TVisualRequest::SetVisible(bool visible)
{
    if (visible == mVisible)
        return;
    mVisible = visible;
    if (visible)
        NotifyShown();
    else
        NotifyHidden();
}

void TVisualRequest::NotifyActivated()
{
    TRequest::NotifyActivated();
    // The activated callback may already have ended the request.
    if (mShowOnActivate && !IsOver())
        SetVisible(true);
}

void TVisualRequest::NotifyCancelled()
{
    if (mHideOnEnd)
        SetVisible(false);
    TRequest::NotifyCancelled();
}

void TVisualRequest::NotifyFinished()
{
    if (mHideOnEnd)
        SetVisible(false);
    TRequest::NotifyFinished();
}

void TVisualRequest::NotifyShown()
{
    // The subclass hook runs before the stored callback, so the callback sees what the hook
    // changed.
    OnShownHook();
    Notify(mOnShown);
}

void TVisualRequest::NotifyHidden()
{
    OnHiddenHook();
    Notify(mOnHidden);
}
