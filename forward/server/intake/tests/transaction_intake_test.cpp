#include "intake/transaction_intake.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>

#include "intake/fixed_form.h"
#include "loopback_client.h"
#include "net/loop.h"
#include "net/socket.h"
#include "record/transaction_types.h"

namespace {

using fwd::Bytes;
using testing_support::LoopbackClient;

struct Numbers : fwd::SequenceSource {
    int next = 1;
    bool exhausted = false;
    std::string Next() override {
        if (exhausted) return {};
        return "001" + std::to_string(1000000000 + next++).substr(1);
    }
};

struct Link : fwd::CarrierDevice {
    int GetPosportId() const override { return 0; }
    bool GetStoreIndex(long, std::string& index) const override {
        index = "000";
        return true;
    }
    int NextDraftId() override { return 1; }
};

// The server around the intake, as the intake sees it; read by the test under its lock.
struct Host : fwd::IntakeHost {
    Numbers numbers;
    fwd::RecordContext context{&numbers, nullptr};
    Link link;
    std::int32_t port = 0, security = 0;
    bool connected = true, has_device = true;

    struct Logged {
        int code, state;
        std::string address;
    };
    struct Message {
        std::uint32_t id;
        std::string location;
    };
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<std::unique_ptr<fwd::CTransactionRecord>> queued;
    std::vector<Logged> logged;
    std::vector<Message> messages;

    fwd::RecordContext& Records() override { return context; }
    std::int32_t GetTransactionPort() override { return port; }
    std::int32_t GetSecurity() override { return security; }
    bool DatabaseConnected() override { return connected; }
    fwd::CarrierDevice* ChoosePosportDevice(fwd::CTransactionRecord&) override {
        return has_device ? &link : nullptr;
    }
    void QueueTransaction(fwd::CarrierDevice&,
                          std::unique_ptr<fwd::CTransactionRecord> record) override {
        std::lock_guard lock(mutex);
        queued.push_back(std::move(record));
        changed.notify_all();
    }
    int LogTransaction(fwd::CTransactionRecord& record) override {
        std::lock_guard lock(mutex);
        logged.push_back({record.GetTransactionCode(), record.GetState(), record.SourceIPAddress});
        changed.notify_all();
        return 0;
    }
    void LogMessage(std::uint32_t id, std::string_view location, int type,
                    const std::vector<std::string>&) override {
        EXPECT_EQ(type, 1);
        std::lock_guard lock(mutex);
        messages.push_back({id, std::string(location)});
        changed.notify_all();
    }

    template <typename Predicate>
    bool WaitFor(Predicate holds) {
        std::unique_lock lock(mutex);
        return changed.wait_for(lock, std::chrono::seconds(10), holds);
    }
    bool WaitMessage(std::uint32_t id, std::string_view location) {
        return WaitFor([&] {
            for (const Message& m : messages)
                if (m.id == id && m.location == location) return true;
            return false;
        });
    }
};

Bytes Request(std::int32_t type, std::int32_t code,
              const std::function<void(fwd::CTransactionMessage&)>& fill = {}) {
    fwd::CTransactionPacket packet;
    packet.SetMessageType(type);
    packet.SetTransactionCode(code);
    if (fill) fill(packet);
    packet.Serialize();
    return packet.GetBuffer();
}

void Purchase(fwd::CTransactionMessage& m) {
    m.SetMerchantNumber("999999999911");
    m.SetStoreNumber("0011");
    m.SetAccountNumber("4111111111111134");
    m.SetExpirationDate("1228");
    m.SetPurchaseAmount("1234");
}

struct Intake : ::testing::Test {
    net::Loop loop;
    Host host;
    std::unique_ptr<fwd::PSource> source;

    void SetUp() override {
        loop.Call([&] {
            net::Acceptor probe(loop);
            probe.Listen("0", 1);
            host.port = probe.LocalPort();
        });
        loop.Call([&] {
            source = std::make_unique<fwd::PSource>(loop, host);
            ASSERT_EQ(source->Initialize(), 2);
        });
    }
    void TearDown() override {
        loop.Call([&] {
            source.reset();
            host.queued.clear();
        });
    }
    std::unique_ptr<LoopbackClient> Client() {
        auto client = std::make_unique<LoopbackClient>(static_cast<std::uint16_t>(host.port));
        EXPECT_TRUE(client->connected());
        return client;
    }
    static bool Send(LoopbackClient& client, const Bytes& body) {
        return client.Send(fwd::BuildFrame(body));
    }
    static std::optional<Bytes> ReplyBody(LoopbackClient& client) {
        auto body = client.ReceiveFrameBody();
        if (!body) return std::nullopt;
        return fwd::UnscrambleBuffer(*body);
    }
    static std::optional<fwd::CTransactionMessage> Reply(LoopbackClient& client) {
        auto body = ReplyBody(client);
        if (!body) return std::nullopt;
        fwd::CTransactionPacket packet;
        packet.ParseBuffer(*body);
        return static_cast<fwd::CTransactionMessage>(packet);
    }
    // Until the loop has seen what the clients did (a close, say).
    bool WaitConnections(int count) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        int now = -1;
        while (std::chrono::steady_clock::now() < end) {
            loop.Call([&] { now = source->connection_count(); });
            if (now == count) return true;
        }
        return false;
    }
};

TEST_F(Intake, APurchaseIsQueuedLoggedAsNewAndAnsweredWhenItsPosportCompletesIt) {
    auto client = Client();
    ASSERT_TRUE(Send(*client, Request(250, fwd::kCodeActivePurchase, Purchase)));
    ASSERT_TRUE(host.WaitFor([&] { return host.queued.size() == 1 && host.logged.size() == 1; }));
    EXPECT_EQ(host.logged[0].code, 20);
    EXPECT_EQ(host.logged[0].state, fwd::kStateNew);
    EXPECT_EQ(host.logged[0].address, "127.0.0.1");

    loop.Call([&] {
        auto record = std::move(host.queued[0]);
        host.queued.clear();
        record->MakeDemonstrationResponse();
        record->CompleteStep();
        source->CompleteTransaction(std::move(record));
    });
    auto reply = Reply(*client);
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->GetReturnStatus(), 0);
    EXPECT_STREQ(reply->GetResponseCode(), "05");
    EXPECT_STREQ(reply->GetSequenceNumber(), "001000000001");
    EXPECT_STREQ(reply->GetPurchaseAmount(), "1234");
    EXPECT_EQ(host.logged.size(), 2u);
    EXPECT_EQ(host.logged[1].state, fwd::kStateCompleted);
}

TEST_F(Intake, RequestsTheIntakeAnswersItselfNeverReachAPosport) {
    struct Case {
        const char* what;
        std::int32_t security;
        bool connected, has_device;
        std::int32_t type, code;
        std::int32_t status;
        bool exhausted = false;
    } const cases[] = {
        {"type 230 under security", 1, true, true, 230, 20, 1006},
        {"begin-session under security", 1, true, true, 250, 11000, 1000},
        {"a request without a session", 1, true, true, 250, 20, 1002},
        {"begin-session without security", 0, true, true, 250, 11000, 0},
        {"end-session without security", 0, true, true, 250, 11001, 0},
        {"no database", 0, false, true, 250, 20, 11},
        {"no posport", 0, true, false, 250, 20, 11},
        {"no sequence number left", 0, true, true, 250, 20, 11, true},
    };
    for (const Case& c : cases) {
        loop.Call([&] {
            host.security = c.security;
            host.connected = c.connected;
            host.has_device = c.has_device;
            host.numbers.exhausted = c.exhausted;
        });
        auto client = Client();
        ASSERT_TRUE(Send(*client, Request(c.type, c.code, [](fwd::CTransactionMessage& m) {
            Purchase(m);
            m.SetSessionId(12);
            m.SetSessionUsername("clerk");
            m.SetSessionPassword("secret");
        })));
        auto reply = Reply(*client);
        ASSERT_TRUE(reply) << c.what;
        EXPECT_EQ(reply->GetReturnStatus(), c.status) << c.what;
        EXPECT_EQ(reply->GetTransactionCode(), c.code) << c.what;
        EXPECT_STREQ(reply->GetSessionPassword(), "") << c.what;
        if (c.code == 11000 && c.security == 0) {
            EXPECT_EQ(reply->GetSessionId(), 12);
        }
    }
    loop.Call([&] { EXPECT_TRUE(host.queued.empty()); });
    EXPECT_TRUE(host.logged.empty());
}

TEST_F(Intake, AFixedLayoutBodyOfAnUnknownKindComesBackAt236BytesWithStatus10) {
    Bytes eleven(236, 0);
    eleven[3] = 0x0B;
    Bytes expected = eleven;
    expected[7] = 10;
    Bytes long_body(300, 0x41);
    Bytes cut(long_body.begin(), long_body.begin() + 236);
    cut[4] = cut[5] = cut[6] = 0;
    cut[7] = 10;
    Bytes empty_reply(236, 0);
    empty_reply[7] = 10;
    const std::pair<Bytes, Bytes> cases[] = {
        {eleven, expected}, {long_body, cut}, {Bytes{}, empty_reply}, {Bytes{1, 2}, [] {
                                                                           Bytes b(236, 0);
                                                                           b[0] = 1;
                                                                           b[1] = 2;
                                                                           b[7] = 10;
                                                                           return b;
                                                                       }()}};
    auto client = Client();
    for (const auto& [request, reply] : cases) {
        ASSERT_TRUE(Send(*client, request));
        EXPECT_EQ(ReplyBody(*client), reply);
    }
    loop.Call([&] { EXPECT_TRUE(host.queued.empty()); });
    // Under security it is answered the same.
    loop.Call([&] { host.security = 1; });
    ASSERT_TRUE(Send(*client, eleven));
    EXPECT_EQ(ReplyBody(*client), expected);
}

TEST_F(Intake, ATransactionCodeWithoutAClassClosesTheConnection) {
    auto client = Client();
    ASSERT_TRUE(Send(*client, Request(250, 30, Purchase)));
    EXPECT_TRUE(client->SeesClose());
    EXPECT_TRUE(WaitConnections(0));
}

TEST_F(Intake, ALateReplyNeverReachesTheNextClientInTheSameSlot) {
    auto first = Client();
    ASSERT_TRUE(Send(*first, Request(250, fwd::kCodeActivePurchase, Purchase)));
    ASSERT_TRUE(host.WaitFor([&] { return host.queued.size() == 1; }));
    first->Close();
    ASSERT_TRUE(WaitConnections(0));

    auto second = Client();
    ASSERT_TRUE(WaitConnections(1));
    loop.Call([&] {
        auto record = std::move(host.queued[0]);
        host.queued.clear();
        EXPECT_EQ(record->connection_slot, 0);
        record->MakeDemonstrationResponse();
        EXPECT_EQ(source->CompleteTransaction(std::move(record)), -1);
    });
    EXPECT_TRUE(host.WaitMessage(fwd::kEventNoConnectionForReply,
                                 "[PSource::SendTX::SeqNum::001000000001]"));
    // The second client's first reply is its own.
    ASSERT_TRUE(Send(*second, Request(250, fwd::kCodeBeginSession)));
    auto reply = Reply(*second);
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->GetTransactionCode(), fwd::kCodeBeginSession);
}

TEST_F(Intake, TheClientBeyond255IsClosedAndAFreedSlotTakesTheNext) {
    std::vector<std::unique_ptr<LoopbackClient>> clients;
    // One at a time, each answered once, so that the listener's short backlog never overflows.
    for (int i = 0; i < fwd::kMaxConnections; ++i) {
        clients.push_back(Client());
        ASSERT_TRUE(Send(*clients.back(), Request(250, fwd::kCodeBeginSession)));
        ASSERT_TRUE(Reply(*clients.back())) << i;
    }
    ASSERT_TRUE(WaitConnections(fwd::kMaxConnections));
    auto beyond = Client();
    EXPECT_TRUE(beyond->SeesClose());
    EXPECT_TRUE(host.WaitMessage(fwd::kEventClientNotAccepted, "PSource::MakeConnection"));

    clients[7]->Close();
    ASSERT_TRUE(WaitConnections(fwd::kMaxConnections - 1));
    auto next = Client();
    ASSERT_TRUE(Send(*next, Request(250, fwd::kCodeBeginSession)));
    EXPECT_TRUE(Reply(*next));
    // Everyone else is still served.
    ASSERT_TRUE(Send(*clients[0], Request(250, fwd::kCodeEndSession)));
    EXPECT_TRUE(Reply(*clients[0]));
}

TEST_F(Intake, AFrameTooLongIsAReadErrorThatClosesTheConnection) {
    auto client = Client();
    Bytes frame{0, 0, 0x03, 0xE9};
    frame.resize(4 + 1001, 0);
    ASSERT_TRUE(client->Send(frame));
    EXPECT_TRUE(host.WaitMessage(fwd::kEventSocketRead, "PSource::OnConnectionStream"));
    EXPECT_TRUE(client->SeesClose());
    EXPECT_TRUE(WaitConnections(0));
}

TEST_F(Intake, AListeningPortTakenElsewhereFailsInitialize) {
    loop.Call([&] {
        fwd::PSource second(loop, host);
        EXPECT_EQ(second.Initialize(), -1);
    });
    EXPECT_TRUE(host.WaitMessage(fwd::kEventServerSocket, "PSource::Initialize"));
}

}  // namespace
