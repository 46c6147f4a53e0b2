#include "pipe/pipe_server.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <atomic>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

#include "auth/groups.h"
#include "base/diag_log.h"
#include "pipe/pipe.h"
#include "server/hub_request.h"
#include "setup/workstation.h"
#include "sockets/hub_sockets.h"

namespace orlen {

namespace {

struct Instance {
    int fd = -1;
    // A request is out: nothing more is read until its reply has been written.
    bool waiting = false;
    // The message the request out answers; a reply of an earlier one is dropped.
    std::uint16_t serial = 0;
    std::string reply;
    bool replyReady = false;
};

}  // namespace

struct CPipeServer::State {
    UiPoster post;
    Dispatcher dispatch;
    std::string allowedGroup;
    std::unique_ptr<npipe::Listener> listener;
    int maximum = 1;
    int wake = -1;
    std::atomic<bool> stop{false};
    std::atomic<bool> running{false};
    std::thread thread;
    std::mutex lock;  // guards instances
    std::map<std::uint64_t, Instance> instances;

    void Wake() const {
        const std::uint64_t one = 1;
        static_cast<void>(::write(wake, &one, sizeof one));
    }
};

namespace {

std::mutex g_registry_lock;
std::map<std::uint64_t, std::weak_ptr<CPipeServer::State>>& Registry() {
    static std::map<std::uint64_t, std::weak_ptr<CPipeServer::State>> registry;
    return registry;
}
std::atomic<std::uint64_t> g_next_instance{1};

// A request's transport: its instance and the serial of the message it came in.
std::uint64_t Transport(std::uint64_t instance, std::uint16_t serial) {
    return instance << 16 | serial;
}

std::string StationName(CWorkStation* station) {
    Byte name[64] = {};
    station->GetName(name);
    return std::string(reinterpret_cast<const char*>(name + 1), name[0]);
}

// The last entry without a name, else the first merchant account entry.
CWorkStationLink* PipeWorkStation() {
    CWorkStation* chosen = nullptr;
    for (CWorkStation* s = FirstWorkStation(); s != nullptr; s = NextWorkStation(s)) {
        if (StationName(s).empty()) chosen = s;
    }
    if (chosen == nullptr) chosen = FirstMerchantEntry();
    return dynamic_cast<CWorkStationLink*>(chosen);
}

void Diag(const std::string& bytes, int kind) {
    if (CDiagLog::IsOpen())
        CDiagLog::Write(reinterpret_cast<const Byte*>(bytes.data()), std::int32_t(bytes.size()),
                        kind, false);
}

void DispatchToServer(std::unique_ptr<CHubRequest> request, const std::string& message) {
    CHubRequest::Dispatch(std::move(request), reinterpret_cast<const Byte*>(message.data()),
                          message.size());
}

}  // namespace

CPipeServer::CPipeServer(UiPoster post, std::string allowedGroup)
    : dispatch(DispatchToServer), state_(std::make_shared<State>()) {
    state_->post = std::move(post);
    state_->allowedGroup = std::move(allowedGroup);
}

CPipeServer::~CPipeServer() { Stop(); }

bool CPipeServer::Running() const { return state_->running; }

std::size_t CPipeServer::Instances() const {
    std::lock_guard<std::mutex> hold(state_->lock);
    return state_->instances.size();
}

bool CPipeServer::Start(const std::string& name, int maximumInstances) {
    if (state_->thread.joinable()) return true;
    state_->listener = npipe::Listener::Create(name);
    if (state_->listener == nullptr) return false;
    state_->wake = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (state_->wake < 0) {
        state_->listener.reset();
        return false;
    }
    state_->maximum = maximumInstances > 0 ? maximumInstances : 1;
    state_->dispatch = dispatch;
    state_->stop = false;
    state_->running = true;
    state_->thread = std::thread([this] { Run(); });
    return true;
}

void CPipeServer::Stop() {
    if (!state_->thread.joinable()) return;
    state_->stop = true;
    state_->Wake();
    state_->thread.join();
    ::close(state_->wake);
    state_->wake = -1;
    state_->listener.reset();
}

void CPipeServer::Run() {
    const std::shared_ptr<State> state = state_;
    const auto drop = [&state](std::uint64_t id) {
        {
            std::lock_guard<std::mutex> hold(g_registry_lock);
            Registry().erase(id);
        }
        std::lock_guard<std::mutex> hold(state->lock);
        const auto found = state->instances.find(id);
        if (found == state->instances.end()) return;
        ::close(found->second.fd);
        state->instances.erase(found);
    };
    while (!state->stop) {
        std::vector<pollfd> polls{{state->wake, POLLIN, 0}, {state->listener->fd(), POLLIN, 0}};
        std::vector<std::uint64_t> ids;
        {
            std::lock_guard<std::mutex> hold(state->lock);
            // While its request is out an instance is only watched for its client going.
            for (const auto& [id, instance] : state->instances) {
                polls.push_back({instance.fd, short(instance.waiting ? 0 : POLLIN), 0});
                ids.push_back(id);
            }
        }
        if (::poll(polls.data(), polls.size(), -1) < 0) continue;
        if (polls[0].revents != 0) {
            std::uint64_t count = 0;
            static_cast<void>(::read(state->wake, &count, sizeof count));
            std::vector<std::uint64_t> failed;
            {
                std::lock_guard<std::mutex> hold(state->lock);
                for (auto& [id, instance] : state->instances) {
                    if (!instance.replyReady) continue;
                    if (!npipe::write_message(instance.fd, instance.reply)) failed.push_back(id);
                    instance.reply.clear();
                    instance.replyReady = instance.waiting = false;
                }
            }
            for (std::uint64_t id : failed) drop(id);
        }
        if (polls[1].revents != 0) {
            std::size_t count = 0;
            {
                std::lock_guard<std::mutex> hold(state->lock);
                count = state->instances.size();
            }
            const int fd = state->listener->Accept(count < std::size_t(state->maximum));
            if (fd >= 0) {
                const std::uint64_t id = g_next_instance++;
                {
                    std::lock_guard<std::mutex> hold(g_registry_lock);
                    Registry()[id] = state;
                }
                std::lock_guard<std::mutex> hold(state->lock);
                state->instances[id].fd = fd;
            }
        }
        for (std::size_t i = 2; i < polls.size(); ++i) {
            if (polls[i].revents == 0) continue;
            const std::uint64_t id = ids[i - 2];
            if ((polls[i].revents & POLLIN) == 0) {
                // Watched only for its going while its request was out: if the reply has gone
                // since, a message the client sent before it left may still wait to be read.
                if (polls[i].events == 0) {
                    std::lock_guard<std::mutex> hold(state->lock);
                    const auto found = state->instances.find(id);
                    if (found != state->instances.end() && !found->second.waiting) continue;
                }
                drop(id);
                continue;
            }
            std::string message;
            const npipe::ReadResult read =
                npipe::read_message(polls[i].fd, message, kPipeMessageMost);
            if (read == npipe::ReadResult::kWouldBlock) continue;
            const std::optional<npipe::Peer> peer = npipe::peer_of(polls[i].fd);
            // A longer message, a closed pipe or a peer the hub does not admit ends the instance.
            if (read != npipe::ReadResult::kMessage || !peer ||
                !auth::PeerAllowed(peer->uid, state->allowedGroup)) {
                drop(id);
                continue;
            }
            std::uint16_t serial = 0;
            {
                std::lock_guard<std::mutex> hold(state->lock);
                Instance& instance = state->instances[id];
                instance.waiting = true;
                serial = ++instance.serial;
            }
            state->post([state, id, serial, message] {
                Diag(message, kDiagReceived);
                state->dispatch(MakePipeRequest(Transport(id, serial)), message);
            });
        }
    }
    std::lock_guard<std::mutex> hold(state->lock);
    for (auto& [id, instance] : state->instances) {
        ::close(instance.fd);
        std::lock_guard<std::mutex> registry(g_registry_lock);
        Registry().erase(id);
    }
    state->instances.clear();
    state->running = false;
}

std::unique_ptr<CHubRequest> MakePipeRequest(std::uint64_t transport) {
    auto request = std::make_unique<CHubRequest>();
    request->transport = transport;
    request->workstation = request->rights = PipeWorkStation();
    request->replyFunction = PipeReply;
    return request;
}

int PipeReply(CHubRequest& request, const Byte* text, int length) {
    std::shared_ptr<CPipeServer::State> state;
    {
        std::lock_guard<std::mutex> hold(g_registry_lock);
        const auto found = Registry().find(request.transport >> 16);
        if (found != Registry().end()) state = found->second.lock();
    }
    if (!state) return -1;
    std::lock_guard<std::mutex> hold(state->lock);
    const auto found = state->instances.find(request.transport >> 16);
    if (found == state->instances.end()) return -1;
    Instance& instance = found->second;
    if (!instance.waiting || instance.replyReady ||
        instance.serial != std::uint16_t(request.transport))
        return 0;
    const std::string_view reply(reinterpret_cast<const char*>(text),
                                 std::size_t(std::max(length, 0)));
    Diag(std::string(reply), kDiagSent);
    // Written at once when the socket takes it (it holds one small message easily); else the
    // thread writes it. Either way the thread is woken to read the next message.
    if (npipe::write_message(instance.fd, reply)) {
        instance.waiting = false;
    } else {
        instance.reply.assign(reply);
        instance.replyReady = true;
    }
    state->Wake();
    return length;
}

}  // namespace orlen
