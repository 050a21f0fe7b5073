// The message queue of the main thread. Window-system events (SDL), injected test
// input, posted messages, registered messages from other running copies and
// window timers all become MSG records here, in the order they happened.
//
// Retrieval order (PeekMessage/GetMessage): first the event sources are pumped
// into the queue, then the oldest matching posted message is taken; only when
// none matches does a pending quit give WM_QUIT, and after that a due window
// timer gives WM_TIMER (one per timer, however late it is). The key state read
// by GetKeyState follows the key messages as they are retrieved.
//
// Posting is safe from any thread; everything else belongs to the main thread.
#pragma once

#include "Platform/Messages.h"

#include <cstdint>
#include <functional>
#include <string>

namespace Platform {

bool PostMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
// A record stamped with the clock's time.
MSG MakeMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
// Posts with full control of the record (time, cursor point, extra info); the
// event translator and the test hooks use it.
void PostMessageRecord(const MSG& msg);
// Makes the message the next one retrieved (characters made by TranslateMessage).
void PostMessageFront(const MSG& msg);
void PostQuitMessage(int exitCode);

// filterMin = filterMax = 0 accepts every message; a null window accepts every
// window (and thread messages posted to no window).
bool PeekMessage(MSG& msg, HWND hwnd, UINT filterMin, UINT filterMax, UINT flags);
// Waits for a message; false when it is WM_QUIT (msg.wParam holds the exit code).
bool GetMessage(MSG& msg, HWND hwnd, UINT filterMin, UINT filterMax);
// Makes character messages from key messages the window system gives no text for:
// Backspace 8, Tab 9, Enter 13, Escape 27 and, with Ctrl held (Alt not), the
// letters as control codes 1..26 (Ctrl+C 3, Ctrl+V 22, Ctrl+X 24, Ctrl+Z 26).
// With Alt held, Enter and letters become WM_SYSCHAR. True when one was made.
bool TranslateMessage(const MSG& msg);

// Registered messages: the same name gives the same id (0xC000..0xFFFF) for the
// whole run; an empty name gives 0. Posting a registered message to
// HWND_BROADCAST also reaches the running copies that registered the name.
UINT RegisterWindowMessage(const std::string& name);

// Window timers: WM_TIMER with wParam = id every period. Re-setting an id restarts it.
std::uintptr_t SetTimer(HWND hwnd, std::uintptr_t id, std::uint32_t periodMs);
bool KillTimer(HWND hwnd, std::uintptr_t id);

// Key state as of the last retrieved key message: bit 0x8000 while down, bit 1
// toggled by each press.
std::int16_t GetKeyState(int virtualKey);
// Extra information and time of the last retrieved message.
std::uintptr_t GetMessageExtraInfo();
std::uint32_t GetMessageTime();

// Removes every message, timer, registered name, quit request and key state
// (used between tests and at shutdown).
void ResetMessageQueue();
// Drops queued messages only.
void DiscardMessages();
std::size_t GetQueuedMessageCount();
// Drops the queued messages and timers of a window that is being destroyed.
void ForgetWindowMessages(HWND hwnd);

// Event sources polled at the start of every retrieval (the window system
// installs one); a source posts what it finds. Returns an id for removal.
int AddMessageSource(std::function<void()> source);
void RemoveMessageSource(int id);
// Waits until an event may be pending (window system) or 1 ms passed.
void SetMessageWaiter(std::function<void(std::uint32_t timeoutMs)> waiter);

} // namespace Platform
