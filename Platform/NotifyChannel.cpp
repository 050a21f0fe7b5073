/*
 * Derives one address per name and user, then sends fixed-size datagrams of two values between
 * processes over it. Listen binds a non-blocking datagram socket to that address, and a failed
 * bind means another process holds it. Send opens a new socket for every packet and closes it at
 * once. Receive reads whatever is queued without waiting and skips datagrams of any other size.
 */
#include "Platform/NotifyChannel.h"

#include "Platform/PlatformLog.h"

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <algorithm>
#include <cstring>
#include <functional>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace Platform {

namespace {

// Fixed-width fields give 16 bytes on both sides whatever width WPARAM and LPARAM have, and
// Receive relies on that size to recognise a packet.
struct Packet {
    std::uint64_t wParam;
    std::int64_t lParam;
};

socklen_t FillAddress(const std::string& address, sockaddr_un& out)
{
    std::memset(&out, 0, sizeof out);
    out.sun_family = AF_UNIX;
    const std::size_t length = std::min(address.size(), sizeof out.sun_path);
    std::memcpy(out.sun_path, address.data(), length);
    // The length counts only the name's bytes: with a leading NUL every byte up to the given
    // length is part of the abstract name, so trailing padding would name a different address.
    return static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + length);
}

} // namespace

TNotifyChannel::TNotifyChannel(const std::string& name)
{
    // Hash the name so any product name fits the address.
    const std::size_t hash = std::hash<std::string>{}(name);
    // The leading NUL puts the name in Linux's abstract namespace, and the user id keeps each
    // user's copies on separate addresses.
    mAddress = std::string(1, '\0') + "corvelle-notify-" + std::to_string(getuid()) + "-" + std::to_string(hash);
}

TNotifyChannel::~TNotifyChannel()
{
    if (mListenFd >= 0)
        close(mListenFd);
}

bool TNotifyChannel::Listen()
{
    // A second call keeps the socket already bound.
    if (mListenFd >= 0)
        return true;
    const int fd = socket(AF_UNIX, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        PLATFORM_LOG_WARNING("notification socket: %s", std::strerror(errno));
        return false;
    }
    sockaddr_un address;
    const socklen_t length = FillAddress(mAddress, address);
    // Fails, without a log line, when the address is already bound by another process.
    if (bind(fd, reinterpret_cast<const sockaddr*>(&address), length) != 0) {
        close(fd);
        return false;
    }
    mListenFd = fd;
    return true;
}

bool TNotifyChannel::Send(WPARAM wParam, LPARAM lParam) const
{
    const int fd = socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        PLATFORM_LOG_WARNING("notification socket: %s", std::strerror(errno));
        return false;
    }
    sockaddr_un address;
    const socklen_t length = FillAddress(mAddress, address);
    const Packet packet{static_cast<std::uint64_t>(wParam), static_cast<std::int64_t>(lParam)};
    // MSG_DONTWAIT makes a full receive queue fail instead of blocking, and any failure or short
    // send counts as no listener.
    const ssize_t sent = sendto(fd, &packet, sizeof packet, MSG_DONTWAIT,
                                reinterpret_cast<const sockaddr*>(&address), length);
    close(fd);
    if (sent != static_cast<ssize_t>(sizeof packet)) {
        PLATFORM_LOG_INFO("no running copy received the notification");
        return false;
    }
    return true;
}

bool TNotifyChannel::Receive(WPARAM& wParam, LPARAM& lParam)
{
    if (mListenFd < 0)
        return false;
    Packet packet;
    for (;;) {
        const ssize_t got = recv(mListenFd, &packet, sizeof packet, MSG_DONTWAIT);
        // Also reached when the queue is empty (EAGAIN), which ends the drain.
        if (got < 0)
            return false;
        // A datagram of the wrong size did not come from a copy of this program.
        if (got != static_cast<ssize_t>(sizeof packet))
            continue;
        wParam = static_cast<WPARAM>(packet.wParam);
        lParam = static_cast<LPARAM>(packet.lParam);
        return true;
    }
}

} // namespace Platform
