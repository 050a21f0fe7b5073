/*
 * Builds the credits menu through the shared menu factory from an application and layout.
 */
#include "Common/Menus/TMenuCredits.h"

#include "Common/Menus/MenuHelpers.h"

std::shared_ptr<TMenuBase> TMenuCredits::Create(const std::shared_ptr<TApplication>& application,
                                                const std::string& layout)
{
    return CreateMenuOf<TMenuCredits>(application, layout);
}
