// Four worker slots send BASE24 requests through one router connection to the loopback host;
// each gets the answer that carries its own field 11.
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <cstdlib>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "b24_host.h"
#include "b24_link.h"
#include "iso_fixture.h"
#include "jw_relay.h"
#include "jw_slots.h"

namespace {

// Routed by its systems trace audit number.
class TracedB24Msg : public B24IPCMsg {
  public:
    using B24IPCMsg::B24IPCMsg;
    long lGetRoutingData() override {
        return std::atol(stGetB24ISOData()[10].pszGetString().c_str());
    }
};

class B24Router : public JwRouter {
  public:
    B24Router(JwSlotMgr* manager, const JwSlotId& own, win32::Event* stop, std::uint16_t port,
              JwLog& log, const JwIsoFmtMsg* format)
        : JwRouter("B24RouterTest", nullptr, own, manager, stop, "127.0.0.1", port, NULL_SLOTID),
          message_log_(log),
          format_(format) {
        vSetOptions(kReconnect);
        vSetSockEstabWaitInterval(0);
    }

  protected:
    std::unique_ptr<JwIPCMsgHeader> pstCreateIPCMsg(std::istream& in) override {
        JwIPCMsgHeader header;
        header.vRead(in);
        if (!in || header.GetProtocol() != JwIPCMsgHeader::kBase24) return nullptr;
        auto message = std::make_unique<TracedB24Msg>(header, message_log_, format_);
        message->vRead(in);
        return message;
    }

  private:
    JwLog& message_log_;
    const JwIsoFmtMsg* format_;
};

class B24RelayTest : public IsoTest {};

TEST_F(B24RelayTest, EachWorkerGetsTheAnswerToItsOwnRequest) {
    iso8583_peer::Base24Host host(Fixture("base24.ini"));
    ASSERT_TRUE(host.Start());
    Base24FmtMsg format(*log_);
    ASSERT_EQ(format.eGetFile(Fixture("base24.ini").c_str()), GT_SUCCESS);

    JwSlotMgr manager(5);
    JwSlotId router_slot;
    ASSERT_TRUE(manager.bAllocateSlot(router_slot));
    win32::Event stop(true, false), ended(true, false);
    auto* router = new B24Router(&manager, router_slot, &stop, host.port(), *log_, &format);
    router->vSetEndedEvent(&ended);
    ASSERT_TRUE(router->bRun());

    std::vector<std::string> answers(4);
    std::vector<std::thread> workers;
    for (int w = 0; w < 4; ++w) {
        workers.emplace_back([&, w] {
            JwSlotId slot;
            if (!manager.bAllocateSlot(slot)) return;
            char trace[16];
            std::snprintf(trace, sizeof trace, "%06d", w + 1);
            auto message = std::make_unique<TracedB24Msg>(*log_, &format);
            message->SetMessage(200);
            message->stGetB24ISOHeader()[0].eSetString("ISO006000010");
            message->stGetB24ISOHeader()[1].eSetString("0200");
            message->stGetB24ISOData()[2].eSetString("000000");
            message->stGetB24ISOData()[3].eSetString("000000005000");
            message->stGetB24ISOData()[10].eSetString(trace);
            message->stGetB24ISOData()[40].eSetString("TERMINAL00000001");
            std::unique_ptr<JwQItem> request =
                std::make_unique<JwRequest>(slot, std::move(message));
            if (!manager.bSendRequest(router_slot, request)) return;
            JwQ& queue = manager.pstGetSlotObj(slot)->Queue();
            if (win32::wait_for_one(queue.Event(), win32::kInfinite) != win32::kWaitObject0) return;
            auto item = queue.GetRequest();
            auto* answer = dynamic_cast<JwRequest*>(item.get());
            auto* b24 = answer ? dynamic_cast<B24IPCMsg*>(answer->Message()) : nullptr;
            if (!b24) return;
            answers[static_cast<std::size_t>(w)] = b24->stGetB24ISOHeader()[1].pszGetString() +
                                                   " " + b24->stGetB24ISOData()[10].pszGetString() +
                                                   " " + std::to_string(b24->GetMessageA());
        });
    }
    for (std::thread& worker : workers) worker.join();
    EXPECT_EQ(answers, (std::vector<std::string>{"0210 000001 210", "0210 000002 210",
                                                 "0210 000003 210", "0210 000004 210"}));
    EXPECT_EQ(host.answered(), 4);
    stop.Set();
    ASSERT_EQ(win32::wait_for_one(ended, win32::kInfinite), win32::kWaitObject0);
    host.Stop();
}

}  // namespace
