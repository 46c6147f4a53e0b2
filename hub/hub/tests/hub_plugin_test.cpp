// The hub's sample plug-in as the workstations see it: how a record's type is read and what the
// answer to a sale carries, in the order a client reads it.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "agency/agency.h"
#include "base/buffers.h"
#include "routines/hub_routines.h"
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

}  // namespace
}  // namespace orlen::testing
