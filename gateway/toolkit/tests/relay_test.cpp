#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <unistd.h>

#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <vector>

#include "jw_ipc_msg_header.h"
#include "jw_relay.h"
#include "jw_slots.h"
#include "registry/registry.h"
#include "win32/clock.h"

namespace {

namespace fs = std::filesystem;

// A message whose routing data travels as its user data.
class RoutedMsg : public JwIPCMsgHeader {
  public:
    explicit RoutedMsg(long route = 0) : JwIPCMsgHeader(kNone, 1) {
        SetUserData(std::to_string(route));
    }
    long lGetRoutingData() override { return std::atol(GetUserData().c_str()); }
};

std::unique_ptr<JwQItem> Request(const JwSlotId& sender, long route) {
    return std::make_unique<JwRequest>(sender, std::make_unique<RoutedMsg>(route));
}

long RouteOf(const std::unique_ptr<JwQItem>& item) {
    auto* request = dynamic_cast<JwRequest*>(item.get());
    return request && request->Message() ? request->Message()->lGetRoutingData() : -1;
}

TEST(SlotTest, StampsChangeWhenASlotIsHandedOutAgain) {
    JwSlotMgr manager(3);
    JwSlotId ids[4];
    for (unsigned i = 0; i < 3; ++i) {
        ASSERT_TRUE(manager.bAllocateSlot(ids[i]));
        EXPECT_EQ(ids[i].unGetIndex(), i);
    }
    EXPECT_FALSE(manager.bAllocateSlot(ids[3]));

    auto queued = Request(ids[0], 7);
    ASSERT_TRUE(manager.bSendRequest(ids[1], queued));
    EXPECT_EQ(queued, nullptr);
    EXPECT_EQ(manager.pstGetSlotObj(ids[1])->Queue().Size(), 1u);
    manager.vFreeSlot(ids[1]);
    EXPECT_EQ(manager.pstGetSlotObj(ids[1])->Queue().Size(), 0u);
    EXPECT_FALSE(manager.bIsValidSlotID(ids[1]));

    JwSlotId again;
    ASSERT_TRUE(manager.bAllocateSlot(again));
    EXPECT_EQ(again.unGetIndex(), 1u);
    EXPECT_NE(again.unGetStamp(), ids[1].unGetStamp());
    auto stale = Request(ids[0], 8);
    EXPECT_FALSE(manager.bSendRequest(ids[1], stale));
    ASSERT_NE(stale, nullptr);  // still the sender's
    EXPECT_EQ(RouteOf(stale), 8);
    EXPECT_FALSE(manager.bIsValidSlotID(JwSlotId(5, again.unGetStamp())));
    EXPECT_FALSE(manager.bIsValidSlotID(NULL_SLOTID));
}

TEST(SlotTest, TheQueueEventWakesOncePerRequest) {
    JwQ queue;
    EXPECT_EQ(queue.GetRequest(), nullptr);
    queue.vPutRequest(Request(NULL_SLOTID, 1));
    queue.vPutRequest(Request(NULL_SLOTID, 2));
    ASSERT_EQ(win32::wait_for_one(queue.Event(), 0), win32::kWaitObject0);
    EXPECT_EQ(RouteOf(queue.GetRequest()), 1);
    ASSERT_EQ(win32::wait_for_one(queue.Event(), 0), win32::kWaitObject0);
    EXPECT_EQ(RouteOf(queue.GetRequest()), 2);
    EXPECT_EQ(win32::wait_for_one(queue.Event(), 0), win32::kWaitTimeout);
    queue.vPutRequest(Request(NULL_SLOTID, 3));
    queue.vFlush();
    EXPECT_EQ(win32::wait_for_one(queue.Event(), 0), win32::kWaitTimeout);
    EXPECT_EQ(queue.GetRequest(), nullptr);
}

class TestRouter : public JwRouter {
  public:
    using JwRouter::JwRouter;

  protected:
    std::unique_ptr<JwIPCMsgHeader> pstCreateIPCMsg(std::istream& in) override {
        auto message = std::make_unique<RoutedMsg>();
        message->vRead(in);
        return message;
    }
};

// The router's peer is the test itself, on the other end of a loopback connection.
class RelayTest : public ::testing::Test {
  protected:
    void SetUp() override {
        base_ = fs::temp_directory_path() /
                ("jwrelay-" + std::to_string(::getpid()) + "-" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(base_);
        fs::create_directories(base_);
        ::setenv("ZOV_EVENTLOG_FILE", (base_ / "events").c_str(), 1);
        registry::set_root((base_ / "registry").string());
        registry::write_string(registry::Hive::LocalMachine, kKey, "LogGroup", "LOGDEBUG");

        listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ASSERT_EQ(::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
        ASSERT_EQ(::listen(listener_, 4), 0);
        socklen_t length = sizeof address;
        ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length);
        port_ = ntohs(address.sin_port);
        ASSERT_TRUE(manager_.bAllocateSlot(relay_slot_));
        ASSERT_TRUE(manager_.bAllocateSlot(workers_[0]));
        ASSERT_TRUE(manager_.bAllocateSlot(workers_[1]));
    }
    void TearDown() override {
        win32::clock::set_manual_wait_hook({});
        win32::clock::use_real();
        if (peer_ >= 0) ::close(peer_);
        ::close(listener_);
        ::unsetenv("ZOV_EVENTLOG_FILE");
        registry::set_root("");
        fs::remove_all(base_);
    }
    // A router on an accepted connection whose other end is peer_.
    void StartRouter() {
        peer_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = htons(port_);
        ASSERT_EQ(::connect(peer_, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
        const int accepted = ::accept(listener_, nullptr, nullptr);
        ASSERT_GE(accepted, 0);
        auto* router = new TestRouter("JwRelayTest", kKey, relay_slot_, &manager_, &stop_, accepted,
                                      NULL_SLOTID);
        router->vSetEndedEvent(&ended_);
        ASSERT_TRUE(router->bRun());
    }
    void Send(const JwSlotId& worker, long route) {
        auto request = Request(worker, route);
        ASSERT_TRUE(manager_.bSendRequest(relay_slot_, request));
        Poke();
    }
    // The manual clock's wait hook, run by the router's thread.
    void Pace() {
        std::unique_lock lock(pace_mutex_);
        if (win32::clock::elapsed_ms() < limit_) return;
        if (limit_ > 0) passed_.Set();
        pace_.wait(lock, [&] { return pokes_ != seen_; });
        seen_ = pokes_;
    }
    void Poke() {
        std::lock_guard lock(pace_mutex_);
        ++pokes_;
        pace_.notify_all();
    }
    void SetLimit(std::int64_t limit) {
        std::lock_guard lock(pace_mutex_);
        limit_ = limit;
        ++pokes_;
        pace_.notify_all();
    }
    // One frame's payload from the peer's end, blocking (not on the platform clock).
    std::string ReadFrame() {
        char head[7];
        if (!ReadAll(head, 7)) return "";
        std::string payload(static_cast<std::size_t>(std::stoi(std::string(head + 2, 5))), '\0');
        return ReadAll(payload.data(), payload.size()) ? payload : "";
    }
    bool ReadAll(char* out, std::size_t size) {
        for (std::size_t done = 0; done < size;) {
            const ssize_t n = ::recv(peer_, out + done, size - done, 0);
            if (n <= 0) return false;
            done += static_cast<std::size_t>(n);
        }
        return true;
    }
    long RouteOfFrame(const std::string& payload) {
        RoutedMsg message;
        std::istringstream in(payload);
        message.vRead(in);
        return message.lGetRoutingData();
    }
    void Answer(long route, const char* sync = "FF") {
        std::ostringstream out;
        RoutedMsg(route).vWrite(out);
        char head[16];
        std::snprintf(head, sizeof head, "%s%05zu", sync, out.str().size());
        const std::string frame = head + out.str();
        ASSERT_EQ(::send(peer_, frame.data(), frame.size(), 0), static_cast<ssize_t>(frame.size()));
        Poke();
    }
    long Received(const JwSlotId& worker) {
        JwQ& queue = manager_.pstGetSlotObj(worker)->Queue();
        if (win32::wait_for_one(queue.Event(), win32::kInfinite) != win32::kWaitObject0) return -1;
        return RouteOf(queue.GetRequest());
    }
    void Stop() {
        stop_.Set();
        Poke();
        ASSERT_EQ(win32::wait_for_one(ended_, win32::kInfinite), win32::kWaitObject0);
        EXPECT_FALSE(manager_.bIsValidSlotID(relay_slot_));
    }
    // "<id> <strings>" of the records so far.
    std::vector<std::string> Records() {
        std::ifstream in(base_ / "events");
        std::vector<std::string> records;
        for (std::string line; std::getline(in, line);) {
            const int id = static_cast<int>(std::stoul(line.substr(2, 10), nullptr, 16));
            if (id != 581 && id != 582 && id != 555 && id != 560 && id != 556) continue;
            // Text, type, source, category, the strings, raw data: keep the strings.
            std::vector<std::string> fields(1);
            for (char c : line) {
                if (c == '\t')
                    fields.emplace_back();
                else
                    fields.back().push_back(c);
            }
            std::string record = std::to_string(id);
            for (std::size_t i = 4; i + 1 < fields.size(); ++i) record += "\t" + fields[i];
            records.push_back(record);
        }
        return records;
    }

    static constexpr const char* kKey = "SOFTWARE\\Vostrane\\RelayTest";
    fs::path base_;
    int listener_ = -1;
    int peer_ = -1;
    std::uint16_t port_ = 0;
    JwSlotMgr manager_{4};
    JwSlotId relay_slot_;
    JwSlotId workers_[2];
    win32::Event stop_{true, false};
    win32::Event ended_{true, false};
    std::mutex pace_mutex_;
    std::condition_variable pace_;
    std::int64_t limit_ = 0;
    unsigned pokes_ = 0, seen_ = 0;
    win32::Event passed_{true, false};
};

TEST_F(RelayTest, AnswersGoBackToTheSlotThatSentTheRequest) {
    StartRouter();
    Send(workers_[0], 11);
    Send(workers_[1], 12);
    EXPECT_EQ(RouteOfFrame(ReadFrame()), 11);
    EXPECT_EQ(RouteOfFrame(ReadFrame()), 12);
    Answer(12);
    Answer(11);
    EXPECT_EQ(Received(workers_[0]), 11);
    EXPECT_EQ(Received(workers_[1]), 12);

    // The later request with the same routing data takes the answer.
    Send(workers_[0], 11);
    EXPECT_EQ(RouteOfFrame(ReadFrame()), 11);
    Send(workers_[1], 11);
    EXPECT_EQ(RouteOfFrame(ReadFrame()), 11);
    Answer(11);
    EXPECT_EQ(Received(workers_[1]), 11);
    EXPECT_EQ(manager_.pstGetSlotObj(workers_[0])->Queue().Size(), 0u);

    // A request from a slot freed meanwhile is not written.
    manager_.vFreeSlot(workers_[0]);
    Send(workers_[0], 13);
    Send(workers_[1], 14);
    EXPECT_EQ(RouteOfFrame(ReadFrame()), 14);
    Stop();
    char byte;
    EXPECT_EQ(::recv(peer_, &byte, 1, 0), 0);  // the relay closed its end
}

TEST_F(RelayTest, UnansweredRecordsExpireOnThePlatformClock) {
    win32::clock::use_manual({1998, 7, 14, 16, 5, 0, 2});
    // The router's idle waits move the clock on by its 5 s interval; up to `limit_` freely,
    // beyond it one step for each thing the test does, so that no answer in flight expires.
    win32::clock::set_manual_wait_hook([this] { Pace(); });
    StartRouter();
    Send(workers_[0], 21);
    EXPECT_EQ(RouteOfFrame(ReadFrame()), 21);
    SetLimit(win32::clock::elapsed_ms() + 40000);
    ASSERT_EQ(win32::wait_for_one(passed_, win32::kInfinite), win32::kWaitObject0);
    Answer(21);
    Send(workers_[0], 22);
    EXPECT_EQ(RouteOfFrame(ReadFrame()), 22);
    Answer(22);
    EXPECT_EQ(Received(workers_[0]), 22);
    Stop();
    EXPECT_EQ(Records(), (std::vector<std::string>{"582\t21", "581\t21"}));
}

TEST_F(RelayTest, AFrameOutOfStepClosesTheConnection) {
    StartRouter();
    Answer(5, "GG");
    ASSERT_EQ(win32::wait_for_one(ended_, win32::kInfinite), win32::kWaitObject0);
    EXPECT_EQ(Records(), (std::vector<std::string>{"560"}));
    char byte;
    EXPECT_LE(::recv(peer_, &byte, 1, 0), 0);  // closed, or reset for the bytes left unread
}

TEST_F(RelayTest, AnOutgoingRelayWithoutReconnectEndsAtOnce) {
    auto* router = new TestRouter("JwRelayTest", kKey, relay_slot_, &manager_, &stop_, "127.0.0.1",
                                  port_, NULL_SLOTID);
    router->vSetEndedEvent(&ended_);
    ASSERT_TRUE(router->bRun());
    ASSERT_EQ(win32::wait_for_one(ended_, win32::kInfinite), win32::kWaitObject0);
    EXPECT_FALSE(manager_.bIsValidSlotID(relay_slot_));
    const auto records = Records();
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].substr(0, 3), "555");
}

TEST_F(RelayTest, WithTheReconnectOptionAnOutgoingRouterConnects) {
    auto* router = new TestRouter("JwRelayTest", kKey, relay_slot_, &manager_, &stop_, "127.0.0.1",
                                  port_, NULL_SLOTID);
    router->vSetOptions(JwRelay::kReconnect);
    router->vSetSockEstabWaitInterval(0);
    router->vSetEndedEvent(&ended_);
    ASSERT_TRUE(router->bRun());
    peer_ = ::accept(listener_, nullptr, nullptr);
    ASSERT_GE(peer_, 0);
    Send(workers_[0], 31);
    EXPECT_EQ(RouteOfFrame(ReadFrame()), 31);
    Answer(31);
    EXPECT_EQ(Received(workers_[0]), 31);
    Stop();
    EXPECT_EQ(Records(), (std::vector<std::string>{"556"}));
}

}  // namespace
