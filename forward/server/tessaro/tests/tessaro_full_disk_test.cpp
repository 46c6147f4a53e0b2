// The server's folder on a small filesystem of its own (a tmpfs in a mount namespace of this
// test's) that fills up part way through a day of purchases and is given room again: whatever is
// answered approved carries a number of its own and has its one completed row; whatever could
// not be kept is answered so.
#include <gtest/gtest.h>
#include <sched.h>
#include <stdlib.h>
#include <sys/mount.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "common/frame.h"
#include "common/wire_message.h"
#include "forward_server/server_child.h"
#include "loopback_client.h"

namespace {

namespace fs = std::filesystem;
using fwd::CTransactionPacket;

constexpr char kReady[] = "Tessaro Server: Processing Transactions";

// Before any thread: a mount namespace of the test's own, so that the tmpfs goes with it.
const bool kOwnMounts = [] {
    if (::geteuid() != 0 || ::unshare(CLONE_NEWNS) != 0) return false;
    return ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
}();

struct Answer {
    std::int32_t status = -1;
    std::string sequence;
};

std::optional<Answer> Purchase(int port, int n) {
    using W = fwd::WireField;
    CTransactionPacket request;
    request.SetMessageType(fwd::kMessageType25);
    request.SetTransactionCode(20);
    request.SetText(W::kMerchantNumber, "999999999911");
    request.SetText(W::kStoreNumber, "0011");
    request.SetText(W::kAccountNumber, "4111111111111111");
    request.SetText(W::kExpirationDate, "1228");
    request.SetText(W::kPurchaseAmount, std::to_string(100 + n));
    request.Serialize();
    testing_support::LoopbackClient link(static_cast<std::uint16_t>(port));
    if (!link.connected() || !link.Send(fwd::BuildFrame(request.GetBuffer()))) return {};
    const auto body = link.ReceiveFrameBody();
    if (!body) return {};
    CTransactionPacket answer;
    answer.ParseBuffer(fwd::UnscrambleBuffer(*body));
    return Answer{answer.GetReturnStatus(), answer.GetSequenceNumber()};
}

// A tmpfs as the temporary folder, so that the server's folder is laid out on it.
class SmallDisk {
  public:
    SmallDisk() {
        std::string pattern = (fs::temp_directory_path() / "tessaro-disk-XXXXXX").string();
        if (!::mkdtemp(pattern.data())) return;
        dir_ = pattern;
        mounted_ = kOwnMounts &&
                   ::mount("tmpfs", dir_.c_str(), "tmpfs", 0, "size=8m,mode=0700") == 0;
        if (mounted_) {
            old_tmp_ = fs::temp_directory_path().string();
            ::setenv("TMPDIR", dir_.c_str(), 1);
        }
    }
    ~SmallDisk() {
        if (mounted_) {
            ::setenv("TMPDIR", old_tmp_.c_str(), 1);
            ::umount2(dir_.c_str(), MNT_DETACH);
        }
        fs::remove_all(dir_);
    }
    bool mounted() const { return mounted_; }
    // Fills it to the last block.
    void Fill() {
        std::ofstream filler(dir_ + "/.filler", std::ios::binary);
        const std::string block(4096, '\0');
        while (filler.write(block.data(), static_cast<std::streamsize>(block.size())) &&
               filler.flush()) {
        }
    }
    void Free() { fs::remove(dir_ + "/.filler"); }

  private:
    std::string dir_, old_tmp_;
    bool mounted_ = false;
};

// Purchases from a few clients at once: every answer, by the purchase's number.
std::map<int, Answer> Purchases(int port, int first, int count) {
    std::map<int, Answer> answers;
    std::mutex mutex;
    std::atomic<int> next{first};
    std::vector<std::thread> clients;
    for (int c = 0; c < 8; ++c)
        clients.emplace_back([&] {
            for (int n; (n = next++) < first + count;) {
                const auto answer = Purchase(port, n);
                std::lock_guard lock(mutex);
                answers[n] = answer.value_or(Answer{});
            }
        });
    for (auto& t : clients) t.join();
    return answers;
}

struct TessaroFullDisk : ::testing::Test {
    SmallDisk disk;
    std::optional<forward_server::ServerChild> server;
    void SetUp() override {
        if (!disk.mounted()) GTEST_SKIP() << "mounting a tmpfs is refused here";
        server.emplace(TESSARO_PROGRAM);
    }
};

TEST_F(TessaroFullDisk, NoSequenceNumberIsAnsweredTwiceAndEveryApprovalHasItsOneRow) {
    ASSERT_TRUE(server->Start(kReady)) << server->Output();
    std::map<int, Answer> answers = Purchases(server->Port(), 0, 5);
    disk.Fill();
    // More than two blocks of numbers while nothing can be written.
    answers.merge(Purchases(server->Port(), 5, 50));
    disk.Free();
    // The database counts as lost since the disk filled: a restart logs on again at once and
    // replays what was kept meanwhile.
    ASSERT_EQ(0, server->Stop()) << server->Output();
    ASSERT_TRUE(server->Start(kReady)) << server->Output();
    answers.merge(Purchases(server->Port(), 55, 5));

    std::map<std::string, int> approved;
    int refused = 0;
    for (const auto& [n, answer] : answers) {
        if (answer.status == 0) {
            EXPECT_EQ(0, approved.count(answer.sequence))
                << "purchase " << n << " was answered with " << answer.sequence << " again";
            approved[answer.sequence] = n;
        } else {
            // Refused: told so, never left without an answer.
            EXPECT_EQ(11, answer.status) << "purchase " << n;
            ++refused;
        }
    }
    EXPECT_GE(approved.size(), 10u) << "before and after the full disk";
    EXPECT_GT(refused, 0) << "a full disk refuses something";
    EXPECT_EQ(0, server->Stop()) << server->Output();
    for (const auto& [sequence, n] : approved)
        EXPECT_EQ("1|0\n", server->Query("select count(*), max(RETURN_STATUS) from YV_TRANSACTION "
                                          "where TESSARO_SEQUENCE_NUMBER = '" +
                                          sequence + "'"))
            << "purchase " << n << " (" << sequence << ")";
}

}  // namespace
