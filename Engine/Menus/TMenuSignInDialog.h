// Waits for the platform's player-account service to sign a player in and
// answers the opener through one of two functions. Local profiles have no
// such service: the request is refused at once and the failure panel shows
// ("FailedDialog"), until "OkButton" closes the dialog. In every path the
// dialog closes before the opener's function runs.
#pragma once

#include "Engine/TMenuBase.h"

#include <functional>

class TProfile;

class TMenuSignInDialog : public TMenuBase {
public:
    static std::shared_ptr<TMenuBase> Create(const std::shared_ptr<TApplication>& application,
                                             const std::string& layout);

    void Init(const std::shared_ptr<TMenuBase>& self, const std::shared_ptr<TApplication>& application,
              const std::string& layout, RecreateFunction recreate) override;
    void OnInit() override;
    void OnButtonClick(const ButtonPtr& button) override;
    void OnKeyDown(int key) override;

    void SetOnSuccess(std::function<void()> onSuccess) { mOnSuccess = std::move(onSuccess); }
    void SetOnFailure(std::function<void()> onFailure) { mOnFailure = std::move(onFailure); }
    void OnSignInResult(bool success, const std::shared_ptr<TProfile>& profile);

private:
    void CloseWith(const std::function<void()>& answer);

    std::function<void()> mOnSuccess;
    std::function<void()> mOnFailure;
    // The completion given to the profile manager refers to the dialog
    // through this, so a late answer after the dialog is gone is dropped.
    std::weak_ptr<TMenuSignInDialog> mSelf;
};
