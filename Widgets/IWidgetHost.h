// What the widget tree asks of the application that holds it: the view
// transform of a screen, and a sound played by its id. VelaAppBase implements
// it; the widgets see this interface, not the application layer above them.
#pragma once

#include <string>

namespace Vela {

class Widget;

class IWidgetHost {
public:
    virtual ~IWidgetHost() = default;

    // Sets the transform that maps the screen's coordinates to the window's.
    virtual void UpdateViewTransform(Widget* screen) = 0;
    virtual void PlaySampleSimple(const std::string& soundId) = 0;
};

} // namespace Vela
