/*
 * Shows a modal box through SDL unless a test responder answers every box or a headless run takes
 * the style's default button. Buttons builds parallel answer and label lists from the low four
 * bits, DefaultIndex picks the Return-key button and IconFlags the icon, all from the same style
 * value.
 */
#include "Platform/MessageBox.h"

#include "Platform/Display.h"
#include "Platform/PlatformLog.h"
#include "Platform/Window.h"

#include <SDL2/SDL.h>

#include <vector>

namespace Platform {

namespace {

// Null until set; once set, every box goes to it after being logged.
int (*gResponder)(const std::string&, const std::string&, UINT) = nullptr;

struct ButtonSet {
    std::vector<int> answers;
    std::vector<const char*> labels;
};

ButtonSet Buttons(UINT style)
{
    // Any other button code, MB_OK included, gives a single OK button.
    switch (style & 0xF) {
    case MB_OKCANCEL: return {{IDOK, IDCANCEL}, {"OK", "Cancel"}};
    case MB_YESNOCANCEL: return {{IDYES, IDNO, IDCANCEL}, {"Yes", "No", "Cancel"}};
    case MB_YESNO: return {{IDYES, IDNO}, {"Yes", "No"}};
    default: return {{IDOK}, {"OK"}};
    }
}

std::size_t DefaultIndex(UINT style, std::size_t count)
{
    // DEFBUTTON3 wins over DEFBUTTON2, and an index past the last button falls back to the first:
    // MB_YESNO with MB_DEFBUTTON3 gives index 2, not below 2, so 0 and the answer IDYES.
    const std::size_t wanted = (style & MB_DEFBUTTON3) ? 2 : (style & MB_DEFBUTTON2) ? 1 : 0;
    return wanted < count ? wanted : 0;
}

Uint32 IconFlags(UINT style)
{
    // Question, information and no icon all show the information icon.
    switch (style & 0xF0) {
    case MB_ICONERROR: return SDL_MESSAGEBOX_ERROR;
    case MB_ICONWARNING: return SDL_MESSAGEBOX_WARNING;
    default: return SDL_MESSAGEBOX_INFORMATION;
    }
}

} // namespace

int DefaultMessageBoxAnswer(UINT style)
{
    const ButtonSet set = Buttons(style);
    return set.answers[DefaultIndex(style, set.answers.size())];
}

void SetMessageBoxResponder(int (*responder)(const std::string&, const std::string&, UINT))
{
    gResponder = responder;
}

int ShowMessageBox(HWND owner, const std::string& text, const std::string& caption, UINT style)
{
    PLATFORM_LOG_INFO("message box \"%s\": %s", caption.c_str(), text.c_str());
    if (gResponder)
        return gResponder(text, caption, style);
    if (IsHeadless()) {
        const int answer = DefaultMessageBoxAnswer(style);
        PLATFORM_LOG_INFO("no one to answer; default answer %d", answer);
        return answer;
    }
    const ButtonSet set = Buttons(style);
    const std::size_t defaultIndex = DefaultIndex(style, set.answers.size());
    std::vector<SDL_MessageBoxButtonData> buttons;
    for (std::size_t i = 0; i < set.answers.size(); ++i) {
        Uint32 flags = 0;
        if (i == defaultIndex)
            flags |= SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT;
        // Escape picks Cancel where there is one, otherwise No when it is the last button.
        if (set.answers[i] == IDCANCEL || (set.answers[i] == IDNO && set.answers.back() == IDNO))
            flags |= SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT;
        buttons.push_back(SDL_MessageBoxButtonData{flags, set.answers[i], set.labels[i]});
    }
    SDL_MessageBoxData data{};
    data.flags = IconFlags(style);
    data.window = IsWindow(owner) ? owner->GetSdlWindow() : nullptr;
    data.title = caption.c_str();
    data.message = text.c_str();
    data.numbuttons = static_cast<int>(buttons.size());
    data.buttons = buttons.data();
    int pressed = -1;
    if (SDL_ShowMessageBox(&data, &pressed) != 0 || pressed < 0) {
        PLATFORM_LOG_ERROR("message box could not be shown: %s", SDL_GetError());
        // Answers what the Escape button would: Cancel where present, No in a Yes/No box, OK when
        // alone.
        return set.answers.back() == IDCANCEL ? IDCANCEL : (set.answers.size() > 1 ? IDNO : IDOK);
    }
    return pressed;
}

} // namespace Platform
