// The server killed at moments drawn from a fixed seed while 64 clients keep sending purchases,
// while its PostgreSQL database is away and part way through the start-up replay of what was
// kept meanwhile: whatever was answered is logged once, whatever was kept is replayed once, and
// the card numbers kept meanwhile are sealed.
#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "common/frame.h"
#include "common/odbc_connection.h"
#include "common/wire_message.h"
#include "config/server_configuration.h"
#include "forward_server/server_child.h"
#include "loopback_client.h"
#include "pgsql/pg_server.h"
#include "txdb/tables.h"

namespace {

namespace fs = std::filesystem;
using fwd::CTransactionPacket;

constexpr char kReady[] = "Tessaro Server: Processing Transactions";
constexpr int kClients = 64, kLoadKills = 2, kPurchasesWhileAway = 2;
// Answers come about five a second, one posport carrying them all.
constexpr std::size_t kMostAnswers = 15;

// One purchase on a connection of its own: its sequence number when answered with status 0.
std::optional<std::string> Purchase(int port, int client) {
    using W = fwd::WireField;
    CTransactionPacket request;
    request.SetMessageType(fwd::kMessageType25);
    request.SetTransactionCode(20);
    request.SetText(W::kMerchantNumber, "999999999911");
    request.SetText(W::kStoreNumber, "0011");
    request.SetText(W::kAccountNumber, client % 2 ? "4111111111111111" : "4111111111111134");
    request.SetText(W::kExpirationDate, "1228");
    request.SetText(W::kPurchaseAmount, std::to_string(100 + client));
    request.Serialize();
    testing_support::LoopbackClient link(static_cast<std::uint16_t>(port));
    if (!link.connected() || !link.Send(fwd::BuildFrame(request.GetBuffer()))) return {};
    const auto body = link.ReceiveFrameBody();
    if (!body) return {};
    CTransactionPacket answer;
    answer.ParseBuffer(fwd::UnscrambleBuffer(*body));
    if (answer.GetReturnStatus() != 0) return {};
    return answer.GetSequenceNumber();
}

// The clients: each sends while the gate is open and it has a turn; a turn of -1 is unlimited.
class Clients {
  public:
    explicit Clients(int port) {
        for (int c = 0; c < kClients; ++c)
            threads_.emplace_back([this, port, c] {
                for (;;) {
                    {
                        std::unique_lock lock(mutex_);
                        changed_.wait(lock, [&] { return done_ || (open_ && turns_ != 0); });
                        if (done_) return;
                        if (turns_ > 0) --turns_;
                        ++sending_;
                    }
                    const auto sequence = Purchase(port, c);
                    std::lock_guard lock(mutex_);
                    --sending_;
                    if (sequence) answered_.push_back(*sequence);
                    changed_.notify_all();
                }
            });
    }
    ~Clients() {
        {
            std::lock_guard lock(mutex_);
            done_ = true;
            changed_.notify_all();
        }
        for (auto& t : threads_) t.join();
    }
    void Open(int turns = -1) {
        std::lock_guard lock(mutex_);
        open_ = true;
        turns_ = turns;
        changed_.notify_all();
    }
    // Closes the gate and waits for the purchases on their way.
    void Close() {
        std::unique_lock lock(mutex_);
        open_ = false;
        changed_.wait(lock, [&] { return sending_ == 0; });
    }
    // Waits until the limited turns are used and answered.
    void Drain() {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [&] { return turns_ == 0 && sending_ == 0; });
        open_ = false;
    }
    // Waits until this many purchases in all were answered.
    bool WaitAnswered(std::size_t count) {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, std::chrono::seconds(120),
                                 [&] { return answered_.size() >= count; });
    }
    std::size_t Answered() {
        std::lock_guard lock(mutex_);
        return answered_.size();
    }
    std::vector<std::string> All() {
        std::lock_guard lock(mutex_);
        return answered_;
    }

  private:
    std::mutex mutex_;
    std::condition_variable changed_;
    bool open_ = false, done_ = false;
    int turns_ = 0, sending_ = 0;
    std::vector<std::string> answered_;
    std::vector<std::thread> threads_;
};

std::map<std::string, std::string> Rows(const std::string& sql) {
    std::map<std::string, std::string> rows;
    fwd::CODBCConnection connection(fwd::WrapperVariant::kUtility);
    if (connection.Connect("TessaroPG", "tessaro", "wendaro") != 0) return rows;
    auto statement = connection.NewStatement();
    std::string key, value;
    if (statement->Execute(sql) != 0) return rows;
    while (statement->Fetch() == 0) {
        statement->GetColumnText(1, key);
        statement->GetColumnText(2, value);
        rows[key] += value;
    }
    return rows;
}

// The replay's progress: how many kept statements are done, 0 when none are recorded.
long Replayed(const fs::path& progress) {
    std::ifstream in(progress);
    long done = 0;
    return in >> done ? done : 0;
}

long Lines(const fs::path& file) {
    std::ifstream in(file);
    long n = 0;
    for (std::string line; std::getline(in, line);) ++n;
    return n;
}

TEST(TessaroKilled, NoAnsweredPurchaseIsLostOrDoubledAndNothingIsLeftToReplay) {
    forward_server::ServerChild server{TESSARO_PROGRAM};
    // A name of its own: the driver manager keeps what it read of the child's SQLite "TessaroDB"
    // for a while.
    pgsql::PgServer database;
    ASSERT_TRUE(database.Start("tessaro", "wendaro", "TessaroPG")) << database.Error();
    fwd::CServerConfiguration().SetDatasourceName("TessaroPG");
    {
        fwd::CODBCConnection connection(fwd::WrapperVariant::kUtility);
        ASSERT_EQ(0, connection.Connect("TessaroPG", "tessaro", "wendaro"));
        ASSERT_TRUE(fwd::CreateTessaroTables(connection));
    }
    const fs::path kept = fs::path(server.Folder()) / "yv_dberr.log";
    const fs::path progress = fs::path(server.Folder()) / "yvrecover.dat";
    Clients clients(server.Port());
    std::mt19937 draw(73);
    // Killed while purchases are queued, logged and answered; the moment is a count of answers.
    const auto kill_under_load = [&] {
        ASSERT_TRUE(server.Start(kReady)) << server.Output();
        const std::size_t before = clients.Answered();
        clients.Open();
        ASSERT_TRUE(clients.WaitAnswered(
            before + std::uniform_int_distribution<std::size_t>(1, kMostAnswers)(draw)));
        server.Kill();
        clients.Close();
    };
    for (int kill = 0; kill < kLoadKills; ++kill) {
        kill_under_load();
        if (HasFatalFailure()) return;
    }

    // The database goes away under a few purchases of an idle server, so that only they are
    // kept; the kill comes before it is back.
    ASSERT_TRUE(server.Start(kReady)) << server.Output();
    database.Stop();
    const std::size_t before_loss = clients.Answered();
    clients.Open(kPurchasesWhileAway);
    clients.Drain();
    server.Kill();
    ASSERT_GT(clients.Answered(), before_loss);
    const long kept_lines = Lines(kept);
    // Owner-only, and no card number in clear: no 13 digits of either test card.
    EXPECT_EQ(fs::perms::owner_read | fs::perms::owner_write, fs::status(kept).permissions());
    {
        std::ifstream in(kept);
        const std::string text{std::istreambuf_iterator<char>(in), {}};
        for (const std::string card : {"4111111111111111", "4111111111111134"})
            for (std::size_t at = 0; at + 13 <= card.size(); ++at)
                EXPECT_EQ(std::string::npos, text.find(card.substr(at, 13))) << text;
    }
    // More than one, so that the replay below is still a second from its end when it is killed.
    ASSERT_GE(kept_lines, 2) << server.Events();

    // The start-up replays them a second apart and is killed once the first is done.
    ASSERT_TRUE(database.Restart()) << database.Error();
    ASSERT_TRUE(server.Start(""));
    ASSERT_TRUE(server.WaitForFiles([&] { return Replayed(progress) >= 1; })) << server.Output();
    server.Kill();
    ASSERT_TRUE(fs::exists(kept));
    const long done = Replayed(progress);
    ASSERT_LT(done, kept_lines);
    EXPECT_EQ(std::string::npos, server.Output().find(kReady));
    // As if the kill had come between the last statement done and its record: the next start
    // runs it again, and it must not be stored twice.
    std::ofstream(progress) << done - 1;

    // The next start resumes the replay before it takes purchases, and is killed under them.
    kill_under_load();
    if (HasFatalFailure()) return;
    EXPECT_FALSE(fs::exists(kept)) << server.Events();

    // The last start is stopped as an operator stops it.
    ASSERT_TRUE(server.Start(kReady)) << server.Output();
    EXPECT_EQ(0, server.Stop()) << server.Output();
    EXPECT_FALSE(fs::exists(kept)) << server.Events();

    const auto answered = clients.All();
    ASSERT_GT(answered.size(), std::size_t{kLoadKills});
    const auto rows = Rows("select TESSARO_SEQUENCE_NUMBER, RETURN_STATUS from YV_TRANSACTION");
    const auto counts = Rows("select TESSARO_SEQUENCE_NUMBER, count(*) from YV_TRANSACTION "
                             "group by TESSARO_SEQUENCE_NUMBER having count(*) > 1");
    EXPECT_TRUE(counts.empty()) << counts.begin()->first;
    // The sealed numbers were opened for their replay.
    const auto cards = Rows("select ACCOUNT_NUMBER, count(*) from YV_TRANSACTION group by 1");
    for (const auto& [card, count] : cards)
        EXPECT_TRUE(card == "4111111111111111" || card == "4111111111111134") << card;
    for (const auto& sequence : answered) {
        const auto row = rows.find(sequence);
        ASSERT_NE(rows.end(), row) << sequence;
        EXPECT_EQ("0", row->second) << sequence;
    }
}

}  // namespace
