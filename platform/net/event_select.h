#pragma once
// A socket's network events bound to an event object, as a service waits on its sockets beside
// its own events: the event counts as signalled while the socket is ready for one of the events
// selected, and EnumNetworkEvents says which. The events are level-triggered: they hold until the
// socket's state changes (data read, connection accepted).
#include <cstdint>

namespace win32 {
class Event;
}

namespace net {

inline constexpr long kFdRead = 0x01, kFdWrite = 0x02, kFdOob = 0x04, kFdAccept = 0x08,
                      kFdConnect = 0x10, kFdClose = 0x20;

// Binds `mask` of the socket's events to the event; a mask of 0 unbinds. False for a socket
// that is not open.
bool EventSelect(int socket, win32::Event& event, long mask);
// The selected events that hold now, into `events`; resets the event. False when the socket is
// not open (its error then in net::winsock::LastError).
bool EnumNetworkEvents(int socket, win32::Event& event, long& events);

}  // namespace net
