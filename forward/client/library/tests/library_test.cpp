// The exports as a point-of-sale program meets them: blocks filled and passed to the shared
// library, requests seen at a recording peer, replies read back from the blocks.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "blocks.h"
#include "common/store_information.h"
#include "common/wire_message.h"
#include "forward_client_folder.h"
#include "recording_peer.h"
#include "yvclnt32.h"
#include "yvclnt_driver/layouts.h"

namespace {

using Bytes = std::vector<std::uint8_t>;
using testing_support::RecordingPeer;

Bytes Word(std::uint32_t v) {
    return {std::uint8_t(v >> 24), std::uint8_t(v >> 16), std::uint8_t(v >> 8), std::uint8_t(v)};
}

Bytes Body(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

Bytes Pair(std::uint32_t id, std::string_view text) {
    Bytes out = Body({Word(id), Word(static_cast<std::uint32_t>(text.size()))});
    out.insert(out.end(), text.begin(), text.end());
    return out;
}

template <std::size_t N>
void Set(char (&field)[N], const char* text) {
    std::snprintf(field, N, "%s", text);
}

TEST(Header, EveryLayoutOfTheHeaderIsTheTablesFieldByField) {
    std::size_t layouts = 0;
    for (const auto& spec : yvclnt::Blocks()) {
        for (int v : {0, 1, 25}) {
            const auto layout = v == 0   ? yvclnt::Layout::kUnversioned
                                : v == 1 ? yvclnt::Layout::kVersion1
                                         : yvclnt::Layout::kVersion25;
            if (!spec.Has(layout)) continue;
            ++layouts;
            const YvDriverLayout* header = nullptr;
            for (std::size_t i = 0; i < kYvDriverLayoutCount; ++i)
                if (kYvDriverLayouts[i].block == std::string(spec.name) &&
                    kYvDriverLayouts[i].version == v)
                    header = &kYvDriverLayouts[i];
            ASSERT_NE(nullptr, header) << spec.name << " " << v;
            EXPECT_EQ(spec.size[int(layout)], header->size) << spec.name << " " << v;
            std::set<std::string> in_table;
            for (const auto& f : spec.fields)
                if (f.In(layout)) in_table.insert(f.name);
            EXPECT_EQ(in_table.size(), header->count) << spec.name << " " << v;
            for (std::size_t i = 0; i < header->count; ++i) {
                const auto& hf = header->fields[i];
                const auto* f = spec.Find(hf.name);
                ASSERT_TRUE(f && f->In(layout)) << spec.name << " " << v << " " << hf.name;
                EXPECT_EQ(std::size_t(f->offset[int(layout)]), hf.offset) << hf.name;
                EXPECT_EQ(std::size_t(f->size[int(layout)]), hf.size) << hf.name;
            }
        }
    }
    EXPECT_EQ(kYvDriverLayoutCount, layouts);
}

TEST(Library, ExportsExactlyItsFortyFiveNames) {
    std::unique_ptr<FILE, int (*)(FILE*)> nm(::popen("nm -D --defined-only " YVCLNT32_FILE, "r"),
                                             ::pclose);
    ASSERT_TRUE(nm);
    std::set<std::string> names;
    char line[512];
    while (std::fgets(line, sizeof line, nm.get())) {
        std::istringstream fields(line);
        std::string address, type, name;
        fields >> address >> type >> name;
        names.insert(name);
    }
    const std::set<std::string> want = {"PassiveAuthorization",
                                        "PassiveOnlineAuthorizationReversal",
                                        "ActivePurchase",
                                        "ActiveCreditCardReversal",
                                        "OfflinePurchase",
                                        "OfflineReturn",
                                        "AdjustDraft",
                                        "Predial",
                                        "ManualAuthorization",
                                        "ResetPassiveAuthorizationInfo",
                                        "ResetPassiveOnlineAuthorizationReversalInfo",
                                        "ResetActivePurchaseInfo",
                                        "ResetActiveCreditCardReversalInfo",
                                        "ResetOfflinePurchaseInfo",
                                        "ResetOfflineReturnInfo",
                                        "ResetAdjustDraftInfo",
                                        "ResetPredialInfo",
                                        "ResetManualAuthorizationInfo",
                                        "GetReturnStatusMessage",
                                        "YVPassiveAuthorization",
                                        "YVPassiveOnlineAuthorizationReversal",
                                        "YVActivePurchase",
                                        "YVActiveCreditCardReversal",
                                        "YVOfflinePurchase",
                                        "YVOfflineReturn",
                                        "YVAdjustDraft",
                                        "YVPredial",
                                        "YVManualAuthorization",
                                        "YVResetPassiveAuthorizationInfo",
                                        "YVResetPassiveOnlineAuthorizationReversalInfo",
                                        "YVResetActivePurchaseInfo",
                                        "YVResetActiveCreditCardReversalInfo",
                                        "YVResetOfflinePurchaseInfo",
                                        "YVResetOfflineReturnInfo",
                                        "YVResetAdjustDraftInfo",
                                        "YVResetPredialInfo",
                                        "YVResetManualAuthorizationInfo",
                                        "YVGetReturnStatusMessage",
                                        "YVLookupTransaction",
                                        "YVResetLookupTransactionInfo",
                                        "YVGetCurrentAPIVersion",
                                        "YVBeginSession",
                                        "YVEndSession",
                                        "YVResetSessionInfo",
                                        "YVDllParameterInfoTest"};
    EXPECT_EQ(want, names);
    EXPECT_EQ(25, YVGetCurrentAPIVersion());
}

TEST(Library, ResetsZeroTheLayoutTheirWordNames) {
    struct Case {
        std::int32_t word;
        std::int32_t word_after;
        std::size_t zero_from, zero_to;  // the bytes zeroed, [from, to)
    } cases[] = {
        {25, 25, 4, 512},
        {1, 1, 4, 496},
        {7, 0, 0, 496},
    };
    for (const auto& c : cases) {
        std::array<unsigned char, 600> block;
        block.fill(0xFF);
        std::memcpy(block.data(), &c.word, 4);
        EXPECT_EQ(0, YVResetPassiveAuthorizationInfo(block.data()));
        std::int32_t word;
        std::memcpy(&word, block.data(), 4);
        EXPECT_EQ(c.word_after, word) << c.word;
        for (std::size_t i = 4; i < block.size(); ++i)
            ASSERT_EQ(i >= c.zero_from && i < c.zero_to ? 0 : 0xFF, block[i])
                << "word " << c.word << " byte " << i;
    }

    PassiveAuthorizationInfo plain[2];
    std::memset(plain, 0xFF, sizeof plain);
    ResetPassiveAuthorizationInfo(&plain[0]);
    EXPECT_EQ(0, plain[0].SequenceNumber[12]);
    EXPECT_EQ('\xFF', plain[1].MerchantNumber[0]);

    SessionInfo session;
    std::memset(&session, 0xFF, sizeof session);
    session.APIVersion = 1;
    const SessionInfo before = session;
    YVResetSessionInfo(&session);
    EXPECT_EQ(0, std::memcmp(&before, &session, sizeof session));
    session.APIVersion = 25;
    YVResetSessionInfo(&session);
    EXPECT_EQ(25, session.APIVersion);
    EXPECT_EQ(0, session.SessionId);
    EXPECT_EQ(0, session.UserName[31]);
}

TEST(Library, StatusTextsOfBothTables) {
    struct Case {
        std::int32_t status;
        const char* full;
        const char* brief;
    } cases[] = {
        {0, "Success", "Success"},
        {85, "Success", "Success"},
        {10, "Tessaro could not make the transaction - possible version mismatch.",
         "Tessaro could not make the transaction - possible version missmatch."},
        {-53, "Couldn't find StoreName in the registry.",
         "Couldn't find error text for error code -53"},
        {-100, "Invalid version of API is requested.",
         "Couldn't find error text for error code -100"},
        {-13, "Failure to connect to the Tessaro server",
         "Failure to connect to the Tessaro server"},
        // What a demonstration server answers a reversal (23) or an adjustment (45) with.
        {1, "Couldn't find error text for error code 1",
         "Couldn't find error text for error code 1"},
        {99999, "Couldn't find error text for error code 99999",
         "Couldn't find error text for error code 99999"},
    };
    for (const auto& c : cases) {
        char text[YV_STATUS_TEXT_SIZE];
        EXPECT_STREQ(c.full, YVGetReturnStatusMessage(c.status, text)) << c.status;
        EXPECT_EQ(text, GetReturnStatusMessage(c.status, text));
        EXPECT_STREQ(c.brief, text) << c.status;
    }
}

// A client machine whose merchant and store are served by the recording peer.
struct AtThePeer : ::testing::Test {
    testing_support::ClientFolder folder;
    RecordingPeer peer;

    void SetUp() override {
        folder.WriteIni(
            "[MerchantNumber]\nShop=999999999911\n[999999999911]\nRemoteIP1=127.0.0.1\n"
            "RemotePort1=" +
            std::to_string(peer.port()) + "\n");
        ListStore("Shop", peer.port());
        fwd::CTransactionPacket reply;
        reply.SetTransactionCode(20);
        reply.SetReturnStatus(0);
        reply.SetResponseCode("00");
        reply.SetApprovalCode("ABCDEFGHIJKLMNOPQRST");
        reply.SetSequenceNumber("001000000001");
        reply.Serialize();
        peer.AnswerBody(reply.GetBuffer());
    }
    static void ListStore(const char* name, int port) {
        fwd::CStoreInformation store;
        store.SetStoreName(name);
        store.SetMerchantNumber("999999999911");
        store.SetStoreNumber("0011");
        store.SetServerAddress("127.0.0.1");
        store.SetServerPort(port);
        ASSERT_EQ(1, store.Save());
    }
};

template <typename Block>
void FillPurchase(Block& b) {
    Set(b.AccountNumber, "4111111111111111");
    Set(b.ExpirationDate, "1230");
    Set(b.PurchaseAmount, "1999");
}

TEST_F(AtThePeer, UnversionedAndVersionOneCallsSendTheSameBody) {
    PassiveAuthorizationInfo plain{};
    Set(plain.MerchantNumber, "999999999911");
    Set(plain.StoreNumber, "0011");
    FillPurchase(plain);
    PassiveAuthorizationInfoV1 v1{};
    v1.APIVersion = 1;
    Set(v1.MerchantNumber, "999999999911");
    Set(v1.StoreNumber, "0011");
    FillPurchase(v1);
    EXPECT_EQ(0, PassiveAuthorization(&plain));
    EXPECT_EQ(0, YVPassiveAuthorization(&v1));
    const Bytes want =
        Body({Word(230), Word(10), Pair(6, "999999999911"), Pair(7, "0011"),
              Pair(30, "4111111111111111"), Pair(31, "1230"), Pair(40, "1999"), Word(99999)});
    ASSERT_EQ(2u, peer.Requests().size());
    EXPECT_EQ(want, peer.Requests()[0]);
    EXPECT_EQ(want, peer.Requests()[1]);
    // The reply's texts are cut to their fields.
    EXPECT_STREQ("00", v1.ResponseCode);
    EXPECT_STREQ("ABCDEF", v1.ApprovalCode);
    EXPECT_STREQ("001000000001", plain.SequenceNumber);
}

TEST_F(AtThePeer, VersionTwentyFiveSendsTheStoresNumbersAndItsSessionId) {
    ActivePurchaseInfoV25 block{};
    block.APIVersion = 25;
    Set(block.StoreName, "Shop");
    FillPurchase(block);
    Set(block.AuthorizationResponseMessage, "left from before");
    block.SessionId = -1;
    EXPECT_EQ(0, YVActivePurchase(&block));
    // A reply without a field empties it.
    EXPECT_STREQ("", block.AuthorizationResponseMessage);
    EXPECT_STREQ("ABCDEF", block.ApprovalCode);

    ActivePurchaseInfoV25 reset;
    reset.APIVersion = 25;
    YVResetActivePurchaseInfo(&reset);
    Set(reset.StoreName, "Shop");
    EXPECT_EQ(0, YVActivePurchase(&reset));

    const auto requests = peer.Requests();
    ASSERT_EQ(2u, requests.size());
    EXPECT_EQ(Body({Word(250), Word(20), Pair(6, "999999999911"), Pair(7, "0011"),
                    Pair(30, "4111111111111111"), Pair(31, "1230"), Pair(40, "1999"), Word(99999)}),
              requests[0]);
    EXPECT_EQ(Body({Word(250), Word(20), Word(2500), Word(0), Pair(6, "999999999911"),
                    Pair(7, "0011"), Word(99999)}),
              requests[1]);
}

TEST_F(AtThePeer, FailuresBeforeAReplyLeaveTheBlockAsItWas) {
    ListStore("Refusing", testing_support::RefusingPort());
    struct Case {
        std::int32_t word;
        const char* store;
        std::int32_t status;
    } cases[] = {
        {7, "Shop", -100},
        {25, "Nowhere", -53},
        {25, "Refusing", -13},
    };
    for (const auto& c : cases) {
        PassiveAuthorizationInfoV25 block;
        std::memset(&block, 0x41, sizeof block);
        block.APIVersion = c.word;
        Set(block.StoreName, c.store);
        const PassiveAuthorizationInfoV25 before = block;
        EXPECT_EQ(c.status, YVPassiveAuthorization(&block)) << c.store;
        EXPECT_EQ(0, std::memcmp(&before, &block, sizeof block)) << c.store;
    }
    PredialInfo unknown{};
    Set(unknown.MerchantNumber, "123");
    EXPECT_EQ(-52, Predial(&unknown));
    EXPECT_EQ(0, peer.Connections());

    peer.AnswerWith({Word(1001), Bytes(1001, 0)});
    PassiveAuthorizationInfoV25 block{};
    block.APIVersion = 25;
    Set(block.StoreName, "Shop");
    Set(block.ResponseCode, "xx");
    EXPECT_EQ(-15, YVPassiveAuthorization(&block));
    EXPECT_STREQ("xx", block.ResponseCode);
}

TEST_F(AtThePeer, ASessionsIdComesBackAndItsEndSendsNoCredentials) {
    fwd::CTransactionPacket reply;
    reply.SetTransactionCode(11000);
    reply.SetReturnStatus(0);
    reply.SetSessionId(77);
    reply.SetUserName("clerk");
    reply.Serialize();
    peer.AnswerBody(reply.GetBuffer());
    SessionInfo session{};
    session.APIVersion = 1;
    EXPECT_EQ(-100, YVBeginSession(&session));
    session.APIVersion = 25;
    YVResetSessionInfo(&session);
    Set(session.StoreName, "Shop");
    Set(session.SessionUsername, "clerk");
    Set(session.SessionPassword, "secret");
    EXPECT_EQ(0, YVBeginSession(&session));
    EXPECT_EQ(77, session.SessionId);
    EXPECT_STREQ("clerk", session.UserName);
    EXPECT_STREQ("", session.SessionPassword);
    Set(session.SessionPassword, "secret");
    EXPECT_EQ(0, YVEndSession(&session));
    const auto requests = peer.Requests();
    ASSERT_EQ(2u, requests.size());
    EXPECT_EQ(Body({Word(250), Word(11000), Pair(6, "999999999911"), Pair(7, "0011"),
                    Pair(2501, "clerk"), Pair(2502, "secret"), Word(99999)}),
              requests[0]);
    EXPECT_EQ(Body({Word(250), Word(11001), Word(2500), Word(77), Pair(6, "999999999911"),
                    Pair(7, "0011"), Pair(2000, "clerk"), Word(99999)}),
              requests[1]);
}

TEST(ParameterInfoTest, WritesTheBlockOwnerOnlyWithCardDataMasked) {
    const auto dir = std::filesystem::temp_directory_path() / ("yv-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const auto cwd = std::filesystem::current_path();
    std::filesystem::current_path(dir);

    ActivePurchaseInfoV25 block{};
    block.APIVersion = 3;
    EXPECT_EQ(-100, YVDllParameterInfoTest(&block));
    EXPECT_FALSE(std::filesystem::exists("yv.txt"));

    block.APIVersion = 25;
    Set(block.StoreName, "Demonstration Store");
    Set(block.AccountNumber, "4111111111111111");
    Set(block.Track2Data, "4111111111111111=3012");
    block.SessionId = -1;
    EXPECT_EQ(0, YVDllParameterInfoTest(&block));
    struct stat info {};
    ASSERT_EQ(0, ::stat("yv.txt", &info));
    EXPECT_EQ(0600u, info.st_mode & 0777);
    std::stringstream text;
    text << std::ifstream("yv.txt").rdbuf();
    EXPECT_EQ(
        "sn=Demonstration Store\nan=************1111\ned=\nt1=\nt2=*********************\npa=\n"
        "av=\nmn=\nmc=\npi=\noa=\nsa=\nu1=\nu2=\nus=\nun=\nsi=-1\n",
        text.str());

    std::filesystem::current_path(cwd);
    std::filesystem::remove_all(dir);
}

}  // namespace
