#include <gtest/gtest.h>
#include <poll.h>
#include <stdlib.h>
#include <sys/ioctl.h>

#include <filesystem>

#include "posport/posport_manager.h"
#include "posportsim.h"
#include "record/transaction_types.h"
#include "registry/registry.h"
#include "serial/port_names.h"
#include "serial/pty_pair.h"
#include "win32/clock.h"

namespace {

namespace fs = std::filesystem;
using fwd::CTransactionRecord;
using fwd::FrameReceiver;
using Outcome = FrameReceiver::Outcome;

std::string Hex(std::string_view bytes) {
    static constexpr char kHex[] = "0123456789abcdef";
    std::string out;
    for (unsigned char c : bytes) {
        if (!out.empty()) out += ' ';
        out += kHex[c >> 4];
        out += kHex[c & 15];
    }
    return out;
}

TEST(SerialLink, FramesCarryTheBcdLengthTheHeaderAndTheLrc) {
    const std::string body35(35, 'a');
    const std::string frame = fwd::BuildFrame(20, body35);
    ASSERT_EQ(58u, frame.size());
    EXPECT_EQ("02 00 53 36 30 30 30 30 34 30 30 30 31 32 30 32 30 30 30 30 1c",
              Hex(frame.substr(0, 21)));
    EXPECT_EQ(body35, frame.substr(21, 35));
    EXPECT_EQ(0x03, frame[56]);
    std::uint8_t lrc = 0;
    for (std::size_t i = 1; i <= 56; ++i) lrc ^= static_cast<std::uint8_t>(frame[i]);
    EXPECT_EQ(lrc, static_cast<std::uint8_t>(frame[57]));

    const struct {
        std::int32_t code;
        std::size_t body;
        const char* length_and_code;
    } cases[] = {
        {10, 90, "01 08 31 30"},
        {86, 0, "00 18 38 36"},
        {10000, 0, "00 18 38 30"},  // manual authorizations and lookups travel as 80
        {10001, 233, "02 51 38 30"},
    };
    for (const auto& c : cases) {
        const std::string f = fwd::BuildFrame(c.code, std::string(c.body, 'x'));
        EXPECT_EQ(c.body + 23, f.size()) << c.code;
        EXPECT_EQ(c.length_and_code, Hex(f.substr(1, 2) + f.substr(15, 2))) << c.code;
    }
}

// Feeds a stream a byte a millisecond; returns the outcomes that were not None.
std::vector<Outcome> FeedAll(FrameReceiver& receiver, std::string_view bytes, std::int64_t& now) {
    std::vector<Outcome> seen;
    for (char c : bytes) {
        const Outcome o = receiver.Feed(static_cast<std::uint8_t>(c), now++);
        if (o != Outcome::None) seen.push_back(o);
    }
    return seen;
}

TEST(SerialLink, TheReceiverTakesGoodFramesAndRefusesBadOnes) {
    const std::string good = posportsim::ResponseFrame(20, "00", posportsim::Tag(18, "000000000123"));
    std::string bad_lrc = good;
    bad_lrc.back() ^= 1;
    std::string too_long = good;
    too_long[1] = 0x02;
    too_long[2] = 0x52;
    std::string no_etx = good;
    no_etx[no_etx.size() - 2] = 0x04;
    const struct {
        const char* what;
        std::string stream;
        std::vector<Outcome> outcomes;
    } cases[] = {
        {"good", good, {Outcome::Frame}},
        {"noise first", "\x15\x41" + good, {Outcome::Frame}},
        {"wrong LRC, then its resend", bad_lrc + good, {Outcome::BadLrc, Outcome::Frame}},
        {"length 252, then a good one", too_long + good, {Outcome::Frame}},
        {"no ETX, then a good one", no_etx + good, {Outcome::Frame}},
    };
    for (const auto& c : cases) {
        FrameReceiver receiver;
        std::int64_t now = 0;
        EXPECT_EQ(c.outcomes, FeedAll(receiver, c.stream, now)) << c.what;
    }
    FrameReceiver receiver;
    std::int64_t now = 0;
    ASSERT_EQ(std::vector<Outcome>{Outcome::Frame}, FeedAll(receiver, good, now));
    EXPECT_EQ(good.substr(1, good.size() - 2),
              std::string(receiver.frame().begin(), receiver.frame().end()));
}

TEST(SerialLink, SilenceInsideAFrameAbandonsIt) {
    const std::string good = posportsim::ResponseFrame(20, "00", posportsim::Tag(18, "000000000123"));
    for (const std::int64_t pause : {100, 101}) {
        FrameReceiver receiver;
        std::int64_t now = 0;
        EXPECT_TRUE(FeedAll(receiver, good.substr(0, 10), now).empty());
        now += pause - 1;
        const auto rest = FeedAll(receiver, good.substr(10), now);
        EXPECT_EQ(pause <= 100 ? 1u : 0u, rest.size()) << pause;
    }
}

// A serial device on a pseudo-terminal, on the platform clock; the test plays the processor.
struct SerialPosport : ::testing::Test {
    fs::path dir;
    serial::PtyPair pty;
    fwd::CServerConfiguration config;
    fwd::CSchedulerWnd scheduler;
    std::vector<fwd::EventReport> events;
    std::vector<std::unique_ptr<CTransactionRecord>> done;
    fwd::PosportContext context;
    struct Numbers : fwd::SequenceSource {
        int next = 1;
        std::string Next() override { return "00100000000" + std::to_string(next++ % 10); }
    } numbers;
    fwd::RecordContext records{&numbers, &config};
    std::unique_ptr<fwd::PosportManager> manager;
    fwd::SERIAL_POSPORT* device = nullptr;

    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "tessaro-serial-XXXXXX").string();
        ASSERT_NE(nullptr, mkdtemp(pattern.data()));
        dir = pattern;
        registry::set_root((dir / "hives").string());
        win32::clock::use_manual({2026, 12, 30, 10, 0, 0, 3});
        config.EnsureDefaults();
        config.SetMode(0);
        config.SetPosportNumber(0, "ComPort", 2);
        ::setenv("ZOV_SERIAL_COM3", pty.device_path().c_str(), 1);
        context.config = &config;
        context.scheduler = &scheduler;
        context.events = [this](const fwd::EventReport& r) { events.push_back(r); };
        context.complete = [this](std::unique_ptr<CTransactionRecord> r) {
            done.push_back(std::move(r));
        };
        manager = std::make_unique<fwd::PosportManager>(context);
        manager->InitializeDevices();
        manager->StartDevices();
        manager->AcceptTransactions();
        device = dynamic_cast<fwd::SERIAL_POSPORT*>(manager->GetDevice(0));
    }
    void TearDown() override {
        manager.reset();
        ::unsetenv("ZOV_SERIAL_COM3");
        win32::clock::use_real();
        registry::set_root({});
        fs::remove_all(dir);
    }
    void Queue(const char* account) {
        auto r = fwd::MakeClientTransaction(20, records);
        r->SetMerchantNumber("999999999911");
        r->SetStoreNumber("0011");
        r->SetAccountNumber(account);
        r->SetExpirationDate("1228");
        r->SetPurchaseAmount("1000");
        device->QueueTransaction(std::move(r));
    }
    void Run(std::int64_t ms) {
        for (std::int64_t t = 0; t < ms; t += fwd::kSchedulerTickMs) {
            win32::clock::advance_ms(fwd::kSchedulerTickMs);
            scheduler.Tick();
        }
    }
    // Writes bytes at the processor's end and waits until the device's end holds them, so the
    // next poll reads them all.
    void Deliver(std::string_view bytes) {
        int before = 0;
        ::ioctl(device->GetPort().native_handle(), FIONREAD, &before);
        ASSERT_TRUE(pty.write(bytes));
        for (int i = 0; i < 500; ++i) {
            int queued = 0;
            ::ioctl(device->GetPort().native_handle(), FIONREAD, &queued);
            if (static_cast<std::size_t>(queued) >= before + bytes.size()) return;
            pollfd p{device->GetPort().native_handle(), POLLIN, 0};
            ::poll(&p, 1, 10);
        }
        FAIL() << "the bytes did not arrive";
    }
    // The request frame the device sent, whole.
    std::string SentFrame() {
        std::string frame = pty.read_exact(3);
        EXPECT_EQ(3u, frame.size());
        if (frame.size() < 3) return {};
        const std::size_t length = static_cast<std::uint8_t>(frame[1]) * 100u +
                                   (static_cast<std::uint8_t>(frame[2]) >> 4) * 10u +
                                   (static_cast<std::uint8_t>(frame[2]) & 15);
        frame += pty.read_exact(length + 2);
        return frame;
    }
    posportsim::Request Sent() {
        const std::string frame = SentFrame();
        posportsim::Request request;
        if (frame.size() < 23) return request;
        request.code = (frame[15] - '0') * 10 + (frame[16] - '0');
        request.body = frame.substr(21, frame.size() - 23);
        return request;
    }
};

TEST_F(SerialPosport, ComPortTwoOpensTheThirdPortsDevice) {
    ASSERT_NE(nullptr, device);
    EXPECT_EQ(fwd::kPosportRunning, device->GetPosportState());
    EXPECT_TRUE(pty.near_open());
    EXPECT_TRUE(events.empty());
}

TEST_F(SerialPosport, AnAcknowledgedRequestIsAnsweredAndAnUnaskedAnswerDropped) {
    Queue("4111111111111111");
    Run(200);
    posportsim::Request request = Sent();
    EXPECT_EQ(20, request.code);
    EXPECT_EQ("1000", posportsim::BodyTag(request.body, 40));
    Deliver("\x15");  // a NAK first: the same frame again
    Run(50);
    EXPECT_EQ(1, device->GetNakCount());
    EXPECT_EQ(request.body, Sent().body);
    Deliver("\x06");
    Run(50);
    EXPECT_EQ(1u, device->GetLoad());
    Deliver(posportsim::ResponseFrame(20, "00", posportsim::Tag(65, "999999")));
    Run(50);
    EXPECT_EQ("\x06", pty.read_exact(1));
    EXPECT_TRUE(done.empty());
    Deliver(posportsim::ResponseFrame(20, "00", posportsim::DefaultTags(request)));
    Run(50);
    EXPECT_EQ("\x06", pty.read_exact(1));
    ASSERT_EQ(1u, done.size());
    EXPECT_EQ(fwd::kStateCompleted, done[0]->GetState());
    EXPECT_EQ("00", done[0]->GetResponseCode());
    EXPECT_EQ("123456", done[0]->GetApprovalCode());
    EXPECT_EQ("APPROVED", done[0]->GetAuthorizationResponseMessage());
    EXPECT_EQ("VISA", done[0]->GetCardType());
    EXPECT_FALSE(device->HasWork());
}

TEST_F(SerialPosport, ALineThatNeverAnswersFailsTheTransaction) {
    // No ACK: five sends 3 s apart on the once-a-second check, failed at the fifth time-out.
    Queue("4111111111111111");
    Run(200);
    const std::string first = SentFrame();
    const std::int64_t start = win32::clock::elapsed_ms();
    std::int64_t last = start;
    for (int resend = 1; resend < 5; ++resend) {
        std::string again;
        while (again.size() < first.size() && win32::clock::elapsed_ms() - last < 5000) {
            Run(50);
            again += pty.read_available();
        }
        const std::int64_t gap = win32::clock::elapsed_ms() - last;
        // The first send went out somewhere inside the 200 ms run.
        EXPECT_TRUE(gap >= (resend == 1 ? 2800 : 3000) && gap <= 4050) << resend << ": " << gap;
        EXPECT_EQ(first, again) << resend;
        last = win32::clock::elapsed_ms();
    }
    while (done.empty() && win32::clock::elapsed_ms() - start < 20000) Run(50);
    EXPECT_NEAR(15000, win32::clock::elapsed_ms() - start, 1100);
    ASSERT_EQ(1u, done.size());
    EXPECT_EQ(fwd::kStateNoAck, done[0]->GetState());
    ASSERT_EQ(1u, events.size());
    EXPECT_EQ(fwd::kEventFiveAck, events[0].id);
    EXPECT_EQ("[POSPORT:CheckWaitingTX:FiveACKError]", events[0].location);

    // Five NAKs.
    Queue("4111111111111111");
    Run(200);
    Sent();
    for (int nak = 1; nak <= 5; ++nak) {
        Deliver("\x15");
        Run(50);
        if (nak < 5) Sent();
    }
    ASSERT_EQ(2u, done.size());
    EXPECT_EQ(fwd::kStateNak, done[1]->GetState());
    ASSERT_EQ(2u, events.size());
    EXPECT_EQ(fwd::kEventFiveNak, events[1].id);
    EXPECT_EQ("[POSPORT:ProcessNAK:FiveNAKError]", events[1].location);

    // Acknowledged but never answered: failed 120 s after the send.
    Queue("4111111111111111");
    Run(200);
    Sent();
    Deliver("\x06");
    Run(119000);
    EXPECT_EQ(2u, done.size());
    Run(2000);
    ASSERT_EQ(3u, done.size());
    EXPECT_EQ(fwd::kStateNoResponse, done[2]->GetState());
    EXPECT_EQ("", pty.read_available());
}

TEST_F(SerialPosport, EachKindSendsItsTagsAndTakesItsAnswer) {
    using Fields = std::vector<std::pair<fwd::TextField, std::string>>;
    using T = fwd::TextField;
    const struct Case {
        const char* what;
        std::int32_t code;
        Fields fields;
        std::string body;  // the whole body, or else a part of it
        bool whole;
        std::string presentation, tags;  // the answer
        std::string response;            // ResponseCode once taken
        std::int32_t final_code;
    } cases[] = {
        {"passive authorization without expiry or tracks", 10,
         {{T::AccountNumber, "4111111111111111"}, {T::PurchaseAmount, "1000"}},
         std::string("\x12\x0c") + "001000000001" + "\x28\x04" "1000" "\x40\x03" "000"
             "\x55\x01" "Y",
         true, "00", posportsim::Tag(18, "001000000001") + posportsim::Tag(0, "00"), "00", 10},
        {"authorization of nothing with an address", 10,
         {{T::AccountNumber, "4111111111111111"}, {T::PurchaseAmount, "0"},
          {T::AddressVerificationField, "12 MAIN ST"}},
         "\x23\x02VC", false, "00", posportsim::Tag(18, "001000000002"), "", 10},
        {"purchase on a 15-digit 37 account", 20,
         {{T::AccountNumber, "371234567890123"}, {T::ExpirationDate, "1228"}},
         "\x65\x01" "1", false, "00", "", "", 20},  // the draft id echoed
        // Only the presentation code is taken for it.
        {"manual authorization", 10000, {}, "", true, "00", posportsim::Tag(0, "00"), "", 10000},
        {"offline purchase answered without tag 0", 25, {{T::AccountNumber, "4111111111111111"}},
         "", false, "00", posportsim::Tag(18, "001000000005"), "00", 25},
        {"offline purchase refused without tag 0", 25, {{T::AccountNumber, "4111111111111111"}},
         "", false, "FG", posportsim::Tag(18, "001000000006"), "--", 25},
    };
    for (const Case& c : cases) {
        auto record = fwd::MakeClientTransaction(c.code, records);
        record->SetMerchantNumber("999999999911");
        record->SetStoreNumber("0011");
        for (const auto& [field, value] : c.fields) record->Set(field, value);
        device->QueueTransaction(std::move(record));
        Run(200);
        const std::string frame = SentFrame();
        ASSERT_GE(frame.size(), 23u) << c.what;
        const std::string body = frame.substr(21, frame.size() - 23);
        const int link_code = c.code >= 100 ? 80 : c.code;
        EXPECT_EQ(std::to_string(link_code), frame.substr(15, 2)) << c.what;
        if (c.whole)
            EXPECT_EQ(c.body, body) << c.what;
        else
            EXPECT_NE(std::string::npos, body.find(c.body)) << c.what;
        Deliver("\x06");
        Run(50);
        const std::string tags =
            c.tags.empty() ? posportsim::Tag(65, posportsim::BodyTag(body, 65)) : c.tags;
        Deliver(posportsim::ResponseFrame(link_code, c.presentation, tags));
        Run(50);
        pty.read_exact(1);  // its ACK
        ASSERT_EQ(1u, done.size()) << c.what;
        EXPECT_EQ(c.response, done[0]->GetResponseCode()) << c.what;
        EXPECT_EQ(c.final_code, done[0]->GetTransactionCode()) << c.what;
        done.clear();
    }
}

TEST_F(SerialPosport, BatchMessagesSendTheirIdsAndComeBackToTheirOwner) {
    struct Owner : fwd::RecordOwner {
        std::vector<std::unique_ptr<CTransactionRecord>> back;
        void ReturnTX(CTransactionRecord* r) override { back.emplace_back(r); }
    } owner;
    fwd::RecordContext plain{nullptr, &config};
    using posportsim::Tag;
    const struct Case {
        std::int32_t code;
        std::int32_t batch, group, draft;
        const char* item;
        std::string body;
        std::string other, answer;  // an answer it does not match, then its own
        fwd::TextField field;
        std::string taken;
    } cases[] = {
        {60, 1001, 0, 0, "", std::string("\x32\x04" "1001" "\x40\x03" "000"), Tag(50, "1002"),
         Tag(50, "1001") + Tag(3, "261230"), fwd::TextField::TransactionDate, "261230"},
        {61, 1001, 0, 0, "", std::string("\x32\x04" "1001"), Tag(50, "9999"),
         Tag(50, "1001") + Tag(52, "C") + Tag(53, "021"), fwd::TextField::ActionCode, "C"},
        {72, 0, 0, 0, "F", std::string("\x47\x01" "F"), "",
         Tag(50, "1234") + Tag(54, "GB"), fwd::TextField::CDCResponseCode, "GB"},
        {50, 1001, 1002, 0, "", std::string("\x32\x04" "1001" "\x33\x04" "1002"),
         Tag(51, "1003"), Tag(51, "1002"), fwd::TextField::ActionCode, ""},
        {42, 0, 1002, 100005, "", std::string("\x33\x04" "1002" "\x41\x06" "100005"),
         Tag(51, "1002") + Tag(65, "100006"), Tag(51, "1002") + Tag(65, "100005"),
         fwd::TextField::ActionCode, ""},
        {75, 0, 0, 0, "", "", "", Tag(52, "L"), fwd::TextField::ActionCode, "L"},
    };
    std::unique_ptr<CTransactionRecord> message;
    for (const Case& c : cases) {
        switch (c.code) {
            case 60: message = std::make_unique<fwd::CBatchOpen>(plain); break;
            case 61: message = std::make_unique<fwd::CBatchCloseRequest>(plain); break;
            case 72: message = std::make_unique<fwd::CSettleInquiry>(plain); break;
            case 50: message = std::make_unique<fwd::CGroupOpenRequest>(plain); break;
            case 42: message = std::make_unique<fwd::CRejectedItemAck>(plain); break;
            default: message = std::make_unique<fwd::CSettleRequest>(plain); break;
        }
        message->SetBatchID(c.batch);
        message->SetGroupID(c.group);
        message->SetDraftID(c.draft);
        message->SetItemSelector(c.item);
        if (c.code == 60) message->SetMerchantIDSelector("000");
        message->SetOwner(&owner);
        device->QueueTransaction(std::move(message));
        Run(200);
        const std::string frame = SentFrame();
        ASSERT_GE(frame.size(), 23u) << c.code;
        EXPECT_EQ(std::to_string(c.code), frame.substr(15, 2));
        EXPECT_EQ(c.body, frame.substr(21, frame.size() - 23)) << c.code;
        Deliver("\x06");
        Run(50);
        if (!c.other.empty()) {
            Deliver(posportsim::ResponseFrame(c.code, "00", c.other));
            Run(50);
            pty.read_exact(1);
            EXPECT_TRUE(owner.back.empty()) << c.code;
        }
        Deliver(posportsim::ResponseFrame(c.code, "00", c.answer));
        Run(50);
        pty.read_exact(1);
        ASSERT_EQ(1u, owner.back.size()) << c.code;
        EXPECT_EQ(fwd::kStateCompleted, owner.back[0]->GetState());
        EXPECT_EQ(c.taken, owner.back[0]->Get(c.field)) << c.code;
        if (c.code == 72) {
            EXPECT_EQ(1234, owner.back[0]->GetBatchID());
        }
        owner.back.clear();
    }
    EXPECT_TRUE(done.empty());
}

}  // namespace
