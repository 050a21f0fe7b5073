// The screen shown while resource groups load in the background: the
// "ProgressBar" clip is stretched to the loaded share, and the timeline above
// "Bar.PIVOT_Bar.Bar" is held at the frame between its "Begin" and "End"
// marks that matches it. It never navigates and ignores every key.
#pragma once

#include "Engine/TMenuBase.h"
#include "Scene/Clip.h"

class TMenuLoading : public TMenuBase {
public:
    static std::shared_ptr<TMenuBase> Create(const std::shared_ptr<TApplication>& application,
                                             const std::string& layout);

    void OnInit() override;
    void UpdateF(float dt) override;

private:
    Vela::Clip::ClipPtr mProgressBar;
};
