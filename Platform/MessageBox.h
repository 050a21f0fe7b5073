// Modal message boxes. Where nobody can answer (headless runs, tests) the box is
// written to the log and its default answer is returned at once.
#pragma once

#include "Platform/Messages.h"

#include <string>

namespace Platform {

// Buttons (low four bits), icon and default button of the style.
constexpr UINT MB_OK = 0x0;
constexpr UINT MB_OKCANCEL = 0x1;
constexpr UINT MB_YESNOCANCEL = 0x3;
constexpr UINT MB_YESNO = 0x4;
constexpr UINT MB_ICONERROR = 0x10;
constexpr UINT MB_ICONQUESTION = 0x20;
constexpr UINT MB_ICONWARNING = 0x30;
constexpr UINT MB_ICONINFORMATION = 0x40;
constexpr UINT MB_DEFBUTTON2 = 0x100;
constexpr UINT MB_DEFBUTTON3 = 0x200;

// Answers.
constexpr int IDOK = 1;
constexpr int IDCANCEL = 2;
constexpr int IDYES = 6;
constexpr int IDNO = 7;

// owner may be null. Answers the pressed button; the default button's answer
// when headless; IDCANCEL (or IDNO without Cancel) when the box cannot be shown.
int ShowMessageBox(HWND owner, const std::string& text, const std::string& caption, UINT style);
// The answer a headless run gives for the style.
int DefaultMessageBoxAnswer(UINT style);

// Test hook: when set, every box is answered by it (after being logged).
void SetMessageBoxResponder(int (*responder)(const std::string& text, const std::string& caption, UINT style));

} // namespace Platform
