// The settlement run on a copy of the sample installation, its batch review stood in: the pass
// loop, the decision, the close and rotation of a batch, the settlement logs and a close cut
// short at each of its steps.
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include "config/entry_form.h"
#include "file_steps_support.h"
#include "hostmsg/merchant_schedule.h"
#include "hostmsg/sequence_numbers.h"
#include "record/amounts_dates.h"
#include "record/answer_files.h"
#include "runtime/numbered_files.h"
#include "runtime/str_runtime.h"
#include "settle_test_support.h"

namespace zov::testing {
namespace {

struct SettleBatchTest : SettleInstallationTest {
    std::string today;
    void SetUp() override {
        SettleInstallationTest::SetUp();
        SettleThroughG();
        Prepare();
        today = DateTextLocal();
        Batch({"1.00", "2.50", "10.00"});
        Answer("I1");
        ASSERT_EQ(1, G().EngineInitialized);
        G().TraceBaseName = (dir / "T").string();
        G().TraceLevel = 2;
    }
    virtual void Prepare() {}  // changes to the installation before it starts
    void Batch(const std::vector<std::string>& amounts) {
        std::string text = "\"" + today + "\"\r\n";
        for (const auto& a : amounts) text += Sale(a, today);
        Write("VANDRELC.000", text);
    }
    std::string Trace() const { return Read("TDBG"); }
    // Runs program "S" at the entry as the main program would.
    void Run(const std::string& kind, char entry = ' ') {
        auto& g = G();
        if (entry == ' ') {
            g.WorkString = kind;
            g.FieldValueArray.fill(Str());
        }
        g.ChainSubCode = static_cast<unsigned char>(entry);
        SettleBatch();
    }
    void Processor(char letter) {
        G().SettleProcessorLetters[4] = static_cast<unsigned char>(letter);
    }
    std::string StoredSequence() {
        Str number = "C", companion;
        std::int32_t peek = kSequencePeek;
        NextSequenceNumber(number, companion, peek);
        return number;  // the number the next settlement would take
    }
    std::string Log(const char* extension) const {
        for (const auto& e : std::filesystem::directory_iterator(dir))
            if (e.path().extension() == extension) return ReadFile(e.path());
        return {};
    }
};

TEST_F(SettleBatchTest, EverySlotHasAPassInItsOrderAndAnEmptyRunSettlesNothing) {
    auto& g = G();
    g.DataFileLetters = std::string(12, ' ');
    Run("SA");
    std::size_t at = 0;
    // The sample's debit slot 5 has a processor of its own, so its pass comes first.
    for (int slot : {5, 7, 8, 9, 10, 11, 0, 1, 2, 3, 4}) {
        const std::string line = "Settlepass  " + std::to_string(slot);
        const std::size_t p = Trace().find(line, at);
        ASSERT_NE(std::string::npos, p) << line << "\n" << Trace();
        at = p + 1;
    }
    EXPECT_EQ(std::string::npos, Trace().find("Settlepass  6"));
    EXPECT_EQ("NNOT SETTLED", g.AnswerText);
    EXPECT_EQ("NOT SETTLED", g.ExtensionValue3);
    EXPECT_EQ("ST", SettleState().kind);
}

TEST_F(SettleBatchTest, SlotFiveGoesFirstWhenItsProcessorAndTableAskForIt) {
    auto& g = G();
    g.DataFileLetters = std::string(12, ' ');
    g.SettleProcessorLetters[5] = 'G';
    g.StrStore5x12Tables[3][5] = "OTHER";
    Run("ST");
    const std::string t = Trace();
    const std::size_t five = t.find("Settlepass  5");
    ASSERT_NE(std::string::npos, five) << t;
    EXPECT_LT(five, t.find("Settlepass  7"));
    EXPECT_LT(t.find("Settlepass  3"), t.find("Settlepass  4"));
}

TEST_F(SettleBatchTest, TheDecisionTakesOnlyBatchesThatCanBeSettled) {
    struct Case {
        char processor;
        std::int32_t items, settle;
        Str review;
        bool taken;
    } cases[] = {
        {'9', 0, 3, "", true},       // settles with no items
        {'M', 0, 3, "", false},      // needs items
        {'M', 2, 0, "", false},      // nothing to settle
        {'M', 2, 2, "\x1b", false},  // review left with Escape
        {'M', 2, 2, "", true},
    };
    static bool taken;
    for (const Case& c : cases) {
        Processor(c.processor);
        Figures() = ReviewFigures{};
        Figures().items = c.items;
        Figures().settle = c.settle;
        Figures().text = c.review;
        taken = false;
        SettleRecordStep() = [](char) {
            taken = true;
            SettleState().passResultText.clear();
        };
        std::filesystem::remove(dir / "TDBG");
        Run("ST");
        EXPECT_EQ(c.taken, taken) << c.processor << c.items << c.settle;
        if (!c.taken) {
            EXPECT_NE(std::string::npos, Trace().find("Not Settled ")) << c.processor;
            EXPECT_EQ("NNOT SETTLED", G().AnswerText) << c.processor;
        }
    }
}

TEST_F(SettleBatchTest, AForcedEmptyBatchClosesWithTheCounterLineAndZeros) {
    Batch({});
    Str line = " 122ABCDEFGHIJKL";
    std::int32_t slot = 4, store = kCounterStoreLine;
    SequenceCounter(line, slot, store);
    Figures().settle = 0;
    Figures().force = -1;
    Run("ST");
    EXPECT_EQ("Y0123ABCDEFGHIJKLOK 000000000000", G().AnswerText);
    EXPECT_EQ(-1, G().ApprovedFlag);
    const std::string block = SettleState().settleBlock;
    EXPECT_EQ(" : OK 000000000000", block.substr(block.size() - 18)) << block;
}

TEST_F(SettleBatchTest, LeftoverUploadFilesGoUntilADigitIsMissing) {
    for (const char* name : {"VANDRELC.UPD", "VANDRELC.UP1", "VANDRELC.UP2", "VANDRELC.UP4"})
        Write(name, "old");
    Run("ST");
    EXPECT_FALSE(Exists("VANDRELC.UP1"));
    EXPECT_FALSE(Exists("VANDRELC.UP2"));
    EXPECT_TRUE(Exists("VANDRELC.UP4"));
}

TEST_F(SettleBatchTest, ALockedSlotFailsItsPassAndTheRunEndsLoggedWithItsFilesClosed) {
    Write("VANDRELC.SLK", "");
    const int other = ::open((dir / "VANDRELC.SLK").c_str(), O_RDWR);
    ASSERT_GE(other, 0);
    ASSERT_EQ(0, ::flock(other, LOCK_EX | LOCK_NB));  // another engine settles the slot
    const std::string before = Read("VANDRELC.000");
    G().OptionsField2Mode = 1;
    G().ProgramChain.clear();
    Run("ST");
    ::close(other);
    EXPECT_EQ("CANNOT OPEN LOCK FILE", SettleState().passResultText);
    EXPECT_EQ("1A", G().ProgramChain);
    EXPECT_EQ(before, Read("VANDRELC.000"));
    for (std::int32_t n = 1; n <= kMaxFileNumber; ++n) EXPECT_EQ(nullptr, FileStream(n)) << n;
    // Failed before any answer: in the run log and in the merchant-list log.
    EXPECT_NE(std::string::npos, Log(".LOG").find("CANNOT OPEN LOCK FILE")) << Log(".LOG");
    EXPECT_NE(std::string::npos, Log(".MLG").find("CANNOT OPEN LOCK FILE")) << Log(".MLG");
}

TEST_F(SettleBatchTest, SettleFileNamesOutsideTheDataDirectoryAreRefused) {
    const std::string before = Read("VANDRELC.000");
    auto& g = G();
    // Field 0 the file to settle, field 1 the file that receives the records.
    const struct {
        const char *field0, *field1, *answer;
    } kCases[] = {{"../x", "OUT", "NERROR: ../x"},
                  {"DATA", "a/b", "NERROR: a/b"},
                  {"DATA", "", "NERROR: "}};
    for (const auto& c : kCases) {
        g.WorkString = "SX";
        g.FieldValueArray.fill(Str());
        g.FieldValueArray[0] = c.field0;
        g.FieldValueArray[1] = c.field1;
        g.ChainSubCode = ' ';
        SettleBatch();
        EXPECT_EQ(c.answer, g.AnswerText);
        EXPECT_EQ(before, Read("VANDRELC.000"));
        EXPECT_FALSE(Exists("VANDRELC.SLK"));
    }
}

TEST_F(SettleBatchTest, TheSettlementRecordCarriesTheBatchFigures) {
    Figures().net = "-1234";
    Figures().items = -3;
    Figures().count = 3;
    Run("ST");
    const std::string archive = Archive();
    EXPECT_EQ(1u, Count(archive, "\"ST\",\"-12.34\",\"3\",\"0003\"")) << archive;
}

TEST_F(SettleBatchTest, EachFurtherPassOfARunRotatesTheUploadFile) {
    Figures().reviewFlag = 0;  // records left: the slot goes again
    Figures().settledCalls = 3;
    Figures().count = Figures().items = Figures().settle = 3;
    Run("ST");
    EXPECT_EQ(4, Figures().calls) << G().AnswerText << "|" << SettleState().passResultText;
    EXPECT_TRUE(Exists("VANDRELC.UPD"));
    EXPECT_TRUE(Exists("VANDRELC.ST1"));
    EXPECT_TRUE(Exists("VANDRELC.ST2"));
    EXPECT_FALSE(Exists("VANDRELC.ST3"));
}

TEST_F(SettleBatchTest, AFailedRenameStopsTheCloseUntilTheSlotsNextPass) {
    Figures().reviewFlag = 0;
    Figures().settledCalls = 2;
    Figures().count = Figures().items = Figures().settle = 3;
    std::filesystem::create_directories(dir / "VANDRELC.ST1" / "in-the-way");
    G().ProgramChain.clear();
    Run("ST");
    const std::string failed = SettleState().passResultText;
    EXPECT_EQ(0u, failed.find("CANNOT RENAME: ")) << failed;
    EXPECT_NE(std::string::npos, failed.find("VANDRELC.ST1")) << failed;
    EXPECT_EQ("1A", G().ProgramChain);
    EXPECT_TRUE(Exists("VANDRELC.CLS"));
    EXPECT_TRUE(Exists("VANDRELC.UPD")) << "nothing deleted";

    std::filesystem::remove_all(dir / "VANDRELC.ST1");
    Figures().settledCalls = 0;
    Run("ST");
    EXPECT_FALSE(Exists("VANDRELC.CLS"));
    EXPECT_TRUE(Exists("VANDRELC.ST1"));
    EXPECT_EQ(2u, Count(Archive(), "\"ST\",\"13.50\"")) << "one for each settled pass";
    for (const char* amount : {"\"1.00\"", "\"2.50\"", "\"10.00\""})
        EXPECT_EQ(1u, Count(Read("VANDRELC.000") + Archive(), amount)) << amount;
}

TEST_F(SettleBatchTest, TheMerchantListSettlesEachDueMerchantOnce) {
    std::string set = Read("VANDRELL.SET");
    const std::size_t o = set.find("\"Y\",\"Y\",\"L\",\"N\"");
    ASSERT_NE(std::string::npos, o);
    set.replace(o + 9, 1, "B");  // the merchant list
    Write("VANDRELL.SET", set);
    auto& g = G();
    g.SettleHour = 5;
    Str name = "VANDRELL.SET";
    std::int32_t mode = kScheduleUpdate, n3 = 0, n4 = 0, n5 = 0;
    MerchantScheduleFile(mode, name, n3, n4, n5);
    g.OptionsField2Mode = -2;
    Run("ST");
    EXPECT_EQ(1, Figures().calls);
    EXPECT_EQ("Y0001" + std::string(12, ' ') + "OK ", g.AnswerText);
    EXPECT_EQ(1u, Count(Archive(), "\"ST\",")) << Archive();
}

// A pass that transmits: the record loop stood in by a host answer, then the close entry.
struct Transmitted : SettleBatchTest {
    static std::string statusText;
    void Settle(char processor) {
        Processor(processor);
        SettleRecordStep() = [](char) {
            SettleState().passResultText = "APPROVED BATCH 7";
            G().ProgramChain = "CESS";
        };
        SettleBeforeCloseStep() = [](std::int32_t step) {
            if (step == 1) statusText = G().ExtensionValue3.substr(0, G().ExtensionValue3Length);
        };
        Run("ST");
        ASSERT_EQ("CESS", G().ProgramChain);
        G().ProgramChain.clear();
        Run("ST", 'S');
    }
};
std::string Transmitted::statusText;

TEST_F(Transmitted, SequenceNumbersStepByProcessor) {
    const std::string start = StoredSequence();
    Settle('P');
    EXPECT_EQ(StrZeroPadInt(StrValInt(start) + 1, 6), StoredSequence());
    Batch({"1.00"});
    Settle('4');
    EXPECT_EQ(StrZeroPadInt(StrValInt(start) + 3, 6), StoredSequence());
    EXPECT_EQ("YAPPROVED BATCH 7", G().AnswerText);
}

TEST_F(Transmitted, ProcessorNineEndsItsStatusTextWithTheNextBatchNumber) {
    Str line = std::string(18, '0') + "0041";
    std::int32_t slot = 4, store = kCounterStoreLine;
    Processor('9');
    SequenceCounter(line, slot, store);
    Settle('9');
    EXPECT_EQ("APPROVED BATCH 7" + std::string("000042"), statusText);
}

TEST_F(Transmitted, ACounterNotStoredFailsThePassAndItsRedoStepsTheCounterOnce) {
    Str line = std::string(18, '0') + "0041";
    std::int32_t slot = 4, store = kCounterStoreLine;
    Processor('9');
    SequenceCounter(line, slot, store);
    const std::string counter = std::filesystem::path(CounterFileName(4)).filename().string();
    const std::string old = Read(counter);
    auto current = [] {
        Str now;
        std::int32_t at = 4, operation = kCounterCurrent;
        return SequenceCounter(now, at, operation);
    };
    const Str before = current();
    {
        FileSteps steps(counter);
        steps.failing = "sync folder";
        Settle('9');
        ASSERT_LE(4u, steps.steps.size());
        EXPECT_EQ((std::vector<std::string>{"write", "sync", "rename", "sync folder"}),
                  std::vector<std::string>(steps.steps.begin(), steps.steps.begin() + 4));
    }
    const std::string failed = SettleState().passResultText;
    EXPECT_EQ(0u, failed.find("CANNOT RENAME: ")) << failed;
    EXPECT_NE(std::string::npos, failed.find(counter)) << failed;
    EXPECT_EQ(old, Read(counter)) << "the old counter";
    EXPECT_TRUE(Exists("VANDRELC.CLS"));

    // The slot's next pass finishes the close first.
    Figures().settledCalls = 0;
    Run("ST");
    EXPECT_FALSE(Exists("VANDRELC.CLS"));
    EXPECT_EQ(StrZeroPadInt(StrValInt(before) + 1, StrLen(before)), current());
}

TEST_F(SettleBatchTest, TheLogRecordNamesTheMerchantAndTheSlot) {
    auto& g = G();
    g.CurrentSetFileName = (dir / "ABCD1234.SET").string();
    g.CardTypeSlot = 7;
    g.OptionsField2Mode = 1;
    g.WorkString = "ST";
    g.FieldValueArray.fill(Str());
    g.FieldValueArray[0] = "13.50";
    std::int32_t flag = 0;
    WriteSettlementLog(flag);
    EXPECT_EQ("13.50", g.FieldValueArray[0]);
    EXPECT_NE(std::string::npos, Log(".MLG").find("\"ST\",\"13.50~1234~ 7\"")) << Log(".MLG");
}

// The settlement form asks when to settle.
struct SettleLater : SettleBatchTest {
    void Prepare() override {
        std::string menu = Read("VANDRELL.MNU");
        const std::string item = "aSST SETTLE BATCH,'SEND THE BATCH TO THE HOST' ";
        const std::size_t at = menu.find(item);
        ASSERT_NE(std::string::npos, at);
        menu.replace(at, item.size(), "aSST SETTLE BATCH,DEL TIM ");
        Write("VANDRELL.MNU", menu);
        Write("VANDRELL.FRM", Read("VANDRELL.FRM") +
                                  "\"DEL\",\"SETTLE LATER\",\"0\",\"-1\",\"1\",\"\"\r\n" +
                                  "\"TIM\",\"SETTLE TIME\",\"0\",\"-1\",\"4\",\"\"\r\n");
    }
};

TEST_F(SettleLater, EscapeInTheSettleTimeWaitEndsThePassWithItsCleanup) {
    const std::string before = Read("VANDRELC.000");
    auto& g = G();
    g.EntryScreenFlag = -1;  // a keyboard to wait at
    // The clock stands at 10:00; the pass waits for 11:00 until Escape comes at the third
    // slice of the wait.
    static int waits;
    waits = 0;
    win32::clock::set_manual_wait_hook([] {
        if (++waits == 3) Cancel();
    });
    g.WorkString = "ST";
    std::int32_t form = kFormByCode;  // the request's form, as the dispatcher leaves it
    EntryFormRun(form);
    ASSERT_NE(std::string::npos, g.FieldCodeList.find("DEL")) << g.FieldCodeList;
    g.FieldValueArray.fill(Str());
    g.FieldValueArray[0] = g.YesLetter;
    g.FieldValueArray[1] = "1100";
    g.ChainSubCode = ' ';
    g.ProgramChain.clear();
    SettleBatch();
    win32::clock::set_manual_wait_hook(nullptr);
    g.CancelRequested = 0;
    EXPECT_GE(waits, 3) << "the pass waited";
    EXPECT_EQ("N" + MsgText(675), g.AnswerText);
    EXPECT_EQ(0, g.SettlementPhase);
    EXPECT_EQ(0, SettleState().lockFile) << "the lock is given back";
    const int other = ::open((dir / "VANDRELC.SLK").c_str(), O_RDWR);
    ASSERT_GE(other, 0);
    EXPECT_EQ(0, ::flock(other, LOCK_EX | LOCK_NB)) << "another engine may settle the slot";
    ::close(other);
    EXPECT_EQ(before, Read("VANDRELC.000")) << "nothing settled";
    EXPECT_EQ("", Archive());
    EXPECT_EQ("", g.ProgramChain);
    for (std::int32_t n = 1; n <= kMaxFileNumber; ++n) EXPECT_EQ(nullptr, FileStream(n)) << n;
}

// A close cut short before each of its steps, then the same request again. The close of a
// processor "G" batch has seven steps: carry-over in place, settlement record, counter, sequence
// number, old upload file, archive, pending records in place.
constexpr int kCloseSteps = 7;
struct SettleKilled : SettleBatchTest, ::testing::WithParamInterface<int> {};

// Runs work in a child process killed before close step stopAt; the child's exit status, 42 when
// it was killed there, or -1 when it did not exit.
int KilledAt(int stopAt, const std::function<void()>& work) {
    const pid_t child = ::fork();
    if (child == -1) return -1;
    if (child == 0) {
        static int stop;  // the hook is a plain function
        stop = stopAt;
        SettleBeforeCloseStep() = [](std::int32_t step) {
            if (step == stop) ::_exit(42);
        };
        work();
        ::_exit(0);
    }
    int status = 0;
    if (::waitpid(child, &status, 0) != child || !WIFEXITED(status)) return -1;
    return WEXITSTATUS(status);
}

TEST_P(SettleKilled, NothingIsLostOrDoubled) {
    const std::string start = StoredSequence();
    const int stopAt = GetParam();
    ASSERT_EQ(stopAt <= kCloseSteps ? 42 : 0, KilledAt(stopAt, [this] { Answer("\"ST\""); }))
        << "the child stopped there";
    EXPECT_EQ(stopAt <= kCloseSteps, Exists("VANDRELC.CLS"));
    if (stopAt % 2 == 0) {  // the initialisation finishes it, as a new load of the engine does
        FinishLeftCloses();
        EXPECT_FALSE(Exists("VANDRELC.CLS"));
    }
    Answer("\"ST\"");
    const std::string both = Read("VANDRELC.000") + Archive();
    for (const char* amount : {"\"1.00\"", "\"2.50\"", "\"10.00\""})
        EXPECT_EQ(1u, Count(both, amount)) << amount << " step " << stopAt << "\n" << both;
    EXPECT_LE(Count(both, "\"ST\","), 1u) << both;
    EXPECT_EQ(StrZeroPadInt(StrValInt(start) + 2, 6), StoredSequence()) << "step " << stopAt;
    EXPECT_FALSE(Exists("VANDRELC.CLS"));
}

INSTANTIATE_TEST_SUITE_P(EachStep, SettleKilled, ::testing::Range(1, 9));

// A close that renames the data file away and another file into its name, then appends to a
// third: cut short before each step and finished, the kept file stays the old data.
struct LeftCloseKilled : SettleBatchTest, ::testing::WithParamInterface<int> {};

TEST_P(LeftCloseKilled, ANameFreedAndTakenAgainIsNotRenamedTwice) {
    const std::string base = G().DataFileBase + "C", d = (dir / "").string();
    Write("VANDRELC.000", "old\r\n");
    Write("CARRY", "new\r\n");
    Write("VANDRELC.CLS", "SETTLE CLOSE\r\nR\t" + d + "VANDRELC.000\t" + d + "KEPT\t\t0\r\nR\t" +
                              d + "CARRY\t" + d + "VANDRELC.000\t\t0\r\nA\t" + d +
                              "LOG\t\t\t0\r\n\"ST\"\r\nEND\r\n");
    const int stopAt = GetParam();
    ASSERT_EQ(stopAt <= 3 ? 42 : 0, KilledAt(stopAt, [&base] { FinishLeftClose(base, 4); }));
    EXPECT_TRUE(FinishLeftClose(base, 4));
    EXPECT_EQ("old\r\n", Read("KEPT")) << "step " << stopAt;
    EXPECT_EQ("new\r\n", Read("VANDRELC.000")) << "step " << stopAt;
    EXPECT_EQ("\"ST\"\r\n", Read("LOG")) << "step " << stopAt;
    EXPECT_FALSE(Exists("CARRY"));
    EXPECT_FALSE(Exists("VANDRELC.CLS"));
}

INSTANTIATE_TEST_SUITE_P(EachStep, LeftCloseKilled, ::testing::Range(1, 5));

}  // namespace
}  // namespace zov::testing
