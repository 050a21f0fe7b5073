// A request with a bubble: a visible flag whose changes are announced, shown
// when the request becomes active (show on activate) and hidden when it is
// finished or cancelled (hide on end), both optional.
#pragma once

#include "World/TRequest.h"

class TVisualRequest : public TRequest {
public:
    bool Init(const std::shared_ptr<TRequest>& self, const std::shared_ptr<IGame>& owner,
              const std::shared_ptr<TRequestSource>& source, const std::shared_ptr<TItem>& item,
              float delay) override;

    // Announces only real changes.
    virtual void SetVisible(bool visible);
    virtual bool IsVisible() const { return mVisible; }
    virtual void SetShowOnActivate(bool on) { mShowOnActivate = on; }
    virtual bool GetShowOnActivate() const { return mShowOnActivate; }
    virtual void SetHideOnEnd(bool on) { mHideOnEnd = on; }
    virtual bool GetHideOnEnd() const { return mHideOnEnd; }
    virtual void SetOnShown(RequestCallback callback) { mOnShown = std::move(callback); }
    virtual RequestCallback GetOnShown() const { return mOnShown; }
    virtual void SetOnHidden(RequestCallback callback) { mOnHidden = std::move(callback); }
    virtual RequestCallback GetOnHidden() const { return mOnHidden; }

protected:
    void NotifyActivated() override;
    void NotifyCancelled() override;
    void NotifyFinished() override;

    virtual void OnShownHook() {}
    virtual void OnHiddenHook() {}
    virtual void NotifyShown();
    virtual void NotifyHidden();

private:
    bool mVisible = false;
    bool mShowOnActivate = false;
    bool mHideOnEnd = false;
    RequestCallback mOnShown;
    RequestCallback mOnHidden;
};
