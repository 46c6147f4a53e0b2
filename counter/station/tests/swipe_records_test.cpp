// Swipes split into fields, and the record-line helpers every reader of the engine's files uses.
#include <filesystem>
#include <fstream>
#include <sstream>

#include "common/card_swipe.h"
#include "common/records.h"
#include "station_fixture.h"

namespace station::testing {
namespace {

TEST(CardSwipe, TracksGiveAccountNameAndExpiry) {
    struct Case {
        const char *track1, *track2, *account, *name, *expiry;
    } cases[] = {
        {"%B4000123412341234^DOE/JOHN^0512101", "", "4000123412341234", "DOE/JOHN", "0512"},
        {"%AJOHN DOE^4000 1234 1234 1234^0512", "", "4000123412341234", "JOHN DOE", "0512"},
        {"%B4000123412341234^DOE/JOHN^0512101", ";5400123412341234=0311101?", "5400123412341234",
         "DOE/JOHN", "0311"},
        {"%B40001234", "", "", "", "%B40"},
        {"%B4000^DOE", "", "4000", "", "DOE"},
        {"", ";54001234", "", "", ";540"},
    };
    for (const Case& c : cases) {
        CCardTrackData card;
        card.m_strTrack1 = c.track1;
        card.m_strTrack2 = c.track2;
        card.ParseTracks();
        EXPECT_EQ(c.account, card.m_strAccount) << c.track1 << c.track2;
        EXPECT_EQ(c.name, card.GetName()) << c.track1 << c.track2;
        EXPECT_EQ(c.expiry, card.m_strExpiry) << c.track1 << c.track2;
    }
    CCardTrackData card;
    card.m_strExpiry = "0512";
    EXPECT_EQ("12/05", card.GetExpiryMMYY());
    card.Clear();
    EXPECT_EQ("", card.GetExpiryMMYY());
}

TEST(LicenceSwipe, NumberBirthDateNameAddressAndPostalCode) {
    struct Case {
        const char *track2, *licence, *birth;
    } cases[] = {
        {";600646051234567=00512019650704", "E1234567", "07-04-1965"},
        {";636014123456789=0512196507041", "L3456789", "07-04-1965"},
        {";6015551234567890=051219650704", "1234567890", "07-04-1965"},
        // Too short for the letter's two digits: no letter.
        {";636014=", "", ""},
    };
    for (const Case& c : cases) {
        CDriverLicenseData licence;
        licence.m_strTrack2 = c.track2;
        licence.ParseTracks();
        EXPECT_EQ(c.licence, licence.GetLicenseNumber()) << c.track2;
        EXPECT_EQ(c.birth, licence.GetBirthDate()) << c.track2;
    }

    CDriverLicenseData licence;
    // Fixed layout from 82 characters on, '^' or not.
    licence.m_strTrack1 =
        "%C" + std::string("DOE^JOHN") + std::string(50, ' ') + "1 MAIN ST" + std::string(25, ' ');
    licence.m_strTrack3 = "!1234567890ABCDEFGHIJK";
    licence.ParseTracks();
    EXPECT_EQ("DOE^JOHN", licence.GetName());
    EXPECT_EQ("1 MAIN ST", licence.GetAddress());
    EXPECT_EQ("ABCDEFGHI", licence.GetPostalCode());

    // Separated layout: a first '^' past position 15 puts the name's start at 16.
    licence.Clear();
    licence.m_strTrack1 = "%CAAAAAAAAAAAAAAAAAA^DOE$JOHN^1 MAIN ST^";
    licence.m_strTrack3 = "%!!98765  4321   ";
    licence.ParseTracks();
    EXPECT_EQ("AAAA", licence.GetName());
    EXPECT_EQ("DOE$JOHN", licence.GetAddress());
    EXPECT_EQ("98765  4321", licence.GetPostalCode());
    // An empty track keeps what an earlier swipe left.
    licence.m_strTrack1.clear();
    licence.m_strTrack3.clear();
    licence.ParseTracks();
    EXPECT_EQ("DOE$JOHN", licence.GetAddress());
}

TEST(RecordLines, QuotedFieldsAndReplacement) {
    const std::string line = R"("C1","100","X")";
    EXPECT_EQ("C1", GetQuotedField(line, 0));
    EXPECT_EQ("X", GetQuotedField(line, 2));
    EXPECT_EQ("", GetQuotedField(line, 3));
    EXPECT_EQ("", GetQuotedField(line, -1));
    EXPECT_EQ(R"("C1","25.00","X")", ReplaceQuotedField(line, 1, "25.00"));
    EXPECT_EQ(R"("C1","100","")", ReplaceQuotedField(line, 2, ""));
    EXPECT_EQ("", ReplaceQuotedField(line, 3, "Y"));
    EXPECT_EQ("", StripQuotes("\"", false));
    EXPECT_EQ(" a ", StripQuotes("\" a \"", false));
    EXPECT_EQ("a", StripQuotes("\" a \"", true));

    std::istringstream file("\"C1\",\"" + std::string(2000, '9') + "\"\r\n\"Y1\"\n\"Y2\"");
    std::string read;
    ASSERT_TRUE(ReadRecordLine(file, read));
    EXPECT_EQ(2007u, read.size());
    ASSERT_TRUE(ReadRecordLine(file, read));
    EXPECT_EQ("\"Y1\"", read);
    ASSERT_TRUE(ReadRecordLine(file, read));
    EXPECT_EQ("\"Y2\"", read);
    EXPECT_FALSE(ReadRecordLine(file, read));
}

TEST(RecordLines, SplitFieldsAgreeWithQuotedFieldAtAnyLimit) {
    const char* lines[] = {R"("C1","100","X")",
                           R"("")",
                           R"("a"b","",",")",
                           "no quotes",
                           R"("C1","","","4111")",
                           R"(")",
                           ""};
    for (const char* line : lines) {
        for (std::size_t limit : {1u, 2u, 3u, 99u}) {
            std::vector<std::string_view> fields;
            SplitQuotedFields(line, fields, limit);
            ASSERT_FALSE(fields.empty()) << line;
            EXPECT_LE(fields.size(), limit) << line;
            for (std::size_t n = 0; n < fields.size(); ++n)
                EXPECT_EQ(GetQuotedField(line, static_cast<int>(n)), fields[n]) << line << " " << n;
            if (limit == 99u) {
                EXPECT_EQ("", GetQuotedField(line, static_cast<int>(fields.size()))) << line;
            }
        }
    }
}

TEST(RecordLines, RecordFileReadsWholeLinesOfAnyLengthAndEitherEnd) {
    std::string pattern = (std::filesystem::temp_directory_path() / "zov-lines-XXXXXX").string();
    ASSERT_NE(nullptr, mkdtemp(pattern.data()));
    const std::string path = pattern + "/data.000";
    const std::string longLine(200000, '7');
    const std::string text = "\"A\"\r\n" + longLine + "\n\n\"last\"";
    std::ofstream(path, std::ios::binary) << text;
    RecordFile file;
    EXPECT_FALSE(file.Open(pattern));  // a directory is no file
    ASSERT_TRUE(file.Open(path));
    std::string line;
    std::size_t consumed = 0, total = 0;
    std::vector<std::string> lines;
    while (file.ReadLine(line, &consumed)) lines.push_back(line), total += consumed;
    EXPECT_EQ((std::vector<std::string>{"\"A\"", longLine, "", "\"last\""}), lines);
    EXPECT_EQ(text.size(), total);
    file.Close();
    std::filesystem::remove_all(pattern);
}

TEST(RecordLines, ApprovalTextSplitsCodeAndReference) {
    struct Case {
        const char *answer, *approval, *reference;
    } cases[] = {
        {"Y123456", "123456", ""},           {"Y123456YREF9", "123456", "REF9"},
        {"Y123456Y", "123456", ""},          {"Y1234569876", "123456", "9876"},
        {"Y123456B1234", "123456", "B1234"}, {"Y12", "12", ""},
    };
    for (const Case& c : cases) {
        std::string approval = "x", reference = "x";
        SplitApprovalText(c.answer, approval, reference);
        EXPECT_EQ(c.approval, approval) << c.answer;
        EXPECT_EQ(c.reference, reference) << c.answer;
    }
}

struct CardTypeTest : StationTest {};

TEST_F(CardTypeTest, PurchaseRangesAndLuhn) {
    struct Case {
        const char *account, *code;
        unsigned name;  // 0: none
    } cases[] = {
        {"4288001234567892", "v", 11942},
        {"4288991234567894", "v", 11942},
        {"4289001234567891", "V", 11951},
        {"378282246310005", "Aa", 11952},
        {"38520000023237", "", 11953},
        {"5405001234567897", "m", 11943},
        {"5500000000000004", "M", 11950},
        {"6011111111111117", "Dd", 11954},
        {"4288001234567891", "", 0},
        {"30569309025904", "", 0},
        {"18", "", 0},
    };
    for (const Case& c : cases) {
        std::string name = "x";
        EXPECT_EQ(c.code, GetCardType(c.account, name)) << c.account;
        EXPECT_EQ(c.name ? S(c.name) : "", name) << c.account;
    }
}

TEST(PumpMessages, WaitsUntilTheDeadlineAndZeroReturnsAtOnce) {
    win32::clock::use_manual({2026, 12, 28, 10, 0, 0, 1});
    std::vector<int> waits;
    SetMessageWaiter([&](int ms) {
        waits.push_back(ms);
        win32::clock::advance_ms(ms > 30 ? 30 : ms);
    });
    PumpMessagesFor(0);
    EXPECT_TRUE(waits.empty());
    PumpMessagesFor(70);
    EXPECT_EQ((std::vector<int>{70, 40, 10}), waits);
    SetMessageWaiter({});
    win32::clock::use_real();
}

}  // namespace
}  // namespace station::testing
