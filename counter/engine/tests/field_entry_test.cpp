#include "entry/field_entry.h"

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "code_list_support.h"
#include "engine_fixture.h"
#include "entry/card_capture.h"
#include "entry/completion.h"
#include "entry/field_checks.h"
#include "record/field_values.h"
#include "runtime/messages.h"

namespace zov::testing {
namespace {

// A card form: 0 account, 1 expiry, 2 amount, 3 name, 4 a date; VISA in slot 0.
struct EntryForm : EngineTest {
    FieldEntryState s;
    void SetUp() override {
        EngineTest::SetUp();
        auto& g = G();
        SetMessage(1, "OK");
        SetMessage(360, "VI");
        SetMessage(4, "NO NAME");
        SetMessage(166, "AMOUNT REFUSED");
        SetMessage(162, "REFUSED TYPE");
        g.StrStore5x12Tables[0][0] = "VISA";
        g.AuthProcessorLetters[0] = 'V';
        g.WorkString = "C1";
        const char* codes[] = {"ACT", "EXP", "AMT", "CMN", "DAT"};
        const std::int32_t types[] = {0, 0, 5, 1, 2}, lengths[] = {19, 4, 9, 26, 10};
        g.FieldCodeList.clear();
        for (int i = 0; i < 5; ++i) {
            g.FieldCodes[i][0] = codes[i];
            g.FieldCodeList += std::string(codes[i]) + "|";
            g.FieldTypes[i] = types[i];
            g.FieldMaxLengths[i] = lengths[i];
            g.FieldEditable[i] = -1;
        }
        g.FieldCount = 5;
        g.AccountFieldIndex = 0;
        g.ExpiryFieldIndex = 1;
        g.AmountFieldIndex = 2;
        g.SecondAmountFieldIndex = g.ThirdAmountFieldIndex = g.PromptFieldIndex = -1;
        g.FormatSettings[31] = "..";
        g.CurrentField = 0;
        s.action = -2;
    }
    // Steps the form with the queued keys until the action is not 0 or the keys run out.
    void Type(const std::string& keys) {
        s.entryText = keys;
        do {
            FieldEntry(s);
        } while (s.action == 0 && !s.entryText.empty());
    }
};

const std::string kPan = "4111111111111111";

TEST_F(EntryForm, SwipeOfBothTracksFillsAccountExpiryAndName) {
    Type("%B" + kPan + "^SMITH/JOHN^0512101123456?;" + kPan + "=0512101123456?");
    auto& g = G();
    EXPECT_EQ(0, g.EntryMessage);
    EXPECT_EQ(kPan, g.FieldValueArray[0]);
    EXPECT_EQ("0512", g.FieldValueArray[1].substr(0, 4));
    EXPECT_GT(g.FieldValueArray[1].size(), 4u);  // the parsed data follows the expiry
    EXPECT_EQ("SMITH/JOHN", g.FieldValueArray[3]);
    EXPECT_EQ("VISA: SMITH/JOHN", g.CardholderName);
    EXPECT_EQ(1, g.CurrentField);
}

TEST_F(EntryForm, TracksThatDisagreeOnTheExpiryAreRefused) {
    Type("%B" + kPan + "^SMITH/JOHN^0612101123456?;" + kPan + "=0512101123456?");
    EXPECT_EQ(172, G().EntryMessage);
    EXPECT_EQ(-2, s.action);
}

TEST_F(EntryForm, KeyedBAndDigitsAtTheAccountField) {
    Type("B" + kPan + "\r");
    EXPECT_EQ(kPan, G().FieldValueArray[0]);
    EXPECT_EQ(0, G().EntryMessage);
}

TEST_F(EntryForm, ShortNumberNotStartingWithBIsRefused) {
    Type(";1234\r");
    EXPECT_EQ(172, G().EntryMessage);
}

TEST_F(EntryForm, F10NeedsAFieldBesidesTheAccount) {
    auto& g = G();
    g.FieldValueArray[0] = kPan;
    s.entryKey = std::string("\0D", 2);
    FieldEntry(s);
    EXPECT_EQ(8, g.EntryMessage);
    EXPECT_EQ(-2, s.action);
    g.FieldValueArray[2] = "1.00";
    s.entryKey = std::string("\0D", 2);
    FieldEntry(s);
    EXPECT_EQ(5, s.action);
}

TEST_F(EntryForm, EscActions) {
    s.entryKey = "\x1b";
    FieldEntry(s);
    EXPECT_EQ(4, s.action);
    s.lastPass = -1;
    s.entryKey = "\x1b";
    FieldEntry(s);
    EXPECT_EQ(11, s.action);
    s.lastPass = 0;
    s.formFlag23 = -1;
    G().WorkString = "P1";
    s.entryKey = "\x1b";
    FieldEntry(s);
    EXPECT_EQ(6, s.action);
}

TEST_F(EntryForm, NoKeySourceReturnsAtOnce) {
    FieldEntry(s);
    EXPECT_EQ(4, s.action);
}

TEST_F(EntryForm, DateDigitsAreRefusedByPosition) {
    auto& g = G();
    g.CurrentField = 4;
    Type("13");
    EXPECT_EQ("1", g.FieldValueArray[4]);
    g.FieldValueArray[4].clear();
    g.EntryCursor = 0;
    Type("0230");
    EXPECT_EQ("02-3", g.FieldValueArray[4]);
    // Year first: the day digits come last and are still checked against the month.
    g.FormatSettings[30] = "2";
    for (auto [keys, value] : {std::pair<const char*, const char*>{"20240230", "2024-02-3"},
                               {"20240140", "2024-01"},
                               {"20240131", "2024-01-31"}}) {
        g.FieldValueArray[4].clear();
        g.EntryCursor = 0;
        s.action = 0;
        Type(keys);
        EXPECT_EQ(value, g.FieldValueArray[4]) << keys;
    }
}

TEST_F(EntryForm, DeleteKeyRemovesTheCharacterAtTheCursor) {
    auto& g = G();
    g.CurrentField = 3;
    g.FieldValueArray[3] = "ABC";
    s.action = 0;
    g.EntryCursor = 1;
    s.entryKey = std::string("\0S", 2);
    FieldEntry(s);
    EXPECT_EQ("AC", g.FieldValueArray[3]);
    // During a card capture either delete key empties the field.
    for (const std::string& key : {std::string("\0S", 2), std::string("\b")}) {
        g.FieldValueArray[3] = "ABC";
        g.EntryCursor = 2;
        g.CardSwiped = -1;
        s.action = 0;
        s.entryKey = key;
        FieldEntry(s);
        EXPECT_EQ("", g.FieldValueArray[3]) << static_cast<int>(key.back());
        EXPECT_EQ(0, g.EntryCursor);
    }
}

TEST_F(EntryForm, PreparedLinesBecomeKeys) {
    namespace fs = std::filesystem;
    const fs::path file =
        fs::temp_directory_path() / ("zov-prepared-" + std::to_string(getpid()) + ".txt");
    struct Case {
        const char* line;
        char key;
        std::int32_t field, next;
        std::string keys;
    } cases[] = {
        // A number with its expiry: typed from the account field on.
        {R"("A","B","4111111111111111","0512","X")", '\x18', 3, 0, kPan + "\r0512\r"},
        // A track 2 taken at the account field: the number, then the expiry after the "=".
        {R"("A","B",";4111111111111111=0512101?")", '\x18', 0, 0, kPan + "\r0512\r"},
        // Ctrl-Y lines are keys as they stand.
        {R"("A","B","C")", '\x19', 3, 3, "\"A\",\"B\",\"C\"\r"},
    };
    auto& g = G();
    g.ProgramDirectory = (fs::temp_directory_path() / "").string();
    SetMessage(491, "zov-prepared-" + std::to_string(getpid()));
    for (const auto& c : cases) {
        std::ofstream(file) << c.line << "\n";
        std::ofstream(g.ProgramDirectory + MsgText(491) + ".LIC") << c.line << "\n";
        g.PreparedEntryFile = file.string();
        g.PreparedEntryLine = 0;
        g.FieldValueArray[0] = "OLD";
        g.FieldValueArray[1] = "0101";
        g.CardholderName = "OLD NAME";
        g.CurrentField = c.field;
        s.action = 0;
        s.entryKey = std::string(1, c.key);
        s.cardDataBuffer = "STALE";
        FieldEntry(s);
        EXPECT_EQ(c.keys, s.entryText) << c.line;
        EXPECT_EQ(c.next, g.CurrentField) << c.line;
        EXPECT_EQ("", s.cardDataBuffer) << c.line;
        EXPECT_EQ(c.field != c.next, g.CardholderName.empty()) << c.line;
        if (c.key == '\x18') {
            EXPECT_EQ("", g.FieldValueArray[0]) << c.line;
            EXPECT_EQ("", g.FieldValueArray[1]) << c.line;
        }
    }
    fs::remove(file);
    fs::remove(g.ProgramDirectory + MsgText(491) + ".LIC");
}

TEST_F(EntryForm, MonthFirstDatesAreCheckedForRealDays) {
    struct Case {
        const char* date;
        std::int32_t order, message;
    } cases[] = {{"02-29-1999", 0, 170}, {"02-29-2000", 0, 0},   {"04-31-1998", 0, 170},
                 {"12-31-2099", 0, 0},   {"01-01-2100", 0, 170}, {"31-12-1999", 1, 0},
                 {"02-29-1900", 0, 170}};
    for (const auto& c : cases) {
        auto& g = G();
        g.FormatSettings[30] = std::to_string(c.order);
        g.CurrentField = 4;
        g.FieldValueArray[4] = c.date;
        s.entryKey = "\r";
        FieldEntry(s);
        EXPECT_EQ(c.message, g.EntryMessage) << c.date;
    }
}

TEST_F(EntryForm, NegativeMinimumLengthAllowsEmpty) {
    auto& g = G();
    g.CurrentField = 3;
    g.FieldMinLengths[3] = -4;
    for (auto [value, message] : {std::pair<const char*, int>{"", 0}, {"ABC", 169}, {"ABCD", 0}}) {
        g.FieldValueArray[3] = value;
        s.entryKey = "\r";
        FieldEntry(s);
        EXPECT_EQ(message, g.EntryMessage) << value;
    }
}

TEST_F(EntryForm, U4ShowsAMessageText) {
    auto& g = G();
    SetMessage(250, "TWO FIFTY");
    SetMessage(150, "ONE FIFTY");
    g.WorkString = "U4";
    g.AccountFieldIndex = g.ExpiryFieldIndex = g.AmountFieldIndex = -1;
    g.FieldTypes[0] = 0;
    g.FieldValueArray[0] = "250";
    s.entryKey = "\r";
    FieldEntry(s);
    EXPECT_EQ("TWO FIFTY", g.FieldValueArray[1]);
    EXPECT_EQ(0, g.EntryMessage);
    g.FieldValueArray[0] = "150";
    s.entryKey = "\r";
    FieldEntry(s);
    EXPECT_EQ("ONE FIFTY", g.FieldValueArray[1]);
    EXPECT_EQ(1, g.EntryMessage);
}

TEST_F(EntryForm, RequestFileNegativeAmountIsAnsweredN166) {
    auto& g = G();
    g.SwitchGPos = 2;
    g.KeyboardMode = 'B';
    g.AccountFieldIndex = g.ExpiryFieldIndex = -1;
    g.FieldValueArray[2] = "-5.00";
    TransactionEntryArgs args;
    std::int32_t result = 0;
    TransactionCompletion(result, args);
    EXPECT_EQ(2, result);
    EXPECT_EQ("NAMOUNT REFUSED", g.AnswerText);
}

// What the step leaves after the keys once the form is set up for the case.
struct AfterChecksCase {
    const char* name;
    std::function<void(EngineGlobals&, FieldEntryState&)> setUp;
    std::string keys;
    std::int32_t action, field;
    std::function<void(const EngineGlobals&, const FieldEntryState&)> expect;
};

TEST_F(EntryForm, WhatTheStepDoesOnceAFieldIsDone) {
    namespace fs = std::filesystem;
    const fs::path dir = fs::temp_directory_path() / ("zov-fieldentry-" + std::to_string(getpid()));
    fs::create_directories(dir);
    std::ofstream(dir / "VANC.SEQ") << "\"X041\"\n";  // batch counter 041 in characters 2 to 4
    auto batchForm = [&](EngineGlobals& g, FieldEntryState&) {
        SetMessage(519, "SEQ");
        g.DataFileBase = (dir / "VAN").string();
        g.DataFileLetters = "C";
        g.WorkString = "U1";
        g.FieldCodes[1][0] = "BAT";
        g.FieldMaxLengths[1] = 2;
        g.ExpiryFieldIndex = -1;
        g.CurrentField = 1;
    };
    auto onName = [](EngineGlobals& g, FieldEntryState&) { g.CurrentField = 3; };
    auto thirdAmountNext = [&](EngineGlobals& g, FieldEntryState& s) {
        g.CurrentProcessorCode = 'T';
        g.ThirdAmountFieldIndex = 4;
        g.WorkString = "C4";
        onName(g, s);
    };
    auto stateField = [&](EngineGlobals& g, FieldEntryState& s) {
        g.FieldCodes[3][0] = "STE";
        g.StrStore5x12Tables[3][0] = "29 FLEET";
        g.AmountFieldIndex = 4;
        onName(g, s);
    };
    auto chainReady = [](EngineGlobals& g, FieldEntryState&) {
        g.CommField1Flag = -1;
        g.FormCardStepOption = -1;
        g.FieldTypes[4] = 1;
        g.CurrentField = 4;
        g.ProgramChain = "u ";
    };
    auto code = [](const char* want) {
        return [want](const EngineGlobals& g, const FieldEntryState&) {
            EXPECT_EQ(want, g.WorkString);
        };
    };
    auto none = [](const EngineGlobals&, const FieldEntryState&) {};
    auto asIs = [](EngineGlobals&, FieldEntryState&) {};
    const AfterChecksCase cases[] = {
        {"U1 batch field takes the counter's last digits", batchForm, "7\r", 3, 1,
         [](const EngineGlobals& g, const FieldEntryState&) {
             EXPECT_EQ("41", g.FieldValueArray[1]);
         }},
        {"processor p keeps the typed batch",
         [&](EngineGlobals& g, FieldEntryState& s) {
             batchForm(g, s);
             g.ProcessorLetter = "p";
         },
         "7\r", 3, 1,
         [](const EngineGlobals& g, const FieldEntryState&) {
             EXPECT_EQ("7", g.FieldValueArray[1]);
         }},
        {"T run, empty third amount next: CA",
         [&](EngineGlobals& g, FieldEntryState& s) {
             ConfigureCodes({"C1", "CA"});
             thirdAmountNext(g, s);
         },
         "AB\r", 3, 3, code("CA")},
        {"T run, third amount filled: C1",
         [&](EngineGlobals& g, FieldEntryState& s) {
             ConfigureCodes({"C4", "C1"});
             thirdAmountNext(g, s);
             g.FieldValueArray[4] = "5.00";
         },
         "AB\r", 3, 3, code("C1")},
        {"T run without C1 configured keeps the code",
         [&](EngineGlobals& g, FieldEntryState& s) {
             ConfigureCodes({"C4", "CA"});
             thirdAmountNext(g, s);
         },
         "AB\r", 3, 3, code("C4")},
        {"STE of a 29 card type jumps to the base amount", stateField, "AB\r", 3, 4, none},
        {"STE of another card type stays",
         [&](EngineGlobals& g, FieldEntryState& s) {
             stateField(g, s);
             g.StrStore5x12Tables[3][0] = "30 OTHER";
         },
         "AB\r", 3, 3, none},
        {"STE never jumps back to an earlier base amount",
         [&](EngineGlobals& g, FieldEntryState& s) {
             stateField(g, s);
             g.AmountFieldIndex = 2;
         },
         "AB\r", 3, 3, none},
        {"CKN after a field holding T is passed over",
         [&](EngineGlobals& g, FieldEntryState& s) {
             g.FieldCodes[4][0] = "CKN";
             onName(g, s);
         },
         "TT\r", 3, 4, none},
        {"a scroll key on the empty first field restarts", asIs, std::string("\0u", 2), 1, 0,
         [](const EngineGlobals& g, const FieldEntryState&) { EXPECT_EQ(1, g.ScrollRowOffset); }},
        {"a scroll key elsewhere is no restart", onName, std::string("\0u", 2), 0, 3,
         [](const EngineGlobals& g, const FieldEntryState&) { EXPECT_EQ(0, g.ScrollRowOffset); }},
        {"F10 with the complete-alternative option: 7",
         [](EngineGlobals& g, FieldEntryState&) {
             g.CompleteAltOption = -1;
             g.FieldValueArray[2] = "1.00";
         },
         std::string("\0D", 2), 7, 0, none},
        {"Tab ending a card form runs the chained card step", chainReady, "\t", 8, 4,
         [](const EngineGlobals& g, const FieldEntryState&) {
             EXPECT_EQ("CS1Su ", g.ProgramChain);
         }},
        {"no chain with the no-chain option",
         [&](EngineGlobals& g, FieldEntryState& s) {
             chainReady(g, s);
             g.FormNoChainOption = -1;
         },
         "\t", 0, 4,
         [](const EngineGlobals& g, const FieldEntryState&) { EXPECT_EQ("u ", g.ProgramChain); }},
        {"no chain once the card step ran",
         [&](EngineGlobals& g, FieldEntryState& s) {
             chainReady(g, s);
             s.cardStepFlag = -1;
         },
         "\t", 0, 4, none},
        {"Enter on the last field is no end of the form", chainReady, "\r", 3, 4,
         [](const EngineGlobals& g, const FieldEntryState&) { EXPECT_EQ("u ", g.ProgramChain); }},
        {"keyboard mode L: the last field is prompted again and done",
         [](EngineGlobals& g, FieldEntryState&) {
             g.KeyboardMode = 'L';
             g.FieldTypes[4] = 1;
             g.CurrentField = 4;
         },
         "AB\r", 3, 4, none},
        {"a failed check on the first field stays there",
         [](EngineGlobals& g, FieldEntryState&) {
             g.AuxDeviceMode = -1;  // the message goes to the PIN pad too
         },
         ";1234\r", -2, 0,
         [](const EngineGlobals& g, const FieldEntryState&) { EXPECT_EQ(172, g.EntryMessage); }},
        {"a failed check further on stays there",
         [](EngineGlobals& g, FieldEntryState&) {
             g.FieldMinLengths[3] = 5;
             g.CurrentField = 3;
         },
         "AB\r", -2, 3,
         [](const EngineGlobals& g, const FieldEntryState&) { EXPECT_EQ(169, g.EntryMessage); }},
        {"short device text at the account field readies the pad once",
         [](EngineGlobals& g, FieldEntryState& s) {
             g.AuxDeviceMode = 1;
             s.entryKey = "\x02";
         },
         "12", 0, 0,
         [](const EngineGlobals&, const FieldEntryState& s) {
             EXPECT_EQ(-1, s.deviceInput);
             EXPECT_EQ("", s.entryText);
         }},
        {"a second short device text there cancels",
         [](EngineGlobals& g, FieldEntryState& s) {
             g.AuxDeviceMode = 1;
             s.deviceInput = -1;
             s.entryKey = "\x02";
         },
         "12", 4, 0, none},
    };
    for (const auto& c : cases) {
        if (&c != &cases[0]) {  // every case on a freshly loaded engine and form
            TearDown();
            s = FieldEntryState{};
            SetUp();
        }
        c.setUp(G(), s);
        Type(c.keys);
        EXPECT_EQ(c.action, s.action) << c.name;
        EXPECT_EQ(c.field, G().CurrentField) << c.name;
        c.expect(G(), s);
    }
    fs::remove_all(dir);
}

TEST_F(EntryForm, ExpiryIsShownMonthFirstWhileTheFormStandsOnIt) {
    auto& g = G();
    g.FormatSettings[30] = "-1";    // the entry step reads the date order
    g.FieldValueArray[1] = "2801";  // kept year first
    g.CurrentField = 1;
    s.entryKey = std::string("\0G", 2);  // Home: an editing key, the field stays
    FieldEntry(s);
    EXPECT_EQ("0128", g.FieldValueArray[1]);
    EXPECT_EQ(-1, s.expiryShownMMYY);
    g.CurrentField = 2;  // left without a check
    s.entryKey = std::string("\0G", 2);
    FieldEntry(s);
    EXPECT_EQ("2801", g.FieldValueArray[1]);
    EXPECT_EQ(0, s.expiryShownMMYY);

    g.CurrentField = 1;
    g.FieldValueArray[1].clear();
    g.EntryCursor = 0;
    Type("0528\r");  // typed month first
    EXPECT_EQ("2805", g.FieldValueArray[1]);
    EXPECT_EQ(0, s.expiryShownMMYY);
    EXPECT_EQ(3, s.action);
    g.CurrentField = 2;
    s.entryKey = std::string("\0G", 2);
    FieldEntry(s);
    EXPECT_EQ("2805", g.FieldValueArray[1]);  // the check left it year first: no swap back
}

TEST_F(EntryForm, SuppliedFieldsTakeKeysOnlyOnTheLastFieldOutsideModesBAndL) {
    struct Case {
        char mode;
        std::int32_t field;
        const char *value, *text;
        std::int32_t action, next;
    } cases[] = {{'N', 4, "AB", "", 3, 4},    // keys read, the field checked and done
                 {'B', 4, "", "AB\r", 0, 5},  // skipped: on past the last field
                 {'L', 4, "", "AB\r", 0, 5},
                 {'N', 3, "", "AB\r", 0, 4}};  // not the last field: skipped
    for (const auto& c : cases) {
        auto& g = G();
        g.FieldTypes[4] = 1;
        g.FieldValueArray[c.field].clear();
        g.KeyboardMode = c.mode;
        g.CurrentField = c.field;
        g.EntryCursor = 0;
        s.action = 0;
        s.skipInput = -1;
        s.entryText = "AB\r";
        do {
            FieldEntry(s);
        } while (s.action == 0 && !s.entryText.empty() && s.skipInput == 0);
        EXPECT_EQ(c.value, g.FieldValueArray[c.field]) << c.mode << c.field;
        EXPECT_EQ(c.text, s.entryText) << c.mode << c.field;
        EXPECT_EQ(c.action, s.action) << c.mode << c.field;
        EXPECT_EQ(c.next, g.CurrentField) << c.mode << c.field;
    }
}

}  // namespace
}  // namespace zov::testing
