#include "zovapi.h"

#include <dlfcn.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <string>
#include <vector>

#include "devicesim.h"
#include "port_setup.h"
#include "registry/registry.h"
#include "serial/port.h"
#include "serial/port_names.h"
#include "win32/clock.h"
#include "win32/message_box.h"
#include "win32/timers.h"

namespace {

using namespace zov::devicesim;

// The library's routines, reached as a program that also loads the engine reaches them.
struct Api {
    void* library = nullptr;
    decltype(&zovSerDevBeginSession) Begin = nullptr;
    decltype(&zovSerDevActivateCardSwipe) Activate = nullptr;
    decltype(&zovSerDevDeactivateCardSwipe) Deactivate = nullptr;
    decltype(&zovSerDevCallbackIs) CallbackIs = nullptr;
    decltype(&zovSerDevSelectMasterKey) SelectMasterKey = nullptr;
    decltype(&zovSerDevGetPin) GetPin = nullptr;
    decltype(&zovSerDevEndSession) End = nullptr;
    decltype(&ComOpen) Open = nullptr;
    decltype(&ComClose) Close = nullptr;
    decltype(&ComReadFile) Read = nullptr;
    decltype(&ComWriteFile) Write = nullptr;
    decltype(&ComSetActivePort) SetActivePort = nullptr;
    decltype(&ComEOFInt) EofInt = nullptr;
    decltype(&ComLOCInt) LocInt = nullptr;
    decltype(&D32Callback) Callback = nullptr;

    template <typename F>
    void Take(F& f, const char* name) {
        f = reinterpret_cast<F>(dlsym(library, name));
        ASSERT_NE(nullptr, f) << name;
    }
    void Load() {
        library = dlopen(ZOVAPI_LIBRARY, RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(nullptr, library) << dlerror();
        Take(Begin, "zovSerDevBeginSession");
        Take(Activate, "zovSerDevActivateCardSwipe");
        Take(Deactivate, "zovSerDevDeactivateCardSwipe");
        Take(CallbackIs, "zovSerDevCallbackIs");
        Take(SelectMasterKey, "zovSerDevSelectMasterKey");
        Take(GetPin, "zovSerDevGetPin");
        Take(End, "zovSerDevEndSession");
        Take(Open, "ComOpen");
        Take(Close, "ComClose");
        Take(Read, "ComReadFile");
        Take(Write, "ComWriteFile");
        Take(SetActivePort, "ComSetActivePort");
        Take(EofInt, "ComEOFInt");
        Take(LocInt, "ComLOCInt");
        Take(Callback, "D32Callback");
    }
};

std::vector<std::pair<int, std::string>> g_cards;
void OnCard(int32_t session, const char* data) { g_cards.emplace_back(session, data); }

class ZovapiTest : public ::testing::Test {
  protected:
    void SetUp() override {
        win32::clock::use_manual({2026, 3, 4, 9, 0, 0, 3});
        char pattern[] = "/tmp/zovapi-test-XXXXXX";
        ASSERT_NE(nullptr, mkdtemp(pattern));
        dir_ = pattern;
        registry::set_root(dir_);
        previous_ = win32::set_message_box_handler([this](const win32::MessageBoxRequest& r) {
            boxes_.push_back(r.text);
            return win32::kIdOk;
        });
        g_cards.clear();
        api_.Load();
    }
    void TearDown() override {
        if (api_.library) dlclose(api_.library);
        win32::set_message_box_handler(previous_);
        registry::set_root("");
        win32::clock::use_real();
        std::filesystem::remove_all(dir_);
    }
    // A started PIN pad session on COM2.
    int StartPad(SerDevPeer& pad) {
        const int h = api_.Begin("COM2", ZOV_SERDEV_PINPAD, 1);
        EXPECT_GT(h, 0);
        pad.Poll();
        return h;
    }
    // One poll of the library's timer.
    void Tick(SerDevPeer& pad) {
        pad.Poll();
        win32::clock::advance_ms(500);
        win32::timers::run_due();
        pad.Poll();
    }

    Api api_;
    std::string dir_;
    std::vector<std::string> boxes_;
    win32::MessageBoxHandler previous_;
};

TEST(SerDevFrames, BytesAndChecks) {
    EXPECT_EQ(Bytes({2, 0x37, 0x32, 3, 0x06}), SerDevControlFrame("72"));
    EXPECT_EQ(Bytes({2, 0x51, 0x32, 3, 0x60}), SerDevControlFrame("Q2"));
    EXPECT_EQ(Bytes({0x0F, '1', '2', '1', 0x0E, '1' ^ '2' ^ '1' ^ 0x0E}), SerDevKeyFrame("121"));
}

TEST_F(ZovapiTest, APinPadSessionStartsWith72Q41AndTheKindKeyFrame) {
    Device pad(2);
    pad.Expect(Bytes({2, 0x37, 0x32, 3, 0x06}))
        .Answer(Bytes({kAck}))
        .Expect(SerDevControlFrame("Q41"))
        .Answer(Bytes({kAck}))
        .Expect(SerDevKeyFrame("121"))
        .Answer(Bytes({kAck}));
    const int h = api_.Begin("COM2", ZOV_SERDEV_PINPAD, 1);
    EXPECT_GT(h, 0);
    pad.Poll();
    EXPECT_TRUE(pad.done()) << pad.failure();
    EXPECT_EQ("", pad.unexpected());
    // Ending it frees the handle.
    EXPECT_EQ(1, api_.End(h));
    EXPECT_EQ(-2, api_.End(h));
}

TEST_F(ZovapiTest, SessionStartFailures) {
    {
        SerDevPeer pad(2);
        pad.Silent();
        EXPECT_EQ(-8, api_.Begin("COM2", ZOV_SERDEV_PINPAD, 1));
        pad.Poll();
        EXPECT_EQ(std::vector<std::string>{"72"}, pad.texts());
        serial::Port again;  // the library let the port go
        EXPECT_FALSE(again.open(serial::device_path("COM2")));
    }
    SerDevPeer pad(2);
    EXPECT_EQ(-11, api_.Begin("COM2", ZOV_SERDEV_PINPAD, 6));
    EXPECT_EQ(-9, api_.Begin("COM2", 3, 1));
    EXPECT_EQ(-1, api_.Begin("COM9", ZOV_SERDEV_PINPAD, 1));  // no such device
    serial::Port holder;
    ASSERT_FALSE(holder.open(serial::device_path("COM2")));
    EXPECT_EQ(-7, api_.Begin("COM2", ZOV_SERDEV_PINPAD, 1));
    holder.close();
    const int reader = api_.Begin("COM2", ZOV_SERDEV_READER, 1);
    EXPECT_GT(reader, 0);
    pad.Poll();
    EXPECT_TRUE(pad.texts().empty());  // a card reader is sent nothing
    EXPECT_EQ(-10, api_.Activate(reader));
    EXPECT_EQ(-2, api_.Activate(reader + 1));
    api_.End(reader);
}

TEST_F(ZovapiTest, ACardMessageIsAcknowledgedAnsweredWithQ2AndHandedOnWithSentinels) {
    SerDevPeer pad(2);
    const int h = StartPad(pad);
    ASSERT_EQ(1, api_.CallbackIs(h, OnCard));
    ASSERT_EQ(1, api_.Activate(h));
    pad.Poll();
    const std::vector<std::string> started{"72", "Q41", "121", "72", "Q40"};
    EXPECT_EQ(started, pad.texts());

    pad.Send(SerDevCardMessage("4111111111111111=2812"));
    Tick(pad);
    ASSERT_EQ(1u, g_cards.size());
    EXPECT_EQ(h, g_cards[0].first);
    EXPECT_EQ(";4111111111111111=2812?", g_cards[0].second);
    EXPECT_EQ(std::string(1, kAck), pad.controls());
    EXPECT_EQ("Q2", pad.texts().back());

    // A wrong check: NAK, nothing handed on.
    pad.Send(SerDevCardMessage("4111111111111111=2812", false));
    Tick(pad);
    EXPECT_EQ(1u, g_cards.size());
    EXPECT_EQ(Bytes({kAck, kNak}), pad.controls());

    // A message split over two polls is handed on once it is whole; track text ending in "?"
    // is kept as it came.
    const std::string card = SerDevCardMessage(";5500000000000004=2901?");
    pad.Send(card.substr(0, 9));
    Tick(pad);
    EXPECT_EQ(1u, g_cards.size());
    pad.Send(card.substr(9));
    Tick(pad);
    ASSERT_EQ(2u, g_cards.size());
    EXPECT_EQ(";5500000000000004=2901?", g_cards[1].second);

    EXPECT_EQ(1, api_.End(h));
    pad.Poll();
    EXPECT_EQ("Q41", pad.texts().back());
}

TEST_F(ZovapiTest, ACardReaderHandsOnTheTextWithoutFrameBytes) {
    SerDevPeer reader(2);
    const int h = api_.Begin("COM2", ZOV_SERDEV_READER, 1);
    ASSERT_GT(h, 0);
    api_.CallbackIs(h, OnCard);
    EXPECT_EQ(1, api_.Activate(h));
    reader.Send(Bytes({kStx}) + ";4111" + Bytes({0x10}) + "1111=28?" + Bytes({kEtx}));
    Tick(reader);
    ASSERT_EQ(1u, g_cards.size());
    EXPECT_EQ(";41111111=28?", g_cards[0].second);
    api_.End(h);
}

TEST_F(ZovapiTest, PinEntry) {
    const std::string key(16, 'A'), block = "0123456789ABCDEF";
    struct Case {
        const char* name;
        std::string account, workingKey, reply;
        bool silent;
        int result;
        std::string pin;
        bool sent;
    } cases[] = {
        {"pin block", "4111111111111111", key, SerDevControlFrame("71.00000" + block), false, 1,
         block, true},
        {"cancelled", "4111111111111111", key, Bytes({kEot}), false, -5, "", true},
        {"no reply", "4111111111111111", key, "", false, -6, "", true},
        {"reply with a wrong check", "4111111111111111", key,
         SerDevControlFrame("71.00000" + block, false), false, -6, "", true},
        {"short working key", "4111111111111111", std::string(15, 'A'), "", false, -4, "", false},
        {"short account", "4111111", key, "", false, -4, "", false},
        {"silent pad", "4111111111111111", key, "", true, -1, "", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SerDevPeer pad(2);
        const int h = StartPad(pad);
        pad.After("70.", c.reply).Silent(c.silent);
        char pin[17] = "untouched";
        EXPECT_EQ(c.result,
                  api_.GetPin(h, c.account.c_str(), "12.50", c.workingKey.c_str(), 0, pin));
        pad.Poll();
        if (c.result == 1) {
            EXPECT_EQ(c.pin, pin);
        }
        const bool sent = pad.texts().size() > 3;
        EXPECT_EQ(c.sent, sent);
        if (sent) {
            EXPECT_EQ("70." + c.account + Bytes({kFs}) + c.workingKey + "12.50", pad.texts()[3]);
            if (c.result == 1 || c.result == -6) {
                EXPECT_EQ("72", pad.texts().back());
            }
        }
        pad.Silent(false);
        api_.End(h);
    }
    SerDevPeer reader(2);
    const int r = api_.Begin("COM2", ZOV_SERDEV_READER, 1);
    char pin[17];
    EXPECT_EQ(-12, api_.GetPin(r, "4111111111111111", "1.00", key.c_str(), 0, pin));
    EXPECT_EQ(-2, api_.GetPin(r + 1, "4111111111111111", "1.00", key.c_str(), 0, pin));
    api_.End(r);
}

TEST_F(ZovapiTest, MasterKeySelection) {
    struct Case {
        const char* name;
        int key;
        std::string reply, second;
        int result;
    } cases[] = {
        {"selected", 3, SerDevKeyFrame("041"), Bytes({kEot}), 1},
        {"not in the device", 3, SerDevKeyFrame("040"), "", -13},
        {"no reply", 3, "", "", -1},
        {"no end of step 2", 3, SerDevKeyFrame("041"), "", -1},
        {"key out of range", 10, "", "", -4},
        {"negative key", -1, "", "", -4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SerDevPeer pad(2);
        const int h = StartPad(pad);
        pad.After("04", c.reply).After("08", c.second);
        EXPECT_EQ(c.result, api_.SelectMasterKey(h, c.key));
        pad.Poll();
        if (c.result == 1) {
            const std::vector<std::string> tail{"043", "083"};
            EXPECT_EQ(tail, std::vector<std::string>(pad.texts().end() - 2, pad.texts().end()));
            EXPECT_EQ(std::string(1, kAck), pad.controls());  // the reply was acknowledged
        }
        api_.End(h);
    }
    SerDevPeer reader(2);
    const int r = api_.Begin("COM2", ZOV_SERDEV_READER, 1);
    EXPECT_EQ(-12, api_.SelectMasterKey(r, 1));
    api_.End(r);
}

TEST_F(ZovapiTest, ComOpenChoosesThePortFromTheAddressInItsText) {
    struct Case {
        const char* text;
        int com;
    } cases[] = {{"xx!1000", 3}, {"abc760", 2}, {"abc744", 4}, {"abc999", 1}, {"ab", 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        SerDevPeer far(c.com);
        int32_t slot = 2, reserved = 0, baud = 2400, status = 99;
        EXPECT_EQ(2, api_.SetActivePort(&slot));
        EXPECT_EQ(1, api_.Open(&reserved, &baud, "E", &status, c.text));
        EXPECT_EQ(0, status);
        uint32_t n = 0;
        EXPECT_EQ(1, api_.Write("AT", 2, &n));
        EXPECT_EQ(2u, n);
        far.Poll();
        EXPECT_EQ(Bytes({'A'}), far.controls().substr(0, 1));
        api_.Close();
    }
    int32_t bad = 5;
    EXPECT_EQ(-1, api_.SetActivePort(&bad));
    int32_t reserved = 0, baud = 9600, status = 0;
    int32_t slot = 0;
    api_.SetActivePort(&slot);
    api_.Open(&reserved, &baud, "N", &status, "abc760");  // COM2 has no device now
    EXPECT_EQ(-1, status);
    EXPECT_EQ(0u, api_.Callback(nullptr, 0));
}

TEST_F(ZovapiTest, ComReadsGiveTheLookAheadByteFirst) {
    SerDevPeer far(3);
    int32_t slot = 1, reserved = 0, baud = 9600, status = 1;
    api_.SetActivePort(&slot);
    api_.Open(&reserved, &baud, "N", &status, "xx!1000");
    ASSERT_EQ(0, status);
    EXPECT_EQ(1, api_.EofInt());
    far.Send("xyz");
    far.Poll();
    EXPECT_EQ(0, api_.EofInt());  // reads "x" ahead
    EXPECT_EQ(1, api_.LocInt());
    char buffer[8] = {};
    uint32_t n = 0;
    EXPECT_EQ(1, api_.Read(buffer, sizeof buffer, &n));
    EXPECT_EQ("x", std::string(buffer, n));
    EXPECT_EQ(1, api_.Read(buffer, sizeof buffer, &n));
    EXPECT_EQ("yz", std::string(buffer, n));
    api_.Close();
}

TEST(PortsText, ReadsTheProfileForm) {
    struct Case {
        const char* text;
        bool ok;
        serial::LineSettings want;
    } cases[] = {
        {"9600,n,8,1", true, {9600, 'N', 8, 1}},  {"2400,e,7,2", true, {2400, 'E', 7, 2}},
        {"19200", true, {19200, 'N', 8, 1}},      {"fast", false, {9600, 'N', 8, 1}},
        {"9600,x,8,1", false, {9600, 'N', 8, 1}}, {"9600,n,9,1", false, {9600, 'N', 8, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        serial::LineSettings s;
        EXPECT_EQ(c.ok, zovapi::ParsePortsText(c.text, s));
        EXPECT_EQ(c.want.baud, s.baud);
        EXPECT_EQ(c.want.parity, s.parity);
        EXPECT_EQ(c.want.data_bits, s.data_bits);
        EXPECT_EQ(c.want.stop_bits, s.stop_bits);
    }
}

TEST_F(ZovapiTest, PortsDefaultsComeFromTheMachineProfile) {
    EXPECT_EQ(9600u, zovapi::PortsDefaults("COM2").baud);
    ASSERT_TRUE(
        registry::write_string(registry::Hive::LocalMachine, "Ports", "COM2:", "4800,o,7,1"));
    const serial::LineSettings s = zovapi::PortsDefaults("COM2");
    EXPECT_EQ(4800u, s.baud);
    EXPECT_EQ('O', s.parity);
    EXPECT_EQ(7, s.data_bits);
    registry::write_string(registry::Hive::LocalMachine, "Ports", "COM2:", "fast");
    EXPECT_EQ(9600u, zovapi::PortsDefaults("COM2").baud);
    ASSERT_EQ(1u, boxes_.size());
    EXPECT_NE(std::string::npos, boxes_[0].find("Unable to build comm DCB with string 'fast'"));
}

}  // namespace
