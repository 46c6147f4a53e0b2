#include "fake_hub.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace hubpay::testing {

FakeHub::FakeHub() {
    listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in at{};
    at.sin_family = AF_INET;
    at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(listener_, reinterpret_cast<sockaddr*>(&at), sizeof at);
    ::listen(listener_, 8);
    socklen_t size = sizeof at;
    ::getsockname(listener_, reinterpret_cast<sockaddr*>(&at), &size);
    port_ = ntohs(at.sin_port);
    static_cast<void>(::pipe(wake_));
    thread_ = std::thread([this] { Run(); });
}

FakeHub::~FakeHub() {
    static_cast<void>(::write(wake_[1], "x", 1));
    thread_.join();
    ::close(listener_);
    ::close(wake_[0]);
    ::close(wake_[1]);
}

void FakeHub::Answer(std::vector<std::optional<std::string>> answers) {
    std::lock_guard<std::mutex> hold(lock_);
    answers_ = std::move(answers);
}

std::vector<std::string> FakeHub::Received() {
    std::lock_guard<std::mutex> hold(lock_);
    return received_;
}

void FakeHub::WaitReceived() {
    std::unique_lock<std::mutex> hold(lock_);
    came_.wait(hold, [this] { return !received_.empty(); });
}

void FakeHub::Run() {
    for (;;) {
        pollfd polls[2] = {{listener_, POLLIN, 0}, {wake_[0], POLLIN, 0}};
        if (::poll(polls, 2, -1) <= 0) continue;
        if (polls[1].revents != 0) return;
        const int fd = ::accept(listener_, nullptr, nullptr);
        if (fd < 0) continue;
        std::string record;
        char c = 0;
        while (::recv(fd, &c, 1, 0) == 1) {
            record += c;
            if (c == 0x1E) break;
        }
        std::optional<std::string> answer;
        {
            std::lock_guard<std::mutex> hold(lock_);
            received_.push_back(record);
            came_.notify_all();
            if (!answers_.empty()) {
                answer = answers_.front();
                answers_.erase(answers_.begin());
            }
        }
        if (hold_) {
            pollfd wait{wake_[0], POLLIN, 0};
            ::poll(&wait, 1, -1);
            ::close(fd);
            return;
        }
        if (answer) static_cast<void>(::send(fd, answer->data(), answer->size(), MSG_NOSIGNAL));
        ::close(fd);
    }
}

}  // namespace hubpay::testing
