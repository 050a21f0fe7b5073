/*
 * Keeps the single installed provider in a function-local static and asks it for each menu's
 * application context, logging when none comes back. GetText falls back to the key itself.
 */
#include "Engine/Menus/TMenuContext.h"

#include "Base/Log.h"
#include "Engine/TMenuBase.h"

namespace {

TMenuContext::Provider& CurrentProvider()
{
    static TMenuContext::Provider provider;
    return provider;
}

} // namespace

std::shared_ptr<TMenuContext> TMenuContext::For(const TMenuBase& menu)
{
    const auto& provider = CurrentProvider();
    auto context = provider ? provider(menu.GetApplication()) : nullptr;
    if (!context)
        LOG_ERROR("menu '%s' has no application context; its action is skipped", menu.GetName().c_str());
    return context;
}

void TMenuContext::SetProvider(Provider provider)
{
    CurrentProvider() = std::move(provider);
}

std::string TMenuContext::GetText(const std::string& key)
{
    std::string text;
    return TryGetText(key, text) ? text : key;
}
