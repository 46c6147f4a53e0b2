#include "shared/hub_record.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace orlen {
namespace {

const std::string T(1, '\t');
const std::string E(1, '\x1e');

TEST(HubRecord, FormsAreByteExact) {
    const struct {
        std::string built;
        std::string expected;
    } cases[] = {
        {LogonRecord("Front"), "KifaIA000000" + T + "LOGON" + T + "Front" + E},
        {LogoffRecord(), "KifaIA000000" + T + "LOGOFF" + E},
        {MerchantsRecord(), "KifaIA000000" + T + "MERCHANTS" + T + E},
        {OpenBatchRecord("Front~12.TRX"), "KifaIB000000" + T + "OPEN" + T + "Front~12.TRX" + T + T + E},
        {DeleteBatchRecord("B1", {"x"}), "KifaIB000000" + T + "DELETE" + T + "B1" + T + "x" + E},
        {DownloadRecord(kLayoutBatch, 0, 1), "KifaID002031" + T + "0" + T + "1" + T + E},
        {DownloadRecord(kLayoutTransaction, 6, 5), "KifaID002011" + T + "6" + T + "5" + T + E},
        {SettleRecord({"BNAM=B1"}), "KifaIS002031" + T + "BNAM=B1" + E},
        {TransactionRecord({{"TYPE", "NA"}, {"AMNT", "1.00"}}),
         "KifaIT002011" + T + "TYPE=NA" + T + "AMNT=1.00" + E},
        {OldFormRecord({"M", "1", ""}), "Kifa00001011" + T + "M" + T + "1" + T + E},
        {HubCommandRecord("PING"), "KifaIA000000" + T + "PING" + E},
        {MerchantReplyRecord("Shop"), "KifaRA000000" + T + "Shop" + T + E},
        {OptionsRecord(true, false, true),
         "KifaIA000000" + T + "OPTIONS" + T + "SETTLEOK" + T + "TRANSOK" + T + E},
        {OptionsRecord(false, false, false), "KifaIA000000" + T + "OPTIONS" + T + E},
        {NoticeRecord("Hi"), "KifaUA000000" + T + "MSG" + T + "Hi" + T + E},
        {SessionErrorRecord(), "KifaRA000000" + T + "ERROR" + E},
        {BatchErrorRecord("NOTAUTH"), "KifaRB000000" + T + "NOTAUTH" + T + E},
    };
    for (const auto& c : cases) EXPECT_EQ(c.built, c.expected);
}

TEST(HubRecord, HeaderTestAndClientRoute) {
    const struct {
        std::string record;
        bool passes;
        ClientRoute route;
    } cases[] = {
        {"KifaIA000000", true, ClientRoute::Session},
        {"KifaIA00000", false, ClientRoute::Ignore},  // 11 bytes
        {"KifbIA000000" + T + "PING" + E, false, ClientRoute::Ignore},
        {"kifaia000000" + T + "ping" + E, true, ClientRoute::Session},
        {"KifaIT002011" + T + E, true, ClientRoute::PushedTransaction},
        {"KifaIB000000" + T + E, true, ClientRoute::Ignore},
        {"KifaID002031" + T + E, true, ClientRoute::Ignore},
        {"KifaIS002031" + T + E, true, ClientRoute::Ignore},
        {"Kifa00001011" + T + E, true, ClientRoute::Ignore},
        {"KifaRA000000" + T + E, true, ClientRoute::Session},
        {"KifaUA000000" + T + E, true, ClientRoute::Session},
        {"KifaRB000000" + T + E, true, ClientRoute::BatchReply},
        {"KifaRD002011" + T + E, true, ClientRoute::Download},
        {"kifaud002031" + T + E, true, ClientRoute::Download},
        {"KifaRT002011" + T + E, true, ClientRoute::TransactionReply},
        {"KifaRS002031" + T + E, true, ClientRoute::Ignore},
        {"KifaXA000000" + T + E, true, ClientRoute::Ignore},
    };
    for (const auto& c : cases) {
        HubHeader header;
        EXPECT_EQ(ReadHubHeader(c.record, header), c.passes) << c.record;
        EXPECT_EQ(RouteAtClient(c.record), c.route) << c.record;
    }
    HubHeader header;
    ASSERT_TRUE(ReadHubHeader("kifard002011", header));
    EXPECT_EQ(header.direction, 'R');
    EXPECT_EQ(header.recordClass, 'D');
    EXPECT_EQ(header.layout, 2011);
}

TEST(HubRecord, WordsMatchOnTheirOwnLengthIgnoringCase) {
    EXPECT_TRUE(IsRecordWord("logon", "LOGON"));
    EXPECT_TRUE(IsRecordWord("OPTIONSX", "OPTIONS"));
    EXPECT_FALSE(IsRecordWord("LOGOFF", "LOGON"));
    EXPECT_FALSE(IsRecordWord("LOG", "LOGON"));
    EXPECT_FALSE(IsRecordWord("OPTIONS", "OPEN"));
    EXPECT_EQ(MinimumWordLength("LOGON", false), 17u);
    EXPECT_EQ(MinimumWordLength("OPTIONS", false), 19u);
    EXPECT_EQ(MinimumWordLength("MERCHANTS", true), 21u);
    EXPECT_EQ(MinimumWordLength("DELETE", true), 0u);
}

TEST(HubRecord, SplitKeepsEmptyFieldsAndStopsAtTheEndByteOrTheLimit) {
    const std::string record = "KifaIB000000" + T + "OPEN" + T + "B" + T + T + E + "X";
    const auto fields = SplitRecordFields(record);
    ASSERT_EQ(fields.size(), 5u);
    EXPECT_EQ(fields[1], "OPEN");
    EXPECT_EQ(fields[2], "B");
    EXPECT_EQ(fields[3], "");
    EXPECT_EQ(fields[4], "");

    const struct {
        std::string record;
        std::size_t fields;
    } counts[] = {{"", 0},           {E, 1},
                  {"a" + T, 1},      {"a" + T + E, 2},
                  {"a" + T + T + "b", 3}, {"a" + E + "b" + T + "c", 1},
                  {"a" + T + "b" + E + T + "c", 2}};
    for (const auto& c : counts) EXPECT_EQ(SplitRecordFields(c.record).size(), c.fields);

    std::string many = "KifaIA000000";
    for (int i = 0; i < 15; ++i) many += T + std::to_string(i);
    EXPECT_EQ(SplitRecordFields(many).size(), kMaxRecordFields);
}

TEST(HubRecord, TokenizerCutsInPlaceAndContinues) {
    std::string text = "KifaRD002011" + T + "EOF" + T + T + "x" + E + "after";
    CRecordTokenizer tokens;
    std::vector<std::string> seen;
    for (char* field = tokens.Next(text.data()); field; field = tokens.Next()) seen.push_back(field);
    EXPECT_EQ(seen, (std::vector<std::string>{"KifaRD002011", "EOF", "", "x"}));

    // A new scan starts over.
    std::string other = "a" + T + "b";
    EXPECT_STREQ(tokens.Next(other.data()), "a");
    EXPECT_STREQ(tokens.Next(), "b");
    EXPECT_EQ(tokens.Next(), nullptr);
}

}  // namespace
}  // namespace orlen
