#include "hostmsg/licence_swipe.h"

#include <string>
#include <vector>

#include "engine_fixture.h"
#include "runtime/messages.h"
#include "runtime/str_runtime.h"

namespace zov::testing {
namespace {

std::string Pad(const std::string& s, std::size_t n) {
    std::string t = s;
    t.resize(n, ' ');
    return t;
}

// A "636014" licence read: track 1 (state, city, name, address), track 2 (number, expiry, birth
// date) and track 3 (postal code, class, restrictions, endorsements, description).
const std::string kTrack1 = "CAANYTOWN^DOE$JOHN$Q^123 MAIN ST^?";
const std::string kTrack2 = ";636014121234567=291219800115?";
const std::string kTrack3 = "%01" + Pad("902101234", 11) + "C " + Pad("", 10) + Pad("", 4) + "M" +
                            "510" + "180" + "BRO" + "BLU" + "?";

// What the entry step hands the licence reader: the read laid out, without its leading "%".
Str LaidOut(const std::string& read) {
    Str text = "%" + read;
    NormalizeCardSwipe(text);
    return text.substr(1);
}

struct SwipeLayout : EngineTest {};

TEST_F(SwipeLayout, TracksGoToTheirFixedPlaces) {
    const struct {
        const char* what;
        std::string read;
        std::string track1, track2, track3;  // expected at 1, 104 and 144 (blank-padded)
    } cases[] = {
        {"three tracks, control characters blanked", "%B12\r\n^X?;1234=56?%789?", "%B12  ^X",
         ";1234=56?", "%789?"},
        {"no track 3: track 2 to the end, cut at 40", "%A?;" + std::string(50, '9'), "%A",
         ";" + std::string(39, '9'), ""},
        {"a \"%\" right before \"!\" starts track 3", "%A?;12?%!34?", "%A", ";12?", "%!34?"},
        {"an \"!\" alone starts track 3", "%A?;12?!34?", "%A", ";12?", "!34?"},
    };
    for (const auto& c : cases) {
        Str text = c.read;
        NormalizeCardSwipe(text);
        ASSERT_EQ(246u, text.size()) << c.what;
        EXPECT_EQ(Pad(c.track1, 102), text.substr(0, 102)) << c.what;
        EXPECT_EQ("?", text.substr(102, 1)) << c.what;
        EXPECT_EQ(Pad(c.track2, 40), text.substr(103, 40)) << c.what;
        EXPECT_EQ(Pad(c.track3, 103), text.substr(143)) << c.what;
    }
}

TEST_F(SwipeLayout, TextWithoutTrack2IsOnlyBlanked) {
    Str text = "%B12^NAME\t?";
    NormalizeCardSwipe(text);
    EXPECT_EQ("%B12^NAME ?", text);
}

// The older layout: fixed columns in track 1 (name in two parts, address, city) and track 3.
Str OlderLicence(const std::string& name1, const std::string& name2) {
    Str text(246, ' ');
    StrMidAssignAll(text, 1,
                    "%B" + Pad(name1, 29) + Pad(name2, 29) + Pad("12 ELM RD", 29) + "SPRINGFIELD");
    StrMidAssignAll(text, 103, "?;600646987654321=2812197503029?");
    // From 144: sentinel, class, 2 unused, endorsements, state, postal, sex, hair and eyes,
    // height and weight, restrictions; the address's second part at 63.
    Str r3 = "%" + Pad("D", 2) + "  " + "NONE" + "IL" + "627010000" + "F" + "BLKBRN" + "504120" +
             Pad("B", 10);
    r3.resize(62, ' ');
    r3 += Pad("APT 4", 29);
    StrMidAssignAll(text, 144, r3 + "?");
    return text;
}

TEST_F(SwipeLayout, OlderLicenceIsRewrittenToTheNewerIssuer) {
    Str text = OlderLicence("DOE", "JANE");
    NormalizeCardSwipe(text);
    ASSERT_EQ(246u, text.size());
    EXPECT_EQ("636014", text.substr(104, 6));
    EXPECT_EQ("ILSPRINGFIELD^DOE$JANE^12 ELM RD$APT 4^?", StrRTrim(text.substr(1, 101)));
    EXPECT_EQ("  627010000  D B         NONEF504120BLKBRN", StrRTrim(text.substr(144, 100)));

    // The reader takes the rewritten text like any newer licence.
    G().FieldCodeList = "CIT|ADD|CMN|STE|DLN|CLA|DOB|EXP|ZIP|SEX|HGT|";
    G().AccountFieldIndex = G().AmountFieldIndex = -1;
    G().CurrentField = 0;
    G().FormFieldTotal = 11;
    G().ColonText = ":";
    Str swipe = text.substr(1);
    ParseLicenceSwipe(swipe);
    const auto& f = G().FieldValueArray;
    const std::vector<std::string> fields(f.begin(), f.begin() + 11);
    EXPECT_EQ(
        (std::vector<std::string>{"SPRINGFIELD", "12 ELM RD APT 4", "DOE JANE", "IL", "987654321",
                                  "D ", "03-02-1975", "2812", "627010000", "F", "504"}),
        fields);
}

TEST_F(SwipeLayout, LongNameLosesItsEndMark) {
    Str text = OlderLicence("ABCDEFGHIJKLMNOPQRSTUVWXYZ", "ABCDEFGHIJKLMNOPQRSTUVWXYZ");
    NormalizeCardSwipe(text);
    // The name is cut to 35 characters and runs straight into the address.
    EXPECT_EQ("ILSPRINGFIELD^ABCDEFGHIJKLMNOPQRSTUVWXYZ$ABCDEFGH12 ELM RD$APT 4^?",
              StrRTrim(text.substr(1, 101)));
}

TEST_F(SwipeLayout, OtherIssuersKeepTheirLayout) {
    Str text = "%" + kTrack1 + kTrack2 + kTrack3;
    NormalizeCardSwipe(text);
    Str again = text;
    NormalizeCardSwipe(again);
    EXPECT_EQ(text, again);
    EXPECT_EQ("636014", text.substr(104, 6));
    EXPECT_EQ("%" + kTrack1.substr(0, kTrack1.size() - 1), StrRTrim(text.substr(0, 102)));
}

// A form with the licence fields: 0 account, 1 amount, 2 name, 3 licence number, 4 birth date,
// 5 expiry, then the address fields.
struct LicenceForm : EngineTest {
    std::string out;
    void SetUp() override {
        EngineTest::SetUp();
        SetMessage(171, "EXPIRED");
        UseForm({"ACT", "AMT", "CMN", "DLN", "DOB", "EXP", "CIT", "ADD", "STE", "ZIP", "SEX", "HGT",
                 "WGT", "HAI", "EYE"});
        auto& g = G();
        g.AccountFieldIndex = 0;
        g.AmountFieldIndex = 1;
        g.ColonText = ":";
        g.MessageRow = 10;
        g.TodayText = "12-26-2026";
        // Prompt lines are printed while the trace level is odd.
        g.EntryScreenFlag = -1;
        g.TraceLevel = 1;
    }
    void UseForm(const std::vector<std::string>& codes) {
        auto& g = G();
        g.FieldCodeList.clear();
        for (const auto& c : codes) g.FieldCodeList += c + "|";
        g.FormFieldTotal = static_cast<std::int32_t>(codes.size());
        g.AccountFieldIndex = g.AmountFieldIndex = -1;
    }
    // Reads the swipe and gives the three prompt lines shown.
    std::vector<std::string> Read(Str swipe) {
        ::testing::internal::CaptureStdout();
        ParseLicenceSwipe(swipe);
        out = ::testing::internal::GetCapturedStdout();
        std::vector<std::string> lines;
        for (std::size_t at = 0, nl; (nl = out.find('\n', at)) != std::string::npos; at = nl + 1)
            lines.push_back(StrRTrim(out.substr(at, nl - at)));
        return lines;
    }
};

TEST_F(LicenceForm, FieldsOfTheLicenceFillTheForm) {
    auto& g = G();
    const Str swipe = LaidOut(kTrack1 + kTrack2 + kTrack3);
    const auto lines = Read(swipe);
    const auto& f = g.FieldValueArray;
    EXPECT_EQ("DOE JOHN Q", f[2]);
    EXPECT_EQ("L1234567", f[3]);  // California: "12" is the letter L
    EXPECT_EQ("01-15-1980", f[4]);
    EXPECT_EQ("2912", f[5]);
    EXPECT_EQ("ANYTOWN", f[6]);
    EXPECT_EQ("123 MAIN ST", f[7]);
    EXPECT_EQ("CA", f[8]);
    EXPECT_EQ("902101234", f[9]);
    EXPECT_EQ("M", f[10]);
    EXPECT_EQ("510", f[11]);
    EXPECT_EQ("180", f[12]);
    EXPECT_EQ("BRO", f[13]);
    EXPECT_EQ("BLU", f[14]);
    EXPECT_EQ(swipe, f[15]);  // kept after the form's own fields
    // The swipe passed over the empty account field: entry goes on there.
    EXPECT_EQ(-1, g.CurrentField);
    EXPECT_EQ(10, g.MessageRow);
    ASSERT_EQ(3u, lines.size()) << out;
    EXPECT_EQ(" Class:C", lines[0]);
    EXPECT_EQ("123 MAIN ST ANYTOWN CA, 902101234", lines[1]);
    EXPECT_EQ("EYE:BLU HAIR:BRO WGT:180 HGT:5'10\" SEX:M BDAY:01-15-1980", lines[2]);
}

TEST_F(LicenceForm, FilledAccountAndAmountLeaveEntryAfterTheLastField) {
    auto& g = G();
    g.FieldValueArray[0] = "4111111111111111";
    g.FieldValueArray[1] = "10.00";
    g.CurrentField = 2;
    Read(LaidOut(kTrack1 + kTrack2 + kTrack3));
    EXPECT_EQ(14, g.CurrentField);
}

TEST_F(LicenceForm, WhatHasNoFieldIsShownInstead) {
    auto& g = G();
    UseForm({"ACT", "AMT"});
    g.AccountFieldIndex = 0;
    g.AmountFieldIndex = 1;
    g.FormKindC = -1;  // the expiry is not stored on such forms
    // No track 3; an expiry of "0000" stands for the oldest date.
    const auto lines = Read(LaidOut(kTrack1 + ";636014121234567=000019800115?"));
    EXPECT_EQ("", g.FieldValueArray[0]);
    EXPECT_EQ(-1, g.CurrentField);  // no place for the licence
    ASSERT_EQ(3u, lines.size()) << out;
    EXPECT_EQ("DOE JOHN Q   #L1234567 Class:   EX DT:9912 EXPIRED", lines[0]);
    EXPECT_EQ("123 MAIN ST ANYTOWN CA,", lines[1]);
    EXPECT_EQ("BDAY:01-15-1980", lines[2]);
}

TEST_F(LicenceForm, CityAfterPosition13IsCut) {
    auto& g = G();
    g.FieldValueArray[0] = "4111111111111111";
    g.FieldValueArray[1] = "1.00";
    Read(LaidOut("NYSOUTHAMPTONVILLE^ROE$RICHARD^9 BAY AVE^?;636001123456789=2501=19700704?"));
    EXPECT_EQ("SOUTHAMPTONVI", g.FieldValueArray[6]);
    // The rest of the city stays in front of the name and is taken for it.
    EXPECT_EQ("LLE", g.FieldValueArray[2]);
    EXPECT_EQ("ROE RICHARD", g.FieldValueArray[7]);
    EXPECT_EQ("123456789", g.FieldValueArray[3]);
    // An "=" after the expiry is skipped before the birth date.
    EXPECT_EQ("2501", g.FieldValueArray[5]);
    EXPECT_EQ("07-04-1970", g.FieldValueArray[4]);
}

}  // namespace
}  // namespace zov::testing
