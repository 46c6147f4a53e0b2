// A point-of-sale program in C, linked with the library, against the server on loopback in test
// mode: the store list comes from ppaddr.ini in the machine's Windows directory.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdio>
#include <fstream>
#include <memory>
#include <string>

#include "forward_server/server_child.h"

namespace {

std::string Output(const std::string& command) {
    std::unique_ptr<FILE, int (*)(FILE*)> out(::popen(command.c_str(), "r"), ::pclose);
    std::string text;
    char buffer[512];
    while (out && std::fgets(buffer, sizeof buffer, out.get())) text += buffer;
    return text;
}

std::string Line(const std::string& output, const std::string& key) {
    const auto at = output.find("\n" + key + "=");
    if (at == std::string::npos) return "(none)";
    const auto from = at + key.size() + 2;
    return output.substr(from, output.find('\n', from) - from);
}

TEST(LibraryAtTheServer, PurchasesOfTheDemonstrationStoreAreAnsweredWhileAPredialRuns) {
    forward_server::ServerChild server{TESSARO_PROGRAM};
    ::setenv("ZOV_WINDOWS_DIR", server.Folder().c_str(), 1);
    std::ofstream(server.Folder() + "/ppaddr.ini")
        << "[MerchantNumber]\r\nDemonstration Store=999999999911\r\n[StoreNumber]\r\n"
           "Demonstration Store=0011\r\n[999999999911]\r\nRemoteIP1=127.0.0.1\r\nRemotePort1="
        << server.Port() << "\r\n";
    ASSERT_TRUE(server.Start("Tessaro Server: Processing Transactions")) << server.Output();

    const std::string client = std::string(PURCHASE_CLIENT) + " 'Demonstration Store' ";
    const std::string declined = "\n" + Output(client + "4111111111111134 1230 1000");
    EXPECT_EQ("0", Line(declined, "status")) << declined << server.Output();
    EXPECT_EQ("05", Line(declined, "ResponseCode"));
    EXPECT_EQ("DECLINE", Line(declined, "AuthorizationResponseMessage"));
    EXPECT_EQ("[      ]", Line(declined, "ApprovalCode"));
    EXPECT_EQ("VISA", Line(declined, "CardType"));
    const std::string sequence = Line(declined, "SequenceNumber");
    EXPECT_EQ(12u, sequence.size());
    EXPECT_EQ(0u, sequence.find("001"));
    EXPECT_EQ("0", Line(declined, "predial"));

    const std::string failed = "\n" + Output(client + "4111111111111102 1230 1000");
    EXPECT_EQ("7", Line(failed, "status")) << failed;
    EXPECT_EQ("POS-Port Device Failure on Tessaro server.", Line(failed, "message"));

    EXPECT_EQ(0, server.Stop()) << server.Output();
    ::unsetenv("ZOV_WINDOWS_DIR");
}

}  // namespace
