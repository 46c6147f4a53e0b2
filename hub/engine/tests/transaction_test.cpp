// The transaction record and what the engine does to it before an authorization: defaults from
// the station's setup records, sequence and item numbers, issuer and agency from the card
// ranges, amounts, entry completion and date stamps.
#include "transaction/transaction.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

#include "agency/agency.h"
#include "base/engine_state.h"
#include "base/platform.h"
#include "base_fixture.h"
#include "host.h"
#include "packet/packet.h"
#include "plugin_builder/plugin_builder.h"
#include "plugins/plugin_tables.h"
#include "setup/batch.h"
#include "setup/records.h"
#include "setup/workstation.h"
#include "shared/plugin_file.h"
#include "win32/clock.h"

namespace orlen {
namespace {

using testing::EngineTest;
using testing::S;

std::string Text(const CTransaction& t, std::size_t offset, std::size_t slot) {
    return std::string(reinterpret_cast<const char*>(t.record + offset + 1),
                       t.TextLength(offset, slot));
}
void Put(CTransaction& t, std::size_t offset, std::size_t slot, const std::string& text) {
    t.SetText(offset, slot, text.data(), text.size());
}
void PutPStr(Byte* slot, const std::string& text) {
    slot[0] = static_cast<Byte>(text.size());
    std::memcpy(slot + 1, text.data(), text.size());
}

// A station with its merchant, services and printer records, a batch, and a plug-in of two
// agencies: the primary 7 with range "4"-"4" (issuer 10) and agency 8, loaded beside it, with
// "411111"-"411199" (issuer 11).
class TransactionTest : public EngineTest {
  protected:
    void SetUp() override {
        EngineTest::SetUp();
        FreePluginResources();
        DefaultServicesSettings(services);
        DefaultPrinterSettings(printer);
        PutPStr(merchant + 127, "CA");
        PutPStr(merchant + 130, "941071234");
        PutPStr(services + 125, "JD");
        PutPStr(services + 431, "SHOES");
        for (int n = 0; n < 4; ++n)
            PutPStr(printer + 158 + 32 * n, "Line " + std::to_string(n + 1));
        station.context[kContextMerchant] = merchant;
        station.context[kContextServices] = services;
        station.printerRecord = printer;
        station.stationNumber = 3;
        SetWord(batch.record, kBatchNumber, 45);
        Load({});
    }
    void TearDown() override {
        FreePluginResources();
        EngineTest::TearDown();
    }

    void Load(const builder::IssuerRecord& issuer10) {
        FreePluginResources();
        builder::AgencyEntry primary, other;
        primary.range_list = 7;
        other.range_list = 8;
        other.options = 0x100;
        builder::IssuerRecord visa = issuer10, fallback, issuer11;
        visa.card_type = issuer10.card_type;
        fallback.card_type = 8;
        issuer11.card_type = 1;
        issuer11.text_item = 0x0801;
        builder::PluginFile file;
        file.Add("AgcY", 7, "North", primary.bytes())
            .Add("AgcY", 8, "South", other.bytes())
            .Add("Rang", 7, "", builder::RangeList({{7, 10, "4", "4"}}))
            .Add("Rang", 8, "", builder::RangeList({{8, 11, "411111", "411199"}}))
            .Add("Issu", 5, "Other", fallback.bytes())
            .Add("Issu", 10, "Visa", visa.bytes())
            .Add("Issu", 11, "Visa South", issuer11.bytes())
            .Add("GblB", 1000, "Tracks",
                 std::string("%?^\0I\1\0 \0\0^\0\0\0\0\0"
                             ";?=\0"
                             "1\2\0 \0\0=\0\0\0\0\0",
                             32));
        PluginResources().LoadBytes(file.bytes());
        E().primaryAgencyNumber = 7;
        ASSERT_TRUE(LoadNetworkPlugin());
    }

    Byte merchant[kMerchantRecordSize] = {};
    Byte services[kServicesSettingsSize] = {};
    Byte printer[kPrinterSettingsSize] = {};
    CWorkStation station;
    CBatch batch;
};

TEST_F(TransactionTest, RecordLayoutAsStoredAndAsItems) {
    CTransaction t;
    EXPECT_EQ(sizeof t.record, 748u);
    EXPECT_EQ(t.record[4], 0xEC);
    EXPECT_EQ(t.record[5], 0x02);
    EXPECT_EQ(t.Field16(6), 0);
    Put(t, 57, 31, "4111111111111111");
    t.SetAmount(96, 17.47);
    double total;
    std::memcpy(&total, t.record + 96, 8);
    EXPECT_EQ(total, 17.47);
    EXPECT_EQ(t.record[57], 16);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(t.record + 58), 16), "4111111111111111");

    // The scripts' items of context 8 are the same bytes.
    CPacket packet;
    packet.SetRecord(kContextTransaction, t.record);
    Byte text[256];
    packet.ItemToText(text, 0x0803, 0);
    EXPECT_EQ(S(text), "17.47");
    packet.ItemToText(text, 0x0801, 0);
    EXPECT_EQ(S(text), "4111111111111111");
    packet.ItemToText(text, 0x0828, 0);  // the sequence number
    EXPECT_EQ(S(text), std::to_string(t.Field16(30)));
}

TEST_F(TransactionTest, SequenceNumbersRunFromOneTo9999AndAgain) {
    CTransaction t;
    EXPECT_EQ(t.Field16(30), 1);
    while (t.Field16(30) != 9999) t.Reset();
    t.Reset();
    EXPECT_EQ(t.Field16(30), 1);
    CTransaction other;
    EXPECT_EQ(other.Field16(30), 2);  // every new transaction moves the counter on
    CTransaction copy(other, true);
    EXPECT_EQ(copy.Field16(30), 2);  // the copy keeps the record, the counter moved
    EXPECT_EQ(PeekNextSequenceNumber(), 4);
}

TEST_F(TransactionTest, AttachTakesTheStationsDefaults) {
    services[105] = 1;  // card not present by default for sales and authorizations
    CTransaction t(&station, &batch);
    EXPECT_EQ(t.workStation, &station);
    EXPECT_EQ(t.owner, &station);
    EXPECT_EQ(t.Field32(16), 3);
    EXPECT_EQ(t.Field16(44), kTypeSale);
    EXPECT_EQ(t.Field16(48), 1);
    EXPECT_EQ(t.record[217], 2);
    EXPECT_EQ(Text(t, 235, 3), "CA");
    EXPECT_EQ(Text(t, 500, 6), "SHOES");
    EXPECT_EQ(Text(t, 209, 8), "JD");
    for (int n = 0; n < 4; ++n)
        EXPECT_EQ(Text(t, 532 + 48 * n, 32), "Line " + std::to_string(n + 1));
    EXPECT_EQ(t.FieldU32(36), TimeNow());
    EXPECT_EQ(t.Field16(26), 45);  // the batch's number and next item number
    EXPECT_EQ(t.Field16(28), 1);
    EXPECT_EQ(t.recordNumber, -1);

    // A default type that is not offered moves on to the next offered one, and stays there.
    services[29] = 0;
    services[30] = 0;
    CTransaction u(&station, &batch);
    EXPECT_EQ(u.Field16(44), kTypeReturn);
    EXPECT_EQ(Word(services, 10), kTypeReturn);
    services[29] = services[30] = services[31] = services[32] = 0;
    CTransaction w(&station, &batch);
    EXPECT_EQ(w.Field16(44), kTypeSale);
    EXPECT_EQ(Word(services, 10), kTypeSale);
}

TEST_F(TransactionTest, ItemNumbersAreTakenOnce) {
    CTransaction sale(&station, &batch), auth(&station, &batch);
    auth.SetField16(44, kTypeAuthOnly);
    EXPECT_EQ(sale.AssignItemNumber(), 1);
    EXPECT_EQ(batch.NextItemNumber(), 2);
    EXPECT_EQ(sale.AssignItemNumber(), 1);  // flag bit 1 keeps it
    EXPECT_EQ(sale.record[55] & 0x02, 0x02);
    EXPECT_EQ(auth.AssignItemNumber(), 0);
    EXPECT_EQ(batch.NextItemNumber(), 2);
    CTransaction next(&station, &batch);
    EXPECT_EQ(next.Field16(28), 2);
    next.SetField16(44, kTypeVoid);
    SetWord(batch.record, kBatchNumber, 46);
    next.TakeBatchNumbers();
    EXPECT_EQ(next.Field16(26), 45);  // a void keeps its numbers
}

TEST_F(TransactionTest, SaveGoesThroughTheBatchAndTellsTheCallback) {
    ASSERT_TRUE(batch.CreateNew(folder.c_str(), nullptr));
    CTransaction t(&station, &batch);
    t.userData = 7;
    t.changeCallback = [](CStoredItem* item, std::uint32_t data) {
        static_cast<CTransaction*>(item)->value += data;
    };
    t.Save();
    EXPECT_EQ(t.value, 7u);
    EXPECT_EQ(batch.transactions.Count(), 1);
    EXPECT_NE(t.recordNumber, -1);
    EXPECT_EQ(t.Field16(28), 1);  // the batch gave it its item number
}

TEST_F(TransactionTest, StoredChangesGoThroughTheBatchAndTellTheCallbackWhenTheyWent) {
    auto count = [](CStoredItem* item, std::uint32_t) {
        ++static_cast<CTransaction*>(item)->value;
    };
    CTransaction loose;
    loose.changeCallback = count;
    EXPECT_EQ(loose.Add(), nullptr);
    EXPECT_EQ(loose.Void(), nullptr);
    EXPECT_EQ(loose.value, 0u);

    ASSERT_TRUE(batch.CreateNew(folder.c_str(), nullptr));
    CTransaction t(&station, &batch);
    t.changeCallback = count;
    Put(t, 57, 31, "4111111111111111");
    t.SetAmount(96, 10);
    t.SetField16(44, kTypeSale);
    t.SetField16(32, kStatusApproved);
    ASSERT_NE(t.Add(), nullptr);
    EXPECT_NE(t.recordNumber, -1);
    EXPECT_EQ(t.Add(), nullptr);  // stored already
    t.SetAmount(96, 12);
    CTransaction* copy = t.Update();
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->Amount(96), 12);
    ASSERT_NE(t.Void(), nullptr);
    EXPECT_EQ(t.Field16(44), kTypeVoid);
    EXPECT_EQ(t.record[54], kTypeSale);
    EXPECT_EQ(t.Void(), nullptr);  // once only
    ASSERT_NE(t.Delete(), nullptr);
    EXPECT_EQ(t.Field16(32), kStatusDeleted);
    EXPECT_EQ(t.Delete(), nullptr);
    EXPECT_EQ(t.value, 4u);  // add, update, void and delete; not the refusals
}

TEST_F(TransactionTest, IssuerAndAgencyComeFromTheCardRanges) {
    struct Case {
        const char* account;
        std::int16_t category;
        int agency, issuer;
    } cases[] = {
        {"4111111111111111", 1, 8, 11},  // the other agency's range is found first
        {"4000000000000002", 1, 7, 10},
        {"5500000000000004", 1, 7, 5},  // no range: issuer 5 and the primary agency
    };
    for (const Case& c : cases) {
        CTransaction t(&station, &batch);
        Put(t, 57, 31, c.account);
        t.SetField16(48, c.category);
        EXPECT_TRUE(t.ResolveIssuer()) << c.account;
        ASSERT_NE(t.agency, nullptr);
        EXPECT_EQ(t.agency->number, c.agency) << c.account;
        EXPECT_EQ(Word(t.issuer, 14), c.issuer) << c.account;
    }
    CTransaction visa(&station, &batch);
    Put(visa, 57, 31, "4111111111111111");
    visa.ResolveIssuer();
    EXPECT_EQ(visa.GetCardTypeIndex(), 1);
    CTransaction none;
    EXPECT_EQ(none.GetCardTypeIndex(), kCardTypeOther);
    builder::IssuerRecord strange;
    strange.card_type = 12;  // no such card type: counted as "Other"
    Load(strange);
    CTransaction odd(&station, &batch);
    Put(odd, 57, 31, "4000000000000002");
    odd.ResolveIssuer();
    EXPECT_EQ(odd.GetCardTypeIndex(), kCardTypeOther);

    // Without a default issuer an account outside the ranges resolves to nothing.
    FreePluginResources();
    builder::AgencyEntry primary;
    builder::PluginFile file;
    file.Add("AgcY", 7, "North", primary.bytes());
    PluginResources().LoadBytes(file.bytes());
    ASSERT_TRUE(LoadNetworkPlugin());
    CTransaction lost(&station, &batch);
    Put(lost, 57, 31, "5500000000000004");
    EXPECT_FALSE(lost.ResolveIssuer());
    EXPECT_EQ(lost.issuer, nullptr);
}

TEST_F(TransactionTest, TotalsFromTheLinesTipAndTax) {
    double rate = 0.08;
    std::memcpy(services + 460, &rate, 8);
    CTransaction t(&station, &batch);
    t.SetAmount(524, 10.00);
    t.SetAmount(572, 5.25);
    t.SetAmount(508, 1.00);
    t.record[55] |= 0x01;
    EXPECT_TRUE(t.RecalcTotal());
    EXPECT_DOUBLE_EQ(t.Amount(468), 15.25);
    EXPECT_DOUBLE_EQ(t.Amount(516), 1.22);
    EXPECT_DOUBLE_EQ(t.Amount(96), 17.47);
    EXPECT_FALSE(t.RecalcTotal());
    t.record[55] &= ~0x01;  // without bit 0 the tax stays what it was
    t.SetAmount(516, 0.50);
    t.RecalcTotal();
    EXPECT_DOUBLE_EQ(t.Amount(96), 16.75);

    // Rounding to cents; a total without lines puts what is left into line 1.
    CTransaction r(&station, &batch);
    r.SetAmount(96, 12.3456);
    r.SetAmount(508, 2.001);
    r.RoundAmounts();
    EXPECT_DOUBLE_EQ(r.Amount(96), 12.35);
    EXPECT_DOUBLE_EQ(r.Amount(508), 2.00);
    EXPECT_DOUBLE_EQ(r.Amount(524), 10.35);

    // A settled batch is not changed.
    SetWord(batch.record, kBatchState, 3);
    r.SetAmount(524, 1.0);
    EXPECT_FALSE(r.RecalcTotal());
    EXPECT_DOUBLE_EQ(r.Amount(96), 12.35);
}

TEST_F(TransactionTest, CompleteEntryNormalisesTheKeyedFields) {
    CTransaction t(&station, &batch);
    Put(t, 57, 31, "4111 1111-1111 1111");
    Put(t, 88, 7, "227");
    Put(t, 377, 10, "94107");
    t.SetAmount(96, 12.34);
    t.SetField16(44, 0);
    ASSERT_TRUE(t.CompleteEntry());
    EXPECT_EQ(Text(t, 57, 31), "4111111111111111");
    EXPECT_EQ(Text(t, 88, 7), "0227");
    EXPECT_EQ(t.Field16(50), 3);  // a zip asks for address verification
    EXPECT_EQ(t.Field16(44), kTypeSale);
    EXPECT_DOUBLE_EQ(t.Amount(524), 12.34);
    EXPECT_EQ(Text(t, 230, 5), "0105");
    EXPECT_EQ(Text(t, 223, 7), "140709");
    EXPECT_EQ(t.Field16(32), kStatusPending);

    // The issuer found names the item whose text it keeps: here the account.
    CTransaction south(&station, &batch);
    Put(south, 57, 31, "4111111111111111");
    Put(south, 112, 80, ";4111111111111111=2712?");
    ASSERT_TRUE(south.CompleteEntry());
    EXPECT_EQ(south.agency->number, 8);
    EXPECT_EQ(Text(south, 192, 17), "4111111111111111");
    EXPECT_EQ(south.record[217], 1);  // track data: the card was there

    // A return its issuer takes without authorization is approved on completion.
    builder::IssuerRecord takesReturns;
    takesReturns.card_type = 1;
    takesReturns.return_option = 2;
    Load(takesReturns);
    CTransaction ret(&station, &batch);
    Put(ret, 57, 31, "4000000000000002");
    ret.SetField16(44, kTypeReturn);
    ASSERT_TRUE(ret.CompleteEntry());
    EXPECT_EQ(ret.Field16(32), kStatusApproved);
    EXPECT_EQ(Text(ret, 301, 7), "010503");
    EXPECT_TRUE(ret.IsEditable());  // still editable: taken without authorization

    // Check categories become Auth Only; a settled batch completes nothing.
    CTransaction check(&station, &batch);
    check.SetField16(48, 4);
    check.SetField16(44, kTypeSale);
    check.agency = PrimaryAgency();
    check.CompleteEntry();
    EXPECT_EQ(check.Field16(44), kTypeAuthOnly);
    SetWord(batch.record, kBatchState, 3);
    CTransaction late(&station, &batch);
    EXPECT_FALSE(late.CompleteEntry());
}

TEST_F(TransactionTest, StampsDatesAndKeepsTheFirstApprovalDate) {
    CTransaction t(&station, &batch);
    t.SetField16(32, kStatusApproved);
    t.StampDateTime(0);
    EXPECT_EQ(Text(t, 230, 5), "0105");
    EXPECT_EQ(Text(t, 223, 7), "140709");
    EXPECT_EQ(Text(t, 301, 7), "010503");
    EXPECT_EQ(t.FieldU32(40), TimeNow());
    win32::clock::advance_ms(2LL * 24 * 3600 * 1000 + 1000);
    t.StampDateTime(1);
    EXPECT_EQ(Text(t, 230, 5), "0107");
    EXPECT_EQ(Text(t, 223, 7), "140710");
    EXPECT_EQ(Text(t, 301, 7), "010503");
    t.StampDateTime(2);
    EXPECT_EQ(Text(t, 308, 5), "0107");
    EXPECT_EQ(Text(t, 223, 7), "140710");
}

TEST_F(TransactionTest, MakeCurrentPointsTheStationAtIt) {
    CallValues calls{};
    station.context[kContextCall] = reinterpret_cast<Byte*>(&calls);
    station.SetCurrentBatch(&batch);
    CTransaction t(&station, &batch);
    Put(t, 57, 31, "4111111111111111");
    t.ResolveIssuer();
    t.MakeCurrent();
    EXPECT_EQ(station.CurrentTransaction(), &t);
    EXPECT_EQ(station.context[kContextTransaction], t.record);
    EXPECT_EQ(station.IssuerRecord(), t.issuer);
    EXPECT_EQ(station.CommRecord(), t.agency->commSettings);
    EXPECT_EQ(batch.currentItem, &t);
    EXPECT_EQ(CurrentWorkStation(), &station);
    EXPECT_EQ(S(calls.callDate), "010503");  // its creation time, never stamped
    EXPECT_EQ(S(calls.timeText), "14:07:09");
}

TEST_F(TransactionTest, ValidationNamesTheFirstCheckThatFails) {
    builder::IssuerRecord visa;
    visa.card_type = 1;
    visa.check_rule = 1;
    visa.min_length = 13;
    visa.max_length = 16;
    visa.expiry_flags = 1;
    Load(visa);
    Byte cards[kCardSettingsSize] = {};
    DefaultCardSettings(cards);
    station.cardRecord = cards;
    services[32] = 0;  // returns are not offered
    struct Case {
        const char* account;
        const char* expiry;
        const char* zip;
        double total;
        std::int16_t type;
        int error;
        const char* expiryAfter;
    } cases[] = {
        {"4000000000000002", "1219", "", 10, kTypeSale, 0, "1219"},
        {"4000000000000002", "9912", "", 10, kTypeSale, 6, "1299"},  // YYMM turned round
        {"4000000000000002", "1227", "", 10, kTypeSale, 6, "1227"},  // 2003: 00 to 26
        {"4000000000000002", "1111", "", 10, kTypeSale, 0, "1111"},
        {"4000000000000002", "1327", "", 10, kTypeSale, 6, "1327"},
        {"400000000000000", "1219", "", 10, kTypeSale, 3, "1219"},  // Visa: 13 or 16
        {"4000000000000003", "1219", "", 10, kTypeSale, 5, "1219"},
        {"", "1219", "", 10, kTypeSale, 2, "1219"},
        {"4000000000000002", "1219", "941071", 10, kTypeSale, 0, "1219"},
        {"4000000000000002", "1219", "9410712", 10, kTypeSale, 21, "1219"},
        {"4000000000000002", "1219", "", 0, kTypeSale, 7, "1219"},
        {"4000000000000002", "", "", 0, kTypeAuthOnly, 6, ""},
        {"4000000000000002", "1219", "", 10, kTypePost, 10, "1219"},
        {"4000000000000002", "1219", "", 10, kTypeReturn, 16, "1219"},
    };
    for (const Case& c : cases) {
        CTransaction t(&station, &batch);
        Put(t, 57, 31, c.account);
        Put(t, 88, 7, c.expiry);
        Put(t, 377, 10, c.zip);
        t.SetAmount(96, c.total);
        t.SetField16(44, c.type);
        t.record[217] = 1;
        EXPECT_EQ(t.Validate(), c.error) << c.account << " " << c.expiry << " " << c.zip;
        EXPECT_EQ(Text(t, 88, 7), c.expiryAfter);
    }
    CTransaction bad(&station, &batch);
    Put(bad, 57, 31, "4000000000000002");
    Put(bad, 88, 7, "1219");
    Put(bad, 377, 10, "1234567");
    bad.SetAmount(96, 10);
    EXPECT_EQ(bad.ValidateAndMark(), 21);
    EXPECT_EQ(bad.Field16(32), kStatusError);
    EXPECT_EQ(Text(bad, 251, 30), "!Zip must be 5 or 9 digits");
}

TEST_F(TransactionTest, ExpiryYearsRunFromThreeBeforeTheClockToTwentyThreeAfter) {
    builder::IssuerRecord visa;
    visa.card_type = 1;
    visa.min_length = 13;
    visa.max_length = 16;
    visa.expiry_flags = 1;
    Load(visa);
    struct Case {
        int year;
        const char* expiry;
        int error;
        const char* stored;
    } cases[] = {
        {1997, "9912", 0, "1299"}, {1997, "0521", 6, "0521"}, {1997, "1111", 0, "1111"},
        {1997, "1220", 0, "1220"}, {1997, "1293", 6, "1293"}, {2026, "1230", 0, "1230"},
        {2026, "1220", 6, "1220"}, {2026, "1249", 0, "1249"}, {2026, "1250", 6, "1250"},
        {2026, "1223", 0, "1223"}, {2026, "1299", 6, "1299"}, {2026, "0049", 6, "0049"},
    };
    for (const Case& c : cases) {
        win32::clock::use_manual({c.year, 12, 17, 10, 0, 0, 3});
        CTransaction t(&station, &batch);
        Put(t, 57, 31, "4000000000000002");
        ASSERT_TRUE(t.ResolveIssuer());
        Put(t, 88, 7, c.expiry);
        EXPECT_EQ(t.CheckExpiry(t.record + 88), c.error) << c.year << " " << c.expiry;
        EXPECT_EQ(Text(t, 88, 7), c.stored) << c.year << " " << c.expiry;
    }
}

TEST_F(TransactionTest, TrackDataGivesAccountExpiryAndEntryMode) {
    builder::IssuerRecord visa;
    visa.card_type = 1;
    visa.check_rule = 1;
    visa.min_length = 13;
    visa.max_length = 16;
    visa.expiry_flags = 1;
    visa.option_bits = 0x02;  // blanks of a track-1 account go from the stored track
    Load(visa);
    struct Case {
        const char* track;
        std::int16_t entryMode;
        std::int16_t modeAfter;
        const char* account;
        const char* expiry;
        bool problem;
        Byte reader;
        const char* stored;
    } cases[] = {
        {";4000000000000002=1912101?", 1, 1, "4000000000000002", "1219", false, 2,
         ";4000000000000002=1912101?"},
        {"%B4000 0000 0000 0002^DOE/JOHN^1912101?", 2, 2, "4000000000000002", "1219", false, 1,
         "%B4000000000000002^DOE/JOHN^1912101?"},
        {";4000000000000003=1912?", 1, 1, "4000000000000003", "1219", true, 2,
         ";4000000000000003=1912?"},
        {";4000000000000002=2712?", 1, 1, "4000000000000002", "1227", true, 2,
         ";4000000000000002=2712?"},
    };
    for (const Case& c : cases) {
        services[28] = 0;
        CTransaction t(&station, &batch);
        Put(t, 112, 80, c.track);
        t.SetField16(52, c.entryMode);
        EXPECT_EQ(t.ParseTrackData(t.StoredTrackFormat()), c.problem) << c.track;
        EXPECT_EQ(t.Field16(52), c.modeAfter) << c.track;
        EXPECT_EQ(Text(t, 57, 31), c.account) << c.track;
        EXPECT_EQ(Text(t, 88, 7), c.expiry) << c.track;
        EXPECT_EQ(station.ServicesRecord()[28], c.reader) << c.track;
        EXPECT_EQ(Text(t, 112, 80), c.stored) << c.track;
    }
    // Without a fitting plug-in format: the built-in track-1 format for a 'B' first.
    CTransaction keyed(&station, &batch);
    Put(keyed, 112, 80, "B4000000000000002^DOE/JOHN^1912");
    EXPECT_EQ(keyed.StoredTrackFormat()[0], '%');
    EXPECT_FALSE(keyed.ParseTrackData(keyed.StoredTrackFormat()));
    EXPECT_EQ(keyed.Field16(52), 2);
    EXPECT_EQ(Text(keyed, 88, 7), "1219");

    station.ServicesRecord()[28] = 1;
    keyed.ResetEntryMode();
    EXPECT_EQ(keyed.record[112], 0);
    EXPECT_EQ(keyed.Field16(52), 4);
    station.ServicesRecord()[28] = 2;
    keyed.ResetEntryMode();
    EXPECT_EQ(keyed.Field16(52), 3);
}

TEST_F(TransactionTest, TheTrackFormatIsChosenByEntryModeAndTheDatasFirstCharacters) {
    const Byte* listed1 = FindTrackFormat('%');
    const Byte* listed2 = FindTrackFormat(';');
    ASSERT_NE(listed1, nullptr);
    ASSERT_NE(listed2, nullptr);
    EXPECT_EQ(listed2[5], 2);
    EXPECT_EQ(FindTrackFormat('!'), nullptr);
    enum Pick { kListed1, kListed2, kBuiltIn1, kBuiltIn2 };
    struct Case {
        std::int16_t entryMode;
        std::string track;
        Pick pick;
    } cases[] = {
        {2, "%B4000000000000002^DOE^1912", kListed1},
        {2, "!B4000000000000002^DOE^1912", kBuiltIn2},  // no listed format starts with '!'
        {2, "%4000000000000002^DOE^1912", kListed1},    // the listed track-1 format
        {1, "4000000000000002=1912", kListed2},         // a digit: the listed track-2 format
        {1, ";4000000000000002=1912?", kListed2},
        {1, "?4000000000000002=1912", kBuiltIn2},
        {0, "B4000000000000002^DOE^1912", kBuiltIn1},
        {0, std::string(40, '4'), kBuiltIn1},
        {0, std::string(39, '4'), kBuiltIn2},
    };
    for (const Case& c : cases) {
        CTransaction t(&station, &batch);
        Put(t, 112, 80, c.track);
        t.SetField16(52, c.entryMode);
        const Byte* format = t.StoredTrackFormat();
        switch (c.pick) {
            case kListed1:
                EXPECT_EQ(format, listed1) << c.track;
                break;
            case kListed2:
                EXPECT_EQ(format, listed2) << c.track;
                break;
            case kBuiltIn1:
                EXPECT_TRUE(format != listed1 && format[0] == '%' && format[5] == 1) << c.track;
                break;
            case kBuiltIn2:
                EXPECT_TRUE(format[0] == 0x0B && format[5] == 2 && format[10] == '=') << c.track;
                break;
        }
    }
}

TEST_F(TransactionTest, NormalizeDefaultsAndCountsProblems) {
    builder::IssuerRecord visa;
    visa.card_type = 1;
    visa.min_length = 13;
    visa.max_length = 16;
    Load(visa);
    Byte cards[kCardSettingsSize] = {};
    DefaultCardSettings(cards);
    station.cardRecord = cards;
    CTransaction t(&station, &batch);
    Put(t, 57, 31, "4000-0000-0000-0002");
    t.SetField16(48, 0);
    t.SetField16(44, 0);
    t.SetAmount(96, -20.00);
    t.SetAmount(508, -1.00);
    t.SetAmount(524, -19.00);
    EXPECT_EQ(t.Normalize(), 0);
    EXPECT_EQ(t.Field16(44), kTypeReturn);
    EXPECT_EQ(t.Field16(48), 1);
    EXPECT_DOUBLE_EQ(t.Amount(96), 20.00);
    EXPECT_DOUBLE_EQ(t.Amount(508), 1.00);
    EXPECT_DOUBLE_EQ(t.Amount(524), 19.00);
    EXPECT_EQ(Text(t, 57, 31), "4000000000000002");

    // An auth-only agency (no settlement script) makes new types Auth Only; an empty account
    // fails validation and counts once more; a bad track sets bit 16.
    CTransaction empty(&station, &batch);
    empty.SetField16(44, 0);
    EXPECT_EQ(empty.Normalize(), 2);
    EXPECT_EQ(empty.Field16(44), kTypeAuthOnly);
    EXPECT_EQ(empty.Field16(32), kStatusError);
    CTransaction track(&station, &batch);
    Put(track, 112, 80, ";=?");
    track.SetField16(52, 1);
    EXPECT_EQ(track.Normalize(), 0x10000 | 2);
}

TEST_F(TransactionTest, WhatMayBeDoneWithIt) {
    builder::IssuerRecord issuer;
    issuer.card_type = 1;
    issuer.return_option = 2;  // returns are taken without authorization
    issuer.post = 0;
    Load(issuer);
    Byte cards[kCardSettingsSize] = {};
    DefaultCardSettings(cards);
    station.cardRecord = cards;
    struct Case {
        std::int16_t status, type, category;
        Byte voidMark;
        std::int16_t batchState;
        bool needsAuth, voidable, deletable, typeNeedsAuth, editableOrOpenAuth, canAuthorize;
    } cases[] = {
        {0, kTypeSale, 1, 0, 1, true, false, true, true, true, true},
        {1, kTypeSale, 1, 0, 1, false, true, false, true, false, false},
        {1, kTypeSale, 1, 1, 1, false, false, false, true, false, false},
        {1, kTypeSale, 1, 0, 3, false, false, false, true, false, false},
        {1, kTypeAuthOnly, 1, 0, 1, false, false, false, true, true, false},
        {1, kTypeReturn, 1, 0, 1, false, true, true, false, true, false},
        {0, kTypePost, 1, 0, 1, true, false, true, false, true, false},
        {4, kTypeSale, 3, 0, 1, true, false, false, true, true, true},
        {8, kTypeSale, 1, 0, 1, false, false, false, true, false, false},
        {6, kTypeSale, 1, 0, 1, true, false, false, true, true, true},
    };
    for (const Case& c : cases) {
        SetWord(batch.record, kBatchState, c.batchState);
        CTransaction t(&station, &batch);
        Put(t, 57, 31, "4000000000000002");
        ASSERT_TRUE(t.ResolveIssuer());
        t.SetField16(32, c.status);
        t.SetField16(44, c.type);
        t.SetField16(48, c.category);
        t.record[56] = c.voidMark;
        SCOPED_TRACE(::testing::Message()
                     << "status " << c.status << " type " << c.type << " category " << c.category
                     << " void mark " << int(c.voidMark) << " batch " << c.batchState);
        EXPECT_EQ(t.NeedsAuthorization(), c.needsAuth);
        EXPECT_EQ(t.IsVoidable(), c.voidable);
        EXPECT_EQ(t.CanDelete(), c.deletable);
        EXPECT_EQ(t.TypeNeedsAuthorization(), c.typeNeedsAuth);
        EXPECT_EQ(t.IsEditableOrOpenAuth(), c.editableOrOpenAuth);
        EXPECT_EQ(t.CanAuthorize(), c.canAuthorize);
        EXPECT_EQ(t.IsSettledByAgency(), c.status == 8);
    }
    SetWord(batch.record, kBatchState, 1);
    CTransaction t(&station, &batch);
    Put(t, 57, 31, "4000000000000002");
    t.ResolveIssuer();
    EXPECT_TRUE(t.IsTypeOffered());
    EXPECT_TRUE(t.IsCardTypeAccepted());
    EXPECT_TRUE(t.IsDepositCard());
    services[29] = 0;
    cards[8 + 36 * 1] = 0;
    cards[8 + 36 * 1 + 1] = 0;
    EXPECT_FALSE(t.IsTypeOffered());
    EXPECT_FALSE(t.IsCardTypeAccepted());
    EXPECT_FALSE(t.IsDepositCard());
}

TEST_F(TransactionTest, TypesAllowedForANewOrAnExistingTransaction) {
    EXPECT_TRUE(CTransaction::IsTypeAllowed(nullptr, kTypeSale, services));
    EXPECT_TRUE(CTransaction::IsTypeAllowed(nullptr, kTypeVoid, services));
    CTransaction auth(&station, &batch);
    auth.SetField16(44, kTypeAuthOnly);
    auth.SetField16(32, kStatusApproved);
    EXPECT_FALSE(CTransaction::IsTypeAllowed(&auth, kTypeSale, services));
    EXPECT_FALSE(CTransaction::IsTypeAllowed(&auth, kTypeReturn, services));
    EXPECT_TRUE(CTransaction::IsTypeAllowed(&auth, kTypePost, services));
    EXPECT_FALSE(CTransaction::IsTypeAllowed(&auth, kTypeVoid, services));
    auth.record[56] = 1;  // void-marked: only the void
    EXPECT_FALSE(CTransaction::IsTypeAllowed(&auth, kTypePost, services));
    EXPECT_TRUE(CTransaction::IsTypeAllowed(&auth, kTypeVoid, services));
    services[31] = 0;
    CTransaction sale(&station, &batch);
    EXPECT_FALSE(CTransaction::IsTypeAllowed(&sale, kTypePost, services));
}

TEST_F(TransactionTest, MaskingWithTheTransactionKey) {
    struct KeyHost : Host {
        int GetTransactionPassword(Byte* out) override {
            std::memcpy(out, "\x04KEY1", 5);
            return 1;
        }
    } host;
    CTransaction bare;
    Put(bare, 57, 31, "4111111111111111");
    bare.MaskAccount();  // no key: nothing
    EXPECT_EQ(Text(bare, 57, 31), "4111111111111111");
    SetHost(&host);
    CTransaction t(&station, &batch);
    EXPECT_EQ(t.keyFlag, 1);
    Put(t, 57, 31, "4111111111111111");
    t.MaskAccount();
    std::string masked = Text(t, 57, 31);
    EXPECT_EQ(masked.substr(0, 12), "411111111111");
    EXPECT_EQ(masked[12], '1' ^ 'K');
    EXPECT_EQ(masked[15], '1' ^ '1');
    EXPECT_EQ(t.record[55] & 0x20, 0x20);
    t.MaskAccount();  // once only
    EXPECT_EQ(Text(t, 57, 31), masked);
    t.UnmaskAccount();
    EXPECT_EQ(Text(t, 57, 31), "4111111111111111");
    EXPECT_EQ(t.record[55] & 0x20, 0);
    Put(t, 57, 31, "123");
    t.MaskAccount();
    EXPECT_EQ(Text(t, 57, 31), "123");
}

TEST_F(TransactionTest, TheFilesCopyHoldsNoClearAccountTrackOrPin) {
    struct KeyHost : Host {
        int GetTransactionPassword(Byte* out) override {
            std::memcpy(out,
                        "\x08"
                        "ABCDEFGH",
                        9);
            return 1;
        }
    } host;
    SetHost(&host);
    CTransaction t(&station, &batch);
    Put(t, 57, 31, "4111111111111111");
    Put(t, 112, 80, ";4111111111111111=2712101?");
    std::memcpy(t.record + 716, "\x12\x34\x56\x78\x9A\xBC\xDE\xF0", 8);
    t.SetField32(8, 77);
    Byte stored[748];
    for (std::int16_t status : {kStatusPending, kStatusApproved}) {
        t.SetField16(32, status);
        t.RecordForFile(stored);
        EXPECT_EQ(std::string(reinterpret_cast<char*>(stored + 58), 16), "411111111111psru");
        EXPECT_EQ(stored[55] & 0x20, 0x20);
        EXPECT_EQ(t.record[55] & 0x20, 0);  // the object keeps its clear account
        EXPECT_EQ(Text(t, 57, 31), "4111111111111111");
        EXPECT_EQ(Text(t, 112, 80), ";4111111111111111=2712101?");  // the scripts still see it
        EXPECT_EQ(t.Field32(8), 77);
        EXPECT_EQ(stored[8] | stored[9] | stored[10] | stored[11], 0);
        bool trackAndPinZero = true;
        for (int i = 112; i < 192; ++i) trackAndPinZero = trackAndPinZero && stored[i] == 0;
        for (int i = 716; i < 724; ++i) trackAndPinZero = trackAndPinZero && stored[i] == 0;
        EXPECT_EQ(trackAndPinZero, status == kStatusApproved) << status;
    }

    // Read back: clear again; a record cut short is filled with zeros, a long one cut.
    CTransaction back;
    back.RecordFromFile(stored, sizeof stored);
    EXPECT_EQ(Text(back, 57, 31), "4111111111111111");
    EXPECT_EQ(back.record[55] & 0x20, 0);
    EXPECT_EQ(back.Field16(32), kStatusApproved);
    Byte longer[760];
    std::memcpy(longer, stored, 748);
    std::memset(longer + 748, 0xEE, 12);
    CTransaction cut;
    cut.RecordFromFile(longer, sizeof longer);
    EXPECT_EQ(std::memcmp(cut.record, back.record, 748), 0);
    CTransaction shortOne;
    shortOne.RecordFromFile(stored, 100);
    EXPECT_EQ(shortOne.Field16(32), kStatusApproved);
    EXPECT_EQ(shortOne.record[500], 0);
    EXPECT_EQ(Text(shortOne, 57, 31), "4111111111111111");
}

TEST_F(TransactionTest, RecordsReadBackAreRepaired) {
    CTransaction t;
    EXPECT_FALSE(t.CheckRecordFields());
    struct Case {
        std::size_t offset;
        int kind;  // 0 text length byte, 1 amount, 2 code word
        double value;
    } cases[] = {
        {57, 0, 31},   {251, 0, 30}, {96, 1, 9999999999.99},
        {516, 1, NAN}, {32, 2, 10},  {44, 2, 7},
        {48, 2, 7},    {52, 2, 5},   {50, 2, 4},
    };
    for (const Case& c : cases) {
        CTransaction r;
        if (c.kind == 0) r.record[c.offset] = static_cast<Byte>(c.value);
        if (c.kind == 1) r.SetAmount(c.offset, c.value);
        if (c.kind == 2) r.SetField16(c.offset, static_cast<std::int16_t>(c.value));
        EXPECT_TRUE(r.CheckRecordFields()) << c.offset;
        EXPECT_EQ(r.record[c.offset], 0) << c.offset;
    }
    CTransaction fine;
    fine.record[57] = 30;
    fine.SetAmount(96, -9999999999.0);
    fine.SetField16(32, 9);
    EXPECT_FALSE(fine.CheckRecordFields());
}

}  // namespace
}  // namespace orlen
