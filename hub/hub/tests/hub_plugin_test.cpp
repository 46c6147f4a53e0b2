// The hub's sample plug-in as the workstations see it: how a record's type is read and what the
// answer to a sale carries, in the order a client reads it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <functional>
#include <memory>
#include <iterator>
#include <string>
#include <vector>

#include "agency/agency.h"
#include "base/buffers.h"
#include "routines/hub_routines.h"
#include "setup/batch.h"
#include "tests/hub_fixture.h"
#include "transaction/transaction.h"

namespace orlen::testing {
namespace {

class HubPluginTest : public HubTest {
  protected:
    std::vector<std::string> Plugins() const override {
        std::ifstream in(ORLEN_HUB_PLUGIN, std::ios::binary);
        return {std::string(std::istreambuf_iterator<char>(in), {})};
    }
};

std::string Sale(const std::string& type) {
    return "KifaIT002011\tTYPE=" + type +
           "\tPANN=4111111111111111\tEXPD=1228\tAMNT=19.99\tMRCH=M1\x1E";
}

TEST_F(HubPluginTest, TheTypeIsReadFromItsCodeAndSpelledBackInTheAnswer) {
    struct Case {
        const char* text;
        std::int16_t type;
    };
    for (const Case& c : {Case{"NA", kTypeSale}, Case{"AO", kTypeAuthOnly}, Case{"VD", kTypeVoid}}) {
        CWorkStationLink* ws1 = Station("WS1");
        CTransaction t;
        const std::string record = Sale(c.text);
        ws1->PushCurrent();
        ws1->SetCurrentTransaction(&t, t.record);
        ws1->ParsePacket(reinterpret_cast<const Byte*>(record.data()), record.size(), 2011);
        Byte reply[2048];
        const std::int32_t n = ws1->MakePacket(reply, sizeof reply, 2011);
        ws1->PopCurrent();
        EXPECT_EQ(t.Field16(txn::kType), c.type) << c.text;
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(reply), std::size_t(n))
                      .rfind(std::string("KifaRT002011\tTYPE=") + c.text +
                                 "\tPANN=4111111111111111\tEXPD=1228\tAMNT=19.99\tMRCH=",
                             0),
                  0u)
            << c.text;
    }
}

TEST_F(HubPluginTest, AnApprovedSaleIsAnsweredWithItsNumbersAfterTheFieldsAClientReads) {
    EXPECT_EQ(Ask(Sale("NA")), std::vector<std::string>{});
    CTransaction* sale = PrimaryAgency()->PopTransaction();
    ASSERT_NE(sale, nullptr);
    sale->SetField16(txn::kStatus, kStatusApproved);
    sale->SetText(txn::kApprovalCode, txn::kApprovalCodeSlot, "123456", 6);
    sale->SetText(txn::kResponse, txn::kResponseSlot, "APPROVED", 8);
    sale->AssignItemNumber();
    PostTransactionResponse(sale);
    const std::vector<std::string> got = AnswerQueued();
    ASSERT_EQ(got.size(), 1u);
    const std::string& r = got[0];
    const std::size_t seqn = r.find("\tSEQN="), auth = r.find("\tAUTH=123456\tSTAT=1\tRSPT=APPROVED");
    ASSERT_NE(seqn, std::string::npos) << r;
    ASSERT_NE(auth, std::string::npos) << r;
    EXPECT_GT(auth, seqn + 6) << "a sequence number: " << r;
    EXPECT_NE(r.find("\tRSPT=APPROVED\tITMN=1\x1E"), std::string::npos) << r;
}

// North approves the sale waiting for it and the line's end stores it.
CTransaction* ApproveWaitingSale() {
    CTransaction* sale = PrimaryAgency()->PopTransaction();
    if (sale == nullptr) return nullptr;
    sale->SetField16(txn::kStatus, kStatusApproved);
    sale->SetText(txn::kApprovalCode, txn::kApprovalCodeSlot, "123456", 6);
    sale->AssignItemNumber();
    sale->Save();
    PostTransactionResponse(sale);
    return sale;
}

TEST_F(HubPluginTest, ACardOrTypeTheStationMayNotTakeIsRefused) {
    struct Case {
        std::function<void(CWorkStationLink*)> forbid;
        std::string type;
        std::string response;
    };
    const Case cases[] = {
        // The station's card types: Visa's entry off.
        {[](CWorkStationLink* s) { s->cardRecord[8 + 36 * 1] = 0; }, "NA", "!Card type not honored"},
        // Its services: no authorizations only.
        {[](CWorkStationLink* s) { s->ServicesRecord()[29 + 1] = 0; }, "AO",
         "!Transaction type not allowed"},
    };
    for (const Case& c : cases) {
        CWorkStationLink* ws1 = Station("WS1");
        std::vector<Byte> cards(ws1->cardRecord, ws1->cardRecord + 64);
        std::vector<Byte> services(ws1->ServicesRecord(), ws1->ServicesRecord() + 64);
        c.forbid(ws1);
        host.lines.clear();
        const std::vector<std::string> got = Ask(Sale(c.type));
        std::copy(cards.begin(), cards.end(), ws1->cardRecord);
        std::copy(services.begin(), services.end(), ws1->ServicesRecord());
        ASSERT_EQ(got.size(), 1u) << c.response;
        EXPECT_NE(got[0].find("\tSTAT=4\tRSPT=" + c.response + "\t"), std::string::npos) << got[0];
        EXPECT_EQ(PrimaryAgency()->queue.Count(), 0) << "it never reaches North";
        EXPECT_FALSE(host.lines.empty());
    }
}

TEST_F(HubPluginTest, AVoidVoidsItsSaleInTheBatchAndGoesToNorthInItsPlace) {
    Ask(Sale("NA"));
    CTransaction* sale = ApproveWaitingSale();
    ASSERT_NE(sale, nullptr);
    const std::int32_t stored = sale->recordNumber;
    AnswerQueued();
    CBatch* batch = Station("M1")->CurrentBatch();
    ASSERT_NE(batch, nullptr);
    ASSERT_EQ(batch->ItemCount(), 1);

    EXPECT_EQ(Ask(Sale("VD")), std::vector<std::string>{}) << "Visa sends voids to the processor";
    CTransaction* voiding = PrimaryAgency()->PopTransaction();
    ASSERT_NE(voiding, nullptr);
    EXPECT_EQ(voiding->Field16(txn::kType), kTypeVoid);
    EXPECT_EQ(voiding->recordNumber, stored) << "its approval rewrites the sale, adds nothing";
    batch->Load();
    ASSERT_NE(batch->FirstTransaction(), nullptr);
    EXPECT_NE(batch->FirstTransaction()->record[txn::kVoidMark], 0);
    PostTransactionResponse(voiding);
    AnswerQueued();

    // A void of nothing in the batch is only answered.
    const std::vector<std::string> got =
        Ask("KifaIT002011\tTYPE=VD\tPANN=4111111111111111\tEXPD=1228\tAMNT=5.00\tMRCH=M1\x1E");
    EXPECT_EQ(got.size(), 1u);
    EXPECT_EQ(PrimaryAgency()->queue.Count(), 0);
}

TEST_F(HubPluginTest, AStoredSaleIsSavedWithoutNorthAndNobodyIsAnswered) {
    auto request = std::make_unique<CHubRequest>();
    request->workstation = request->rights = Station("WS1");
    const std::string sale = Sale("NA");
    EXPECT_EQ(CHubRequest::Store(std::move(request), reinterpret_cast<const Byte*>(sale.data()),
                                 sale.size()),
              0);
    EXPECT_EQ(PrimaryAgency()->queue.Count(), 0);
    AnswerQueued();
    CBatch* batch = Station("M1")->CurrentBatch();
    ASSERT_NE(batch, nullptr);
    EXPECT_EQ(batch->ItemCount(), 1);
    EXPECT_FALSE(host.Logged("disconnected")) << "a store has no client to lose";
}

TEST_F(HubPluginTest, APostAuthorizationTakesTheCallOfItsAuthorization) {
    CWorkStation* m1 = Station("M1");
    CBatch* batch = m1->TakeBatch();
    ASSERT_NE(batch, nullptr);
    const auto make = [&](std::int16_t type) {
        auto t = std::make_unique<CTransaction>(m1, batch);
        t->SetText(txn::kAccount, txn::kAccountSlot, "4111111111111111", 16);
        t->SetAmount(txn::kTotal, 19.99);
        t->SetText(txn::kApprovalCode, txn::kApprovalCodeSlot, "123456", 6);
        t->SetField16(txn::kType, type);
        return t;
    };
    std::unique_ptr<CTransaction> auth = make(kTypeAuthOnly);
    auth->SetField16(txn::kStatus, kStatusApproved);
    auth->record[326] = 5;
    std::memcpy(auth->record + 327, "REF01", 5);
    ASSERT_NE(batch->AddTransaction(auth.get()), nullptr);
    std::unique_ptr<CTransaction> post = make(kTypePost);
    ASSERT_NE(FindPriorAuthorization(batch, post.get()), nullptr);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(post->record + 327), 5), "REF01");
    // Another amount is another authorization's.
    std::unique_ptr<CTransaction> other = make(kTypePost);
    other->SetAmount(txn::kTotal, 5.0);
    EXPECT_EQ(FindPriorAuthorization(batch, other.get()), nullptr);
}

}  // namespace
}  // namespace orlen::testing
