#include "Engine/Menus/TMenuInGame.h"

#include "Base/Log.h"
#include "Engine/IGame.h"
#include "Engine/Menus/MenuHelpers.h"
#include "Engine/Menus/TMenuContext.h"
#include "Widgets/TButton.h"

namespace {

// The running game when it is a level that can be restarted; empty otherwise.
std::shared_ptr<IGame> RestartableGame(TMenuContext* context)
{
    const auto game = context ? context->GetCurrentGame() : nullptr;
    return game && game->IsLevelGame() ? game : nullptr;
}

} // namespace

std::shared_ptr<TMenuBase> TMenuInGame::Create(const std::shared_ptr<TApplication>& application,
                                               const std::string& layout)
{
    return CreateMenuOf<TMenuInGame>(application, layout);
}

TMenuInGame::~TMenuInGame()
{
    if (mMutedContext)
        mMutedContext->Unmute();
}

void TMenuInGame::Init(const std::shared_ptr<TMenuBase>& self, const std::shared_ptr<TApplication>& application,
                       const std::string& layout, RecreateFunction recreate)
{
    TMenuBase::Init(self, application, layout, std::move(recreate));
    mMutedContext = TMenuContext::For(*this);
    if (mMutedContext)
        mMutedContext->Mute();
}

void TMenuInGame::OnInit()
{
    TMenuBase::OnInit();
    if (const auto retry = FindButton("RetryButton"))
        retry->SetEnabled(RestartableGame(TMenuContext::For(*this).get()) != nullptr);
}

void TMenuInGame::OnButtonClick(const ButtonPtr& button)
{
    if (button->GetName() != "RetryButton")
        return;
    const auto game = RestartableGame(TMenuContext::For(*this).get());
    if (!game) {
        LOG_WARNING("retry pressed without a running level; nothing restarts");
        return;
    }
    // The level restarts itself: it replaces its own screen with a new one
    // (this menu closes with the change), so neither this menu nor the
    // layout's button navigates; a second change would stack a second level.
    game->RestartLevel();
}

void TMenuInGame::OnKeyDown(int key)
{
    if (IsEnabledEscape(*this, key))
        CloseTopMenu(*this);
}
