// What a text field offers its owner: filters for keys and characters, a veto
// over every change of the text, and the text when Enter is pressed. The
// field passes its id with every call.
#pragma once

#include <string>

namespace Vela {

class EditListener {
public:
    virtual ~EditListener() = default;

    virtual void EditWidgetText(int, const std::wstring&) {}
    virtual bool AllowKey(int, int) { return true; }
    virtual bool AllowChar(int, wchar_t) { return true; }
    // False rejects the change; the field then returns to its previous state.
    virtual bool AllowText(int, const std::wstring&, bool& accept)
    {
        accept = true;
        return true;
    }
};

} // namespace Vela
