// The driver as make run-forward uses it: a block filled from the command line, the export
// called in the library, the block printed with its card data masked.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>

#include "common/store_information.h"
#include "common/wire_message.h"
#include "forward_client_folder.h"
#include "recording_peer.h"

namespace {

std::string Output(const std::string& arguments) {
    const std::string command = std::string(YVCLNT_DRIVER) + " " + arguments;
    std::unique_ptr<FILE, int (*)(FILE*)> out(::popen(command.c_str(), "r"), ::pclose);
    std::string text;
    char buffer[512];
    while (out && std::fgets(buffer, sizeof buffer, out.get())) text += buffer;
    return text;
}

TEST(YvclntDriver, CallsTheExportAndPrintsTheBlockMasked) {
    testing_support::ClientFolder folder;
    testing_support::RecordingPeer peer;
    fwd::CStoreInformation store;
    store.SetStoreName("Demonstration Store");
    store.SetMerchantNumber("999999999911");
    store.SetStoreNumber("0011");
    store.SetServerAddress("127.0.0.1");
    store.SetServerPort(peer.port());
    ASSERT_EQ(1, store.Save());
    fwd::CTransactionPacket reply;
    reply.SetTransactionCode(20);
    reply.SetReturnStatus(0);
    reply.SetAuthorizationResponseMessage("APPROVAL PHONEY");
    reply.SetAccountNumber("4111111111111111");
    reply.Serialize();
    peer.AnswerBody(reply.GetBuffer());

    const std::string out = Output(
        "YVActivePurchase 25 'StoreName=Demonstration Store' AccountNumber=4111111111111111 "
        "ExpirationDate=1228 PurchaseAmount=1234 Track2Data=4111=1228");
    EXPECT_EQ(0u, out.find("status=0\nmessage=Success\nAPIVersion=25\n"
                           "StoreName=Demonstration Store\nAccountNumber=************1111\n"
                           "ExpirationDate=\nTrack1Data=\nTrack2Data=\n"))
        << out;
    EXPECT_NE(std::string::npos, out.find("\nAuthorizationResponseMessage=APPROVAL PHONEY\n"));
    EXPECT_NE(std::string::npos, out.find("\nSessionId=-1\n"));
    ASSERT_EQ(1u, peer.Requests().size());

    EXPECT_EQ(
        0u, Output("YVActivePurchase 7")
                .find("status=-100\nmessage=Invalid version of API is requested.\nAPIVersion=7\n"));
    EXPECT_EQ("message=Couldn't find error text for error code -53\n",
              Output("GetReturnStatusMessage -53"));
}

}  // namespace
