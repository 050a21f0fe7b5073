// A tiny channel between running copies of the program, named by a registered
// message name and the user id: the first copy listens on an abstract Unix
// datagram socket, later copies send (wParam, lParam) to it. Nothing touches the
// file system and another user's copies are never reached.
#pragma once

#include "Platform/Messages.h"

#include <string>

namespace Platform {

class TNotifyChannel {
public:
    explicit TNotifyChannel(const std::string& name);
    ~TNotifyChannel();
    TNotifyChannel(const TNotifyChannel&) = delete;
    TNotifyChannel& operator=(const TNotifyChannel&) = delete;

    // False when another copy listens already (or sockets are unavailable).
    bool Listen();
    bool IsListening() const { return mListenFd >= 0; }
    bool Send(WPARAM wParam, LPARAM lParam) const;
    // Non-blocking; false when nothing is waiting.
    bool Receive(WPARAM& wParam, LPARAM& lParam);

private:
    std::string mAddress; // abstract name, leading NUL included
    int mListenFd = -1;
};

} // namespace Platform
