// The server killed at moments drawn from a fixed seed while 64 clients keep sending purchases,
// its database a PostgreSQL server that is stopped now and then: whatever was answered is logged
// once, whatever was kept for the replay is replayed once.
#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <filesystem>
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
constexpr int kClients = 64, kKills = 10;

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
    void WaitAnswered(std::size_t count) {
        std::unique_lock lock(mutex_);
        changed_.wait_for(lock, std::chrono::seconds(60), [&] { return answered_.size() >= count; });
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
    Clients clients(server.Port());
    std::mt19937 draw(73);
    bool replay_due = false;
    for (int kill = 0; kill < kKills; ++kill) {
        const int moment_ms = std::uniform_int_distribution<int>(20, 600)(draw);
        if (replay_due) {
            // Kept statements from a kill while the database was away: the start-up replays them
            // a second apart, and is killed part way.
            ASSERT_TRUE(database.Restart()) << database.Error();
            ASSERT_TRUE(fs::exists(kept));
            ASSERT_TRUE(server.Start(""));
            ASSERT_FALSE(server.WaitForOutput(kReady, 1500 + moment_ms)) << server.Output();
            server.Kill();
            replay_due = false;
            continue;
        }
        ASSERT_TRUE(server.Start(kReady)) << server.Output();
        const std::size_t before = clients.Answered();
        clients.Open();
        clients.WaitAnswered(before + 1 + std::size_t(moment_ms) / 10);
        if (std::bernoulli_distribution(0.4)(draw)) {
            // The database goes away under a few purchases; the kill comes before it is back.
            clients.Close();
            database.Stop();
            clients.Open(3);
            clients.Drain();
            replay_due = true;
        }
        server.Kill();
        clients.Close();
    }
    // The last start replays what is left and is stopped as an operator stops it.
    ASSERT_TRUE(database.Restart()) << database.Error();
    ASSERT_TRUE(server.Start(kReady, {"-debug"}, 120000)) << server.Output();
    EXPECT_EQ(0, server.Stop()) << server.Output();
    EXPECT_FALSE(fs::exists(kept)) << server.Events();

    const auto answered = clients.All();
    ASSERT_GT(answered.size(), std::size_t{kKills});
    const auto rows = Rows("select TESSARO_SEQUENCE_NUMBER, RETURN_STATUS from YV_TRANSACTION");
    const auto counts = Rows("select TESSARO_SEQUENCE_NUMBER, count(*) from YV_TRANSACTION "
                             "group by TESSARO_SEQUENCE_NUMBER having count(*) > 1");
    EXPECT_TRUE(counts.empty()) << counts.begin()->first;
    for (const auto& sequence : answered) {
        const auto row = rows.find(sequence);
        ASSERT_NE(rows.end(), row) << sequence;
        EXPECT_EQ("0", row->second) << sequence;
    }
}

}  // namespace
