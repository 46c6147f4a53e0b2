#pragma once
// The hub's named pipe: a thread of its own admits clients up to the instance maximum, reads one
// record at a time (at most 2047 bytes; a longer one ends the instance) from peers the hub admits
// (its own user or a member of the allowed group), and hands each to the message server on the
// UI thread. Replies come back through PipeReply, the first one of a request only, and the
// thread writes them.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "base/types.h"

namespace orlen {

class CHubRequest;

inline constexpr char kDefaultPipeName[] = "\\\\.\\PIPE\\Orlenta";
inline constexpr std::size_t kPipeMessageMost = 2047;

class CPipeServer {
  public:
    // Runs work on the UI thread (any thread calls it).
    using UiPoster = std::function<void(std::function<void()>)>;
    // Takes a request on the UI thread; the message server's Dispatch unless a test gives its own.
    using Dispatcher = std::function<void(std::unique_ptr<CHubRequest>, const std::string&)>;

    CPipeServer(UiPoster post, std::string allowedGroup);
    ~CPipeServer();
    CPipeServer(const CPipeServer&) = delete;
    CPipeServer& operator=(const CPipeServer&) = delete;

    // Creates the pipe and starts the thread; false (the hub goes on without it) when the pipe
    // cannot be made.
    bool Start(const std::string& name, int maximumInstances = 1);
    // Ends the thread; connected clients lose their instance.
    void Stop();
    bool Running() const;
    // Clients connected now.
    std::size_t Instances() const;

    Dispatcher dispatch;
    // The thread's state, shared with the reply function of requests still out.
    struct State;

  private:
    void Run();
    std::shared_ptr<State> state_;
};

// A request as the pipe brings it, for its transport (the instance and the serial of its
// message): the last entry without a name as its workstation, else the first merchant account
// entry; PipeReply answers it.
std::unique_ptr<CHubRequest> MakePipeRequest(std::uint64_t transport);

// The reply function of pipe requests: -1 when the instance has gone, 0 when its message has been
// answered already (this reply is dropped), else the length.
int PipeReply(CHubRequest& request, const Byte* text, int length);

}  // namespace orlen
