#include "record/card_tracks.h"

#include "engine_fixture.h"
#include "runtime/messages.h"

namespace zov::testing {
namespace {

const Str kAccount = "4111111111111111";
const Str kTrack1 = "B" + kAccount + "^SMITH/JOHN^2812101000000";
const Str kTrack2 = kAccount + "=2812101000000000";

struct CardTracks : EngineTest {
    Str data, track1, track2;

    void SetUp() override {
        EngineTest::SetUp();
        // Processors V and Q have a missing track 2 rebuilt from track 1.
        // The first message stored lies at offset 0, where only message 1 is read.
        G().WorkString = "OK";
        MsgText(-1);
        G().WorkString = "QV";
        MsgText(-356);
        G().WorkString.clear();
    }
    void Parse(const Str& swiped) {
        data = swiped;
        track1 = "old";
        track2 = "old";
        ParseCardTrack(data, track1, track2);
    }
    void ExpectFlags(std::int32_t swiped, std::int32_t t1, std::int32_t t2) {
        EXPECT_EQ(swiped, G().CardSwiped);
        EXPECT_EQ(t1, G().Track1Present);
        EXPECT_EQ(t2, G().Track2Present);
    }
};

TEST_F(CardTracks, EmptyDataIsNoErrorAndNoSwipe) {
    G().CardSwiped = -1;
    G().CardholderName = "old";
    Parse("");
    EXPECT_EQ("", track1);
    EXPECT_EQ("", track2);
    EXPECT_EQ("", G().CardholderName);
    ExpectFlags(0, 0, 0);
}

TEST_F(CardTracks, TypedNumberIsTooShortForTrackData) {
    Parse(kAccount);
    EXPECT_EQ(" 166", track2);
    EXPECT_EQ(kAccount, data);
    ExpectFlags(0, 0, 0);
}

TEST_F(CardTracks, Track2Alone) {
    Parse(";" + kAccount + "=28121011234567890?");
    EXPECT_EQ("", track1);
    EXPECT_EQ(kAccount + "=28121011234567890", track2);
    EXPECT_EQ("", G().CardholderName);
    ExpectFlags(-1, 0, -1);
}

TEST_F(CardTracks, BothTracksAndTheName) {
    Parse("%" + kTrack1 + "?;" + kTrack2 + "?");
    EXPECT_EQ(kTrack1, track1);
    EXPECT_EQ(kTrack2, track2);
    EXPECT_EQ("SMITH/JOHN", G().CardholderName);
    EXPECT_EQ(kTrack1 + "?;" + kTrack2 + "?", data);
    ExpectFlags(-1, -1, -1);
}

TEST_F(CardTracks, MissingTrack2IsRebuiltOnlyForListedProcessors) {
    G().ProcessorLetter = "V";
    Parse("%" + kTrack1 + "?");
    EXPECT_EQ(kTrack1, track1);
    EXPECT_EQ(kAccount + "=2812101000000", track2);
    ExpectFlags(-1, -1, -1);

    G().ProcessorLetter = "X";
    Parse("%" + kTrack1 + "?");
    EXPECT_EQ(" 177", track2);
    EXPECT_EQ(kTrack1, track1);
    ExpectFlags(0, 0, 0);
}

TEST_F(CardTracks, Track1WithoutEndSentinelIsTakenWhole) {
    G().ProcessorLetter = "Q";
    Parse("%" + kTrack1);
    EXPECT_EQ(kTrack1, track1);
    EXPECT_EQ(kAccount + "=2812101000000", track2);
    EXPECT_EQ(kTrack1 + "?", data);
    EXPECT_EQ("SMITH/JOHN", G().CardholderName);
}

TEST_F(CardTracks, NameFirstTrack1IsTurnedAccountFirst) {
    Parse("%ASMITH/JOHN^" + kAccount + "^2812101000000?;" + kTrack2 + "?");
    EXPECT_EQ(kTrack1, track1);
    EXPECT_EQ(kTrack2, track2);
    EXPECT_EQ("SMITH/JOHN", G().CardholderName);
    EXPECT_EQ(kTrack1 + ";" + kTrack2 + "?", data);
    ExpectFlags(-1, -1, -1);
}

TEST_F(CardTracks, Track1WithOneCaretHasNoName) {
    Parse("%B" + kAccount + "^SMITH/JOHN?;" + kTrack2 + "?");
    EXPECT_EQ(" 172", track2);
    EXPECT_EQ("B" + kAccount + "^SMITH/JOHN", track1);
    EXPECT_EQ("SMITH/JOHN", G().CardholderName);
    ExpectFlags(0, 0, 0);
}

TEST_F(CardTracks, ReaderSubstitutionsAreRepaired) {
    // ";" read as 0xA4, "?" as "_", "^" as "&", "/" as 0x82, lower case.
    Parse("%B" + kAccount + "&smith\x82john&2812101000000_\xA4" + kTrack2 + "_");
    EXPECT_EQ(kTrack1, track1);
    EXPECT_EQ(kTrack2, track2);
    EXPECT_EQ("SMITH/JOHN", G().CardholderName);

    // Without one of the first substitutions an "&" is data, and no caret means no track 1.
    Parse("%B" + kAccount + "&SMITH/JOHN&2812101000000?;" + kTrack2 + "?");
    EXPECT_EQ("", track1);
    EXPECT_EQ("B" + kAccount + "&SMITH/JOHN&2812101000000", track2);
    ExpectFlags(-1, 0, -1);
}

TEST_F(CardTracks, ReadersThatSendEndSentinelsAsE9ByteAndCaretsAsQuestionMarks) {
    Parse("%B" + kAccount + "?SMITH/JOHN?2812101000000\x90;" + kTrack2 + "\x90");
    EXPECT_EQ(kTrack1, track1);
    EXPECT_EQ(kTrack2, track2);
    EXPECT_EQ("SMITH/JOHN", G().CardholderName);
}

TEST_F(CardTracks, SeparatorDBecomesEquals) {
    Parse(";" + kAccount + "D28121011234567890?");
    EXPECT_EQ(kAccount + "=28121011234567890", track2);
}

TEST_F(CardTracks, ShortFirstPartBeforeTrack2IsDropped) {
    Parse("%B12^X?;" + kAccount + "=28121011234567890?");
    EXPECT_EQ("", track1);
    EXPECT_EQ(kAccount + "=28121011234567890", track2);
    ExpectFlags(-1, 0, -1);
}

TEST_F(CardTracks, OnlySentinelsGiveNothing) {
    Parse(";;;;%%%%????;;;;%%%%??");
    EXPECT_EQ("", data);
    EXPECT_EQ("", track1);
    EXPECT_EQ("", track2);
    ExpectFlags(0, 0, 0);
}

TEST_F(CardTracks, CharactersAfterTheEndOfTheDataAreDropped) {
    Parse(";" + kAccount + "=28121011234567890?\r\n");
    EXPECT_EQ(kAccount + "=28121011234567890", track2);
    EXPECT_EQ(kAccount + "=28121011234567890?", data);
}

// A debit record keeps the PIN pad's track 2 only as far as its settlement reads it; the card-type
// slot that settles through processor "4" sends the whole track in its capture message.
TEST_F(CardTracks, DebitRecordKeepsOfTheTrackWhatItsSettlementReads) {
    auto& g = G();
    struct Case {
        std::int32_t kindD;
        char settles;
        const char *track, *kept;
    } cases[] = {
        {-1, '0', "4111111111111111=2512101000000", "4111111111111111=2512"},
        {-1, 'V', "4111111111111111=2512", "4111111111111111=2512"},
        {-1, '0', "4111111111111111", "4111111111111111"},
        {-1, '4', "4111111111111111=2512101000000", "4111111111111111=2512101000000"},
        {0, '0', "4111111111111111=2512101000000", "4111111111111111=2512101000000"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.track + Str(" ") + c.settles);
        g.FormKindD = c.kindD;
        g.FormFieldTotal = 2;
        g.CardTypeSlot = 5;
        g.SettleProcessorLetters[5] = c.settles;
        g.FieldValueArray[3] = kAccount;
        g.FieldValueArray[5] = c.track;
        g.FieldValueArray[6] = "ABCDEFGHIJKLMNOP";
        ForgetDebitCardData(g);
        EXPECT_EQ(g.FieldValueArray[5], c.kept);
        EXPECT_EQ(g.FieldValueArray[6], c.kindD != 0 ? "" : "ABCDEFGHIJKLMNOP");
        EXPECT_EQ(g.FieldValueArray[3], kAccount);
    }
}

}  // namespace
}  // namespace zov::testing
