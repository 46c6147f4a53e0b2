#pragma once
// The host program's hub connection sockets register here while they live, so that a socket
// pointer coming back from an asynchronous notification can be checked before it is used.
#include <mutex>
#include <vector>

#include "base/queue.h"

namespace orlen {

class CLiveSocket {
  public:
    CLiveSocket();
    virtual ~CLiveSocket();
    CLiveSocket(const CLiveSocket&) = delete;
    CLiveSocket& operator=(const CLiveSocket&) = delete;

    CThreadLock lock;
    char hostAddress[37] = {};  // at most 36 characters
};

// False once the socket is gone (or was never one).
bool IsLiveSocket(const void* socket);

struct LiveSocketList {
    std::mutex lock;
    std::vector<const CLiveSocket*> sockets;
};

}  // namespace orlen
