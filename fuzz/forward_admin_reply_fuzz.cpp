// The administrator's side reading what a server answers: the input is replies, each a length
// byte and that many body bytes, taken in turn by every typed get, count, index and text request
// of the connection object until a reply is missing and the connection counts as lost.
#include <sys/socket.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "admin_connection.h"

namespace {

constexpr int kMostReplies = 64;
constexpr std::uint8_t kFieldIds[] = {6,  7,  8,  9,  10, 11, 12, 13, 15, 16, 17, 18, 19,
                                      20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31, 32,
                                      33, 34, 35, 36, 37, 38, 39, 40, 41, 42, 43, 44, 46,
                                      47, 48, 49, 50, 51, 52, 53, 54, 55, 56};

// Request n of the round.
void Ask(fwd::CAdminConnection& c, int n) {
    std::int32_t value = 0;
    std::string text;
    const int others = 9;
    if (n % (others + 1) != 0) {
        switch (n % (others + 1)) {
            case 1:
                c.GetStoreCount(value);
                return;
            case 2:
                c.GetPosportCount(value);
                return;
            case 3:
                c.GetGroupCount(value);
                return;
            case 4:
                c.GetLocalGroupCount(value);
                return;
            case 5:
                c.GetLocalGroupName(n, text);
                return;
            case 6:
                c.GetDataSourceList(text);
                return;
            case 7:
                c.AddStore(value);
                return;
            case 8:
                c.DeleteGroup(n);
                return;
            default:
                c.Logon("a", "b");
                return;
        }
    }
    const std::uint8_t id =
        kFieldIds[static_cast<std::size_t>(n / (others + 1)) % sizeof kFieldIds];
    const fwd::AdminClientField* field = fwd::FindAdminClientField(id);
    if (field && field->type == fwd::AdminValueType::kText)
        c.GetField(id, n, text);
    else
        c.GetField(id, n, value);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    int pair[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair) != 0) std::abort();
    int replies = 0;
    for (std::size_t at = 0; at < size && replies < kMostReplies; ++replies) {
        const std::size_t announced = data[at++];
        const std::size_t n = std::min(announced, size - at);
        const fwd::Bytes frame = fwd::BuildFrame(std::span(data + at, n));
        if (::send(pair[1], frame.data(), frame.size(), MSG_NOSIGNAL) !=
            static_cast<ssize_t>(frame.size()))
            std::abort();
        at += n;
    }
    ::shutdown(pair[1], SHUT_WR);

    fwd::CStreamSocket socket;
    socket.Attach(pair[0]);
    {
        fwd::CAdminConnection connection(&socket);
        try {
            for (int n = 0; n <= replies; ++n) Ask(connection, n);
        } catch (const fwd::AdminConnectionLost&) {
        }
    }
    socket.Close();
    ::close(pair[1]);
    return 0;
}
