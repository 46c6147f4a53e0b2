#include "shared/hub_socket.h"

#include <gtest/gtest.h>

#include <memory>

namespace orlen {
namespace {

TEST(HubSocket, IdsAreNeverGivenAgainAndAGoneSocketIsNotFound) {
    HubAddress address;
    auto first = std::make_unique<CHubSocket>(address);
    const CHubSocket::Id id = first->GetId();
    EXPECT_EQ(CHubSocket::FromId(id), first.get());
    EXPECT_TRUE(CHubSocket::IsLive(first.get()));
    first.reset();
    EXPECT_EQ(CHubSocket::FromId(id), nullptr);
    // The next one may take the same memory, never the same id.
    auto second = std::make_unique<CHubSocket>(address);
    EXPECT_GT(second->GetId(), id);
    EXPECT_EQ(CHubSocket::FromId(id), nullptr);
    EXPECT_EQ(CHubSocket::FromId(0), nullptr);

    // Not connected: sends fail and are reported, takes give nothing.
    struct Host : HubSocketHost {
        void ReportSocketError(int error) override { errors.push_back(error); }
        std::vector<int> errors;
    } host;
    SetHubSocketHost(&host);
    EXPECT_EQ(second->Send("x", 1), -1);
    std::uint8_t record[16];
    EXPECT_EQ(second->NextRecord(record, sizeof record), 0u);
    SetHubSocketHost(nullptr);
    EXPECT_EQ(host.errors, std::vector<int>{10057});
}

}  // namespace
}  // namespace orlen
