#include "net/event_select.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>

#include <cerrno>
#include <map>
#include <mutex>

#include "net/winsock.h"
#include "win32/events.h"

namespace net {
namespace {

std::mutex g_mutex;
std::map<int, long> g_masks;  // socket -> events selected

short PollEvents(long mask) {
    short events = 0;
    if (mask & (kFdRead | kFdAccept | kFdClose | kFdOob)) events |= POLLIN;
    if (mask & (kFdWrite | kFdConnect)) events |= POLLOUT;
    return events;
}

}  // namespace

bool EventSelect(int socket, win32::Event& event, long mask) {
    if (socket < 0 || ::fcntl(socket, F_GETFD) < 0) {
        winsock::SetLastError(winsock::kNotSocket);
        return false;
    }
    {
        std::lock_guard lock(g_mutex);
        if (mask == 0)
            g_masks.erase(socket);
        else
            g_masks[socket] = mask;
    }
    event.Bind(mask == 0 ? -1 : socket, PollEvents(mask));
    return true;
}

bool EnumNetworkEvents(int socket, win32::Event& event, long& events) {
    events = 0;
    long mask = 0;
    {
        std::lock_guard lock(g_mutex);
        if (auto found = g_masks.find(socket); found != g_masks.end()) mask = found->second;
    }
    event.Reset();
    pollfd p{socket, static_cast<short>(POLLIN | POLLOUT), 0};
    if (socket < 0 || ::poll(&p, 1, 0) < 0 || (p.revents & POLLNVAL)) {
        winsock::SetLastError(winsock::kNotSocket);
        return false;
    }
    if ((mask & kFdAccept) && (p.revents & POLLIN)) events |= kFdAccept;
    if ((mask & (kFdRead | kFdClose)) && (p.revents & (POLLIN | POLLHUP | POLLERR))) {
        char byte;
        const ssize_t n = ::recv(socket, &byte, 1, MSG_PEEK | MSG_DONTWAIT);
        // Bytes still to read come first; the close is told once they have been read.
        if (n > 0)
            events |= mask & kFdRead;
        else if (n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK))
            events |= mask & kFdClose;
    }
    if ((mask & (kFdWrite | kFdConnect)) && (p.revents & POLLOUT))
        events |= mask & (kFdWrite | kFdConnect);
    return true;
}

}  // namespace net
