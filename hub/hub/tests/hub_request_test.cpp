// The message server as a workstation sees it: what each record is answered with, and what the
// hub log shows.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "agency/agency.h"
#include "routines/hub_routines.h"
#include "setup/batch.h"
#include "setup/records.h"
#include "plugin_builder/sample.h"
#include "tests/hub_fixture.h"
#include "transaction/transaction.h"

namespace orlen::testing {
namespace {

using Replies = std::vector<std::string>;

TEST_F(HubTest, SessionRecordsAreEchoedOrRefused) {
    struct Case {
        std::string record;
        Replies replies;
    };
    const Case cases[] = {
        {"KifaIA000000\tPING\x1E", {"KifaRA000000\tPING\x1E\x1E"}},
        {"kifaia000000\tping\x1E", {"kifaRa000000\tping\x1E\x1E"}},
        // 15 bytes: too short for a PING.
        {"KifaIA000000\tPI", {"KifaRA000000\tERROR\x1E"}},
        {"KifaIA000000\tHELLO\x1E", {"KifaRA000000\tERROR\x1E"}},
        {"KifaIA000000\x1E", {"KifaRA000000\tERROR\x1E"}},
        {"KifaIX000000\tPING\x1E", {}},
        {"KifaRA000000\tPING\x1E", {}},
        {"KifbIA000000\tPING\x1E", {}},
        {"KifaIA", {}},
        {"KifaIA000000\tMERCHANTS\x1E", {"KifaRA000000\tM1\t\x1E"}},
    };
    for (const Case& c : cases) EXPECT_EQ(Ask(c.record), c.replies) << c.record;
}

TEST_F(HubTest, LogonSelectsTheWorkstationAndLogsItConnected) {
    CWorkStationLink* ws1 = Station("WS1");
    // No connection here: the OPTIONS notice goes to the socket, which the socket tests show.
    EXPECT_EQ(Ask("KifaIA000000\tLOGON\tWS1\x1E"), Replies{"KifaRA000000\tLOGON\tWS1\x1E\x1E"});
    EXPECT_TRUE(ws1->LoggedOn());
    EXPECT_EQ(Hub().clientsLoggedOn, 1);
    EXPECT_TRUE(host.Logged("Workstation WS1  127.0.0.1 connected."));
    EXPECT_EQ(ws1->selectedMerchant, ws1);
    // Again: counted once.
    Ask("KifaIA000000\tLOGON\tWS1\x1E");
    EXPECT_EQ(Hub().clientsLoggedOn, 1);
    Ask("KifaIA000000\tLOGOFF\x1E");
    EXPECT_FALSE(ws1->LoggedOn());
}

TEST_F(HubTest, AnotherStationsAccountNeedsTheRightToSwitch) {
    CWorkStationLink* ws1 = Station("WS1");
    Ask("KifaIA000000\tLOGON\tWS2\x1E");
    EXPECT_EQ(ws1->selectedMerchant, ws1) << "WS2 is not WS1's own";
    SetRights("WS1", {.settle = true, .switchMerchants = true});
    Ask("KifaIA000000\tLOGON\tWS2\x1E");
    EXPECT_EQ(ws1->selectedMerchant, Station("WS2"));
    // Its own account needs no right.
    SetRights("WS1", {.settle = true});
    Ask("KifaIA000000\tLOGON\tM1\x1E");
    EXPECT_EQ(ws1->selectedMerchant, Station("M1"));
}

TEST_F(HubTest, BatchCommandsNeedTheBatchListRight) {
    const Replies notAuth{"KifaRB000000\tNOTAUTH\t\x1E"};
    EXPECT_EQ(Ask("KifaIB000000\tOPEN\tB12\t\t\x1E"), notAuth);
    EXPECT_EQ(Ask("KifaIB000000\tDELETE\tB12\t\x1E"), notAuth);
    EXPECT_EQ(Ask("KifaID002031\t3\t1\t\x1E"), Replies{"KifaRD002031\tNOTALLOWED\x1E"});
    EXPECT_EQ(Ask("KifaIB000000\tCLOSE\tB12\t\x1E"), Replies{"KifaRA000000\tERROR\x1E"});
}

TEST_F(HubTest, OpenIsAnsweredOnceAndNamesStayInTheTransactionsFolder) {
    const Replies error{"KifaRB000000\tERROR\t\x1E"};
    for (const char* name : {"..\\x", "../x", "a/b", "C:x", "a\\b", "..", "a\x01"}) {
        EXPECT_EQ(Ask(std::string("KifaIB000000\tOPEN\t") + name + "\t\t\x1E", "WS2"), error)
            << name;
    }
    EXPECT_FALSE(std::filesystem::exists(Path("x")));
    EXPECT_EQ(Ask("KifaIB000000\tOPEN\tB12\t\t\x1E", "WS2"),
              Replies{"KifaRB000000\tOPEN\tB12\t\t\x1E\x1E"});
    ASSERT_NE(Station("WS2")->CurrentBatch(), nullptr);
}

TEST_F(HubTest, SettlesThatMayNotRunAreRefused) {
    const Replies refused{"KifaRS002031\tNOTALLOWED\x1E"};
    // WS2 lacks the right; WS1 has no open batch with anything to settle.
    EXPECT_EQ(Ask("KifaIS002031\t\x1E", "WS2"), refused);
    EXPECT_EQ(Ask("KifaIS002031\t\x1E", "WS1"), refused);
}

const char* const kSale =
    "KifaIT002011\tTYPE=NA\tPANN=4111111111111111\tEXPD=1228\tAMNT=19.99\tMRCH=M1\x1E";

TEST_F(HubTest, TransactionsAreRefusedWhileTheHubCannotTakeThem) {
    struct Case {
        std::function<void()> state;
        std::string record;
        std::string response;
        std::string logged;
    };
    const Case cases[] = {
        {[] { Hub().status = kHubSettling; }, kSale, "!Hub settling - try later",
         "Hub settling - try later"},
        {[] { Hub().transactionsStopped = true; }, kSale, "!Hub is temporarily down",
         "Hub is temporarily down"},
        {[] {}, "KifaIT002011\tTYPE=NA\tPANN=4111111111111111\tEXPD=1228\tAMNT=1.00\tMRCH=M2\x1E",
         "!This workstation or merchant", "===> M2"},
    };
    for (const Case& c : cases) {
        Hub() = HubGlobals{};
        host.lines.clear();
        c.state();
        const Replies got = Ask(c.record);
        ASSERT_EQ(got.size(), 1u) << c.response;
        EXPECT_EQ(got[0], "KifaRT002011\tSTAT=4\tRSPT=" + c.response + "\tAUTH=\x1E");
        EXPECT_TRUE(host.Logged(c.logged)) << c.logged;
    }
}

TEST_F(HubTest, TheMerchantsNewBatchIsTakenByItsStationsOnLineWithoutOne) {
    Ask("KifaIA000000\tLOGON\tWS1\x1E", "WS1");
    ASSERT_EQ(Station("WS1")->CurrentBatch(), nullptr);
    EXPECT_EQ(Ask(kSale, "WS1"), Replies{});
    CBatch* batch = Station("M1")->CurrentBatch();
    ASSERT_NE(batch, nullptr);
    EXPECT_EQ(Station("WS1")->CurrentBatch(), batch) << "its settle finds the merchant's batch";
    EXPECT_EQ(Station("WS2")->CurrentBatch(), nullptr) << "WS2 has not logged on";
}

TEST_F(HubTest, ASecondIdenticalSaleIsADuplicateWhenTheyAreRejected) {
    ServerSettings()[112] = 1;
    // The first one waits at North; here it is approved and stored.
    EXPECT_EQ(Ask(kSale), Replies{});
    ASSERT_NE(PrimaryAgency(), nullptr);
    std::unique_ptr<CTransaction> first(PrimaryAgency()->PopTransaction());
    ASSERT_NE(first, nullptr);
    ASSERT_NE(first->batch, nullptr);
    first->SetField16(txn::kStatus, kStatusApproved);
    ASSERT_NE(first->batch->AddTransaction(first.get()), nullptr);
    const Replies got = Ask(kSale);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0], "KifaRT002011\tSTAT=4\tRSPT=!Duplicate Transaction\tAUTH=\x1E");
    EXPECT_TRUE(host.Logged("Duplicate Transaction"));
    // Without the setting the same sale goes to North.
    ServerSettings()[112] = 0;
    EXPECT_EQ(Ask(kSale), Replies{});
    EXPECT_EQ(PrimaryAgency()->queue.Count(), 1);
}

TEST_F(HubTest, ASettleStartingAnswersTheSalesWaitingAtTheAgency) {
    Ask(kSale);
    Ask(kSale);
    ASSERT_EQ(PrimaryAgency()->queue.Count(), 2);
    DiscardAllAgencyQueues(kHubErrorSettling);
    const Replies got = AnswerQueued();
    const std::string settling = "KifaRT002011\tSTAT=4\tRSPT=!Hub settling - try later\tAUTH=\x1E";
    EXPECT_EQ(got, (Replies{settling, settling}));
}

class HubBookingTest : public HubTest {
  protected:
    std::vector<std::string> Plugins() const override {
        return {builder::SamplePlugin(), HubReplyLayouts(true)};
    }
};

TEST_F(HubBookingTest, AReturnTakenWithoutACallIsBookedAndEveryOtherOneWaitsForNorth) {
    struct Case {
        const char* type;
        const char* status;
        Byte returnOption;
        bool booked;
        bool queued;
    };
    const Case cases[] = {
        {"3", "1", 2, true, false},   // approved, and the issuer needs no call
        {"3", "0", 2, true, false},   // the entry approves it for the same reason
        {"3", "1", 1, false, true},   // the issuer authorizes returns
        {"1", "1", 2, false, true},   // a sale always goes to North
        {"3", "0", 0, false, false},  // not taken: refused
    };
    for (const Case& c : cases) {
        SetReturnOption(c.returnOption);
        const std::string record = std::string("KifaIT002011\tTYPE=") + c.type + "\tSTAT=" +
                                   c.status +
                                   "\tPANN=4111111111111111\tEXPD=1228\tAMNT=5.00\tMRCH=M1\x1E";
        CBatch* before = Station("M1")->CurrentBatch();
        const std::int32_t held = before != nullptr ? before->ItemCount() : 0;
        const Replies got = Ask(record);
        const std::string what = std::string(c.type) + "/" + c.status + "/" +
                                 std::to_string(c.returnOption);
        CBatch* batch = Station("M1")->CurrentBatch();
        ASSERT_NE(batch, nullptr) << what;
        EXPECT_EQ(batch->ItemCount() - held, c.booked ? 1 : 0) << what;
        EXPECT_EQ(PrimaryAgency()->queue.Count(), c.queued ? 1 : 0) << what;
        if (c.queued) {
            EXPECT_EQ(got, Replies{}) << what;
            DiscardAllAgencyQueues(kHubErrorSettling);
            AnswerQueued();
        } else {
            ASSERT_EQ(got.size(), 1u) << what;
            EXPECT_EQ(got[0].rfind(c.booked ? "KifaRT002011\tSTAT=1\t" : "KifaRT002011\tSTAT=4\t", 0),
                      0u)
                << what << ": " << got[0];
        }
    }
}

}  // namespace
}  // namespace orlen::testing
