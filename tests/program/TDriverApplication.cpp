/*
 * Builds the program's application with two observers attached. Create stores both before Setup
 * runs, and returns null if Setup fails. Start lets the menu manager report each screen it enters
 * by name. Draw calls the frame observer after each base draw.
 */
#include "TDriverApplication.h"

#include "Engine/TMenuManager.h"

std::shared_ptr<TDriverApplication> TDriverApplication::Create(FrameObserver frames, MenuObserver menus)
{
    auto application = std::make_shared<TDriverApplication>();
    application->mObserver = std::move(frames);
    application->mMenuObserver = std::move(menus);
    if (!application->Setup(application))
        return nullptr;
    return application;
}

void TDriverApplication::Start()
{
    TApplication::Start();
    const auto menus = GetMenuManager();
    if (!menus || !mMenuObserver)
        return;
    // The menu manager's events read "id=<name>;action=enter[;kind=dialog]".
    menus->SetEventSink([observer = mMenuObserver](const std::string&, const std::string& parameters) {
        const std::string idKey = "id=";
        const std::string enter = ";action=enter";
        if (parameters.compare(0, idKey.size(), idKey) != 0)
            return;
        // Only "enter" events pass. For example, "id=ID_MAIN;action=enter;kind=dialog" has its
        // first ';' at 10, so the name is substr(3, 7), "ID_MAIN".
        const std::size_t end = parameters.find(';');
        if (end == std::string::npos || parameters.compare(end, enter.size(), enter) != 0)
            return;
        observer(parameters.substr(idKey.size(), end - idKey.size()));
    });
}

void TDriverApplication::Draw()
{
    TApplication::Draw();
    if (mObserver)
        mObserver(*this);
}
