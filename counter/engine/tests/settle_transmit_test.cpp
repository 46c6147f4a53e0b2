// Settlement passes of processors that write their records to an upload file, on a copy of the
// sample installation with the batch review stood in.
#include <array>
#include <filesystem>
#include <vector>

#include "config/entry_form.h"
#include "hostmsg/stored_answer_walk.h"
#include "program/settle_records.h"
#include "record/record_line.h"
#include "runtime/messages.h"
#include "settle_test_support.h"

namespace zov::testing {
namespace {

struct SettleUploadTest : SettleInstallationTest {
    const std::string stamp = "\"12-26-2026\"\r\n";
    void SettleThrough(const std::string& processor) {
        std::string set = Read("VANDRELL.SET");
        for (std::size_t p = set.find("\"V\",\"0\""); p != std::string::npos;
             p = set.find("\"V\",\"0\"", p))
            set.replace(p, 7, "\"V\",\"" + processor + "\"");
        Write("VANDRELL.SET", set);
        Write("VANDRELC.000", stamp + Sale("1.00", "12-26-2026") + Sale("2.50", "12-26-2026"));
    }
    // Leads the pass's upload file to target, wherever the processor takes the file's name from;
    // the name the pass gives the file.
    std::string LeadUploadTo(const std::string& processor, const std::filesystem::path& target) {
        if (processor != "9") {
            SetMessage(514, target.string());
            return target.string();
        }
        const std::string name = G().SetBasePath + MsgText(501);
        std::filesystem::create_symlink(target, name);
        return name;
    }
};

TEST_F(SettleUploadTest, AnUploadWriteThatFailsFailsThePassAndLeavesTheBatch) {
    SettleThrough("D");
    ASSERT_EQ("", Answer("I1").substr(0, 0));
    ASSERT_EQ(1, G().EngineInitialized);
    SetMessage(514, "/dev/full");  // the upload file: every write fails
    const std::string batch = Read("VANDRELC.000");
    const std::string answer = Answer("\"ST\"");
    EXPECT_EQ('N', answer.at(0)) << answer;
    EXPECT_NE(std::string::npos, answer.find("ERROR: /dev/full")) << answer;
    EXPECT_EQ(0, G().TransferDoneFlag) << "nothing was handed to the file transfer";
    EXPECT_EQ(batch, Read("VANDRELC.000"));
    EXPECT_EQ("", Archive());
}

// Records kept in the stream's buffer between flushes: a failure that shows part way through a
// long pass, or only at the close of a pass too short to fill a flush's worth, fails it the same
// way and leaves no error standing.
TEST_F(SettleUploadTest, AnUploadThatFailsPartWayOrOnlyAtItsCloseFailsThePass) {
    for (const int count : {60, 1}) {
        for (const std::string processor : {"9", "D"}) {
            SCOPED_TRACE(processor + " " + std::to_string(count));
            SettleThrough(processor);
            std::string sales = stamp;
            for (int i = 0; i < count; ++i)
                sales += Sale(std::to_string(i + 1) + ".00", "12-26-2026");
            Write("VANDRELC.000", sales);
            ASSERT_EQ("", Answer("I1").substr(0, 0));
            LeadUploadTo(processor, "/dev/full");  // every write fails
            const std::string answer = Answer("\"ST\"");
            EXPECT_EQ(0u, answer.find("NERROR: /")) << answer;
            EXPECT_EQ(0, G().TransferDoneFlag);
            EXPECT_EQ(0, G().RtErrorFlag);
            EXPECT_EQ(sales, Read("VANDRELC.000"));
            EXPECT_EQ("", Archive());
            TearDown();
            SetUp();
        }
    }
}

TEST_F(SettleUploadTest, AnUploadThatCannotBeOpenedFailsThePassWithItsName) {
    for (const std::string processor : {"9", "D"}) {
        SCOPED_TRACE(processor);
        SettleThrough(processor);
        const std::string batch = Read("VANDRELC.000");
        ASSERT_EQ("", Answer("I1").substr(0, 0));
        const std::string name = LeadUploadTo(processor, dir / "none" / "up");  // no such folder
        EXPECT_EQ("NERROR: " + name, Answer("\"ST\""));
        EXPECT_EQ(0, G().TransferDoneFlag);
        EXPECT_EQ(batch, Read("VANDRELC.000"));
        EXPECT_EQ("", Archive());
        TearDown();
        SetUp();
    }
}

TEST_F(SettleUploadTest, ProcessorQWritesFixedRecordsToTheUploadAndItsSavedCopy) {
    SettleThrough("q");
    std::filesystem::create_directory(dir / "SAVE");
    ASSERT_EQ("", Answer("I1").substr(0, 0));
    const std::string answer = Answer("\"ST\"");
    EXPECT_EQ(0u, answer.find("YOK SETTLED000001")) << answer;
    // Named after the slot's first text (the card name) and the sequence text.
    const std::string upload = Read("DINERS C.001");
    ASSERT_EQ(132u, upload.size()) << "the header alone, padded to the record width";
    EXPECT_EQ('1', upload[0]);
    EXPECT_EQ(std::string(52, ' '), upload.substr(80));
    std::string copy;
    for (const auto& e : std::filesystem::directory_iterator(dir / "SAVE"))
        copy = ReadFile(e.path());
    EXPECT_EQ(upload, copy);
    using std::filesystem::perms;
    for (const auto& e : std::filesystem::directory_iterator(dir / "SAVE"))
        EXPECT_EQ(perms::none, std::filesystem::status(e).permissions() &
                                   (perms::group_all | perms::others_all));
}

}  // namespace
}  // namespace zov::testing

namespace zov::testing {
namespace {

// The record builder over a pass input file of the installation's keyed sales.
struct SettleBuilderTest : SettleInstallationTest {
    SettleModuleState s;
    void SetUp() override {
        SettleInstallationTest::SetUp();
        ASSERT_EQ("", Answer("I1").substr(0, 0));
        G().BatchProcessorCode = '0';
        s.passSlot = 4;
        s.recordLength = 1000;
        s.recordCounter = 0;
    }
    static std::string KeyedSale(const std::string& expiry, const std::string& status) {
        std::vector<std::string> main = {"C1", "4111111111111111", expiry, "10.00"};
        main.resize(22);
        return Quoted(main) +
               Quoted({"12-26-2026", "10:00:00", "AUTHORIZATION 00123456", status, "", "000001"});
    }
    void Input(const std::string& records) { OpenWalkOn(records); }
    void Build() {
        s.builderResult = 1;
        BuildSettlementRecords(s);
    }
};

TEST_F(SettleBuilderTest, ABlockThatIsCompleteReturnsWithoutReading) {
    Input(KeyedSale("1227", "A"));
    const struct {
        std::int32_t counter, endOfBatch;
        const char* block;
        const char* saved;
    } kCases[] = {{-1, 0, "head", ""}, {0, -1, "head", ""}, {0, 0, "same", "same"}};
    for (const auto& c : kCases) {
        s.recordCounter = c.counter;
        s.endOfBatch = c.endOfBatch;
        s.settleBlock = c.block;
        s.savedRecord = c.saved;
        Build();
        EXPECT_EQ(kBlockReady, s.builderResult);
        EXPECT_EQ(c.block, s.settleBlock);
        EXPECT_EQ(c.counter, s.recordCounter) << "nothing was read";
    }
}

TEST_F(SettleBuilderTest, WorkingValuesOfEachTransaction) {
    Input(KeyedSale("0899", "A1500~1700~1900") + KeyedSale("2222", "A1500") +
          KeyedSale("1227", "A"));
    s.recordCounter = 10000;
    Build();
    EXPECT_EQ(kBlockReady, s.builderResult);
    EXPECT_EQ(3, s.recordCounter) << "10000 wraps to item 1, then 2 and 3";
    EXPECT_EQ(-1, s.endOfBatch);
    // The last transaction's values; the record of each went into the block.
    EXPECT_EQ("2712", s.expiry);
    EXPECT_EQ("1000", s.firstStored);
    EXPECT_EQ("A", s.ps2000.substr(0, 1)) << "the authorization's PS/2000 data";
    ASSERT_EQ(3u * 38u, s.settleBlock.size());

    Input(KeyedSale("0899", "A1500~1700~1900") + KeyedSale("2222", "A1500"));
    s.recordCounter = 0;
    s.endOfBatch = 0;
    s.settleBlock.clear();
    s.recordLength = 38;  // one record per block
    Build();
    EXPECT_EQ("9908", s.expiry);
    EXPECT_EQ("1500", s.firstStored);
    EXPECT_EQ("1700", s.secondStored);
    s.settleBlock.clear();
    Build();
    EXPECT_EQ("1212", s.expiry);
    EXPECT_EQ("1500", s.firstStored);
    EXPECT_EQ("1000", s.secondStored) << "the amount in cents";
}

TEST_F(SettleBuilderTest, AnSxRunOfAListedProcessorSendsEachTransactionToTheAuthorization) {
    Input(KeyedSale("1227", "A") + KeyedSale("1227", "A"));
    s.kindSX = true;
    s.listed = -1;
    G().ProgramChain.clear();
    G().ReviewFlag = -1;
    Build();
    for (int transaction = 1; transaction <= 2; ++transaction) {
        EXPECT_EQ(kAuthorizationQueued, s.builderResult) << transaction;
        EXPECT_EQ("A SF", G().ProgramChain);
        G().ProgramChain.clear();
        G().ExtensionValue3 = "APPROVED 123456";  // the authorization's answer
        G().ExtensionValue3Length = 15;
        s.builderResult = kContinueCall;
        BuildSettlementRecords(s);
        EXPECT_EQ("", s.settleBlock);
    }
    EXPECT_EQ(kBlockReady, s.builderResult) << "the batch has ended";
    EXPECT_EQ("", G().ProgramChain);
}

}  // namespace
}  // namespace zov::testing

namespace zov::testing {
namespace {

TEST_F(SettleBuilderTest, AnSxPassWritesEachTransactionAgainToTheCarryOverFile) {
    SettleModuleState& run = SettleState();
    run = SettleModuleState{};
    run.kindSX = true;
    run.passSlot = 4;
    run.outputBase = (dir / "").string();
    run.sequenceText = "0042";
    G().SettleProcessorLetters[4] = '0';
    G().BatchProcessorCode = '0';
    Write("INP", "\"12-26-2026\"\r\n" + KeyedSale("1227", "A") + KeyedSale("1227", "A"));
    G().ProgramChain.clear();
    SettlementRecords(0);
    EXPECT_EQ(kRecordsQueued, run.queued);
    EXPECT_EQ(0u, G().ProgramChain.find("C SC"));
    std::int32_t rewrite = run.rewriteFile;
    FileClose(rewrite);
    const std::string carried = Read("STL");
    EXPECT_EQ(0u, carried.find("\"12-26-2026\"\r\n\"C1\",\"4111111111111111\"")) << carried;
    EXPECT_EQ(2u, Count(carried, "\"C1\"")) << carried;
    EXPECT_EQ(2u, Count(carried, "\"0042\"")) << "the sequence text in place of the signature";
}

}  // namespace
}  // namespace zov::testing

namespace zov::testing {
namespace {

// The settlement output of an "SX" pass, opened when its transmission starts.
struct SettleSxOutputTest : SettleBuilderTest {
    SettleModuleState* pass = nullptr;
    SettleModuleState& Pass() { return *pass; }
    void Start(char processor, std::int32_t listed) {
        pass = &SettleState();  // the state "I1" set up
        SettleModuleState& run = Pass();
        run = SettleModuleState{};
        run.kind = "SX";
        run.kindSX = true;
        run.listed = listed;
        run.passSlot = 4;
        run.outputBase = (dir / "").string();
        run.settleOutputName = (dir / "OUT").string();
        G().SettleProcessorLetters[4] = processor;
        G().BatchProcessorCode = processor;
        Write("INP", "\"12-26-2026\"\r\n" + KeyedSale("1227", "A"));
        G().ProgramChain.clear();
        SettlementRecords(0);
    }
    std::string OpenName(std::int32_t number) const {
        return number != 0 && FileStream(number) != nullptr ? NumberedFilePath(number) : "";
    }
    void TearDown() override {
        if (pass != nullptr)
            for (std::int32_t* n : {&pass->uploadFile, &pass->rewriteFile})
                if (*n != 0 && FileStream(*n) != nullptr) FileClose(*n);
        SettleBuilderTest::TearDown();
    }
};

TEST_F(SettleSxOutputTest, AnUnlistedProcessorWritesACopyOfTheNamedFileInPlainLines) {
    Write("OUT", "\"A\",\"1\"\n\"B\",\"2\"\r\n");
    Start('0', 0);
    EXPECT_EQ((dir / "TMP").string(), OpenName(Pass().uploadFile));
    EXPECT_EQ("\"A\",\"1\"\r\n\"B\",\"2\"\r\n", Read("TMP"));
    EXPECT_EQ("\"A\",\"1\"\n\"B\",\"2\"\r\n", Read("OUT")) << "replaced only at the close";
    using std::filesystem::perms;
    EXPECT_EQ(perms::none, std::filesystem::status(dir / "TMP").permissions() &
                               (perms::group_all | perms::others_all));
}

TEST_F(SettleSxOutputTest, AListedProcessorAppendsToTheNamedFileItself) {
    Start('o', -1);
    EXPECT_EQ((dir / "OUT").string(), OpenName(Pass().uploadFile));
    EXPECT_TRUE(Exists("OUT"));
    EXPECT_FALSE(Exists("TMP"));
}

TEST_F(SettleSxOutputTest, AHeaderWithAnUploadFileOfItsOwnClosesTheCopyComplete) {
    Write("OUT", "\"A\",\"1\"\r\n");
    Start('9', 0);
    EXPECT_EQ("\"A\",\"1\"\r\n", Read("TMP")) << "the records went to the header's batch file";
    for (std::int32_t n = 1; n <= kMaxFileNumber; ++n)
        EXPECT_NE((dir / "TMP").string(), OpenName(n)) << n;
}

}  // namespace
}  // namespace zov::testing

namespace zov::testing {
namespace {

// What a "9" pass leaves at each return of its record step, and in its files: the same whether
// the restore holds the form tables back or copies them at once.
struct HeldFormTablesTest : SettleUploadTest {
    struct Exit {
        std::array<std::array<Str, 2>, kFormEntries> codes;
        std::array<Str, kFormEntries> labels;
        std::array<std::int32_t, kFormEntries> types, minLengths, maxLengths, editable, rows;
        bool held;
        bool operator==(const Exit&) const = default;
    };
    static std::vector<Exit>& Exits() {
        static std::vector<Exit> exits;
        return exits;
    }
    static SettleRecordFunction& Records() {
        static SettleRecordFunction records = nullptr;
        return records;
    }
    static void Observed(char entry) {
        Records()(entry);
        const auto& g = G();
        Exits().push_back({g.FieldCodes, g.FieldLabels, g.FieldTypes, g.FieldMinLengths,
                           g.FieldMaxLengths, g.FieldEditable, g.FieldRows,
                           g.FormTablesHeld != nullptr});
    }
    struct Run {
        std::string answer, upload;
        std::vector<Exit> exits;
    };
    // uploadName: the upload file instead of the installation's; emptied: a message made empty,
    // so that the empty status a "9" record's answer has reads as that message.
    Run Pass(bool holdOff, const std::string& uploadName, std::int32_t emptied) {
        SettleThrough("9");
        Write("VANDRELC.000", stamp + Sale("1.00", "12-26-2026") + Sale("2.50", "12-26-2026") +
                                  Sale("3.75", "12-26-2026"));
        Answer("I1");
        G().FormTablesHoldOff = holdOff;
        const std::string file = uploadName.empty() ? std::string(MsgText(514)) : uploadName;
        if (!uploadName.empty()) SetMessage(514, uploadName);
        if (emptied != 0) SetMessage(emptied, "");
        Exits().clear();
        Records() = SettleRecordStep();
        SettleRecordStep() = &Observed;
        Run r;
        r.answer = Answer("\"ST\"");
        SettleRecordStep() = Records();
        if (uploadName.empty()) r.upload = Read(file);
        r.exits = Exits();
        return r;
    }
};

TEST_F(HeldFormTablesTest, APassGivesTheSameWithTheTablesHeldOrCopied) {
    // The whole pass; an upload that cannot be written; the first answer the "no answer" of a
    // pass that is sent again, or the refusal that gives it up.
    const std::vector<std::pair<std::string, std::int32_t>> cases = {
        {"", 0}, {"/dev/full", 0}, {"", 104}, {"", 106}};
    for (const auto& [upload, emptied] : cases) {
        SCOPED_TRACE(upload + " " + std::to_string(emptied));
        const Run copied = Pass(true, upload, emptied);
        TearDown();
        SetUp();
        const Run held = Pass(false, upload, emptied);
        TearDown();
        SetUp();
        EXPECT_EQ(copied.answer, held.answer);
        EXPECT_EQ(copied.upload, held.upload);
        ASSERT_FALSE(held.exits.empty());
        EXPECT_EQ(copied.exits.size(), held.exits.size());
        for (std::size_t i = 0; i < held.exits.size() && i < copied.exits.size(); ++i) {
            EXPECT_FALSE(held.exits[i].held) << "exit " << i;
            EXPECT_TRUE(copied.exits[i] == held.exits[i]) << "exit " << i;
        }
    }
}

}  // namespace
}  // namespace zov::testing
