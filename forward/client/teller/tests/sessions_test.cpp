#include "teller_fixture.h"

namespace teller_test {
namespace {

// A server that demands sessions: probes are refused, a login with "secret" opens session 77.
std::int32_t SessionServer(const std::string& name, Block& b, int& sessions) {
    if (name == "YVBeginSession") {
        if (b.Get("SessionUsername").empty()) return 1001;
        if (b.Get("SessionPassword") != "secret") return 1004;
        b.SetSessionId(77 + sessions++);
        return 0;
    }
    return 0;
}

void Purchase(Teller& t) {
    t.Open(TxType::ActivePurchase);
    t.view.Value(In::AccountNumber) = "4111111111111111";
    t.view.Value(In::ExpirationDate) = "12/30";
    t.view.Value(In::Amount) = "$1.00";
}

TEST_F(Teller, AServerWithoutSessionsSendsWithoutLogin) {
    Purchase(*this);
    view.OnSend();
    EXPECT_EQ(dialogs.logins, 0);
    EXPECT_TRUE(view.Sessions().empty());
    EXPECT_EQ(library.Names(true), (std::vector<std::string>{"YVBeginSession", "YVActivePurchase"}));
}

TEST_F(Teller, AWrongPasswordKeepsTheLoginOpenWithTheStatusText) {
    int opened = 0;
    library.reply = [&](const std::string& n, Block& b) { return SessionServer(n, b, opened); };
    dialogs.passwords = {"wrong", "secret"};
    Purchase(*this);
    view.OnSend();
    EXPECT_EQ(boxes, std::vector<std::string>{"Login Failed.  Status 1004"});
    EXPECT_TRUE(dialogs.passwordSelected);
    EXPECT_EQ(view.SessionIdInUse(), 77);
    EXPECT_TRUE(dialogs.indicator);
    EXPECT_EQ(library.Last("YVActivePurchase").SessionId(), 77);
    const Block& login = library.Last("YVBeginSession");
    EXPECT_EQ(login.Get("SessionUsername"), "clerk");
    EXPECT_TRUE(login.Get("UserName").empty());
    // A second store on the same server needs no login of its own.
    AddStore("Second Store", "127.0.0.1");
    view.FillStoreList();
    Purchase(*this);
    view.Value(In::MerchantName) = "Second Store";
    view.OnSend();
    EXPECT_EQ(dialogs.logins, 1);
}

TEST_F(Teller, LogoutClosesEveryRecordSteppingTheProgressDialog) {
    int opened = 0;
    library.reply = [&](const std::string& n, Block& b) { return SessionServer(n, b, opened); };
    AddStore("Far Store", "10.1.1.1");
    view.FillStoreList();
    view.Value(In::MerchantName) = "Demonstration Store";
    view.OnLogin();
    view.Value(In::MerchantName) = "Far Store";
    view.OnLogin();
    ASSERT_EQ(view.Sessions().size(), 2u);
    library.sent.clear();
    view.CloseAllSessions();
    EXPECT_EQ(dialogs.positions, (std::vector<int>{0, 1, 2}));
    EXPECT_TRUE(dialogs.frame.IsEnabled());
    EXPECT_FALSE(dialogs.indicator);
    EXPECT_TRUE(view.Sessions().empty());
    EXPECT_EQ(library.Names(true), (std::vector<std::string>{"YVEndSession", "YVEndSession"}));
    EXPECT_EQ(library.sent[0].block.Get("SessionPassword"), "secret");
    EXPECT_EQ(library.sent[0].block.Get("UserName"), "clerk");
}

TEST_F(Teller, ATimedOutSessionAnsweredNoDropsTheRecordAndTheNextSendLogsIn) {
    int opened = 0;
    int purchases = 0;
    library.reply = [&](const std::string& n, Block& b) {
        if (n == "YVActivePurchase") return ++purchases == 1 ? 1003 : 0;
        return SessionServer(n, b, opened);
    };
    view.Value(In::MerchantName) = "Demonstration Store";
    view.OnLogin();
    ASSERT_EQ(view.Sessions().size(), 1u);
    Purchase(*this);
    answers = {win32::kIdNo};
    view.OnSend();
    EXPECT_EQ(boxes.back(), "Your current session has timed out.  Would you like to log in again?");
    EXPECT_TRUE(view.Sessions().empty());
    EXPECT_FALSE(dialogs.indicator);
    Type(In::Amount, "1");
    view.OnSend();
    EXPECT_EQ(dialogs.logins, 2);
    EXPECT_EQ(view.Sessions().size(), 1u);
}

TEST_F(Teller, ASessionErrorAnsweredYesResendsAfterTheLogin) {
    int opened = 0;
    int purchases = 0;
    library.reply = [&](const std::string& n, Block& b) {
        if (n == "YVActivePurchase") return ++purchases == 1 ? 1002 : 0;
        return SessionServer(n, b, opened);
    };
    Purchase(*this);
    answers = {win32::kIdYes, win32::kIdYes};
    view.OnSend();
    EXPECT_EQ(purchases, 2);
    EXPECT_EQ(view.ResultValue(Out::ReturnMessage), "Success");
    EXPECT_EQ(library.Last("YVActivePurchase").SessionId(), 78);
}

TEST_F(Teller, ClosingTheProgramRemembersTheStore) {
    view.Value(In::MerchantName) = "Demonstration Store";
    view.OnDestroy();
    EXPECT_EQ(options.GetMruMerchantName(), "Demonstration Store");
}

}  // namespace
}  // namespace teller_test
