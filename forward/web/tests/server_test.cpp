// Both components through the component driver, as a store's scripts run them, against the
// server on loopback in its demonstration mode.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>

#include "common/store_information.h"
#include "forward_server/server_child.h"

namespace {

std::string Output(const std::string& command) {
    std::unique_ptr<FILE, int (*)(FILE*)> out(::popen(command.c_str(), "r"), ::pclose);
    std::string text;
    char buffer[512];
    while (out && std::fgets(buffer, sizeof buffer, out.get())) text += buffer;
    return "\n" + text;
}

std::string Line(const std::string& output, const std::string& key) {
    const auto at = output.find("\n" + key);
    if (at == std::string::npos) return "(none)";
    const auto from = at + key.size() + 1;  // past the newline
    return output.substr(from, output.find('\n', from) - from);
}

TEST(WebComponentsAtTheServer, APaymentIsApprovedAndAnOrderDeclined) {
    forward_server::ServerChild server{TESSARO_PROGRAM};
    ASSERT_TRUE(server.Start("Tessaro Server: Processing Transactions")) << server.Output();
    fwd::CStoreInformation store;
    store.SetStoreName("Web");
    store.SetMerchantNumber("999999999911");
    store.SetStoreNumber("0011");
    store.SetServerAddress("127.0.0.1");
    store.SetServerPort(server.Port());
    ASSERT_EQ(1, store.Save());

    const std::string driver = DRIVER;
    const std::string paid = Output(
        driver + " register=" + PAYMENT_MODULE +
        " progid=Tessaro.Payment StoreName=Web AccountNumber=4111111111111111 ExpirationMonth=12"
        " ExpirationYear=2030 PurchaseAmount=10.00 call=ExecuteActivePurchase get=ApprovalCode"
        " get=AuthorizationResponseMessage get=CardType get=YVSequenceNumber");
    EXPECT_EQ("0 = 0", Line(paid, "ExecuteActivePurchase: ")) << paid << server.Output();
    EXPECT_EQ("PHONEY", Line(paid, "ApprovalCode = "));
    EXPECT_EQ("APPROVAL PHONEY", Line(paid, "AuthorizationResponseMessage = "));
    EXPECT_EQ("VISA", Line(paid, "CardType = "));
    const std::string sequence = Line(paid, "YVSequenceNumber = ");
    EXPECT_EQ(12u, sequence.size()) << sequence;
    EXPECT_EQ(0u, sequence.find("001"));
    EXPECT_EQ("1\n", server.Query("select count(*) from YV_TRANSACTION where "
                                  "TESSARO_SEQUENCE_NUMBER = '" + sequence + "'"));

    const std::string order = Output(
        driver + " register=" + AUTH_MODULE +
        " progid=Tessaro.MSCSPayment StoreName=Web order:_payment_method=CREDITCARD"
        " order:_cc_number=4111111111111134 order:_cc_expmonth=12 order:_cc_expyear=2030"
        " order:_total_total=1000 execute");
    EXPECT_EQ("0 level 3", Line(order, "execute: ")) << order << server.Output();
    EXPECT_EQ("DENIED", Line(order, "order _payment_auth_code = "));
    EXPECT_EQ("05", Line(order, "order _tessaro_response_code = "));
    EXPECT_EQ("DECLINE", Line(order, "order _tessaro_auth_message = "));
    EXPECT_EQ("Unable to authorize payment.", Line(order, "order _Purchase_Errors = "));

    EXPECT_EQ(0, server.Stop()) << server.Output();
}

}  // namespace
