#include "shared/dde_server.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include "net/ui_loop.h"
#include "shared/hub_dde_server.h"

namespace orlen {
namespace {

using dde::Conversation;

// The work topics answer which one was asked, so the dispatch shows.
class EchoServer : public CDdeServer {
  public:
    EchoServer() : CDdeServer(Build::kClient, "") {}

  protected:
    DdeAnswer GetBatches(dde::Hconv, const std::string& r) override { return Say("batches", r); }
    DdeAnswer GetBatch(dde::Hconv, const std::string& r) override { return Say("batch", r); }
    DdeAnswer AuthorizeTransaction(dde::Hconv, const std::string& r) override {
        return Say("authorize", r);
    }
    DdeAnswer Settle(dde::Hconv, const std::string& r) override { return Say("settle", r); }

  private:
    static DdeAnswer Say(const char* topic, const std::string& request) {
        return DdeAnswer::Text(std::string(topic) + ":" + request);
    }
};

// Holds each authorization until the test answers it; downloads reply once per item.
class FakeMessageServer : public DdeMessageServer {
  public:
    int SendBatches(const std::shared_ptr<DdeHubRequest>& request) override {
        for (int n = 1; n <= 3; ++n) {
            const std::string reply = "KifaRB002031\t" + std::to_string(n) + "\x1e";
            request->reply(*request, reply.data(), int(reply.size()));
        }
        return 0;
    }
    int SendTransactions(const std::shared_ptr<DdeHubRequest>&) override { return 1; }
    void Authorize(const std::shared_ptr<DdeHubRequest>& request) override {
        held.push_back(request);
    }
    bool Store(const std::shared_ptr<DdeHubRequest>& request) override {
        if (request->text.find("FAIL") != std::string::npos) return false;
        held.push_back(request);
        return true;
    }
    void Settle(const std::shared_ptr<DdeHubRequest>& request) override {
        const std::string reply = "KifaRS001031\tOK\x1e";
        request->reply(*request, reply.data(), int(reply.size()));
    }
    std::vector<std::shared_ptr<DdeHubRequest>> held;
};

class DdeServerTest : public ::testing::Test {
  protected:
    void SetUp() override {
        char pattern[] = "/tmp/dde-server-XXXXXX";
        folder_ = ::mkdtemp(pattern);
        dde::set_name_folder(folder_);
    }
    void TearDown() override {
        dde::set_name_folder("");
        std::filesystem::remove_all(folder_);
    }
    // The requester runs on a thread of its own while this thread is the server's.
    void Requester(const std::function<void()>& work, const std::function<void()>& meanwhile = {}) {
        std::atomic<bool> done{false};
        std::thread client([&] {
            work();
            done = true;
        });
        net::UiLoop::Main().RunUntil([&] {
            if (meanwhile) meanwhile();
            return done.load();
        });
        client.join();
    }
    static std::optional<std::string> Ask(std::string_view topic, std::string_view item,
                                          unsigned format = dde::kCfText) {
        auto conversation = Conversation::Connect("Orlenta", topic, nullptr);
        if (conversation == nullptr) return "(refused)";
        return conversation->Request(item, format);
    }
    static std::string Z(std::string text) { return text + '\0'; }

    std::string folder_;
};

TEST_F(DdeServerTest, SystemTopicAndDispatchOfTheClientBuild) {
    EchoServer server;
    ASSERT_TRUE(server.Start());
    struct Case {
        const char* topic;
        const char* item;
        std::optional<std::string> answer;
    } cases[] = {
        {"System", "Status", Z("Ready")},
        {"system", "formats", Z("TEXT")},
        {"SYSTEM", "SysItems", Z("Topics\tSysItems\tStatus\tFormats\tHelp")},
        {"System", "Topics", Z("System\tGetBatches\tGetBatch\t\tAuthorizeTransaction\t")},
        {"System", "Nothing", std::nullopt},
        {"Nonsense", "Status", std::nullopt},
        {"GetBatches", "KifaIB002031\t1\x1e", Z("batches:KifaIB002031\t1\x1e")},
        {"getbatch", "x", Z("batch:x")},
        {"AuthorizeTransaction", "y", Z("authorize:y")},
        {"SETTLE", "z", Z("settle:z")},
        {"StoreTransaction", "w", std::nullopt},
    };
    Requester([&] {
        for (const Case& c : cases) EXPECT_EQ(Ask(c.topic, c.item), c.answer) << c.topic << c.item;
        EXPECT_EQ(Ask("System", "Status", 13), std::nullopt) << "only CF_TEXT";
        const auto help = Ask("System", "Help");
        ASSERT_TRUE(help);
        EXPECT_EQ(help->find("StoreTransaction"), std::string::npos);
        EXPECT_NE(help->find("Status: Get server status: 'Ready' or 'Busy'.\r\n"),
                  std::string::npos);
    });
}

TEST_F(DdeServerTest, ConnectTakesOnlyTheWindowsAnsiContext) {
    EchoServer server;
    ASSERT_TRUE(server.Start());
    Requester([&] {
        dde::ConvContext context;
        EXPECT_NE(Conversation::Connect("Orlenta", "Anything at all", &context), nullptr);
        EXPECT_NE(Conversation::Connect("Orlenta", "System", nullptr), nullptr);
        for (auto change : {+[](dde::ConvContext& c) { c.codePage = 1252; },
                            +[](dde::ConvContext& c) { c.flags = 1; },
                            +[](dde::ConvContext& c) { c.security = 1; }}) {
            dde::ConvContext other;
            change(other);
            EXPECT_EQ(Conversation::Connect("Orlenta", "System", &other), nullptr);
        }
    });
}

TEST_F(DdeServerTest, HubBuildHandsOffAndBlocksEachAuthorizationUntilItsOwnReply) {
    FakeMessageServer messages;
    CHubDdeServer server(messages, "");
    ASSERT_TRUE(server.Start());
    Requester([&] {
        EXPECT_EQ(Ask("System", "Topics"),
                  Z("System\tGetBatches\tGetBatch\t\tAuthorizeTransaction\tStoreTransaction"));
        const auto help = Ask("System", "Help");
        ASSERT_TRUE(help);
        EXPECT_NE(help->find("AuthorizeTransaction: Authorize a transaction.\r\n"
                             "StoreTransaction: Store a transaction.\r\n\r\n"
                             "The supported System items are:"),
                  std::string::npos);
        EXPECT_EQ(Ask("GetBatches", "KifaIB002031\t1\t3\x1e"), Z("KifaRB002031\t3\x1e"))
            << "the last of three replies";
        EXPECT_EQ(Ask("GetBatch", "KifaID002031\t1\x1e"), Z(""));
        EXPECT_EQ(Ask("StoreTransaction", "KifaIT002011\tFAIL\x1e"), std::nullopt);
        EXPECT_EQ(Ask("Settle", "KifaIS001031\t\x1e"), Z("KifaRS001031\tOK\x1e"))
            << "a reply given within the hand-off";
    });

    // Two authorizations and a stored transaction held at once; the last is answered first, each
    // with its own reply.
    std::optional<std::string> first, second;
    std::atomic<int> answered{0};
    Requester(
        [&] {
            std::thread other([&] {
                second = Ask("AuthorizeTransaction", "KifaIT002011\tSEQN=2\x1e");
                ++answered;
            });
            std::thread stored([&] {
                EXPECT_EQ(Ask("StoreTransaction", "KifaIT002011\tSEQN=3\x1e"),
                          Z("KifaRT002011\tSEQN=3\tAPPROVED\x1e"));
                ++answered;
            });
            first = Ask("AuthorizeTransaction", "KifaIT002011\tSEQN=1\x1e");
            ++answered;
            other.join();
            stored.join();
        },
        [&] {
            if (messages.held.size() < 3) return;
            EXPECT_EQ(answered.load(), 0) << "answered before the message server replied";
            for (auto at = messages.held.rbegin(); at != messages.held.rend(); ++at) {
                const std::string reply =
                    "KifaRT002011\t" + (*at)->text.substr(13, 6) + "\tAPPROVED\x1e";
                (*at)->reply(**at, reply.data(), int(reply.size()));
            }
            messages.held.clear();
        });
    EXPECT_EQ(first, Z("KifaRT002011\tSEQN=1\tAPPROVED\x1e"));
    EXPECT_EQ(second, Z("KifaRT002011\tSEQN=2\tAPPROVED\x1e"));
}

}  // namespace
}  // namespace orlen
