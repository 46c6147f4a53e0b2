// The completion of the transaction entry step: the choice of path, the card steps and processor
// fixes, the confirmation word and question, the device steps, the test-entry keystrokes and
// the request-file commands.
#include "entry/completion.h"

#include "files_test_support.h"
#include "record/field_values.h"
#include "record/record_line.h"

namespace zov::testing {
namespace {

constexpr char kEscKey = '\x1b';

struct CompletionTest : FilesTest {
    TransactionEntryArgs args;
    std::int32_t result = -9;

    void SetUp() override {
        FilesTest::SetUp();
        auto& g = G();
        SetMessage(1, "OPEN SESAME");
        SetMessage(27, "NO DEVICE");
        SetMessage(28, "WITHOUT DEVICE");
        SetMessage(35, "HOST");
        SetMessage(87, "DECLINED");
        SetMessage(88, "APPROVED");
        SetMessage(143, "SURE");
        SetMessage(165, "CONFIRM");
        SetMessage(166, "AMOUNT REFUSED");
        SetMessage(168, "NOT ON FILE");
        SetMessage(199, "HOST CONFIRM");
        StoreFormatSetting(31, "..");
        g.AnswerKeys = "YNQV";
        g.WorkString = "C1";
        g.AccountFieldIndex = g.ExpiryFieldIndex = g.ThirdAmountFieldIndex = -1;
        g.VatFieldIndex = -1;
        g.AmountFieldIndex = 0;
        g.FieldCount = g.FormFieldTotal = 2;
        g.FirstEntryField = 0;
        g.CommField11Mode = -1;  // no confirmation word unless a test asks for it
    }
    // Keys come from a script of these bytes; past its end every key is Esc.
    void Keys(const std::string& bytes) { KeyScript(bytes); }
    void Run() { TransactionCompletion(result, args); }
};

TEST_F(CompletionTest, PathChoice) {
    struct Case {
        const char* name;
        const char* code;
        const char* amount;
        const char* account;  // nullptr: the form has no account field
        const char* last;     // the form's last entry (field 1)
        std::int32_t switchG, menuRun, keyboardMode, masterMode;
        bool confirmation;
    };
    const Case cases[] = {
        {"no amount given", "C1", "", nullptr, "", 2, 0, 'B', 0, true},
        {"switch G with an amount", "C1", "5.00", nullptr, "", 2, 0, 'B', 0, false},
        {"menu run, keyboard B", "C1", "5.00", nullptr, "", 0, -1, 'B', 0, false},
        {"no menu run", "C1", "5.00", nullptr, "", 0, 0, 'B', 0, true},
        {"keyboard not B", "C1", "5.00", nullptr, "", 0, -1, 'L', 0, true},
        {"master with its own request directory", "C1", "5.00", nullptr, "", 0, -1, 'B', -1, true},
        {"R codes have no length", "R1", "", nullptr, "", 2, 0, 'B', 0, false},
        {"the account stands in for the amount", "C1", "", "4111", "", 2, 0, 'B', 0, false},
        {"an empty account too", "C1", "", "", "", 2, 0, 'B', 0, true},
        {"D1 takes its last field", "D1", "", nullptr, "X", 2, 0, 'B', 0, false},
        {"D1 with the account length", "D1", "", "", "X", 2, 0, 'B', 0, true},
    };
    for (const Case& c : cases) {
        auto& g = G();
        g.WorkString = c.code;
        g.AmountFieldIndex = 0;
        g.AccountFieldIndex = c.account ? 2 : -1;
        g.FormFieldTotal = 2;
        g.FieldValueArray[0] = c.amount;
        g.FieldValueArray[1] = c.last;
        g.FieldValueArray[2] = c.account ? c.account : "";
        g.SwitchGPos = c.switchG;
        g.MenuRunFlag = c.menuRun;
        g.KeyboardMode = c.keyboardMode;
        g.MasterMode = c.masterMode;
        g.StationRequestDirectory = "/st/";
        g.RequestDirectory = "/rq/";
        g.KeyboardField0Mode = 0;
        EXPECT_EQ(c.confirmation ? -1 : 0, ConfirmationPathTaken()) << c.name;
    }
}

TEST_F(CompletionTest, ConfirmationWordMismatchEndsWithFour) {
    auto& g = G();
    g.CommField11Mode = 0;
    g.FieldValueArray[0].clear();  // the confirmation path
    Keys("open sesamy\r");
    Run();
    EXPECT_EQ(kCompletionCancel, result);
    EXPECT_EQ(0, args.confirmed);
}

TEST_F(CompletionTest, MatchingConfirmationWordGoesOn) {
    auto& g = G();
    g.CommField11Mode = 0;
    g.FieldValueArray[0].clear();
    Keys("open sesame\r");
    Run();
    EXPECT_EQ(kEntryGoOn, result);
    EXPECT_EQ(-1, args.confirmed);
}

TEST_F(CompletionTest, DeviceStepsOfThePreparationPass) {
    struct Case {
        const char* name;
        std::int32_t kindD, busy, training, formKind, letter2;
        std::int32_t result, active;
    };
    const Case cases[] = {
        {"device form without a device", -1, 0, 0, 1, 0, kEntryEndRun, -1},
        {"kind 3 of processor 4 asks instead", -1, 0, 0, 3, '4', kEntryGoOn, 0},
        {"training mode goes without", -1, 0, 1, 1, 0, kEntryGoOn, 0},
        {"device open", -1, -1, 0, 1, 0, kEntryGoOn, 0},
        {"no device form", 0, 0, 0, 1, 0, kEntryGoOn, 0},
    };
    for (const Case& c : cases) {
        auto& g = G();
        g.FieldValueArray[0].clear();
        g.FormKindD = c.kindD;
        g.DeviceBusyFlag = c.busy;
        g.TrainingMode = c.training;
        g.FormKind = c.formKind;
        g.ProcessorLetter2 = c.letter2;
        g.AuxDeviceActive = 0;
        args = TransactionEntryArgs();
        Run();
        EXPECT_EQ(c.result, result) << c.name;
        EXPECT_EQ(c.active, g.AuxDeviceActive) << c.name;
    }
}

// The device question asks whether to go on without the customer device: the first answer
// letter leaves it off, the second keeps it on.
TEST_F(CompletionTest, DeviceQuestionFollowsTheClerksAnswer) {
    for (const auto& [keys, active] : {std::pair{"Y", 0}, std::pair{"N", -1}, std::pair{"Q", 0}}) {
        auto& g = G();
        g.FieldValueArray[0].clear();
        g.FormKindD = -1;
        g.FormKind = 3;
        g.ProcessorLetter2 = '4';
        g.AuxDeviceActive = 0;
        args = TransactionEntryArgs();
        Keys(keys);
        Run();
        EXPECT_EQ(kEntryGoOn, result) << keys;
        EXPECT_EQ(active, g.AuxDeviceActive) << keys;
    }
}

TEST_F(CompletionTest, ProcessorYTakesTheLastListedAmount) {
    auto& g = G();
    g.FieldValueArray[0].clear();
    g.CurrentProcessorCode = 'Y';
    g.ExtensionValue4 = "C1000~375~2550";
    args.cardStepsFlag = -1;
    Run();
    EXPECT_EQ("25.50", g.FieldValueArray[0]);

    g.VatFieldIndex = 1;  // with a VAT field the amount stays
    g.FieldValueArray[0] = "1.00";
    g.FieldValueArray[1] = "0.10";
    Run();
    EXPECT_EQ("1.00", g.FieldValueArray[0]);
}

TEST_F(CompletionTest, ProcessorXMovesTheEndDate) {
    auto& g = G();
    g.FieldCount = g.FormFieldTotal = 4;
    g.FieldCodeList = "AMT,Cmr,BEG,cmD,";
    g.FieldValueArray[0].clear();
    g.FieldValueArray[1] = "12.34";
    g.FieldValueArray[3] = "12-31-2026";
    g.CurrentProcessorCode = 'X';
    g.StationMode = -1;
    args.cardStepsFlag = -1;
    args.hostStatus = -1;
    Run();
    EXPECT_EQ("12.34", g.FieldValueArray[0]);
    EXPECT_EQ("12-31-2026", g.FieldValueArray[2]);
    EXPECT_EQ("01-01-2027", g.FieldValueArray[3]);
    EXPECT_EQ(-1, args.processorFlag);
    EXPECT_EQ(-1, g.EditCodeNumber);
}

TEST_F(CompletionTest, ProcessorXMovesAnEndDateInTheFirstField) {
    auto& g = G();
    g.FieldCodeList = "cmD,AMT,";
    g.AmountFieldIndex = 1;
    g.FieldValueArray[0] = "12-31-2026";
    g.FieldValueArray[1].clear();
    g.CurrentProcessorCode = 'X';
    args.cardStepsFlag = -1;
    Run();
    EXPECT_EQ("01-01-2027", g.FieldValueArray[0]);
    EXPECT_EQ("0", g.FieldValueArray[1]);
}

TEST_F(CompletionTest, ProcessorHMasksTheAccountEnd) {
    auto& g = G();
    g.FieldValueArray[0].clear();
    g.AccountFieldIndex = 1;
    g.FieldValueArray[1] = "4111111111111111";
    g.CurrentProcessorCode = 'H';
    g.MerchantField5Not8 = -1;
    args.cardStepsFlag = -1;
    Run();
    EXPECT_EQ("411111111111XXXX", g.FieldValueArray[1]);
}

TEST_F(CompletionTest, AnswerLine) {
    struct Case {
        const char* mark;
        std::int32_t hostStatus;
        const char* code;
        const char* line;
    };
    const Case cases[] = {
        {"D", 0, "C1", "APPROVED"},  {"R", -1, "C1", "DECLINED"},
        {"V", -1, "C1", "DECLINED"}, {"A", -1, "C1", "HOST:AP1234 12-26-26 10:00:00"},
        {"A", -1, "ca", "AP1234"},   {"A", 0, "C1", "AP1234"},
    };
    for (const Case& c : cases) {
        auto& g = G();
        g.WorkString = c.code;
        g.FieldValueArray[0].clear();
        g.ExtensionValue1 = "12-26-26";
        g.ExtensionValue2 = "10:00:00";
        g.ExtensionValue3 = "AP1234";
        g.ExtensionValue3Length = 6;
        g.ExtensionValue4 = c.mark;
        args = TransactionEntryArgs();
        args.passFlag = -1;
        args.showAnswerLine = -1;
        args.hostStatus = c.hostStatus;
        Run();
        EXPECT_EQ(c.line, g.CardholderName) << c.mark << c.hostStatus << c.code;
    }
}

TEST_F(CompletionTest, DeclinedMarkAsksTheQuestionAgainAfterAnswerOne) {
    auto& g = G();
    g.FieldValueArray[0].clear();
    g.ExtensionValue4 = "D1000";
    args.passFlag = -1;
    args.showAnswerLine = -1;
    Keys("VN");  // 1 is not taken for a "D" record; the question comes again and gets -1
    Run();
    EXPECT_EQ("APPROVED", g.CardholderName);
    EXPECT_EQ(kCompletionDone, result);
    EXPECT_EQ("C1000", g.ExtensionValue4);
    EXPECT_EQ(0, args.acceptedFlag);
}

TEST_F(CompletionTest, ConfirmationAnswers) {
    struct Case {
        const char* name;
        const char* keys;
        std::int32_t processor;
        const char* code;
        const char* mark;
        const char* cmz;  // the current repeat count's field
        std::int32_t result;
        const char* ext4;
    };
    const Case cases[] = {
        {"first letter, no repeat", "Y", 'A', "C1", "A", "", kCompletionCancel, "A"},
        {"first letter, repeating", "Y", 'A', "C1", "A", "3", kCompletionRepeat, "A"},
        {"third letter restores", "Q", 'X', "C1", "A", "", kCompletionRestored, "A"},
        {"third letter, other processor", "Q", 'A', "C1", "A", "", kCompletionDone, "A"},
        {"third letter, P code", "Q", 'A', "P1", "A", "", kCompletionAgain, "A"},
        {"1 confirmed by the second question", "VN", 'A', "C1", "A", "", kEntryAnswerReady, "A"},
        {"1 confirmed, processor B", "VN", 'B', "C1", "A", "", kCompletionDone, "D"},
        {"1 not confirmed: asked again", "VYQ", 'A', "C1", "A", "", kCompletionDone, "A"},
        {"second letter, accepted record", "N", 'O', "C1", "A9", "", kCompletionRestored, "C9"},
        {"second letter, other record", "N", 'A', "C1", "V", "", kEntryGoOn, "V"},
    };
    for (const Case& c : cases) {
        auto& g = G();
        g.WorkString = c.code;
        g.CurrentProcessorCode = c.processor;
        g.FieldCount = g.FormFieldTotal = 2;
        g.FieldCodeList = "AMT,CMz,";
        g.FieldValueArray[0].clear();
        g.FieldValueArray[1] = c.cmz;
        g.FieldBackupCopy[0] = "9.99";
        g.ExtensionValue4 = c.mark;
        args = TransactionEntryArgs();
        args.passFlag = -1;
        args.noQuestion199 = -1;
        Keys(c.keys);
        Run();
        EXPECT_EQ(c.result, result) << c.name;
        EXPECT_EQ(c.ext4, g.ExtensionValue4) << c.name;
        if (c.result == kCompletionCancel) {
            EXPECT_EQ(Str(1, kEscKey), args.escapeText) << c.name;
        }
        if (c.result == kCompletionRepeat) {
            EXPECT_EQ(3, args.highestRepeat) << c.name;
        }
        if (c.result == kCompletionRestored && c.keys[0] == 'Q') {
            EXPECT_EQ("9.99", g.FieldValueArray[0]) << c.name;
        }
        std::int32_t script = 14;
        FileClose(script);
    }
}

struct TestEntryKeys : CompletionTest {
    void SetUp() override {
        CompletionTest::SetUp();
        auto& g = G();
        Write("lines.txt",
              "\"A\",\"B\",\";4111111111111111=2812101?\",\"12.50\",\"E\",\"F\"\n"
              "\"A\",\"B\",\"4222\",\"7.00\",\"\",\"F\"\n");
        g.PreparedEntryFile = root + "lines.txt";
        g.NoWriteMode = -1;
        g.FieldCount = g.FormFieldTotal = 6;
        g.AccountFieldIndex = 2;
        g.AmountFieldIndex = 3;
        g.WorkString = "C1";
    }
};

TEST_F(TestEntryKeys, LineItemsBecomeKeysOfTheFormFields) {
    struct Case {
        const char* name;
        std::int32_t accountField, kindC, kindG, line;
        const char* keys;
    };
    const Case cases[] = {
        {"track 2 gives its account", 2, 0, 0, 1, "A\rB\r4111111111111111\r12.50\rE\rF\r\x1b\x1b"},
        {"kind C keeps the track", 2, -1, 0, 1,
         "A\rB\r;4111111111111111=2812101?\r12.50\rE\rF\r\x1b\x1b"},
        {"an empty item repeats field 0 or 1", 2, 0, 0, 2, "A\rB\r4222\r7.00\rA\rF\r\x1b\x1b"},
        {"no account field: field 2 is not typed", -1, 0, 0, 1, "A\rB\r12.50\rE\rF\r\x1b\x1b"},
        {"no account field, kind G", -1, 0, -1, 1, "A\rB\r4111111111111111\r12.50\rE\rF\r\x1b\x1b"},
    };
    for (const Case& c : cases) {
        auto& g = G();
        g.AccountFieldIndex = c.accountField;
        g.FormKindC = c.kindC;
        g.FormKindG = c.kindG;
        g.PreparedEntryLine = c.line - 1;
        args.testKeystrokes = "old";
        TestEntryKeystrokes(args);
        EXPECT_EQ(c.keys, args.testKeystrokes) << c.name;
        EXPECT_EQ("C1", g.WorkString) << c.name;
    }
}

TEST_F(TestEntryKeys, WaitOrNothing) {
    auto& g = G();
    args.keyWaitFlag = 2;
    TestEntryKeystrokes(args);
    EXPECT_EQ(Str(1, kEscKey), args.testKeystrokes);
    g.NoWriteMode = 0;
    TestEntryKeystrokes(args);
    EXPECT_EQ("", args.testKeystrokes);
}

TEST_F(TestEntryKeys, BothPassesEndWithThem) {
    auto& g = G();
    g.FieldValueArray[3].clear();  // no amount: the confirmation path
    g.AccountFieldIndex = -1;
    Run();
    EXPECT_EQ(kEntryGoOn, result);
    EXPECT_EQ("A\rB\r12.50\rE\rF\r\x1b\x1b", args.testKeystrokes);
    EXPECT_EQ("12.50", g.FieldValueArray[3]);  // the line replaced the record
}

struct RequestFile : CompletionTest {
    void SetUp() override {
        CompletionTest::SetUp();
        auto& g = G();
        g.SwitchGPos = 2;
        g.AmountFieldIndex = -1;
        g.FieldCount = g.FormFieldTotal = 0;
    }
    Str Answer(const Str& code) {
        G().WorkString = code;
        G().AnswerText.clear();
        Run();
        return G().AnswerText;
    }
};

TEST_F(RequestFile, EtWalksTheEditFileToEe) {
    auto& g = G();
    Write("edit.txt", "\"C1\",\"4111\"\n\"P1\",\"4111\"\n");
    Str name = root + "edit.txt";
    std::int32_t mode = kOpenRead, number = 0, status = 0;
    FileOpen(name, mode, number, status);
    ASSERT_EQ(0, status);
    g.RequestEditFile = number;

    EXPECT_EQ(" \"C1\",\"4111\"", Answer("ET"));
    EXPECT_EQ(kEntryNothingPending, result);
    EXPECT_EQ(" \"P1\",\"4111\"", Answer("ET"));
    EXPECT_EQ(" \"EE\"", Answer("ET"));
    EXPECT_EQ(0, g.RequestEditFile);
    EXPECT_EQ(nullptr, FileStream(number));
    EXPECT_EQ(" \"EE\"", Answer("ET"));  // nothing open stays at the end
}

TEST_F(RequestFile, EeClosesTheEditFile) {
    auto& g = G();
    Write("edit.txt", "\"C1\"\n");
    Str name = root + "edit.txt";
    std::int32_t mode = kOpenRead, number = 0, status = 0;
    FileOpen(name, mode, number, status);
    g.RequestEditFile = number;
    Answer("EE");
    EXPECT_EQ(kEntryNothingPending, result);
    EXPECT_EQ(0, g.RequestEditFile);
    EXPECT_EQ(nullptr, FileStream(number));
}

TEST_F(RequestFile, NoStoredTransactionGives168) {
    struct Case {
        const char* code;
        std::int32_t formKind;
    };
    for (const Case& c : {Case{"TU", 0}, Case{"TS", 0}, Case{"C1", 5}, Case{"C1", 7}}) {
        G().FormKind = c.formKind;
        EXPECT_EQ("NNOT ON FILE", Answer(c.code)) << c.code << c.formKind;
        EXPECT_EQ(kEntryAnswerReady, result);
        EXPECT_EQ(0, args.hostStatus);
        EXPECT_EQ("NOT ON FILE", G().ExtensionValue3);
    }
    G().FormKind = 6;  // no look-up for other kinds
    Answer("C1");
    EXPECT_EQ(kEntryNothingPending, result);
}

}  // namespace
}  // namespace zov::testing
