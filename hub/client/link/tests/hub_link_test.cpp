#include "link/hub_link.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "../../../engine/tests/base_fixture.h"
#include "base/engine_state.h"
#include "base/platform.h"
#include "batch/batch_list.h"
#include "batch/open_batches.h"
#include "client_batch.h"
#include "hub_peer.h"
#include "link/hub_locator.h"
#include "net/ui_loop.h"
#include "plugin_builder/assembler.h"
#include "plugin_builder/sample.h"
#include "plugins/plugin_tables.h"
#include "setup/batch.h"
#include "setup/records.h"
#include "setup/setup_file.h"
#include "setup/workstation.h"
#include "shared/hub_record.h"
#include "shared/plugin_file.h"
#include "transaction/transaction.h"
#include "transaction/transaction_record.h"
#include "win32/clock.h"

namespace orlen::testing {
namespace {

const std::string T(1, '\t');
const std::string End(1, '\x1e');

// Keyed batch and transaction layouts, their fields in a fixed order.
constexpr const char* kLayouts = R"(
.resource PpcK 2031 "Batch"
    Text 0 0 0 0x09
    Text 0 0 0 0x3D
    Text 0x0207 0 0 0x09
    Text 0 0 0 0x3D
    Text 0x021E 0 0 0x09
    Text 0 0 0 0x3D
    Text 0x0203 0 0 0x09
    Text 0 0 0 0x3D
    Text 0x0204 0 0 0x09
    End
.end
.resource PpcK 2011 "Transaction"
    Text 0 0 0 0x09
    Text 0 0 0 0x3D
    Text 0x0828 0 0 0x09
    Text 0 0 0 0x3D
    Text 0x081E 0 0 0x09
    Text 0 0 0 0x3D
    Text 0x0801 0 0 0x09
    Text 0 0 0 0x3D
    Text 0x0803 0 0 0x09
    End
.end
)";

std::string BatchRecord(int count, const std::string& total, char direction = 'R') {
    return std::string("Kifa") + direction + "D002031" + T + "BNUM=12" + T + "BNAM=Front~12.TRX" +
           T + "BCIT=" + std::to_string(count) + T + "BCAM=" + total + T + End;
}

std::string TransactionRecord(int n) {
    return "KifaRD002011" + T + "SEQN=" + std::to_string(n) + T + "ITMN=" + std::to_string(n) +
           T + "PANN=4111111111111111" + T + "AMNT=" + std::to_string(n) + ".00" + T + End;
}

// The rules text of a send.
std::string Rule(const std::string& bytes) { return hubpeer::Escape(bytes); }

// Everything the link asks of the program, recorded.
class RecordingProgram : public ClientLinkHost, public HubSocketHost {
  public:
    std::string LinkText(unsigned id) override { return "text " + std::to_string(id); }
    void ShowMessage(const std::string& text) override { messages.push_back(text); }
    bool ReconnectHub() override {
        ++reconnects;
        return false;
    }
    void SetHubRights(bool s, bool b, bool t) override { rights = {s, b, t}; }
    CHubListenSocket* SessionSocket() override { return session; }
    void ForgetSessionSocket() override { session = nullptr; }
    void CloseCurrentDocument() override { ++documentsClosed; }
    void OpenNewBatchDocument() override {
        if (onNewDocument) onNewDocument();
    }
    void BeginViewUpdate() override { ++suspended; }
    void EndViewUpdate() override { --suspended; }
    void RefreshViews() override { ++refreshes; }
    std::uint16_t HubPort() override { return port; }
    void ReportSocketError(int error) override { socketErrors.push_back(error); }

    std::vector<std::string> messages;
    std::vector<int> socketErrors;
    std::vector<bool> rights;
    CHubListenSocket* session = nullptr;
    int reconnects = 0;
    int documentsClosed = 0;
    int suspended = 0;
    int refreshes = 0;
    std::uint16_t port = 0;
    std::function<void()> onNewDocument;
};

// A list that holds its batches in memory, as the client's does.
struct ListedBatches : CBatchList {
    ListedBatches() { indexFile = kNoFile; }
    ~ListedBatches() override { indexFile = -1; }
    bool Load() override { return true; }
    void Close() override {}
    static constexpr int kNoFile = 1 << 20;
};

class HubLinkTest : public EngineTest {
  protected:
    void SetUp() override {
        EngineTest::SetUp();
        // Sockets answer on real time: the loop's waits end on their events, not on the clock.
        win32::clock::use_real();
        E().engineMode = 2;
        FreePluginResources();
        PluginResources().LoadBytes(builder::SamplePlugin());
        const auto layouts = builder::Assemble(kLayouts);
        ASSERT_TRUE(layouts.ok) << layouts.line << ": " << layouts.error;
        PluginResources().LoadBytes(layouts.bytes);
        ASSERT_EQ(SetupFile().Open(SetupFilePath()), 0);
        ASSERT_TRUE(LoadGlobalOptions());
        SetWord(GlobalOptions(), 14, builder::kSampleAgency);
        SetupFile().PutResource(GlobalOptions(), "Opts", kGlobalOptionsId, kGlobalOptionsSize,
                                "Global");
        ASSERT_TRUE(LoadSetup());
        station = LocalWorkStation();
        ASSERT_NE(station, nullptr);
        SetCurrentWorkStation(station);
        SetBatchList(&list);
        batch = std::make_unique<CClientBatch>(station, &list);
        station->SetCurrentBatch(batch.get());
        // File New: a new batch for the station.
        program.onNewDocument = [this] {
            station->SetCurrentBatch(nullptr);
            batch = std::make_unique<CClientBatch>(station, &list);
            station->SetCurrentBatch(batch.get());
        };
        SetClientDownloadStarter([this](bool silent) { downloads.push_back(silent); });
        SetClientLinkHost(&program);
        SetHubSocketHost(&program);
        address.address = htonl(0x7f000001);
    }
    void TearDown() override {
        peer.reset();
        delete program.session;
        net::UiLoop::Main().Poll();  // deletions posted by the sockets
        SetClientLinkHost(nullptr);
        SetHubSocketHost(nullptr);
        SetClientDownloadStarter(nullptr);
        station->SetCurrentBatch(nullptr);
        batch.reset();
        SetBatchList(nullptr);
        SetupFile().Close();
        FreePluginResources();
        EngineTest::TearDown();
    }

    void StartPeer(const std::string& rules) {
        hubpeer::Rules parsed;
        ASSERT_TRUE(hubpeer::ParseRules(rules, parsed));
        peer = std::make_unique<hubpeer::HubPeer>(net::UiLoop::Main(), std::move(parsed));
        ASSERT_EQ(peer->Listen(0), 0);
        program.port = peer->Port();
    }
    bool RunUntil(const std::function<bool()>& done) {
        return net::UiLoop::Main().RunUntil(done, 10000);
    }
    // Runs one download to its end.
    void Download(bool silent = false) {
        auto* socket = new CHubDownloadSocket(address, silent);
        const CHubSocket::Id id = socket->GetId();
        socket->Start();
        ASSERT_TRUE(RunUntil([id] { return CHubSocket::FromId(id) == nullptr; }));
    }
    int Dispatch(const std::string& record) {
        CHubMessageHandler handler(nullptr, station);
        return handler.Dispatch(reinterpret_cast<const Byte*>(record.data()), record.size());
    }
    int Held() const {
        int n = 0;
        for (CTransaction* t = batch->FirstTransaction(); t; t = batch->NextTransaction(t)) ++n;
        return n;
    }

    RecordingProgram program;
    CWorkStation* station = nullptr;
    ListedBatches list;
    std::unique_ptr<CClientBatch> batch;
    std::vector<bool> downloads;
    std::unique_ptr<hubpeer::HubPeer> peer;
    HubAddress address;
};

TEST_F(HubLinkTest, RecordsTheWorkstationIgnoresOrActsOn) {
    const struct {
        std::string record;
        int result;
        int state;  // after the record; 0 unchanged
    } cases[] = {
        {"KifaIA000000" + End, 0, 0},
        {"KifaIA00000", 1, 0},
        {"KifbIA000000" + T + "PING" + End, 1, 0},
        {"kifaia000000" + T + "ping" + End, 0, kSessionLoggedOn},
        {"KifaIB000000" + T + "OPEN" + T + "B" + T + T + End, 1, 0},
        {"KifaID002031" + T + "0" + T + "1" + T + End, 1, 0},
        {"KifaIS002031" + T + "x" + End, 1, 0},
        {"Kifa00001011" + T + "M" + End, 1, 0},
        {"KifaRS002031" + T + "x" + End, 1, 0},
        // Too short for their words.
        {"KifaIA000000" + T + "PIN" + End, 0, 0},
        {"KifaIA000000" + T + "MSG" + End, 0, 0},
        {"KifaIA000000" + T + "SHOUT" + T + End, 0, 0},
    };
    for (const auto& c : cases) {
        program.SetHubSessionState(kSessionLogonSent);
        EXPECT_EQ(Dispatch(c.record), c.result) << hubpeer::Escape(c.record);
        EXPECT_EQ(program.HubSessionState(), c.state ? c.state : kSessionLogonSent)
            << hubpeer::Escape(c.record);
    }
    EXPECT_TRUE(program.messages.empty());
    EXPECT_TRUE(downloads.empty());
}

TEST_F(HubLinkTest, SessionWords) {
    const struct {
        std::string record;
        int result;
        std::vector<std::string> messages;
        int reloads;
        int state;
    } cases[] = {
        {"KifaRA000000" + T + "LOGON" + T + End, 0, {}, 1, kSessionLoggedOn},
        {"KifaIA000000" + T + "OPEN" + End, 0, {}, 1, kSessionLoggedOn},
        {"KifaIA000000" + T + "CLOSE" + End, 0, {}, 1, kSessionLoggedOn},
        {"KifaIA000000" + T + "SETTLE" + End, 0, {}, 1, kSessionLoggedOn},
        {"KifaUA000000" + T + "MSG" + T + "Hello" + T + End, 0, {"Hello"}, 0, kSessionLoggedOn},
        {"KifaIA000000" + T + "LOGOFF" + End, -1, {"text 32003"}, 0, kSessionNone},
    };
    for (const auto& c : cases) {
        program.messages.clear();
        downloads.clear();
        program.SetHubSessionState(kSessionLogonSent);
        EXPECT_EQ(Dispatch(c.record), c.result) << hubpeer::Escape(c.record);
        EXPECT_EQ(program.messages, c.messages) << hubpeer::Escape(c.record);
        EXPECT_EQ(downloads.size(), static_cast<std::size_t>(c.reloads)) << hubpeer::Escape(c.record);
        EXPECT_EQ(program.HubSessionState(), c.state) << hubpeer::Escape(c.record);
    }
    EXPECT_EQ(program.reconnects, 1);

    // A notice is shown, and the document closed, only for a batch with counted items.
    AddToPair(batch->record, kBatchAllItems, 1, 5.0);
    program.messages.clear();
    program.documentsClosed = 0;
    EXPECT_EQ(Dispatch("KifaIA000000" + T + "CLOSE" + End), 0);
    EXPECT_EQ(program.messages, std::vector<std::string>{"text 32001"});
    EXPECT_EQ(program.documentsClosed, 2);  // the notice's and the reload's
}

TEST_F(HubLinkTest, OptionsSetEveryRightAfresh) {
    const struct {
        std::string words;
        std::vector<bool> rights;
    } cases[] = {
        {T + "SETTLEOK" + T + "BATCHESOK" + T + "TRANSOK" + T, {true, true, true}},
        {T + "TRANSOK" + T, {false, false, true}},
        {T + T, {false, false, false}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Dispatch("KifaIA000000" + T + "OPTIONS" + c.words + End), 0);
        EXPECT_EQ(program.rights, c.rights) << hubpeer::Escape(c.words);
    }
}

TEST_F(HubLinkTest, ABatchDeleteMarksTheListedBatch) {
    auto listed = std::make_unique<CBatch>(station, &list);
    const std::string name = "Front~12.TRX";
    listed->record[kBatchName] = static_cast<Byte>(name.size());
    std::memcpy(listed->record + kBatchName + 1, name.data(), name.size());
    ASSERT_TRUE(list.AddCopy(listed.get()));
    EXPECT_EQ(Dispatch("KifaRB000000" + T + "DELETE" + T + "front~12.trx" + End), 0);
    CBatch* found = list.FindByName(P(name));
    ASSERT_NE(found, nullptr);
    std::int16_t state = 0;
    std::memcpy(&state, found->record + kBatchState, sizeof state);
    EXPECT_EQ(state, kBatchStateDelete);
}

TEST_F(HubLinkTest, RepliesAndPushedTransactionsJoinTheBatchOnce) {
    // A reply adds to the totals (the header does not count it yet).
    std::string reply = TransactionRecord(3);
    reply[4] = 'R';
    reply[5] = 'T';
    EXPECT_EQ(Dispatch(reply), 0);
    EXPECT_EQ(Dispatch(reply), 0);
    EXPECT_EQ(Held(), 1);
    EXPECT_EQ(PairCount(batch->record, kBatchAllItems), 1);
    EXPECT_DOUBLE_EQ(PairAmount(batch->record, kBatchAllItems), 3.0);

    std::string pushed = TransactionRecord(4);
    pushed[4] = 'I';
    pushed[5] = 'T';
    EXPECT_EQ(Dispatch(pushed), 0);
    EXPECT_EQ(Held(), 2);
    CTransaction* saved = batch->FindBySequence(4);
    ASSERT_NE(saved, nullptr);
    EXPECT_DOUBLE_EQ(saved->Amount(txn::kTotal), 4.0);
    EXPECT_EQ(saved->recordNumber, 4);
}

TEST_F(HubLinkTest, ABatchOfTheListDownloadIsAddedOnce) {
    CHubMessageHandler handler(nullptr, station);
    const std::string record = BatchRecord(2, "9.00");
    const auto* bytes = reinterpret_cast<const Byte*>(record.data());
    EXPECT_TRUE(handler.AddBatch(bytes, record.size()));
    EXPECT_FALSE(handler.AddBatch(bytes, record.size()));
    ASSERT_EQ(list.Count(), 1);
    CBatch* listed = list.FindByName(P("Front~12.TRX"));
    ASSERT_NE(listed, nullptr);
    EXPECT_EQ(PairCount(listed->record, kBatchAllItems), 2);
    // The station's own batch is untouched.
    EXPECT_EQ(station->CurrentBatch(), batch.get());
    EXPECT_EQ(PairCount(batch->record, kBatchAllItems), 0);
}

TEST_F(HubLinkTest, TheSessionSocketCutsTheStreamAndKeepsReading) {
    const std::string big = BatchRecord(0, "0.00", 'U');
    const std::string longRecord =
        big.substr(0, big.size() - 1) + "PAD=" + std::string(2100 - big.size() - 4, 'p') + End;
    ASSERT_EQ(longRecord.size(), 2100u);
    StartPeer("on KifaIA000000\tLOGON\n"
              "send " + Rule("KifaUA000000" + T + "MSG" + T + "one" + T + End +
                             "KifaUA000000" + T + "MSG" + T + "two" + T + End) + "\n"
              "send " + Rule("KifaUA000000" + T + "MSG" + T + "spl") + "\n"
              "pause 1\n"
              "send " + Rule("it" + T + End) + "\n"
              "send " + Rule(std::string(5000, 'x') + "KifaIA000000" + T + "PING" + End) + "\n"
              "send " + Rule("KifaUA000000" + T + "MSG" + T + "Hello" + T + End) + "\n"
              "send " + Rule(longRecord) + "\n"
              "send " + Rule("KifaUA000000" + T + "MSG" + T + "after" + T + End) + "\n");
    program.session = new CHubListenSocket(address);
    ASSERT_TRUE(program.session->Connect());
    const std::string logon = LogonRecord("Front");
    ASSERT_EQ(program.session->Send(logon.data(), static_cast<int>(logon.size())),
              static_cast<int>(logon.size()));
    ASSERT_TRUE(RunUntil([&] { return program.messages.size() == 5; }));
    EXPECT_EQ(program.messages,
              (std::vector<std::string>{"one", "two", "split", "Hello", "after"}));
    // The long record was read from its start: its batch number came through.
    std::int16_t number = 0;
    std::memcpy(&number, batch->record + kBatchNumber, sizeof number);
    EXPECT_EQ(number, 12);
    EXPECT_EQ(peer->Received(1), std::vector<std::string>{logon});
}

TEST_F(HubLinkTest, ALostSessionReconnectsOnlyWhenLoggedOn) {
    for (const int state : {kSessionLoggedOn, kSessionLogonSent}) {
        StartPeer("on KifaIA000000\tLOGON\nclose\n");
        program.messages.clear();
        program.reconnects = 0;
        program.session = new CHubListenSocket(address);
        const CHubSocket::Id id = program.session->GetId();
        ASSERT_TRUE(program.session->Connect());
        program.SetHubSessionState(state);
        const std::string logon = LogonRecord("Front");
        program.session->Send(logon.data(), static_cast<int>(logon.size()));
        ASSERT_TRUE(RunUntil([&] { return program.session == nullptr; }));
        ASSERT_TRUE(RunUntil([&] { return CHubSocket::FromId(id) == nullptr; }));
        EXPECT_EQ(program.HubSessionState(), kSessionNone);
        if (state == kSessionLoggedOn) {
            EXPECT_EQ(program.messages, std::vector<std::string>{"text 32003"});
            EXPECT_EQ(program.reconnects, 1);
        } else {
            EXPECT_EQ(program.messages, std::vector<std::string>{"text 32000"});
            EXPECT_EQ(program.reconnects, 0);
        }
    }
}

std::string DownloadRules(const std::string& sixToTen) {
    std::string rules = "on KifaID002031\t0\t1\t\nsend " + Rule(BatchRecord(7, "28.00")) + "\n";
    rules += "on KifaID002011\t1\t5\t\n";
    for (int n = 1; n <= 5; ++n) rules += "send " + Rule(TransactionRecord(n)) + "\n";
    rules += "on KifaID002011\t6\t5\t\n" + sixToTen;
    return rules;
}

TEST_F(HubLinkTest, ABatchOfSevenDownloadsInFivesAndCountsItsTotalsOnce) {
    StartPeer(DownloadRules("send " + Rule(TransactionRecord(6)) + "\nsend " +
                            Rule(TransactionRecord(7)) + "\nsend " +
                            Rule("KifaRD002011" + T + "EOF" + End) + "\n"));
    Download();
    const std::string batchRequest = DownloadRecord(kLayoutBatch, 0, 1);
    EXPECT_EQ(peer->Received(1),
              (std::vector<std::string>{batchRequest, DownloadRecord(kLayoutTransaction, 1, 5),
                                        DownloadRecord(kLayoutTransaction, 6, 5), batchRequest}));
    EXPECT_EQ(Held(), 7);
    EXPECT_EQ(PairCount(batch->record, kBatchAllItems), 7);
    EXPECT_DOUBLE_EQ(PairAmount(batch->record, kBatchAllItems), 28.0);
    EXPECT_EQ(program.suspended, 0);
    EXPECT_EQ(program.refreshes, 1);
    EXPECT_TRUE(program.messages.empty());

    // The same batch again adds nothing.
    Download();
    EXPECT_EQ(peer->Connections(), 2);
    EXPECT_EQ(Held(), 7);
    EXPECT_EQ(PairCount(batch->record, kBatchAllItems), 7);
}

TEST_F(HubLinkTest, NotAuthIsSkippedAndNotAllowedOrAnEarlyCloseEndQuietly) {
    StartPeer(DownloadRules("send " + Rule(TransactionRecord(6)) + "\nsend " +
                            Rule("KifaRD002011" + T + "NOTAUTH" + T + End) + "\nsend " +
                            Rule("KifaRD002011" + T + "EOF" + End) + "\n"));
    Download();
    EXPECT_EQ(Held(), 6);
    EXPECT_EQ(peer->Received(1).size(), 4u);

    for (const std::string& ending : {"send " + Rule("KifaRD002031" + T + "NOTALLOWED" + T + End),
                                     std::string("close")}) {
        StartPeer("on KifaID002031\n" + ending + "\n");
        program.refreshes = 0;
        Download();
        EXPECT_EQ(program.suspended, 0) << ending;
        EXPECT_EQ(program.refreshes, 0) << ending;
        EXPECT_TRUE(program.messages.empty()) << ending;
        EXPECT_EQ(peer->Received(1), std::vector<std::string>{DownloadRecord(kLayoutBatch, 0, 1)});
    }
}

TEST_F(HubLinkTest, ASilentDownloadStopsAfterTheHeader) {
    StartPeer(DownloadRules(""));
    Download(true);
    EXPECT_EQ(peer->Received(1), std::vector<std::string>{DownloadRecord(kLayoutBatch, 0, 1)});
    EXPECT_EQ(PairCount(batch->record, kBatchAllItems), 7);
    EXPECT_EQ(Held(), 0);
    EXPECT_EQ(program.refreshes, 1);
    EXPECT_EQ(program.suspended, 0);
}

TEST_F(HubLinkTest, NoHubMeansTheDownloadMessageAndARefusedLogonIsSilent) {
    StartPeer("");
    const std::uint16_t port = peer->Port();
    peer.reset();
    program.port = port;
    Download();
    EXPECT_EQ(program.messages, std::vector<std::string>{"text 32006"});
    EXPECT_TRUE(program.socketErrors.empty());

    CHubListenSocket session(address);
    EXPECT_FALSE(session.Connect());
    EXPECT_TRUE(program.socketErrors.empty());
}

TEST_F(HubLinkTest, TheLocatorResolvesItsHostTextOrStays) {
    HubAddress start;
    start.SetName("Server");
    CHubLocator page(start, 54321);
    EXPECT_EQ(page.statusText, "Server  0.0.0.0");

    page.hostText = "no-such-host.invalid";
    EXPECT_FALSE(page.OnKillActive());
    EXPECT_EQ(program.messages,
              std::vector<std::string>{
                  "WorkStation Name no-such-host.invalid is invalid or unknown. (Error = 11001)"});
    EXPECT_TRUE(page.address == start);

    // A host text is never a format.
    page.hostText = "%s%n.invalid";
    EXPECT_FALSE(page.OnKillActive());
    EXPECT_EQ(program.messages.back(),
              "WorkStation Name %s%n.invalid is invalid or unknown. (Error = 11001)");

    page.hostText = "127.0.0.1";
    page.port = 6000;
    EXPECT_TRUE(page.OnKillActive());
    EXPECT_EQ(page.statusText, "127.0.0.1  127.0.0.1");
    HubAddress applied;
    std::uint16_t port = 0;
    page.Apply(applied, port);
    EXPECT_EQ(applied.address, htonl(0x7f000001));
    EXPECT_EQ(applied.Name(), "127.0.0.1");
    EXPECT_EQ(port, 6000);
}

}  // namespace
}  // namespace orlen::testing
