/*
 * Makes game screens whose Init always passes the base an empty layout, whatever path the factory
 * received.
 */
#include "Engine/TMenuGame.h"

std::shared_ptr<TMenuBase> TMenuGame::Create(const std::shared_ptr<TApplication>& application,
                                             const std::string& layout)
{
    auto menu = std::make_shared<TMenuGame>();
    // The recreate function captures the path by value and calls this same factory again.
    menu->Init(menu, application, layout, [layout](const std::shared_ptr<TApplication>& app) {
        return TMenuGame::Create(app, layout);
    });
    return menu;
}

void TMenuGame::Init(const std::shared_ptr<TMenuBase>& self, const std::shared_ptr<TApplication>& application,
                     const std::string&, RecreateFunction recreate)
{
    TMenuBase::Init(self, application, std::string(), std::move(recreate));
}
