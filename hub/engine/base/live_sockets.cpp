#include "base/live_sockets.h"

#include <algorithm>

#include "base/engine_state.h"

namespace orlen {

namespace {
LiveSocketList& List() { return E().Module<LiveSocketList>(); }
}  // namespace

CLiveSocket::CLiveSocket() {
    LiveSocketList& list = List();
    std::lock_guard<std::mutex> hold(list.lock);
    if (list.sockets.size() == list.sockets.capacity())
        list.sockets.reserve(list.sockets.size() + 10);
    list.sockets.push_back(this);
}

CLiveSocket::~CLiveSocket() {
    LiveSocketList& list = List();
    std::lock_guard<std::mutex> hold(list.lock);
    list.sockets.erase(std::remove(list.sockets.begin(), list.sockets.end(), this),
                       list.sockets.end());
}

bool IsLiveSocket(const void* socket) {
    LiveSocketList& list = List();
    std::lock_guard<std::mutex> hold(list.lock);
    return std::find(list.sockets.begin(), list.sockets.end(), socket) != list.sockets.end();
}

}  // namespace orlen
