// Winsock start-up and errors, and WSAAsyncSelect's notifications: every
// registered socket is polled by the message pump, which posts FD_ACCEPT,
// FD_READ (while data waits and no notice is queued), FD_WRITE (when the
// socket becomes writable) and FD_CLOSE (once) as window messages.
#include <winsock2.h>

#include "win32/input_state.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <map>

namespace {

// One socket's WSAAsyncSelect request together with what the last poll saw of it. shim_socket_poll
// compares each new state with writable and unread_noticed, so that a condition which merely
// persists is not posted again on every pass.
struct Registration {
    HWND hwnd;
    UINT msg;
    LONG events;
    // Starting at false makes the first poll that finds the socket writable post FD_WRITE.
    bool writable = false;
    int unread_noticed = 0;  // bytes waiting when FD_READ was last posted
};

std::map<SOCKET, Registration> g_registered;
int g_last_error = 0;

// Zero stays zero, meaning no error. A code without a case is moved up by 10000, so errno 1
// becomes 10001.
int from_errno(int e)
{
    switch (e) {
    case EWOULDBLOCK: return WSAEWOULDBLOCK;
    case EINTR: return WSAEINTR;
    case EBADF: return WSAEBADF;
    case EACCES: return WSAEACCES;
    case EFAULT: return WSAEFAULT;
    case EINVAL: return WSAEINVAL;
    case EMFILE: return WSAEMFILE;
    case ENOTSOCK: return WSAENOTSOCK;
    case EADDRINUSE: return WSAEADDRINUSE;
    case EADDRNOTAVAIL: return WSAEADDRNOTAVAIL;
    case ENETDOWN: return WSAENETDOWN;
    case ENETUNREACH: return WSAENETUNREACH;
    case ECONNABORTED: return WSAECONNABORTED;
    case ECONNRESET:
    // EPIPE, from sending on a connection already shut, is folded into the reset error.
    case EPIPE: return WSAECONNRESET;
    case ENOBUFS: return WSAENOBUFS;
    case EISCONN: return WSAEISCONN;
    case ENOTCONN: return WSAENOTCONN;
    case ETIMEDOUT: return WSAETIMEDOUT;
    case ECONNREFUSED: return WSAECONNREFUSED;
    case EHOSTUNREACH: return WSAEHOSTUNREACH;
    default: return e ? 10000 + e : 0;
    }
}

// A failed getsockopt counts as not listening, so the caller goes on to probe the socket with
// recv.
bool listening(SOCKET s)
{
    int value = 0;
    socklen_t size = sizeof value;
    return ::getsockopt(s, SOL_SOCKET, SO_ACCEPTCONN, &value, &size) == 0 && value != 0;
}

void notify(SOCKET s, const Registration& r, int event, int error = 0)
{
    ::shim_post_message(r.hwnd, r.msg, static_cast<WPARAM>(s), WSAMAKESELECTREPLY(event, error));
}

}  // namespace

int WSAStartup(WORD version, WSADATA* data)
{
    if (data) {
        std::memset(data, 0, sizeof *data);
        data->wVersion = version;
        data->wHighVersion = 0x0202;
        std::strcpy(data->szDescription, "POSIX sockets");
        std::strcpy(data->szSystemStatus, "Running");
    }
    return 0;
}

int WSACleanup() { return 0; }

// A value left by WSASetLastError wins over errno. Otherwise errno is translated as it stands now,
// so call this straight after the failing call, before another one overwrites it.
int WSAGetLastError()
{
    if (g_last_error) {  // set by WSASetLastError: answered once
        const int set = g_last_error;
        g_last_error = 0;
        return set;
    }
    const int error = from_errno(errno);
    // A send that would block re-arms FD_WRITE, as on Windows: the socket is
    // not known here, so every registration waits for writability again.
    if (error == WSAEWOULDBLOCK)
        for (auto& [s, r] : g_registered)
            r.writable = false;
    return error;
}

void WSASetLastError(int error) { g_last_error = error; }

int WSAHostError(int resolver_error)
{
    switch (resolver_error) {
    case HOST_NOT_FOUND: return WSAHOST_NOT_FOUND;
    case TRY_AGAIN: return WSATRY_AGAIN;
    case NO_RECOVERY: return WSANO_RECOVERY;
    case NO_DATA: return WSANO_DATA;
    default: return WSANO_RECOVERY;
    }
}

// The registration goes first: the system may give the same descriptor number to the next socket
// opened, which would otherwise inherit the old window and events.
int closesocket(SOCKET s)
{
    g_registered.erase(s);
    if (::close(s) != 0)
        return SOCKET_ERROR;
    return 0;
}

// The socket becomes non-blocking even when events is 0, and stays so. Registering again replaces
// the whole entry, which resets both remembered states, so a writable socket gets a new FD_WRITE.
int WSAAsyncSelect(SOCKET s, HWND hwnd, UINT msg, LONG events)
{
    const int flags = ::fcntl(s, F_GETFL);
    if (flags < 0 || ::fcntl(s, F_SETFL, flags | O_NONBLOCK) != 0)
        return SOCKET_ERROR;
    if (events == 0)
        g_registered.erase(s);
    else
        g_registered[s] = Registration{hwnd, msg, events};
    return 0;
}

// The zero timeout keeps the pump from ever waiting here. Erasing invalidates the current
// iterator, so each path either advances it or takes the one erase returns.
void shim_socket_poll()
{
    for (auto it = g_registered.begin(); it != g_registered.end();) {
        const SOCKET s = it->first;
        Registration& r = it->second;
        pollfd p{s, POLLIN | POLLOUT, 0};
        if (::poll(&p, 1, 0) <= 0) {
            ++it;
            continue;
        }
        // The descriptor is no longer open; the entry is dropped without an FD_CLOSE.
        if ((p.revents & POLLNVAL)) {
            it = g_registered.erase(it);
            continue;
        }
        // poll reports POLLHUP and POLLERR unasked. They are handled with POLLIN so that the recv
        // below can tell a close or an error from data.
        if (p.revents & (POLLIN | POLLHUP | POLLERR)) {
            if (listening(s)) {
                if ((r.events & FD_ACCEPT) && !shim_message_waiting(r.hwnd, r.msg, static_cast<WPARAM>(s)))
                    notify(s, r, FD_ACCEPT);
            } else {
                char byte;
                // MSG_PEEK leaves the byte for the program to read. A result of 0 means the peer
                // has closed and no data is left.
                const ssize_t n = ::recv(s, &byte, 1, MSG_PEEK | MSG_DONTWAIT);
                if (n == 0 || (n < 0 && errno != EWOULDBLOCK && errno != EAGAIN)) {
                    if (r.events & FD_CLOSE)
                        notify(s, r, FD_CLOSE, n < 0 ? from_errno(errno) : 0);
                    // Erased even if FD_CLOSE was not asked for, so nothing more is posted for
                    // this registration. r is dangling from here on.
                    it = g_registered.erase(it);
                    continue;
                }
                // Windows posts FD_READ again only after the program has
                // read: here, when the amount waiting has changed.
                int waiting = 0;
                ::ioctl(s, FIONREAD, &waiting);
                // With 100 bytes waiting, the first pass posts and the next sees 100 again and
                // stays quiet; once the program reads 40, the 60 left differ and post again.
                if (n > 0 && (r.events & FD_READ) && waiting != r.unread_noticed &&
                    !shim_message_waiting(r.hwnd, r.msg, static_cast<WPARAM>(s)))
                    notify(s, r, FD_READ);
                r.unread_noticed = waiting;
            }
        }
        const bool writable = (p.revents & POLLOUT) != 0;
        // Only the change from not writable to writable posts.
        if (writable && !r.writable && (r.events & FD_WRITE) && !listening(s))
            notify(s, r, FD_WRITE);
        r.writable = writable;
        ++it;
    }
}
