#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cctype>
#include <chrono>

#include "dde/dde.h"
#include "dde/frames.h"

namespace dde {

namespace {

bool WriteAll(int fd, const std::string& bytes) {
    std::size_t sent = 0;
    while (sent < bytes.size()) {
        const ssize_t n = ::send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (n <= 0) return false;
        sent += std::size_t(n);
    }
    return true;
}

// The next frame within the time-out (real time: the server is another process or thread).
std::optional<frames::Frame> ReadFrame(int fd, frames::Reader& reader, int timeout_ms) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    for (;;) {
        if (auto body = reader.Next()) return frames::Decode(*body);
        if (reader.Broken()) return std::nullopt;
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            until - std::chrono::steady_clock::now());
        if (left.count() <= 0) return std::nullopt;
        pollfd wait{fd, POLLIN, 0};
        if (::poll(&wait, 1, int(left.count())) <= 0) continue;
        char buffer[4096];
        const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
        if (n <= 0) return std::nullopt;
        reader.Feed(buffer, std::size_t(n));
    }
}

}  // namespace

std::unique_ptr<Conversation> Conversation::Connect(std::string_view service,
                                                    std::string_view topic,
                                                    const ConvContext* context, std::string* why) {
    auto fail = [why](const char* text) -> std::unique_ptr<Conversation> {
        if (why != nullptr) *why = text;
        return nullptr;
    };
    std::string name(service);
    for (char& c : name) c = char(std::tolower(static_cast<unsigned char>(c)));
    const std::string path = name_folder() + "/" + name;
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (path.size() >= sizeof address.sun_path) return fail("no such service");
    path.copy(address.sun_path, sizeof address.sun_path - 1);
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return fail("no socket");
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        ::close(fd);
        return fail("no such service");
    }
    frames::Frame connect;
    connect.kind = frames::kConnect;
    connect.service = std::string(service);
    connect.topic = std::string(topic);
    if (context != nullptr)
        connect.context = frames::Context{context->flags, context->country, context->codePage,
                                          context->language, context->security};
    frames::Reader reader;
    std::optional<frames::Frame> answer;
    if (WriteAll(fd, frames::Encode(connect))) answer = ReadFrame(fd, reader, 100000);
    if (!answer || answer->kind != frames::kConnectAnswer || !answer->accepted) {
        ::close(fd);
        return fail("refused");
    }
    return std::unique_ptr<Conversation>(new Conversation(fd));
}

Conversation::~Conversation() { ::close(fd_); }

std::optional<std::string> Conversation::Request(std::string_view item, unsigned format,
                                                 int timeout_ms) {
    frames::Frame request;
    request.kind = frames::kRequest;
    request.format = format;
    request.item = std::string(item);
    if (!WriteAll(fd_, frames::Encode(request))) return std::nullopt;
    frames::Reader reader;
    auto answer = ReadFrame(fd_, reader, timeout_ms);
    if (!answer || answer->kind != frames::kData) return std::nullopt;
    return answer->data;
}

bool Conversation::Execute(std::string_view command, unsigned format, int timeout_ms) {
    frames::Frame execute;
    execute.kind = frames::kExecute;
    execute.format = format;
    execute.data = std::string(command);
    if (!WriteAll(fd_, frames::Encode(execute))) return false;
    frames::Reader reader;
    auto answer = ReadFrame(fd_, reader, timeout_ms);
    return answer && answer->kind == frames::kData && answer->data.has_value();
}

}  // namespace dde
