#include "admin/admin_listener.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "admin_test_support.h"

namespace {

using admin_test::Client;

struct AdminListener : ::testing::Test, admin_test::AdminFixture {};

TEST_F(AdminListener, WithoutAnAdminPortTheProtocolsPortIsUsed) {
    fwd::CServerConfiguration fresh;
    fresh.SetAdminPort(-1);
    EXPECT_EQ(fwd::AdminPortOf(fresh), 28882);
    fresh.SetAdminPort(4000);
    EXPECT_EQ(fwd::AdminPortOf(fresh), 4000);
}

TEST_F(AdminListener, TheServersListenerTakesItsPortFromTheConfiguration) {
    // A port that was free a moment ago.
    fwd::CStreamSocket probe;
    ASSERT_GE(probe.Create("0"), 0);
    const int free_port = probe.LocalPort();
    probe.Close();
    config->SetAdminPort(free_port);
    fwd::CAdminListener configured;
    configured.Start([](fwd::CStreamSocket&) { return 0; });
    EXPECT_EQ(configured.WaitListening(), free_port);
    configured.StopListener();
    configured.Wait();
}

TEST_F(AdminListener, APortInUseLeavesTheServerWithoutAnAdminPort) {
    fwd::CStreamSocket holder;
    ASSERT_GE(holder.Create("0"), 0);
    config->SetAdminPort(holder.LocalPort());
    fwd::CAdminListener refused;
    refused.Start([](fwd::CStreamSocket&) { return 0; });
    EXPECT_EQ(refused.WaitListening(), -1);
    refused.Wait();
    EXPECT_EQ(refused.StopListener(), 0);
    holder.Close();
}

TEST_F(AdminListener, TheConnectionPastTheLastSessionIsClosedAtOnce) {
    std::vector<std::unique_ptr<Client>> clients;
    // Each hello answered: its session runs before the next connection is made.
    for (int i = 0; i < fwd::kMaxAdminSessions; ++i) {
        clients.push_back(std::make_unique<Client>(port));
        ASSERT_EQ(clients.back()->Hello(), "00 00 00 00 00");
    }
    Client extra(port);
    EXPECT_EQ(extra.Hello(), "closed");
    clients.front()->socket.Close();
    clients.erase(clients.begin());
    // Its thread ends once it saw the close; a later connection then gets a session.
    for (;;) {
        Client again(port);
        const std::string hello = again.Hello();
        if (hello == "closed") continue;
        EXPECT_EQ(hello, "00 00 00 00 00");
        break;
    }
}

TEST_F(AdminListener, AStopEndsOpenSessionsAndTheListenerWaitsForThem) {
    Client idle(port), logged_on(port);
    EXPECT_EQ(logged_on.Hello(), "00 00 00 00 00");
    // The idle one has not even said hello: its session waits in a receive.
    EXPECT_EQ(listener.StopListener(), 1);
    listener.Wait();
    EXPECT_EQ(listener.SessionCount(), 0);
    EXPECT_EQ(logged_on.Exchange("03 06 00"), "closed");
    EXPECT_EQ(idle.Hello(), "closed");
    EXPECT_EQ(listener.StopListener(), 0);
}

}  // namespace
