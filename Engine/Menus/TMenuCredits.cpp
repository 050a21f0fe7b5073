/*
 * Builds the credits screen through the shared menu factory; the class itself only swallows keys.
 */
#include "Engine/Menus/TMenuCredits.h"

#include "Engine/Menus/MenuHelpers.h"

std::shared_ptr<TMenuBase> TMenuCredits::Create(const std::shared_ptr<TApplication>& application,
                                                const std::string& layout)
{
    return CreateMenuOf<TMenuCredits>(application, layout);
}
