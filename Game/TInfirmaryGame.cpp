#include "Game/TInfirmaryGame.h"

#include "Game/TInfirmaryImpl.h"

std::shared_ptr<TMenuBase> TInfirmaryGame::Create(const std::shared_ptr<TApplication>& application,
                                                  const std::string& layout)
{
    auto screen = std::make_shared<TInfirmaryGame>();
    screen->Init(screen, application, layout, [layout](const std::shared_ptr<TApplication>& app) {
        return TInfirmaryGame::Create(app, layout);
    });
    return screen;
}

TInfirmaryGame::~TInfirmaryGame() = default;

void TInfirmaryGame::Init(const std::shared_ptr<TMenuBase>& self, const std::shared_ptr<TApplication>& application,
                          const std::string& layout, RecreateFunction recreate)
{
    TGameBase::Init(self, application, layout, std::move(recreate));
}

void TInfirmaryGame::OnInit() { TGameBase::OnInit(); }
void TInfirmaryGame::AddedToManager(Vela::WidgetManager* manager) { TGameBase::AddedToManager(manager); }
void TInfirmaryGame::RemovedFromManager(Vela::WidgetManager* manager) { TGameBase::RemovedFromManager(manager); }
void TInfirmaryGame::UpdateF(float dt) { TGameBase::UpdateF(dt); }
void TInfirmaryGame::Draw(Vela::Graphics& g) { TGameBase::Draw(g); }
void TInfirmaryGame::MouseMove(int x, int y) { TGameBase::MouseMove(x, y); }
void TInfirmaryGame::MouseDrag(int x, int y) { TGameBase::MouseMove(x, y); }
void TInfirmaryGame::MouseDownBtn(int x, int y, int button, int clicks)
{
    TGameBase::MouseDownBtn(x, y, button, clicks);
}
void TInfirmaryGame::MouseUpBtn(int x, int y, int button, int clicks) { TGameBase::MouseUpBtn(x, y, button, clicks); }
void TInfirmaryGame::CollectResourceGroups(NameList& groups, NameList& atlasGroups)
{
    TGameBase::CollectResourceGroups(groups, atlasGroups);
}
void TInfirmaryGame::OnButtonClick(const ButtonPtr&) {}
void TInfirmaryGame::OnKeyDown(int key) { TGameBase::OnKeyDown(key); }
void TInfirmaryGame::OnKeyUp(int) {}
std::shared_ptr<TInfirmaryGame> TInfirmaryGame::GetSelf() { return nullptr; }
void TInfirmaryGame::DrawTimeBar(Vela::Graphics&) {}
void TInfirmaryGame::DrawGoalBar(Vela::Graphics&) {}
