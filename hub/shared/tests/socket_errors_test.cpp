#include "shared/socket_errors.h"

#include <gtest/gtest.h>

#include "net/winsock.h"

namespace orlen {
namespace {

TEST(SocketErrorText, NumbersInTheTableOutsideItAndTheLastError) {
    const struct {
        int error;
        const char* text;
    } cases[] = {
        {10061, "Network error 10061: Connection refused"},
        {10054, "Network error 10054: Connection reset by peer"},
        {11001, "Network error 11001: Host not found"},
        {10101, "Network error 10101: Disconnect"},
        {99999, "Not a WinSock error"},
        {10000, "Not a WinSock error"},
    };
    for (const auto& c : cases) EXPECT_EQ(SocketErrorText(c.error), c.text);

    net::winsock::SetLastError(0);
    EXPECT_EQ(SocketErrorText(0), "");
    net::winsock::SetLastError(10060);
    EXPECT_EQ(SocketErrorText(0), "Network error 10060: Connection timed out");
    net::winsock::SetLastError(0);
}

}  // namespace
}  // namespace orlen
