#pragma once
// The host session's state and its class, shared by the session's files: session.cpp (the
// session's run and the port routines), session_dial.cpp (dialing and login),
// session_exchange.cpp (the exchange), session_blocks.cpp (the blocks received) and
// session_hangup.cpp (the hang-up and recovery). Only those include this.
#include <poll.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "host/block_exchange.h"
#include "host/dialing.h"
#include "host/session.h"
#include "port/serial_port.h"
#include "runtime/engine_globals.h"
#include "runtime/str_runtime.h"
#include "runtime/timer.h"
#include "zovdll32.h"

namespace zov {

// What the session keeps between calls.
struct HostSessionModuleState {
    struct PortMarks {
        std::int32_t open = 0;    // -1 open, 1 open but the last exchange ended badly, 0 closed
        std::int32_t closed = 0;  // -1 closed by the session, 0 opened by it
        bool connected = false;
        bool carrierWasUp = false;
        std::int32_t exchange = 0;
        Str lastNumberList;
        char lastHostLetter = 0;
        std::int32_t lastBatchMode = 0;
        bool direct = false;
        std::int64_t closeTime = -1000;
    };
    std::array<PortMarks, 17> ports;
    std::int32_t lineIndex = 0, redialCount = 0, dialPosition = 0;
    bool keepLine = false;
    Str lastAnswer;
    std::int32_t badBlocks = 1;
    std::int32_t alternationBit = 0;
    bool barSeen = false;
    // The session in progress, for the send routines.
    bool blockMode = false, lineConnected = false, softParity = false, direct = false,
         secretSend = false, parityError = false;
    std::int32_t collect = 0;
    std::int64_t timerStart = 0, lastSend = 0;
    Str input;  // received and not yet handled, read in one go from what has arrived
    std::size_t inputPos = 0;
};

namespace session {

inline constexpr char kEsc = 27;
inline constexpr std::int32_t kScriptFileNumber = 14;

// The session's state in the engine's globals, made on first use.
HostSessionModuleState& Module();

inline bool In(char c, const char* set) { return c != 0 && Str(set).find(c) != Str::npos; }

inline std::int64_t Now() { return RtTimerTicks64(); }

// Discards pending input: the port's and what the session has read ahead.
void FlushInput();

// Whether a character is waiting: read ahead or at the port.
bool InputWaiting();

// Waits ticks, shown as a pause on the session's display unless show is false.
void Pause(std::int32_t ticks, bool show = true);

// Waits up to ticks, returning early when the active port has input.
void WaitInput(std::int32_t ticks);

enum class Flow {
    kExchange,
    kFailure,
    kAbandon,
    kEnd,
    kReturnNow,
    kReturnSilent,
    kRedial,
    kReconnect
};
enum class Rx { kChar, kTimeout, kCancel, kError, kCarrierLost };

class Session {
  public:
    Session() : g_(G()), b_(g_.HostSessionBlock), m_(Module()) {}
    void Run();

  private:
    // Line and connection
    Flow Prepare();
    Flow OpenAndConnect();
    Flow Dial();
    Flow AfterConnect();
    Flow ReusedLine();
    Flow RunLoginScript();
    Flow FailurePoint();
    Flow Abandon(const Str& why);
    // The ends of a receive that every wait treats alike: a cancel, a port error, a lost carrier.
    std::optional<Flow> ReceiveBroken(Rx rx);
    // Whether c ends the modem's NO CARRIER line on a dialled line: the call is gone although
    // the carrier line may not say so.
    bool ModemSaysNoCarrier(char c);
    bool EndOfExchange();  // true: go back to the connection preparation
    void HangUp();
    void ModemEscape();
    void ReturnAnswer();
    void ReturnNoAnswer();

    // Exchange, in its phases: the host's opening, the line taken, then each character received
    // (a time-out, the characters after an accepted answer, a block collected).
    Flow Exchange();
    std::optional<Flow> AwaitOpening();
    std::optional<Flow> BeginExchange();
    std::optional<Flow> OnTimeout();
    std::optional<Flow> AfterAnswer(char c, std::int32_t previous);
    void CollectBlock(char c);
    Flow SendRequest();
    Flow HandleBlockState0(char c);
    void NetworkHandshake(char c);
    Flow PollAnswer(char c);  // c is 0 on a pass without a character
    Flow QLineDialogue();
    void ModemReset();
    Flow BlockComplete();
    Flow GoodBlock(Str block);
    Flow AfterAcknowledge(const Str& block);
    Flow EndFlagComputation();
    Flow Step5(const Str& block);
    Rx NextChar(char& c);
    void Send(const Str& text) { SendOut(text, static_cast<std::int32_t>(text.size())); }
    void Raw(const Str& text) { TransmitRaw(text, static_cast<std::int32_t>(text.size())); }
    bool CarrierUp() { return ComCarrierInt() != 0; }
    bool NothingWaiting() { return m_.inputPos >= m_.input.size() && ComAtEof() != 0; }
    // The host's opening taken as received: the request goes out as if an ENQ had come.
    void TakeOpening() {
        openingSeen_ = true;
        lastChar_ = kEnq;
    }

    HostSessionModuleState::PortMarks& Marks() {
        return m_.ports[static_cast<std::size_t>(std::clamp(port_, 0, 16))];
    }

    EngineGlobals& g_;
    decltype(EngineGlobals::HostSessionBlock)& b_;
    HostSessionModuleState& m_;

    // Inputs
    std::int32_t port_ = 0, kind_ = 0, answerWait_ = 0, otherWait_ = 777, batch_ = 0, collect_ = 0,
                 redialLimit_ = 0, baud_ = 1200;
    bool capture_ = false, capture2_ = false, variant_ = false, shortHost_ = false;
    char host_ = 0, effHost_ = 0, second_ = 0;
    Str request_, trans_;
    bool fileTransfer_ = false, answerMode_ = false;

    // Line
    ConnectionString line_;
    bool connData_ = false, network_ = false, blockMode_ = false;
    Str numberList_, connectText_;
    std::vector<Str> numbers_;
    std::int32_t attemptsLeft_ = 0;
    Str resetText_;
    bool scriptOpen_ = false;
    bool openingSeen_ = false;
    // Network lines: the network id character and the handshake state (-1 to 5).
    char netId_ = 0;
    std::int32_t netState_ = 0;
    std::int32_t pendingChar_ = -1;  // a character the opening wait hands to the exchange
    Str closingBlock_;               // host letter "O": the closing block sent after the answer
    bool closingFresh_ = false, closingEtx_ = false;

    // Exchange
    std::int32_t wait_ = 777;
    std::int32_t resultCode_ = -1;
    std::int32_t requestState_ = 0, sendCount_ = 0, enqSent_ = 0, timeoutResends_ = 0;
    bool requestSent_ = false, answerOwed_ = false, endFlag_ = false, redialRequest_ = false,
         noRedial_ = false, accepted_ = false;
    std::int32_t blockState_ = 0, lastChar_ = -1, canCount_ = 0;
    Str text_, received_, collection_, answer_, pendingOutput_;
    Str modemTail_;  // the last characters received, for the modem's own lines
    char check_ = 0;
};

}  // namespace session
}  // namespace zov
