// The pause menu over a running shift or the clinic. Sound is muted for the
// menu's whole life, whichever way it closes. Retry restarts the level (only
// a level game offers it) and opens the restarted level screen; resume, main
// menu and settings are the layout's navigation.
#pragma once

#include "Engine/TMenuBase.h"

class TMenuContext;

class TMenuInGame : public TMenuBase {
public:
    static std::shared_ptr<TMenuBase> Create(const std::shared_ptr<TApplication>& application,
                                             const std::string& layout);

    ~TMenuInGame() override;

    void Init(const std::shared_ptr<TMenuBase>& self, const std::shared_ptr<TApplication>& application,
              const std::string& layout, RecreateFunction recreate) override;
    void OnInit() override;
    void OnButtonClick(const ButtonPtr& button) override;
    void OnKeyDown(int key) override;

private:
    // The context whose sound this menu muted; the same one unmutes it.
    std::shared_ptr<TMenuContext> mMutedContext;
};
