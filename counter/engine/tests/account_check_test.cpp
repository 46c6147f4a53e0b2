#include "config/account_check.h"

#include <cstdint>
#include <utility>

#include "engine_fixture.h"
#include "runtime/messages.h"
#include "runtime/str_runtime.h"

namespace zov::testing {
namespace {

// A merchant with the usual card types in slots 0 to 3, debit in slot 5, check guarantee in slot
// 6 and a house card in slot 7 (range 70000000 to 70009999, 16 digits, any check digit), as the
// card-type lines of the set file leave them.
struct AccountCheck : EngineTest {
    void SetUp() override {
        EngineTest::SetUp();
        EngineGlobals& g = G();
        const char* names[12] = {"VISA",  "MASTERCARD", "DISCOVER", "AMEX",  "OTHER", "DEBIT CARD",
                                 "CHECK", "HOUSE CARD", "",         "FLEET", "",      ""};
        for (std::size_t s = 0; s < 12; ++s) {
            g.StrStore5x12Tables[0][s] = names[s];
            g.AuthProcessorLetters[s] = 'V';
        }
        g.AuthProcessorLetters[6] = 'G';
        g.AuthProcessorLetters[7] = 'H';
        g.AuthProcessorLetters[11] = '-';
        g.StrStore5x12Tables[2][7] =
            "70000000700099991616"
            "0N";
        g.StrStore5x12Tables[2][8] =
            "80000000800099991616"
            "1N";
        g.WorkString = "SA";
        // The first message stored lies at offset 0, where only message 1 is read.
        SetMessage(1, "OK");
        SetMessage(360, "VI");
        SetMessage(361, "MC");
        SetMessage(362, "DS");
        SetMessage(363, "AX");
        SetMessage(20, "DEBIT");
        SetMessage(372, "DB");
        SetMessage(370, "EBT");
        SetMessage(371, "EB");
        SetMessage(390, "BANK ROUTING");
        SetMessage(393, "FLEET 69");
        SetMessage(770, "411111411199");
        SetMessage(771, "END");
        SetMessage(760, "END");
    }
};

struct CardCase {
    const char* account;
    std::int32_t slot;
    const char* name;
    const char* code;
    std::int32_t checkDigitOk;
};

TEST_F(AccountCheck, CardFamiliesByLeadingDigitsAndLength) {
    const CardCase cases[] = {
        {"4111111111111111", 0, "VISA", "VI", -1},
        {"5412345678901232", 1, "MASTERCARD", "MC", -1},
        {"6011000000000004", 2, "DISCOVER", "DS", -1},
        {"6011100000000002", 4, "", "", -1},  // 60111 is not the 6011 family
        {"378282246310005", 3, "AMEX", "AX", -1},
        {"411111111111116", 4, "", "", -1},    // 15 digits is no length of the 4 family
        {"4111111111111112", 0, "", "VI", 0},  // wrong digit: no family rule runs
        // Other characters count by their code less 48, doubled or not, as digits do.
        {"41A1111111111116", 0, "VISA", "VI", -1},
        {"41/1111111111115", 0, "VISA", "VI", -1},
        {"41A1111111111115", 0, "", "VI", 0},
    };
    for (const auto& c : cases) {
        Str account = c.account;
        G().CardTypeSlot = 0;
        AccountNumberCheck(account);
        EXPECT_EQ(c.slot, G().CardTypeSlot) << c.account;
        EXPECT_EQ(c.name, G().CardTypeName) << c.account;
        EXPECT_EQ(c.code, G().CardTypeCode) << c.account;
        EXPECT_EQ(c.checkDigitOk, G().CheckDigitOk) << c.account;
        EXPECT_EQ(StrLen(account), G().AccountLength) << c.account;
    }
    EXPECT_EQ(0, G().AccountFPrefix);
}

TEST_F(AccountCheck, APlaceThatIsNoDigitCountsWhereverItStands) {
    // In the last place, as the plain or the doubled one of a pair, and as the first doubled.
    const std::pair<const char*, std::int32_t> cases[] = {
        {"A411111111111119", -1}, {"A411111111111118", 0},  {"4111111111111/13", -1},
        {"4111111111111/14", 0},  {"41111111111111:1", -1}, {"41111111111111:2", 0},
    };
    for (const auto& [number, ok] : cases) {
        Str account = number;
        AccountNumberCheck(account);
        EXPECT_EQ(ok, G().CheckDigitOk) << number;
    }
}

TEST_F(AccountCheck, EveryLengthOfDigitsTakesTheCheckDigitOfItsPlaces) {
    // The card check: from the place before the check digit leftwards, every second digit is
    // doubled and its digits summed.
    auto checkDigit = [](const Str& body) {
        std::int32_t sum = 0;
        bool doubled = true;
        for (auto c = body.rbegin(); c != body.rend(); ++c, doubled = !doubled) {
            const std::int32_t d = (*c - '0') * (doubled ? 2 : 1);
            sum += d / 10 + d % 10;
        }
        return static_cast<char>('0' + (10 - sum % 10) % 10);
    };
    std::uint32_t seed = 4711;
    for (std::size_t length = 12; length <= 19; ++length) {
        for (int round = 0; round < 40; ++round) {
            Str body = "4";
            while (body.size() + 1 < length) {
                seed = seed * 1103515245u + 12345u;
                body += static_cast<char>('0' + (seed >> 16) % 10);
            }
            const char right = checkDigit(body);
            for (const char last : {right, static_cast<char>('0' + (right - '0' + 3) % 10)}) {
                Str account = body + last;
                AccountNumberCheck(account);
                EXPECT_EQ(last == right ? -1 : 0, G().CheckDigitOk) << body + last;
            }
        }
    }
}

// The hold decision comes with every card the check classifies.
TEST_F(AccountCheck, HoldOptionDecidesWhichCardsAreHeld) {
    struct Case {
        std::int32_t option;
        const char* account;
        std::int32_t rangeFlag;
    } cases[] = {
        {-1, "4111111111111111", 1}, {-1, "5412345678901232", 1}, {-1, "6011000000000004", -1},
        {1, "4111111111111111", 1},  {1, "5412345678901232", -1}, {0, "4111111111111111", 0},
        {0, "5412345678901232", 0},
    };
    for (const auto& c : cases) {
        G().HoldRecordsOption = c.option;
        G().CardRangeFlag = 7;
        Str account = c.account;
        AccountNumberCheck(account);
        EXPECT_EQ(c.rangeFlag, G().CardRangeFlag) << c.option << " " << c.account;
    }
}

TEST_F(AccountCheck, ARightCardGetsItsSlotsProcessor) {
    Str account = "4111111111111111";
    AccountNumberCheck(account);
    EXPECT_EQ("V", G().ProcessorLetter);
    EXPECT_EQ("4111111111111111", G().NormalizedAccount);
}

TEST_F(AccountCheck, BlanksAreRemovedFromTheCallersText) {
    Str account = "4111 1111  1111 1111 ";
    AccountNumberCheck(account);
    EXPECT_EQ("4111111111111111", account);
    EXPECT_EQ(0, G().CardTypeSlot);
    EXPECT_EQ("VISA", G().CardTypeName);
}

TEST_F(AccountCheck, LeadingFIsDroppedForTheCheckOnly) {
    Str account = "F4111111111111111";
    AccountNumberCheck(account);
    EXPECT_EQ("F4111111111111111", account);
    EXPECT_EQ("4111111111111111", G().NormalizedAccount);
    EXPECT_EQ(-1, G().AccountFPrefix);
    EXPECT_EQ(16, G().AccountLength);
    EXPECT_EQ("VISA", G().CardTypeName);
}

TEST_F(AccountCheck, AmexWith73IsAPurchaseCard) {
    Str account = "370731234567891";
    AccountNumberCheck(account);
    EXPECT_EQ(3, G().CardTypeSlot);
    EXPECT_EQ(-1, G().PurchaseCardMatch);
}

TEST_F(AccountCheck, PurchaseCardRangesOfSlotZero) {
    Str account = "4111111111111111";
    G().PurchaseCardLevel3 = -1;
    AccountNumberCheck(account);
    EXPECT_EQ(1, G().PurchaseCardMatch);
    G().PurchaseCardLevel3 = 0;
    AccountNumberCheck(account);
    EXPECT_EQ(-1, G().PurchaseCardMatch);
    SetMessage(770, "500000599999");
    AccountNumberCheck(account);
    EXPECT_EQ(0, G().PurchaseCardMatch);
}

TEST_F(AccountCheck, PurchaseCardListWithoutEndStopsAtTheLastMessage) {
    // Every message after 760 is missing, so the list never says "END".
    SetMessage(760, "111111111111");
    Str account = "5412345678901232";
    AccountNumberCheck(account);
    EXPECT_EQ(1, G().CardTypeSlot);
    EXPECT_EQ(0, G().PurchaseCardMatch);
}

TEST_F(AccountCheck, RoutingNumbersOfCheckTransactionsUseTheWeights731) {
    G().WorkString = "FC";
    G().CardTypeSlot = 6;
    Str account = "011000015";
    AccountNumberCheck(account);
    EXPECT_EQ(-1, G().CheckDigitOk);
    EXPECT_EQ("BANK ROUTING", G().CardTypeName);
    EXPECT_EQ(6, G().CardTypeSlot);  // kept from before the call
    EXPECT_EQ("G", G().ProcessorLetter);

    account = "011000016";
    AccountNumberCheck(account);
    EXPECT_EQ(0, G().CheckDigitOk);
    EXPECT_EQ("", G().CardTypeName);

    account = "123123123";  // a right check digit, but never a bank
    AccountNumberCheck(account);
    EXPECT_EQ(-1, G().CheckDigitOk);
    EXPECT_EQ("", G().CardTypeName);

    account = "01100+015";  // no check for a number with "+" in place 6
    AccountNumberCheck(account);
    EXPECT_EQ(-1, G().CheckDigitOk);
}

TEST_F(AccountCheck, DebitAndBenefitFormsNameTheirOwnCardType) {
    G().FormKindD = -1;
    Str account = "4111111111111112";  // the family rules run even with a wrong digit
    AccountNumberCheck(account);
    EXPECT_EQ(5, G().CardTypeSlot);
    EXPECT_EQ("DEBIT", G().CardTypeName);
    EXPECT_EQ("DE", G().CardTypeCode);
    account = "9999999999999999";
    AccountNumberCheck(account);
    EXPECT_EQ(5, G().CardTypeSlot);
    EXPECT_EQ("DEBIT", G().CardTypeName);
    EXPECT_EQ("DB", G().CardTypeCode);

    G().FormKindD = 0;
    G().FormKindE = -1;
    account = "9999999999999999";
    AccountNumberCheck(account);
    EXPECT_EQ(11, G().CardTypeSlot);
    // Slot 11 has no processor, so the card is refused.
    EXPECT_EQ("", G().CardTypeName);
    EXPECT_EQ("EB", G().CardTypeCode);
}

TEST_F(AccountCheck, ConfiguredCardTypesOfTheMerchant) {
    G().FormKindC = -1;
    Str account = "7000123412341230";  // wrong digit, but the range asks for none
    AccountNumberCheck(account);
    EXPECT_EQ(7, G().CardTypeSlot);
    EXPECT_EQ("HOUSE CARD", G().CardTypeName);
    EXPECT_EQ("HO", G().CardTypeCode);
    EXPECT_EQ("H", G().ProcessorLetter);

    account = "8000123412341230";  // slot 8 asks for a right digit
    G().CardTypeSlot = 0;
    AccountNumberCheck(account);
    EXPECT_EQ("", G().CardTypeName);

    account = "700012341234123";  // 15 digits is outside the range's lengths
    AccountNumberCheck(account);
    EXPECT_NE("HOUSE CARD", G().CardTypeName);
}

TEST_F(AccountCheck, RecordFieldCanForceAConfiguredSlot) {
    G().FormKindC = -1;
    G().FieldValueArray[1] = "FLEET~3~CARD";
    Str account = "4111111111111111";
    AccountNumberCheck(account);
    EXPECT_EQ(9, G().CardTypeSlot);
    EXPECT_EQ("FLEET", G().CardTypeName);

    // A forced slot without a processor passes to the next one that has one, if any.
    G().AuthProcessorLetters[9] = '-';
    G().StrStore5x12Tables[0][10] = "TENTH";
    account = "4111111111111111";
    AccountNumberCheck(account);
    EXPECT_EQ(10, G().CardTypeSlot);
    EXPECT_EQ("TENTH", G().CardTypeName);
    G().FieldValueArray[1] = "FLEET~5~CARD";  // slot 11, the last, has none
    G().CardTypeSlot = 3;
    account = "4111111111111112";
    AccountNumberCheck(account);
    EXPECT_EQ(3, G().CardTypeSlot);
    EXPECT_EQ("", G().CardTypeName);
}

TEST_F(AccountCheck, TransactionC0TakesSlotSeven) {
    G().WorkString = "C0";
    Str account = "4111111111111111";
    AccountNumberCheck(account);
    EXPECT_EQ(7, G().CardTypeSlot);
    EXPECT_EQ("HOUSE CARD", G().CardTypeName);
}

TEST_F(AccountCheck, ASlotWithoutProcessorRefusesTheCard) {
    G().AuthProcessorLetters[3] = '-';
    Str account = "378282246310005";
    AccountNumberCheck(account);
    EXPECT_EQ(3, G().CardTypeSlot);
    EXPECT_EQ("", G().CardTypeName);
}

TEST_F(AccountCheck, EmptyAccountLeavesTheEarlierResults) {
    G().CardTypeSlot = 3;
    G().AccountLength = 15;
    G().CheckDigitOk = -1;
    G().CardTypeName = "AMEX";
    G().CardTypeCode = "AX";
    G().PurchaseCardMatch = -1;
    Str account;
    AccountNumberCheck(account);
    EXPECT_EQ(3, G().CardTypeSlot);
    EXPECT_EQ(15, G().AccountLength);
    EXPECT_EQ(-1, G().CheckDigitOk);
    EXPECT_EQ("", G().CardTypeName);
    EXPECT_EQ("", G().CardTypeCode);
    EXPECT_EQ(0, G().PurchaseCardMatch);
}

TEST_F(AccountCheck, FleetCardsOfGasMerchantsGetTheirIssuerPrefix) {
    G().IndustryGasKind = -1;
    G().ProcessorLetter1 = 'Q';
    Str account = "1234567890122";
    AccountNumberCheck(account);
    EXPECT_EQ("6900461234567890122", G().NormalizedAccount);
    EXPECT_EQ(19, G().AccountLength);
    EXPECT_EQ(-1, G().CheckDigitOk);  // checked from place 13 on
    EXPECT_EQ("FLEET 69", G().CardTypeName);
    EXPECT_EQ(7, G().CardTypeSlot);
    EXPECT_EQ("1234567890122", account);
}

}  // namespace
}  // namespace zov::testing
