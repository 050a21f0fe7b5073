// The platform layer in one include: our stand-in for the Windows services the
// framework was written against, on SDL2 and POSIX. Nothing above this folder
// includes SDL2 or system headers.
//
// Rules a caller must know:
// - Windows, the message pump, cursors and the clipboard belong to the main
//   thread. PostMessage and PostQuitMessage may be called from any thread.
// - The video subsystem starts with the first window (or the first screen,
//   clipboard or cursor query) and stops in ShutdownWindows.
// - Tests and headless runs: SDL_VIDEODRIVER=offscreen (or dummy) gives real
//   windows without a display; UseVirtualClock makes time move only when told;
//   the Inject* functions of TestInput.h feed input through the same
//   translation as real devices; message boxes answer their default button.
#pragma once

#include "Platform/Clipboard.h"
#include "Platform/Clock.h"
#include "Platform/Cursor.h"
#include "Platform/Display.h"
#include "Platform/EventTranslator.h"
#include "Platform/Folders.h"
#include "Platform/FramePacer.h"
#include "Platform/MessageBox.h"
#include "Platform/MessageQueue.h"
#include "Platform/Messages.h"
#include "Platform/PlatformLog.h"
#include "Platform/Shell.h"
#include "Platform/SingleInstance.h"
#include "Platform/VirtualKeys.h"
#include "Platform/Window.h"
