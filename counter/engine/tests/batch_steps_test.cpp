#include "program/batch_steps.h"

#include <fstream>
#include <sstream>
#include <vector>

#include "code_list_support.h"
#include "config/entry_form.h"
#include "hostmsg/transaction_snapshots.h"
#include "menu_fixture.h"
#include "program/main_program.h"
#include "record/record_line.h"
#include "runtime/str_runtime.h"
#include "sample_installation.h"

namespace zov::testing {
namespace {

struct Sent {
    std::string code;
    std::string field0;
    std::string amount;  // the field of the request's amount
    std::size_t workLines;  // lines of the work file when the record went out
};
std::vector<Sent>* g_sent;
std::string* g_root;
std::string* g_trace;

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

std::size_t Count(const std::string& text, const std::string& part) {
    std::size_t n = 0;
    for (std::size_t p = text.find(part); p != std::string::npos; p = text.find(part, p + 1)) ++n;
    return n;
}

std::size_t LinesOf(const std::string& path) {
    std::ifstream in(path);
    std::size_t n = 0;
    for (std::string line; std::getline(in, line);) ++n;
    return n;
}

// Program "2" or "A" standing in for the road of a single request: the host approves.
void Approve() {
    auto& g = G();
    const std::string amount =
        g.AmountFieldIndex >= 0 ? g.FieldValueArray[static_cast<std::size_t>(g.AmountFieldIndex)]
                                : std::string();
    g_sent->push_back({g.WorkString, g.FieldValueArray[0], amount, LinesOf(*g_root + "BRW")});
    g.HostApproved = -1;
    g.ExtensionValue3 = "APPROVED";
    g.ExtensionValue3Length = 8;
    g.AnswerText = "APPROVED";
}

struct BatchStepsTest : SampleInstallationTest {
    std::string root;  // the installation copy, ending with "/"
    std::vector<Sent> sent;
    std::string trace;
    std::vector<std::pair<char, ChainProgram>> replaced;

    void SetUp() override {
        SampleInstallationTest::SetUp();
        root = dir.string() + "/";
        Request("I1", 128).run();  // an initialised engine: message and set files loaded
        g_sent = &sent;
        g_root = &root;
        g_trace = &trace;
        auto& g = G();
        g.FileDirectory = root;
        g.InstallPrefix = root;
        g.InboundFileName = root + "GROUP.DAT";
        g.DataFileBase = root + "VANDRELL";
        g.ExtensionSep = ".";
        g.BarText = "|";
        g.YesLetter = "Y";
        g.NoLetter = "N";
        g.RequestRun = 1;
        g.EntryScreenFlag = 0;  // no keyboard
        g.SwitchGPos = 0;       // a request of the engine's own screen
        Stand('2', &Approve);
        Stand('A', &Approve);
        Stand('C', [] { *g_trace += "C" + Str(1, static_cast<char>(G().ChainSubCode)); });
        Stand('X', [] {
            *g_trace += "X" + Str(1, static_cast<char>(G().ChainSubCode));
            G().ExtensionValue3 = "OK";
            G().ExtensionValue3Length = 2;
        });
        Stand('1', [] {
            *g_trace += "1" + Str(1, static_cast<char>(G().ChainSubCode));
            G().ProgramChain = "u " + G().ProgramChain;
        });
    }
    void TearDown() override {
        for (auto it = replaced.rbegin(); it != replaced.rend(); ++it)
            SetChainProgram(it->first, it->second);
        SampleInstallationTest::TearDown();
    }
    void Write(const std::string& name, const std::string& bytes) const {
        std::ofstream(root + name, std::ios::binary) << bytes;
    }
    bool Exists(const std::string& name) const { return std::filesystem::exists(root + name); }
    std::string Read(const std::string& name) const {
        std::ifstream in(root + name, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
    void Stand(char letter, ChainProgram program) {
        replaced.emplace_back(letter, SetChainProgram(letter, program));
    }
    // A record line of the group file: code and first field, the rest empty.
    static std::string Line(const std::string& code, const std::string& field0) {
        std::string line = "\"" + code + "\",\"" + field0 + "\"";
        for (int i = 1; i <= 20; ++i) line += ",\"\"";
        return line + "\n";
    }
    static std::string Lines(std::initializer_list<std::pair<const char*, const char*>> records) {
        std::string out;
        for (const auto& r : records) out += Line(r.first, r.second);
        return out;
    }
    void Run(const std::string& request) {
        G().WorkString = request;
        G().ProgramChain = "T ";
        std::int32_t count = 1;
        Str text;
        EngineMain(count, text);
    }
    std::vector<std::string> SentFields() const {
        std::vector<std::string> out;
        for (const auto& s : sent) out.push_back(s.field0);
        return out;
    }
};

TEST_F(BatchStepsTest, TzTakesOnlyTheWholeValidReplyAsAcceptance) {
    struct Case {
        const char* reply;
        std::int32_t length;
        std::int32_t outcome;
    };
    for (const Case c : {Case{"OK   ", 2, 1}, Case{"OK ", 3, 2}, Case{"NO", 2, 2}}) {
        auto& g = G();
        g.ExtensionValue3 = c.reply;
        g.ExtensionValue3Length = c.length;
        g.ChainSubCode = 'Z';
        g.ProgramChain.clear();
        BatchFileSteps();
        EXPECT_EQ(c.outcome, BatchSteps().RecordOutcome) << c.reply << c.length;
        EXPECT_EQ(c.outcome == 1 ? 'Y' : 'N', g.AnswerText[0]) << c.reply << c.length;
        EXPECT_EQ("CETT", g.ProgramChain);
    }
}

TEST_F(BatchStepsTest, RequestTrGoesStraightToTheHostSession) {
    auto& g = G();
    g.WorkString = "TR";
    g.ChainSubCode = ' ';
    g.ProgramChain.clear();
    BatchFileSteps();
    EXPECT_EQ("XYTZ", g.ProgramChain);
}


TEST_F(BatchStepsTest, AFileHostMerchantsRunGoesToTheBatchTransfer) {
    // Processor letters "d" and "l" take the batch as a file: a run starts the transfer, a
    // close fetches the host's replies; other letters go their own ways.
    const struct {
        char letter;
        const char* code;
        const char* chain;
    } cases[] = {
        {'d', "B?", "L0TL"}, {'l', "B?", "L0TL"}, {'d', "Bb", "L4TX"}, {'V', "Bb", "XRTX"}};
    auto& g = G();
    for (const auto& c : cases) {
        g.ProcessorLetter1 = c.letter;
        g.WorkString = c.code;
        g.ChainSubCode = ' ';
        g.ProgramChain.clear();
        BatchFileSteps();
        EXPECT_EQ(c.chain, g.ProgramChain) << c.letter << c.code;
    }
}

TEST_F(BatchStepsTest, TpAnswersOkAsAYes) {
    auto& g = G();
    g.ChainSubCode = 'P';
    g.ProgramChain.clear();
    BatchFileSteps();
    EXPECT_EQ("YOK", g.AnswerText);
    EXPECT_EQ(-1, BatchSteps().RecordOutcome);
    EXPECT_EQ(-1, g.ComposeSwitchP);
}

TEST_F(BatchStepsTest, WithRecordsQueuedAnErrorAnswerTravelsThroughClassA) {
    auto& g = G();
    g.QueuedRecordCount = 1;
    g.ChainSubCode = 'P';
    g.ProgramChain = "u ";
    BatchFileSteps();
    EXPECT_EQ("ABTAu ", g.ProgramChain);
    EXPECT_EQ("YOK", g.AnswerText);
}

TEST_F(BatchStepsTest, EveryRecordIsSentAndOnDiskBeforeTheNext) {
    Write("GROUP.DAT", Lines({{"U1", "one"}, {"U1", "two"}, {"UI", "three"}}));
    Run("BR");
    ASSERT_EQ((std::vector<std::string>{"one", "two", "three"}), SentFields());
    for (std::size_t i = 0; i < sent.size(); ++i) EXPECT_EQ(i, sent[i].workLines) << i;
    EXPECT_EQ("CE1T", trace);
    EXPECT_FALSE(Exists("BRW"));  // a complete run leaves no work file
}

TEST_F(BatchStepsTest, AWorkFileOfTheSameRecordsResumesBehindThem) {
    Write("GROUP.DAT", Lines({{"U1", "one"}, {"U1", "two"}, {"U1", "three"}, {"U1", "four"}}));
    Write("BRW", Lines({{"U1", "one"}, {"U1", "two"}, {"U1", "three"}}));
    Run("BR");
    EXPECT_EQ((std::vector<std::string>{"four"}), SentFields());
    EXPECT_TRUE(boxes.empty());
}

TEST_F(BatchStepsTest, AWorkFileThatDiffersRestartsFromTheFirstRecordWithoutAKeyboard) {
    Write("GROUP.DAT", Lines({{"U1", "one"}, {"U1", "two"}, {"U1", "three"}, {"U1", "four"}}));
    Write("BRW", Lines({{"U1", "one"}, {"U1", "TWO"}, {"U1", "three"}}));
    Run("BR");
    ASSERT_EQ((std::vector<std::string>{"one", "two", "three", "four"}), SentFields());
    EXPECT_EQ(0u, sent[0].workLines);  // the old work file was emptied
}

TEST_F(BatchStepsTest, RecordChecksAnswerAtOnceAndTheRunGoesOn) {
    // "ZZ" is no configured code.
    Write("GROUP.DAT", Lines({{"ZZ", "bad"}, {"U1", "good"}}));
    Run("BR");
    ASSERT_EQ((std::vector<std::string>{"good"}), SentFields());
    EXPECT_EQ(1u, sent[0].workLines);  // the refused record is finished and logged too
}

TEST_F(BatchStepsTest, AnUnknownCodeIsAnsweredInvalidRequest) {
    Write("GROUP.DAT", Lines({{"ZZ", "bad"}}));
    Run("BR");
    EXPECT_TRUE(sent.empty());
    EXPECT_EQ(166, BatchSteps().StepNumber);
    EXPECT_EQ("NINVALID REQUEST", G().AnswerText);
}

TEST_F(BatchStepsTest, AnUpdateThatDoesNotApplyIsAnsweredNotFound) {
    ConfigureCodes({"TU"});
    Write("GROUP.DAT", Lines({{"TU", "nothing"}}));
    Run("BR");
    EXPECT_TRUE(sent.empty());
    EXPECT_EQ("NNOT FOUND", G().AnswerText);
}

TEST_F(BatchStepsTest, AnUpdateThatAppliesIsAnsweredYesWithoutBeingSent) {
    auto& g = G();
    LoadMenus({{"Credit|C|", "Sale|aSC1 SALE,ACT EXP AMT |", "Sign|aSTS SIGN,ACT EXP AMT |",
                "Update|aSTU UPDATE,ACT EXP AMT |"}},
              {{"C1", 0, 1}, {"TS", 0, 2}, {"TU", 0, 3}});
    std::filesystem::create_directories(root + "data");
    std::string stored = "\"12-26-2026\"\r\n\"C1\",\"4111111111111111\",\"1299\",\"1.00\"";
    for (int i = 4; i < 22; ++i) stored += ",\"\"";
    stored += "\r\n\"12-26-2026\",\"10:00:00\",\"APPROVED 123456\",\"A\",\"\",\"\"\r\n";
    for (const char* code : {"TS", "TU"}) {
        // The end of a run reloads the set file: the data files are named anew each time.
        g.DataFileBase = root + "data/VAN";
        g.DataFileLetters = "CD";
        Write("data/VANC.000", stored);
        std::string record = "\"" + std::string(code) + "\",\"4111111111111111\",\"1299\",\"1.00\"";
        for (int i = 4; i <= 21; ++i) record += ",\"\"";
        Write("GROUP.DAT", record + "\n");
        Run("BR");
        EXPECT_TRUE(sent.empty()) << code;
        EXPECT_EQ(std::string("TS") == code ? "YSIGNATURE OK" : "YOK", g.AnswerText) << code;
        EXPECT_EQ(-1, BatchSteps().RecordOutcome) << code;
    }
}

// A "Bt" run sends the group file's records up to the date of its request; the later ones are
// the group file after the run.
TEST_F(BatchStepsTest, ADatedTotalsRunKeepsTheLaterRecordsForALaterRun) {
    auto& g = G();
    LoadMenus({{"Credit|C|", "Sale|aSC1 SALE,ACT EXP AMT cMD |", "Totals|aSBt TOTALS,cMD |"}},
              {{"C1", 0, 1}, {"Bt", 0, 2}});
    auto sale = [](const char* account, const char* date) {
        std::string line = "\"C1\",\"" + std::string(account) + "\",\"2812\",\"1.00\",\"" + date + "\"";
        for (int i = 5; i <= 20; ++i) line += ",\"\"";
        return line + "\n";
    };
    Write("GROUP.DAT", sale("4111111111111111", "12-26-2026") + sale("5500000000000004", "12-28-2026") +
                           sale("4012888888881881", "") + sale("378282246310005", "12-27-2026"));
    g.WorkString = "Bt";
    std::int32_t form = kFormByCode;
    EntryFormRun(form);
    g.FieldValueArray[0] = "12-27-2026";
    const Str group = g.InboundFileName;
    Run("Bt");
    EXPECT_EQ((std::vector<std::string>{"4111111111111111", "4012888888881881", "378282246310005"}),
              SentFields());
    const std::string left = ReadFile(group);
    EXPECT_EQ(1u, Count(left, "\"C1\"")) << left;
    EXPECT_NE(std::string::npos, left.find("\"5500000000000004\",\"2812\",\"1.00\",\"12-28-2026\""))
        << "only the later record is left, as it was";
    EXPECT_FALSE(Exists("VANDRELL.BTW"));

    // Nothing later than the limit: the group file is left empty, not sent again whole.
    sent.clear();
    Write("GROUP.DAT", sale("4111111111111111", "12-26-2026"));
    g.InboundFileName = group;
    g.WorkString = "Bt";
    EntryFormRun(form);
    g.FieldValueArray[0] = "12-27-2026";
    Run("Bt");
    EXPECT_EQ(1u, sent.size());
    EXPECT_EQ("", ReadFile(group));
}

TEST_F(BatchStepsTest, AGsRecordStartsAStoredAnswerPhase) {
    ConfigureCodes({"U1", "GS"});
    Write("GROUP.DAT", Lines({{"U1", "one"}, {"GS", ""}, {"U1", "never"}}));
    Run("BR");
    EXPECT_EQ((std::vector<std::string>{"one"}), SentFields());
    EXPECT_EQ(-1, BatchSteps().ReplayRun);
    EXPECT_EQ(root + "VANDRELLG.000", BatchSteps().StoredAnswerFile);
}

TEST_F(BatchStepsTest, AStoredAnswerPhaseGoesOnOnlyWithApprovedG1RecordsBelowTheLimit) {
    auto& g = G();
    LoadMenus({{"Gift|GV|", "Sale|aSG1 SALE,ACT EXP AMT INV TIP CMx APV |"},
               {"Credit|CV|", "Sale|aSC1 SALE,ACT EXP AMT |"}},
              {{"G1", 0, 1}, {"GS", 0, 1}, {"C1", 1, 1}});
    g.ReplayAmountLimit = "5000";
    auto stored = [](const char* code, const char* amount) {
        std::string line = "\"" + std::string(code) + "\",\"4111111111111111\",\"2812\",\"" + amount + "\"";
        for (int i = 3; i <= 20; ++i) line += ",\"\"";
        return line + "\r\n\"12-26-2026\",\"10:00:00\",\"APPROVED 123456\",\"A\",\"\",\"\"\r\n";
    };
    Write("VANDRELLG.000", "\"12-26-2026\"\r\n" + stored("C1", "10.00") + stored("G1", "90.00") +
                               stored("G1", "10.00"));
    Run("GS");
    // The first two are only logged. The third goes on as the run's own request with the
    // approval code in its seventh field; the card has no host here, which ends the replay.
    std::ifstream work(root + "BRW");
    std::vector<std::string> lines;
    for (std::string line; std::getline(work, line);)
        if (line.rfind("\"12-26-2026\"", 0) != 0) lines.push_back(line);
    ASSERT_EQ(3u, lines.size());
    EXPECT_EQ(0u, lines[0].find("\"C1\","));
    EXPECT_EQ(0u, lines[1].find("\"G1\","));
    EXPECT_EQ(0u, lines[2].find("\"GS\","));
    EXPECT_NE(std::string::npos, lines[2].find(",\"\",\"\",\"123456\","));
    EXPECT_EQ(172, BatchSteps().StepNumber);
}

// A fixed-width table: header, descriptors, terminator, then the records at the header length.
std::string FixedTable(std::uint16_t headerLength, const std::vector<int>& widths,
                       const std::vector<std::string>& records) {
    std::uint16_t recordLength = 2;
    for (int w : widths) recordLength = static_cast<std::uint16_t>(recordLength + w);
    std::string out(32, '\0');
    out[0] = 3;
    out[4] = static_cast<char>(records.size());
    out[8] = static_cast<char>(headerLength & 0xff);
    out[9] = static_cast<char>(headerLength >> 8);
    out[10] = static_cast<char>(recordLength & 0xff);
    out[11] = static_cast<char>(recordLength >> 8);
    for (int w : widths) {
        std::string d(32, '\0');
        d.replace(0, 4, "FLD_");
        d[11] = 'C';
        d[16] = static_cast<char>(w);
        out += d;
    }
    out += '\x0d';
    out.resize(headerLength, '\0');
    for (const auto& r : records) out += r;
    return out;
}

TEST_F(BatchStepsTest, AFixedWidthTableIsReadFromItsHeaderLength) {
    // Header padding after the terminator: the records start where the header says.
    Write("TABLE.DBF", FixedTable(200, {5, 3}, {"U1abc  xy ", "UIdefghz  "}));
    G().WorkString = "BR";
    G().FieldValueArray[0].clear();
    Write("GROUP.DAT", "");
    G().InboundFileName = root + "TABLE.DBF";
    Run("BR");
    ASSERT_EQ(2u, sent.size());
    EXPECT_EQ("U1", sent[0].code);
    EXPECT_EQ("abc", sent[0].field0);
    EXPECT_EQ("defgh", sent[1].field0);
    EXPECT_EQ(2, BatchSteps().FixedFieldWidths[0]);
}

TEST_F(BatchStepsTest, FixedWidthReaderIsChosenByTheFullExtension) {
    Write("TABLE.DB", FixedTable(200, {5, 3}, {"U1abc  xy "}));
    G().InboundFileName = root + "TABLE.DB";
    Run("BR");
    EXPECT_EQ(0, BatchSteps().FixedRecordInput);
    EXPECT_TRUE(sent.empty());
}

TEST_F(BatchStepsTest, DescriptorCountIsCappedAtTwenty) {
    std::vector<int> widths(25, 1);
    std::string records = "U1" + std::string(25, 'a');
    Write("WIDE.DBF", FixedTable(700, widths, {records}).substr(0, 700) + records);
    G().InboundFileName = root + "WIDE.DBF";
    Run("BR");
    EXPECT_EQ(20, BatchSteps().FixedFieldWidths[0]);
}

}  // namespace
}  // namespace zov::testing

namespace zov::testing {
namespace {

TEST_F(BatchStepsTest, CardRecordsGetTheAmountCheckAndGoThroughClassA) {
    auto card = [](const char* code, const char* amount) {
        std::string line = "\"" + std::string(code) + "\",\"4111111111111111\",\"2812\",\"" +
                           std::string(amount) + "\"";
        for (int i = 3; i <= 20; ++i) line += ",\"\"";
        return line + "\n";
    };
    struct Case {
        const char* code;
        const char* amount;
        bool sent;
    };
    // A zero amount passes only on the codes that may carry one.
    for (const Case c : {Case{"C1", "0.00", false}, Case{"C6", "0.00", true},
                         Case{"C1", "1.00", true}, Case{"C1", "-1.00", false}}) {
        sent.clear();
        G().AnswerText.clear();
        Write("GROUP.DAT", card(c.code, c.amount));
        Run("BR");
        ASSERT_EQ(c.sent ? 1u : 0u, sent.size()) << c.code << " " << c.amount;
        if (c.sent) {
            EXPECT_EQ(c.code, sent[0].code);
            EXPECT_EQ(c.amount, sent[0].amount);
        } else {
            EXPECT_EQ("NINVALID REQUEST", G().AnswerText) << c.code << " " << c.amount;
        }
    }
}

TEST_F(BatchStepsTest, ACardRecordWithATildeGoesToTheSlotOfItsLetter) {
    std::vector<std::pair<std::string, std::int32_t>> seen;
    static std::vector<std::pair<std::string, std::int32_t>>* g_seen;
    g_seen = &seen;
    Stand('C', [] {
        if (G().ChainSubCode == 'S') g_seen->emplace_back("CS", G().CardTypeSlot);
    });
    Write("GROUP.DAT", Lines({{"C~", "a"}, {"G~", "b"}, {"X~", "c"}}));
    Run("BR");
    ASSERT_EQ(3u, seen.size());
    EXPECT_EQ((std::pair<std::string, std::int32_t>{"CS", 4}), seen[0]);
    EXPECT_EQ(6, seen[1].second);
    EXPECT_EQ(3, seen[2].second);
}

TEST_F(BatchStepsTest, ThePendingQueueIsPolledBeforeTheNextRecord) {
    auto& g = G();
    // A transaction queued unsent comes back to be sent: the round trip with letter "T".
    Str key = "Q1";
    std::int32_t mode = kQueueUnsent;
    TransactionSaveQueue(key, mode);
    g.QueuedRecordCount = 1;
    g.ChainSubCode = 'N';
    g.ProgramChain = "u ";
    BatchFileSteps();
    EXPECT_EQ("ATTAu ", g.ProgramChain);

    // An empty queue chains nothing: the next record is read at once.
    key.clear();
    mode = kSaveClear;
    TransactionSaveQueue(key, mode);
    Write("GROUP.DAT", Lines({{"U1", "one"}}));
    g.WorkString = "BR";
    g.QueuedRecordCount = 1;
    Run("BR");
    EXPECT_EQ((std::vector<std::string>{"one"}), SentFields());
    EXPECT_EQ(0, g.QueuedRecordCount);
}

TEST_F(BatchStepsTest, UnattendedARequestFileIsReadUnderItsHoldName) {
    static std::vector<std::string>* g_paths;
    std::vector<std::string> paths;
    g_paths = &paths;
    Stand('2', [] {
        g_paths->push_back(G().RequestPath);
        Approve();
    });
    auto& g = G();
    g.HostModeFlag = -1;
    g.RequestPath = root + "R001.REQ";
    Write("R001.REQ", Lines({{"U1", "one"}, {"U1", "two"}}));
    Run("BR");
    EXPECT_EQ((std::vector<std::string>{"one", "two"}), SentFields());
    EXPECT_EQ((std::vector<std::string>{root + "R001.HLD", root + "R001.HLD"}), paths);
    EXPECT_FALSE(Exists("R001.REQ"));

    // A report record of such a run is listed and answered at once, never sent.
    sent.clear();
    g.RequestPath = root + "R002.REQ";
    Write("R002.REQ", Lines({{"RD", ""}}));
    Run("BR");
    EXPECT_TRUE(sent.empty());
    EXPECT_EQ(1, BatchSteps().RecordOutcome);
    EXPECT_EQ("OK", StrLeft(G().ExtensionValue3, G().ExtensionValue3Length));
}

TEST_F(BatchStepsTest, ATotalsRecordRunsTheGroupFileOnceAndIsAnsweredAtTheEnd) {
    ConfigureCodes({"U1", "BT"});
    auto& g = G();
    g.HostModeFlag = -1;
    g.RequestPath = root + "R003.REQ";
    Write("R003.REQ", Lines({{"U1", "first"}, {"BT", ""}, {"U1", "never"}}));
    Write("GROUP.DAT", Lines({{"U1", "a"}, {"BT", ""}, {"U1", "b"}}));
    Run("BR");
    // The group file's own totals record is refused: a totals phase is already running.
    EXPECT_EQ((std::vector<std::string>{"first", "a", "b"}), SentFields());
    EXPECT_EQ(0, BatchSteps().TotalsRun);
    EXPECT_EQ("BT", g.WorkString);
    EXPECT_EQ(MsgText(kMsgBatchTotalsDone), StrLeft(g.ExtensionValue3, g.ExtensionValue3Length));
    EXPECT_FALSE(Exists("R003.REQ"));
    EXPECT_TRUE(Exists("GROUP.DAT")) << "the group file is never put on hold";
}

TEST_F(BatchStepsTest, ACloseWritesTheCaptureHostsCardsAsRequestsAndSendsTheRest) {
    auto& g = G();
    g.AuthProcessorLetters[3] = '9';  // the fourth card type goes to the capture host
    auto card = [](const char* account, const char* amount) {
        std::string line = "\"C1\",\"" + std::string(account) + "\",\"2812\",\"" + amount + "\"";
        for (int i = 3; i <= 20; ++i) line += ",\"\"";
        return line + "\n";
    };
    Write("GROUP.DAT", card("378282246310005", "1.00") + card("4111111111111111", "2.00"));
    Run("Ba");
    ASSERT_EQ(1u, sent.size());
    EXPECT_EQ("4111111111111111", sent[0].field0);
    EXPECT_NE(std::string::npos, trace.find("XS")) << trace;
    EXPECT_EQ(-1, BatchSteps().RecordOutcome);
    const std::string requests = Read("VANDRELL.BAT");
    EXPECT_EQ(0u, requests.find("CRQ")) << requests;
    EXPECT_EQ(requests.find("CRQ"), requests.rfind("CRQ")) << "one capture request";
    // Taken by the host, the close's log becomes the closed copy.
    EXPECT_EQ(2u, LinesOf(root + "SCR"));
    EXPECT_FALSE(Exists("VANDRELL.BRW"));

    // An upload the host refuses leaves the close open, whatever the last record's approval.
    std::filesystem::remove(root + "SCR");
    Stand('X', [] {
        G().ExtensionValue3 = "ERROR";
        G().ExtensionValue3Length = 5;
    });
    Run("Ba");
    EXPECT_EQ(0, BatchSteps().RecordOutcome);
    EXPECT_FALSE(Exists("SCR"));

    // A "Bc" close sends every record and has nothing to upload: it is answered here.
    sent.clear();
    trace.clear();
    Run("Bc");
    EXPECT_EQ(2u, sent.size());
    EXPECT_EQ(std::string::npos, trace.find("XS")) << trace;
    EXPECT_EQ(-1, BatchSteps().RecordOutcome);
}

// A "BA" close: the host session receives the host's capture list ("CTR" lines), and the closed
// copy of the last "Ba" run is walked against it.
TEST_F(BatchStepsTest, ACaptureCloseTakesTheRecordsTheHostHoldsAndKeepsTheRest) {
    auto ctr = [](const char* account, const char* amount) {
        return "CTR" + std::string(23, '-') + account + "/" + amount + "\r\n";
    };
    auto own = [](const char* account, const char* amount) {
        std::string line = "\"C1\",\"\",\"\",\"" + std::string(account) + "\",\"2812\",\"" +
                           amount + "\"";
        for (int i = 5; i <= 20; ++i) line += ",\"\"";
        return line + "\n";
    };
    Write("SCR", own("4111111111111111", "1.00") + own("5500000000000004", "2.00"));
    Write("RCV", ctr("4111111111111111", "00000100") + ctr("6011000000000004", "00000300"));
    Run("BA");
    EXPECT_EQ(0u, trace.find("XR")) << trace;
    EXPECT_TRUE(sent.empty()) << "nothing of a close goes to the host record by record";
    // The record the host holds and the one only the host had are stored with its answer.
    const std::string stored = Read("VANDRELLA.000");
    EXPECT_EQ(1u, Count(stored, "\"4111111111111111\"")) << stored;
    EXPECT_EQ(1u, Count(stored, "\"6011000000000004\"")) << stored;
    EXPECT_EQ(std::string::npos, stored.find("5500000000000004")) << stored;
    // The one the host does not hold stays open for the next close; the list is kept.
    const std::string left = Read("SCR");
    EXPECT_EQ(1u, Count(left, "\"5500000000000004\"")) << left;
    EXPECT_EQ(std::string::npos, left.find("4111111111111111")) << left;
    EXPECT_FALSE(Exists("RCV"));
    EXPECT_TRUE(Exists("RCO"));
    EXPECT_NE(std::string::npos, trace.find("1B")) << "an accepted close lists what is open";

    // A host session that received nothing ends the close and leaves its files.
    trace.clear();
    Stand('X', [] {
        *g_trace += "X" + Str(1, static_cast<char>(G().ChainSubCode));
        G().ExtensionValue3 = MsgText(kMsgBatchNothingReceived);
        G().ExtensionValue3Length = StrLen(G().ExtensionValue3);
    });
    Write("SCR", own("4111111111111111", "1.00"));
    Run("BA");
    EXPECT_EQ(0, BatchSteps().RecordOutcome);
    EXPECT_EQ(own("4111111111111111", "1.00"), Read("SCR"));
    EXPECT_EQ(std::string::npos, trace.find("1B")) << trace;
}

// A "Ba" close asked to go on at once ("IMM"): once the host took the capture requests, the "Bb"
// close fetches the host's list and walks the closed copy against it.
TEST_F(BatchStepsTest, AnImmediateCloseFetchesTheCaptureListAtOnce) {
    auto& g = G();
    // The capture list finds a record by its third field: the account.
    LoadMenus({{"Credit|C|", "Sale|aSC1 SALE,INV EXP ACT AMT |", "Close|aSBa CLOSE,IMM |",
                "Fetch|aSBb FETCH,IMM |"}},
              {{"C1", 0, 1}, {"Ba", 0, 2}, {"Bb", 0, 3}});
    g.AuthProcessorLetters[3] = '9';  // the fourth card type goes to the capture host
    std::string line = "\"C1\",\"INV1\",\"2812\",\"378282246310005\",\"1.00\"";
    for (int i = 4; i <= 20; ++i) line += ",\"\"";
    Write("GROUP.DAT", line + "\n");
    // The host holds the transaction under its account (a "CTR" line).
    Write("RCV", "CTR" + std::string(23, '-') + "378282246310005/00000100\r\n");
    g.WorkString = "Ba";
    std::int32_t form = kFormByCode;
    EntryFormRun(form);
    g.FieldValueArray[0] = "Y";
    Run("Ba");
    EXPECT_TRUE(sent.empty());
    EXPECT_NE(std::string::npos, trace.find("XS")) << trace;
    EXPECT_NE(std::string::npos, trace.find("XR")) << "the Bb close followed: " << trace;
    EXPECT_LT(trace.find("XS"), trace.find("XR")) << trace;
    // The capture request's record was taken from the list into its data file.
    const std::string stored = Read("VANDRELLA.000");
    EXPECT_EQ(1u, Count(stored, "\"378282246310005\"")) << stored;
    EXPECT_NE(std::string::npos, stored.find("\"INV1\"")) << "the own record, not a new one";
    EXPECT_TRUE(Exists("RCO"));
    EXPECT_EQ("", Read("SCR")) << "nothing is left open";
}

// An instalment file: records of 21 fields, the plan in fields 7 to 10 (payments planned, start,
// frequency, payments made).
TEST_F(BatchStepsTest, ADueInstalmentGoesOutAsASaleAndIsCountedInTheResultFile) {
    auto& g = G();
    g.TodayText = "12-26-2026";
    // The sale's amount is its fifth field, so its sixth field after the amount is the count.
    LoadMenus({{"Credit|C|", "Sale|aSC1 SALE,ACT EXP INV TAX AMT |",
                "Recurring|aSR1 RECURRING,ACT EXP INV TAX AMT |"}},
              {{"C1", 0, 1}, {"R1", 0, 2}});
    Stand('S', [] { *g_trace += "S"; });
    auto plan = [](const char* invoice, const char* made) {
        std::vector<std::string> f(21);
        f[0] = "4111111111111111";
        f[1] = "2812";
        f[2] = invoice;
        f[4] = "25.00";
        f[7] = "12";
        f[8] = "08/26/26";
        f[9] = "M";
        f[10] = made;
        std::string line = "\"R1\"";
        for (const auto& v : f) line += ",\"" + v + "\"";
        return line + "\r\n";
    };
    const std::string notDue = plan("INV2", "4");
    Write("VANDRELLY.INS", plan("INV1", "3") + notDue);
    Write("TRI", plan("OLD", "1"));  // left by an earlier run that never finished
    Run("IA");

    ASSERT_EQ(1u, sent.size());
    EXPECT_EQ("C1", sent[0].code);
    EXPECT_EQ("25.00", sent[0].amount);
    const std::string after = Read("VANDRELLY.INS");
    std::string counted = plan("INV1", "3");
    counted.replace(counted.find(",\"3\",\"\""), 7, ",\" 4\",\"12-26-2026\"");
    EXPECT_EQ(counted + notDue, after);
    EXPECT_FALSE(Exists("TRI"));
    EXPECT_FALSE(Exists("BRW"));
}

}  // namespace
}  // namespace zov::testing
