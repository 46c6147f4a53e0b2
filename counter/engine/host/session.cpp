#include "host/session.h"

#include <poll.h>

#include <algorithm>
#include <cstdlib>
#include <optional>

#include "host/block_exchange.h"
#include "host/dialing.h"
#include "port/notify.h"
#include "port/serial_port.h"
#include "port/trace.h"
#include "runtime/fatal.h"
#include "runtime/keyboard.h"
#include "runtime/numbered_files.h"
#include "runtime/str_runtime.h"
#include "runtime/timer.h"
#include "shared/scramble.h"
#include "win32/clock.h"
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

namespace {

constexpr char kEsc = 27;
constexpr std::int32_t kScriptFileNumber = 14;

HostSessionModuleState& Module() {
    auto& g = G();
    if (!g.HostSessionModule) g.HostSessionModule = std::make_shared<HostSessionModuleState>();
    return *g.HostSessionModule;
}

bool In(char c, const char* set) { return c != 0 && Str(set).find(c) != Str::npos; }

std::int64_t Now() { return RtTimerTicks64(); }

// Discards pending input: the port's and what the session has read ahead.
void FlushInput() {
    auto& m = Module();
    m.input.clear();
    m.inputPos = 0;
    ComFlushInput();
}

bool InputWaiting() {
    auto& m = Module();
    return m.inputPos < m.input.size() || ComAtEof() == 0;
}

void Pause(std::int32_t ticks, bool show = true) {
    if (show) SessionShowPause(ticks);
    if (ticks >= 1) RtWaitTicks(ticks);
}

// Waits up to ticks, returning early when the active port has input.
void WaitInput(std::int32_t ticks) {
    if (ticks <= 0) return;
    const int fd = ComPortDescriptor(G().ComPortState.ActivePort);
    const std::int64_t end = Now() + ticks;
    for (;;) {
        PumpEngineMessages();
        if (Now() >= end) return;
        pollfd p{fd, POLLIN, 0};
        if (win32::clock::is_manual()) {
            win32::clock::sleep_ms(10);
            if (fd >= 0 && ::poll(&p, 1, 0) > 0) return;
        } else {
            const std::int64_t left = (end - Now()) * 1000 / 18 + 1;
            if (fd < 0) {
                win32::clock::sleep_ms(std::min<std::int64_t>(left, 10));
            } else if (::poll(&p, 1, static_cast<int>(std::min<std::int64_t>(left, 10))) > 0) {
                return;
            }
        }
    }
}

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
    bool EndOfExchange();  // true: go back to the connection preparation
    void HangUp();
    void ModemEscape();
    void ReturnAnswer();
    void ReturnNoAnswer();

    // Exchange
    Flow Exchange();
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
    char check_ = 0;
};

void Session::Run() {
    // Inputs.
    port_ = b_.PortNumber;
    answerWait_ = b_.AnswerWait;
    otherWait_ = answerWait_ == 0 ? 777 : answerWait_;
    kind_ = b_.Kind;
    request_ = StrLeft(b_.RequestText, std::max(0, b_.RequestLength));
    const Str hostCode = StrRTrim(b_.HostCode);
    host_ = hostCode.empty() ? 0 : hostCode[0];
    batch_ = b_.BatchMode;
    second_ = static_cast<char>(b_.SecondHostLetter);
    effHost_ = batch_ != 0 ? second_ : host_;
    shortHost_ = In(effHost_, "Lfhn");
    capture_ = b_.CaptureFlag != 0;
    capture2_ = b_.SecondCaptureFlag != 0;
    variant_ = b_.VariantFlag != 0;
    collect_ = b_.CollectAnswers;
    redialLimit_ = b_.RedialLimit;
    trans_ = b_.TransactionCode;
    fileTransfer_ = kind_ == 8;
    answerMode_ = kind_ == 4;
    if (fileTransfer_ && batch_ == 0) {
        kind_ = 1;
        m_.lineIndex = 1;
    }
    m_.collect = collect_;
    if (b_.Kind != 15) {
        b_.RequestText.clear();
        b_.RequestLength = 0;
    }
    SessionTraceEvent("YMODEM:",
                      StrFromInt(fileTransfer_ ? -1 : 0) + StrFromInt(kind_) + StrFromInt(batch_) +
                          StrFromInt(m_.lineIndex) + StrFromInt(capture_ ? -1 : 0) +
                          StrFromInt(capture2_ ? -1 : 0) + StrFromInt(collect_) +
                          StrFromInt(static_cast<std::int32_t>(request_.size())) +
                          StrLeft(request_, 3),
                      0);
    resetText_ = BuildDialPlan(b_.ModemCommand, "", false, 1200, false).resetText;
    if (kind_ == 7 && request_.empty()) otherWait_ = answerWait_ = 5460;
    wait_ = otherWait_;

    if (b_.Kind == 15) {
        if (Marks().open != 0) {
            std::int32_t p = port_;
            ComSelectPort(p);
            PortCloseLine();
            Marks().connected = false;
            Marks().exchange = 0;
            Marks().lastHostLetter = 0;
        }
        m_.keepLine = false;
        ReturnAnswer();
        return;
    }

    Flow flow = Prepare();
    for (;;) {
        if (flow == Flow::kExchange) flow = Exchange();
        if (flow == Flow::kFailure) flow = FailurePoint();
        if (flow == Flow::kAbandon) flow = Abandon("");
        if (flow == Flow::kReturnNow) {
            ReturnNoAnswer();
            return;
        }
        if (flow == Flow::kReturnSilent) {
            SessionTraceEvent("", "", 4);
            return;
        }
        if (flow == Flow::kRedial || flow == Flow::kReconnect) {
            resultCode_ = -1;
            ReceiveTimerRestart();
            SessionTraceEvent("quick", "", 0);
            redialRequest_ = true;
            HangUp();
            redialRequest_ = false;
            flow = Prepare();
            continue;
        }
        if (flow == Flow::kEnd) {
            if (EndOfExchange()) {
                flow = Prepare();
                continue;
            }
            break;
        }
    }
    ReturnAnswer();
}

Flow Session::Prepare() {
    auto& marks = Marks();
    if (marks.connected && kind_ != 11 && marks.open != 0) {
        // A held line keeps the speed it was opened at (the echo wait after a send counts it).
        const std::size_t held = static_cast<std::size_t>(std::clamp(m_.lineIndex, 0, 1));
        baud_ = b_.LineBaudRates[held] == 0 ? 1200 : b_.LineBaudRates[held];
        const bool sameBatch = (marks.lastBatchMode != 0) == (batch_ != 0);
        // Kinds 1 and 2 count the line as connected from the start: it is never hung up.
        const bool reusable =
            kind_ == 1 || kind_ == 2 ||
            (sameBatch && (StrRTrim(g_.LineNumberTexts[0]) == marks.lastNumberList ||
                           host_ == marks.lastHostLetter || marks.direct || answerMode_ ||
                           batch_ != 0));
        std::int32_t p = port_, selectOnly = -1;
        ComPortOpen(p, baud_, b_.ParityText, selectOnly,
                    b_.PortSettings[static_cast<std::size_t>(std::clamp(port_, 0, 16))]);
        const bool dropped = marks.carrierWasUp && !CarrierUp();
        if (reusable && !dropped) return ReusedLine();
        if (reusable && dropped && batch_ >= 1) return Flow::kAbandon;
        SessionTraceEvent("quick", "", 0);
        endFlag_ = true;
        HangUp();
        endFlag_ = false;
        if (collect_ == 1) return Flow::kEnd;
    }
    if (m_.keepLine && !marks.connected && marks.open != 0) {
        std::int32_t p = port_;
        std::int32_t mode = -1;
        ComPortOpen(p, baud_, b_.ParityText, mode,
                    b_.PortSettings[static_cast<std::size_t>(std::clamp(port_, 0, 16))]);
        marks.connected = CarrierUp();
    }
    // A new connection.
    while (m_.lineIndex > 0 && StrRTrim(g_.LineNumberTexts[m_.lineIndex]).empty()) --m_.lineIndex;
    const std::size_t li = static_cast<std::size_t>(m_.lineIndex);
    baud_ = b_.LineBaudRates[li] == 0 ? 1200 : b_.LineBaudRates[li];
    numberList_ = StrRTrim(g_.LineNumberTexts[li]);
    connectText_ = g_.LineConnectTexts[li];
    std::int32_t portDigit = -1;
    numbers_ = NumberListEntries(numberList_, portDigit);
    if (portDigit >= 0) {
        port_ = portDigit + 1;
        b_.PortNumber = port_;
    }
    line_ = ParseConnectionString(connectText_, false);
    connData_ = !line_.data.empty();
    network_ = line_.type == 'N' || line_.type == 'C';
    blockMode_ = line_.type == '8';
    m_.blockMode = blockMode_;
    m_.direct = line_.direct;
    m_.badBlocks = 1;
    if (network_) {
        const std::int32_t id = StrValInt("&H0" + line_.data) & 0xFF;
        SessionTraceEvent("Netid:", StrFromInt(id), 0);
        netId_ = static_cast<char>(id);
    }
    canCount_ = 0;
    const bool vHost = line_.type == 'X' && (host_ == 'v' || host_ == 'V');
    if (fileTransfer_ || kind_ == 7 || (kind_ == 17 && batch_ != 0) || host_ == '0' ||
        host_ == 'P' || vHost) {
        b_.ParityText = "N";
    }
    const std::int64_t since = Now() - Marks().closeTime;
    if (since >= 0 && since < 9) Pause(9);
    return OpenAndConnect();
}

Flow Session::OpenAndConnect() {
    auto& marks = Marks();
    std::int32_t status = 0;
    if (marks.open == 0 || !m_.keepLine) PortOpenLine(status);
    if (status != 0) return Abandon("");
    marks.direct = line_.direct;
    // Software parity.
    bool soft = host_ == '0' || host_ == 'P';
    const Str& settings = b_.PortSettings[static_cast<std::size_t>(std::clamp(port_, 0, 16))];
    const char digit = settings.size() > 2 ? settings[2] : '0';
    if (digit == '1')
        soft = true;
    else if (digit != '0')
        soft = false;
    if (!variant_ && host_ == 'e') soft = false;
    m_.softParity = soft;
    if (host_ == '4') {
        const std::size_t fs = request_.find(kFs);
        if (fs != Str::npos && fs + 5 < request_.size() &&
            (request_[fs + 5] == '|' || request_[fs + 5] == '~')) {
            redialLimit_ = 0;
        }
    }
    if (line_.type == 'Q' && connData_) redialLimit_ = 0;
    FlushInput();

    if (line_.direct && network_) wait_ = otherWait_ = 54;
    if (line_.direct || kind_ == 1 || kind_ == 2) {
        marks.connected = true;
        m_.lineConnected = true;
        if (kind_ == 1 || kind_ == 2) {
            TakeOpening();
            return Flow::kExchange;
        }
        if (line_.type == 'L') return RunLoginScript();
        if (line_.type == 'D') return AfterConnect();
        if (line_.type == 'X' && connData_) {
            Send(line_.data + "\r");
            Pause(18);
            Send(line_.data + "\r");
            return Flow::kExchange;
        }
        TakeOpening();
        return Flow::kExchange;
    }
    if (line_.prompt && CarrierUp()) {
        marks.connected = true;
        m_.lineConnected = true;
        return AfterConnect();
    }
    return Dial();
}

Flow Session::Dial() {
    auto& marks = Marks();
    if (numbers_.empty() && !answerMode_) numbers_.push_back("");
    if (m_.dialPosition >= static_cast<std::int32_t>(numbers_.size()) || m_.dialPosition < 0) {
        m_.dialPosition = 0;
    }
    const NumberEntry entry =
        numbers_.empty() ? NumberEntry{}
                         : ParseNumberEntry(numbers_[static_cast<std::size_t>(m_.dialPosition)],
                                            line_.type == 'Q' && connData_);
    if (attemptsLeft_ <= 0) attemptsLeft_ = entry.attempts;
    --attemptsLeft_;
    if (entry.connectionLetter != 0) {
        for (const Str& text : g_.LineConnectTexts) {
            if (text.size() >= 2 && text[1] == entry.connectionLetter) {
                line_ = ParseConnectionString(
                    text.substr(0, 1) + text.substr(1, 1) + text.substr(2), false);
                line_.data = text.substr(2);
                connData_ = !line_.data.empty();
            }
        }
    }
    const DialPlan plan =
        BuildDialPlan(b_.ModemCommand, entry.number, answerMode_, baud_, fileTransfer_);
    resetText_ = plan.resetText;
    marks.lastNumberList = StrRTrim(g_.LineNumberTexts[0]);
    marks.lastHostLetter = host_;
    marks.lastBatchMode = batch_;
    m_.alternationBit = 0;

    // Modem command phase.
    for (std::size_t i = 0; i < plan.commands.size(); ++i) {
        const Str& command = plan.commands[i];
        const bool last = i + 1 == plan.commands.size();
        bool accepted = false;
        for (int sends = 0; sends < 3 && !accepted; ++sends) {
            Pause(8);
            Raw(command + "\r");
            if (last) {
                accepted = true;
                break;
            }
            if (command.size() + 1 < 3) {
                Pause(16);
                accepted = true;
                break;
            }
            wait_ = 16;
            ReceiveTimerRestart();
            Str modemLine;
            for (;;) {
                char c = 0;
                const Rx rx = NextChar(c);
                if (rx == Rx::kCancel) return Abandon("");
                if (rx != Rx::kChar) break;
                if (static_cast<unsigned char>(c) >= 32) {
                    modemLine += c;
                } else if (c == kCr && (modemLine == "OK" || modemLine == "0")) {
                    accepted = true;
                    break;
                } else {
                    modemLine.clear();
                }
            }
        }
        if (!accepted && i + 2 == plan.commands.size() && b_.PortSettings[2].empty()) {
            if (redialLimit_ == 0 ||
                (batch_ == 0 && (host_ == '9' || !capture_ || m_.redialCount >= 2))) {
                m_.lineIndex = 1;
                m_.dialPosition = static_cast<std::int32_t>(numbers_.size());
                m_.redialCount = redialLimit_ + 1;
            }
            SessionShow(1, "", 1);
            resultCode_ = 1;
            return Flow::kFailure;
        }
    }
    if (kind_ == 11) {
        m_.keepLine = true;
        return Flow::kReturnNow;
    }
    if (!line_.direct) SessionShow(2, "", 1);
    wait_ = otherWait_;
    SessionShow(answerMode_ ? 16 : 14, "", 1);
    ReceiveTimerRestart();
    ModemResultReader reader;
    for (;;) {
        char c = 0;
        const Rx rx = NextChar(c);
        if (rx == Rx::kCancel) return Abandon("");
        if (rx == Rx::kError) {
            SessionShow(13, StrFromInt(ErrTakeFlag()), 1);
            SessionTraceEvent("com err", "", 0);
            return Flow::kFailure;
        }
        if (rx != Rx::kChar) {
            SessionTraceEvent("timewait", "", 0);
            return Flow::kFailure;
        }
        std::int32_t label = 0;
        const auto result = reader.Feed(c, kind_, label);
        if (result == ModemResultReader::Result::kConnected) break;
        if (result == ModemResultReader::Result::kFailed) {
            if (label != 0) {
                SessionShow(label, "", 1);
                resultCode_ = label;
            } else {
                SessionShowText(reader.shown());
            }
            return Flow::kFailure;
        }
    }
    marks.connected = true;
    m_.lineConnected = true;
    if (CarrierUp()) marks.carrierWasUp = true;
    if (line_.type == 'L') return RunLoginScript();
    return AfterConnect();
}

Flow Session::AfterConnect() {
    Marks().connected = true;
    m_.lineConnected = true;
    if (fileTransfer_) {
        Pause(18);
        Raw("\r");
        Pause(54);
    } else if (kind_ == 7) {
        Pause(80);
    }
    if (network_) {
        wait_ = 54;
    } else if (line_.type == 'Y' || (batch_ != 0 && second_ == '5')) {
        wait_ = 1080;
    } else if (host_ == 'B' && batch_ == 0) {
        wait_ = 90;
    } else {
        wait_ = 270;
    }
    otherWait_ = wait_;
    if (connData_ && line_.type != 'C') {
        SessionShow(7, "", 1);
        switch (line_.type) {
            case 'T':
                Raw("\r\r");
                break;
            case 'V':
                Raw(line_.data);
                break;
            case 'S':
                Raw("\r;\r");
                Pause(9);
                break;
            case 'Y':
                Raw("\r");
                Pause(9);
                break;
            case 'B':
            case 'I':
            case 'E':
            case 'Q':
                break;
            case 'M':
                for (int i = 0; i < 7; ++i) {
                    Pause(9);
                    Pause(18);
                    Raw("\r");
                }
                break;
            default:
                if (!line_.direct || line_.type == 'D') {
                    const int wakeUps = host_ == '*' ? 1 : 2;
                    for (int i = 0; i < wakeUps; ++i) {
                        Raw(".");
                        if (host_ != '*') Pause(18);
                    }
                }
                Raw(".\r");
                break;
        }
        ReceiveTimerRestart();
        return Flow::kExchange;
    }
    if (blockMode_) Raw("-");
    if (kind_ == 2 || kind_ == 4) {
        request_ = Str(1, kEnq);
        wait_ = 54;
        if (kind_ == 4) Send(request_);
    }
    if (host_ == 'x' || kind_ == 7 || (host_ == '7' && !variant_)) TakeOpening();
    if (kind_ == 2 || kind_ == 4 ||
        (fileTransfer_ && !StrLeft(request_, 3).empty() && StrLeft(request_, 3) != "CTL")) {
        if (kind_ != 2) Pause(19);
        TakeOpening();
    }
    ReceiveTimerRestart();
    return Flow::kExchange;
}

Flow Session::ReusedLine() {
    auto& marks = Marks();
    m_.lineConnected = true;
    FlushInput();
    const Str settings = b_.PortSettings[static_cast<std::size_t>(std::clamp(port_, 0, 16))];
    line_ = ParseConnectionString(g_.LineConnectTexts[static_cast<std::size_t>(m_.lineIndex)],
                                  CarrierUp());
    connData_ = !line_.data.empty();
    network_ = line_.type == 'N' || line_.type == 'C';
    blockMode_ = line_.type == '8';
    m_.blockMode = blockMode_;
    m_.direct = line_.direct;
    if (network_) netId_ = static_cast<char>(StrValInt("&H0" + line_.data) & 0xFF);
    if (answerMode_ && request_.empty()) {
        Pause(27);
        Send(Str(1, kEnq));
    } else if (line_.type == 'N') {
        if (request_.empty()) requestState_ = 1;
    } else if (line_.prompt) {
        FlushInput();
        Raw("\r");
        wait_ = 72;
    } else if (batch_ == 0 && host_ == 'N') {
        FlushInput();
    } else if (kind_ == 1 || kind_ == 2 || kind_ == 17 || fileTransfer_ ||
               (batch_ == 0 && In(host_, "3479ACEGMNOSTVYcegklmosv")) ||
               (batch_ != 0 && In(second_, "57AESTYlmoprsuy")) ||
               (variant_ && In(host_, "2345gX"))) {
        TakeOpening();
    }
    if (CarrierUp()) marks.carrierWasUp = true;
    ReceiveTimerRestart();
    return Flow::kExchange;
}

Flow Session::RunLoginScript() {
    SessionShow(7, "", 1);
    std::vector<Str> commands = LoginTextCommands(line_.data, 1);
    std::size_t next = 0;
    char lastLetter = 0;
    std::int32_t baseWait = otherWait_;
    for (;;) {
        Str command;
        if (scriptOpen_) {
            std::FILE* stream = FileStream(kScriptFileNumber);
            if (stream == nullptr || FileEof(kScriptFileNumber)) {
                std::int32_t n = kScriptFileNumber;
                FileClose(n);
                scriptOpen_ = false;
                break;
            }
            if (FileReadLine(command, 4096, stream) == 0) {
                char text[96];
                std::snprintf(text, sizeof text,
                              "I/O error occured. Program File=ZQCOMSND Line=%d\n", 3819);
                g_.PendingIoErrorText = text;
                RtFatalError(9);
            }
            StrStripEol(command);
        } else {
            if (next >= commands.size()) break;
            command = commands[next++];
        }
        SessionTraceEvent("SCRIPT:",
                          LoginCommandTraceText(command) + StrFromInt(lastLetter) + "|" +
                              StrFromInt(static_cast<std::int32_t>(command.size())) +
                              StrFromInt(static_cast<std::int32_t>(next)) +
                              StrFromInt(scriptOpen_ ? kScriptFileNumber : 0),
                          0);
        command = LoginUnescape(command);
        SessionTraceEvent("login:", LoginCommandTraceText(command), 0);
        LoginCommand c = ParseLoginCommand(command);
        std::int32_t savedLevel = 0;
        bool quiet = false;
        if (c.letter == 'X') {
            // Nothing of a scrambled command reaches the trace; the level comes back after it.
            TraceLineEnd(-1);
            Str opened;
            StrUnscrambleHex(opened, g_.LoginScriptKey, c.operand);
            c = ParseLoginCommand(opened);
            savedLevel = g_.TraceLevel;
            g_.TraceLevel = 0;
            quiet = true;
        }
        lastLetter = c.letter;
        Flow result = Flow::kExchange;
        bool failed = false;
        switch (c.letter) {
            case 'B':
                b_.LineBaudRates[0] = StrValInt(c.operand);
                break;
            case 'C':
                b_.ParityText = c.operand;
                if (c.operand == "N") m_.softParity = false;
                if (c.operand == "E") m_.softParity = true;
                break;
            case 'D':
                g_.LineNumberTexts[0] = c.operand;
                break;
            case 'F': {
                std::int32_t n = kScriptFileNumber;
                if (scriptOpen_) FileClose(n);
                Str name = c.operand;
                std::int32_t mode = kOpenRead, status = 0;
                n = kScriptFileNumber;
                FileOpen(name, mode, n, status);
                if (status != 0 || FileStream(kScriptFileNumber) == nullptr) {
                    char text[96];
                    std::snprintf(text, sizeof text,
                                  "I/O error occured. Program File=ZQCOMSND Line=%d\n", 3935);
                    g_.PendingIoErrorText = text;
                    if (quiet) g_.TraceLevel = savedLevel;
                    RtFatalError(9);
                }
                scriptOpen_ = true;
                break;
            }
            case 'N':
                g_.LineConnectTexts[0] = c.operand;
                break;
            case 'O':
                // Only a change of settings reconnects: the script runs again on the new
                // connection and would otherwise reconnect without end.
                if (!c.operand.empty() && c.operand != b_.PortSettings[1]) {
                    b_.PortSettings[1] = c.operand;
                    result = Flow::kReconnect;
                }
                break;
            case 'P':
                Pause(StrValInt(c.operand));
                break;
            case 'R': {
                wait_ = baseWait;
                ReceiveTimerRestart();
                Str seen;
                for (;;) {
                    if (!c.operand.empty() && seen.find(c.operand) != Str::npos) break;
                    char ch = 0;
                    const Rx rx = NextChar(ch);
                    if (rx == Rx::kCancel) {
                        result = Flow::kAbandon;
                        break;
                    }
                    if (rx != Rx::kChar) {
                        SessionTraceEvent("timewait", "", 0);
                        failed = true;
                        break;
                    }
                    seen += ch;
                    if (c.operand.empty()) break;
                }
                break;
            }
            case 'S':
                m_.secretSend = true;
                Raw(c.operand);
                m_.secretSend = false;
                break;
            case 'T':
                if (b_.PortSettings[1].size() >= 2) {
                    b_.PortSettings[1][1] = static_cast<char>(StrValInt(c.operand));
                }
                break;
            case 'W':
                baseWait = StrValInt(c.operand);
                break;
            default:
                break;
        }
        if (quiet) g_.TraceLevel = savedLevel;
        if (failed) {
            Marks().open = 1;
            return Flow::kFailure;
        }
        if (result != Flow::kExchange) return result;
    }
    wait_ = baseWait;
    if (lastLetter == 'P') {
        FlushInput();
        TakeOpening();
    }
    ReceiveTimerRestart();
    return Flow::kExchange;
}

Rx Session::NextChar(char& c) {
    for (;;) {
        if (m_.inputPos >= m_.input.size() && ComAtEof() != 0) {
            if (kind_ != 5 && !accepted_ && !(network_ && !line_.direct && netState_ == -1)) {
                Str key;
                KbdInkey(key, 0);
                if (key == Str(1, kEsc) &&
                    (requestState_ == 0 || kind_ == 1 || kind_ == 2 || !requestSent_)) {
                    return Rx::kCancel;
                }
            }
            const std::int64_t elapsed = Now() - m_.timerStart;
            std::int64_t remaining = wait_ - elapsed;
            const bool waitingForCall = answerMode_ && request_.empty() && !Marks().connected;
            if (waitingForCall) remaining = kAnswerModeCallTicks - elapsed;
            if (remaining > 0) {
                if (Marks().connected && Marks().carrierWasUp && !CarrierUp()) {
                    return Rx::kCarrierLost;
                }
                if (blockMode_ && m_.lineConnected && !accepted_ && Now() - m_.lastSend >= 55) {
                    const Str keepAlive = m_.barSeen ? "=" : "-";
                    TransmitRaw(BlockModeFrame(keepAlive, 1), 7);
                    m_.lastSend = Now();
                }
                WaitInput(static_cast<std::int32_t>(std::min<std::int64_t>(remaining, 18)));
                continue;
            }
            return Rx::kTimeout;
        }
        if (m_.inputPos >= m_.input.size()) {
            std::int32_t count = 1024;
            m_.inputPos = 0;
            ComInputChars(m_.input, count);
            if (g_.RtErrorFlag != 0) {
                m_.input.clear();
                return Rx::kError;
            }
            if (m_.input.empty()) continue;
        }
        c = m_.input[m_.inputPos++];
        const bool soft = m_.softParity || (line_.type == 'X' && (host_ == 'v' || host_ == 'V'));
        if (soft) {
            if (!m_.parityError && OddParity(static_cast<unsigned char>(c))) m_.parityError = true;
            c = static_cast<char>(static_cast<unsigned char>(c) & 0x7F);
        }
        SessionShowText(Str(1, c));
        return Rx::kChar;
    }
}

Flow Session::Exchange() {
    auto& marks = Marks();
    // Waiting for the host's opening.
    if (!openingSeen_ && line_.type == 'Q' && connData_) {
        const Flow f = QLineDialogue();
        if (f != Flow::kExchange) return f;
    }
    if (!openingSeen_) {
        Str banner;
        bool firstPrompt = true, uploadArmed = false;
        std::int32_t count = 0;
        for (;;) {
            char c = 0;
            const Rx rx = NextChar(c);
            if (auto end = ReceiveBroken(rx)) return *end;
            if (rx == Rx::kTimeout) {
                SessionTraceEvent("timewait", "", 0);
                marks.open = 1;
                return Flow::kFailure;
            }
            lastChar_ = static_cast<unsigned char>(c);
            ++count;
            if (c == kEnq) break;
            if (!connData_ && c == kNak) {
                if (batch_ != 0 && second_ == 'I' && firstPrompt) {
                    firstPrompt = false;
                    continue;
                }
                lastChar_ = kEnq;
                break;
            }
            // A network line's host opens by polling with the network id: the exchange takes
            // the character over once the address has gone out.
            if (network_ && (!firstPrompt || !connData_) &&
                (c == netId_ || c == static_cast<char>(netId_ | 16))) {
                pendingChar_ = static_cast<unsigned char>(c);
                lastChar_ = -1;
                break;
            }
            if (connData_ && line_.type == 'Y') {
                if (static_cast<unsigned char>(c) >= 14) banner += c;
                Str answer;
                bool answered = true;
                if (uploadArmed && c == 'C') {
                    lastChar_ = kEnq;
                    break;
                }
                if (StrFindText(banner, "continue?")) {
                    answer = "\r";
                } else if (StrFindText(banner, "File:")) {
                    answer = "C\r";
                } else if (StrFindText(banner, "upload now.")) {
                    uploadArmed = true;
                } else if (firstPrompt && StrFindText(banner, "name?")) {
                    answer = line_.data + "\r";
                    firstPrompt = false;
                } else {
                    answered = false;
                }
                if (answered) {
                    if (!answer.empty()) Raw(answer);
                    banner.clear();
                    ReceiveTimerRestart();
                }
            } else if (connData_ && line_.type == 'U') {
                if (firstPrompt) {
                    Raw("\r\r\n");
                    firstPrompt = false;
                } else if (c == 'T') {
                    Raw("CX\r");
                }
            } else if (connData_ && line_.type == 'B') {
                if (count == 4) {
                    Raw(host_ == 'e' ? "O" : baud_ == 300 ? "Y" : "A");
                    wait_ = 90;
                    ReceiveTimerRestart();
                }
                if (c == ':' && firstPrompt) {
                    Raw("\b" + line_.data + "\r");
                    firstPrompt = false;
                    wait_ = 180;
                    ReceiveTimerRestart();
                } else if (!variant_ && host_ == 'e' && c == 'd') {
                    Pause(18);
                    Raw("\r");
                    lastChar_ = kEnq;
                    break;
                }
            } else if (connData_ && line_.type == 'I') {
                if (count == 4) Raw("A\r");
                if (c == ':' && firstPrompt) {
                    Raw(line_.data + "\r");
                    firstPrompt = false;
                    Pause(36);
                    Raw("\r");
                }
            } else if (connData_ && !In(line_.type, "LBIMSTUYQ")) {
                if (static_cast<unsigned char>(c) >= 14) banner += c;
                const bool ends =
                    (c == kCr && banner.size() >= 10) || (line_.type == 'E' && c == '?');
                if (ends && firstPrompt) {
                    if (line_.type != 'E' && host_ != '*' &&
                        (StrFindText(banner, "DATAPAC") == 0 || StrFindText(banner, "retry") ||
                         StrFindText(banner, "invalid"))) {
                        return Flow::kFailure;
                    }
                    firstPrompt = false;
                    Raw(line_.data + "\r");
                    if (line_.direct) {
                        Pause(18);
                        Raw(line_.data + "\r");
                    }
                    banner.clear();
                }
            } else if (In(line_.type, "ST") && connData_) {
                if (c == '=') Raw("D1\r");
                if (c == '@') Raw(line_.data + "\r");
            } else if (line_.type == 'M' && connData_ && firstPrompt && (c == '=' || c == '@')) {
                Raw(line_.data + "\r");
                firstPrompt = false;
            }
        }
        if (pendingChar_ < 0) TakeOpening();
    }
    SessionTraceEvent("ENQed", "", 0);
    if (blockMode_ && b_.GreetingFlag != 0) Send("~~~");
    marks.connected = true;
    m_.lineConnected = true;
    marks.exchange = -1;
    if (!network_) SessionShow(9, "", 1);
    blockState_ = 0;
    const bool atOnce =
        kind_ == 1 || kind_ == 2 || kind_ == 7 || (answerMode_ && !request_.empty()) ||
        lastChar_ == kEnq ||
        (batch_ != 0 &&
         (second_ == 'I' ||
          (In(second_, "V3kmv") && !request_.empty() && StrMid(request_, 6, 1) != "2") ||
          shortHost_));
    if (!collect_) received_.clear();
    if (atOnce && requestState_ == 0) {
        const Flow f = SendRequest();
        if (f != Flow::kExchange) return f;
    }

    for (;;) {
        char c = 0;
        Rx rx = Rx::kChar;
        if (pendingChar_ >= 0) {
            c = static_cast<char>(pendingChar_);
            pendingChar_ = -1;
        } else {
            // A poll session answers as soon as the host has nothing more waiting for it.
            if (kind_ == 5 && blockState_ == 0 && !accepted_ && NothingWaiting()) {
                const Flow f = PollAnswer(0);
                if (f != Flow::kExchange) return f;
            }
            rx = NextChar(c);
        }
        if (auto end = ReceiveBroken(rx)) return *end;
        if (rx == Rx::kTimeout) {
            if (accepted_) {
                if (host_ == 'F' || host_ == 'r') Send(Str(1, kAck));
                return EndFlagComputation();
            }
            if (kind_ == 2 && ++timeoutResends_ <= kMaxTimeoutResends) {
                sendCount_ = 0;
                const Flow f = SendRequest();
                if (f != Flow::kExchange) return f;
                continue;
            }
            if (answerMode_ && request_ == Str(1, kEnq) && enqSent_ < 4) {
                Send(request_);
                ++enqSent_;
                ReceiveTimerRestart();
                continue;
            }
            if (kind_ == 17 && requestSent_ && text_.size() >= 40) {
                blockState_ = 3;
                const Flow f = GoodBlock(text_);
                if (f != Flow::kExchange) return f;
                continue;
            }
            if (fileTransfer_ && request_.size() < 3 && !request_.empty() &&
                request_.back() == 'C') {
                request_ = "C";
                sendCount_ = 0;
                const Flow f = SendRequest();
                if (f != Flow::kExchange) return f;
                wait_ = 54;
                continue;
            }
            SessionTraceEvent("timewait", "", 0);
            marks.open = 1;
            return Flow::kFailure;
        }
        const std::int32_t code = static_cast<unsigned char>(c);
        const std::int32_t previous = lastChar_;
        lastChar_ = code;
        if (fileTransfer_) {
            if (c == kCan) {
                if (++canCount_ > 10) {
                    SessionTraceEvent("CANcount", StrFromInt(canCount_), 0);
                    return Abandon("");
                }
            } else {
                canCount_ = 0;
            }
        }
        if (accepted_ && host_ == 'O' && !closingBlock_.empty()) {
            if (c == kNak && closingFresh_) {
                Send(closingBlock_);
                continue;
            }
            closingFresh_ = false;
            if (capture_ && !capture2_) {
                if (closingEtx_) {
                    Send(Str(1, kAck));
                    return EndFlagComputation();
                }
                if (c == kEtx) {
                    closingEtx_ = true;
                    continue;
                }
            }
        }
        if (accepted_) {
            // Receive phase 3: after an accepted answer.
            if (previous == -2 && c == kStx && In(host_, "Fr0QP")) {
                accepted_ = false;
                blockState_ = 1;
                text_.clear();
                wait_ = kind_ == 6 ? 800 : answerWait_;
                ReceiveTimerRestart();
                continue;
            }
            if (host_ != 'F' && host_ != 'r') {
                if (c == kSyn && host_ != '0' && host_ != 'P') {
                    Send(Str(1, kAck));
                    lastChar_ = -2;
                    continue;
                }
                if (c == kEot && (host_ == '4' || (variant_ && In(host_, "523")))) {
                    capture_ = false;
                }
                if (c == kEnq && !capture_) {
                    lastChar_ = -2;
                    continue;
                }
            } else if (c == kEnq) {
                lastChar_ = -2;
                continue;
            }
            if (c == kEnq || c == kEot) return EndFlagComputation();
            lastChar_ = -2;
            continue;
        }
        if (batch_ != 0 && second_ == '7' && c == kEnq && requestSent_) c = kAck;
        switch (blockState_) {
            case 0: {
                const Flow f = HandleBlockState0(c);
                if (f != Flow::kExchange) return f;
                break;
            }
            case 1: {
                if (batch_ == 2 && second_ == 'c' && c == kEtx) {
                    blockState_ = 3;
                    check_ = 0;
                } else if ((c == kEtx || (blockMode_ && c == '&')) && !text_.empty() &&
                           !fileTransfer_) {
                    if (!variant_ && host_ == 'e') {
                        blockState_ = 3;
                    } else {
                        blockState_ = 2;
                        wait_ = 54;
                        ReceiveTimerRestart();
                    }
                } else if (!(fileTransfer_ && text_.empty() && c == kDc1)) {
                    text_ += c;
                    if (answerMode_) ReceiveTimerRestart();
                    if (static_cast<std::int32_t>(text_.size()) > kMaxBlockText) {
                        text_.clear();
                        blockState_ = 0;
                        Send(Str(1, kNak));
                        break;
                    }
                    if (kind_ == 7 && (c == kCr || text_.size() >= 80)) blockState_ = 3;
                    if (fileTransfer_) {
                        const bool control =
                            StrLeft(text_, 3) == "CTL" &&
                            (text_.size() + 1 == request_.size() || text_.size() == 102);
                        if (control || (text_[0] == kSoh && text_.size() == 133) ||
                            (text_[0] == kStx && text_.size() == 1029) || text_[0] == kEot ||
                            (!requestSent_ && c == 'C') ||
                            (second_ == 'D' && c == kLf &&
                             (StrFindText(text_, "completed") || StrFindText(text_, "failed")))) {
                            blockState_ = 3;
                        }
                    }
                    if (kind_ == 17 && text_.size() > request_.size() + 10) {
                        wait_ = 5;
                        ReceiveTimerRestart();
                    }
                }
                break;
            }
            case 2:
                check_ = c;
                if (blockMode_ && pendingOutput_.empty()) {
                    pendingOutput_ = Str(1, c);
                    blockState_ = 3;
                } else {
                    blockState_ = 3;
                }
                break;
            default:
                break;
        }
        if (blockState_ == 3) {
            const Flow f = BlockComplete();
            if (f != Flow::kExchange) return f;
        }
    }
}

Flow Session::HandleBlockState0(char c) {
    const bool endMark = (c == kEot && (!In(host_, "4MmSs") || !capture_)) ||
                         (c == kSoh && line_.type == 'N') || (blockMode_ && c == '7');
    if (endMark) {
        if (kind_ == 1 || kind_ == 2) return Flow::kEnd;
        if (network_) {
            if (c == kEot && kind_ == 5) return Flow::kReturnSilent;
            if (netState_ != 3) netState_ = -1;
            return Flow::kExchange;
        }
        if (blockMode_) Raw("7");
        Marks().open = 1;
        SessionTraceEvent("eot", "", 0);
        return Flow::kFailure;
    }
    if (network_ && (netState_ == 3 || netState_ == -1)) {
        NetworkHandshake(c);
        // The host's repeat poll after our EOT is acknowledged at once.
        if (netState_ == 2) return PollAnswer(c);
        return Flow::kExchange;
    }
    if ((kind_ == 5 && netState_ == 1) || (network_ && netState_ != 1 && netState_ != 4)) {
        if (network_ && (netState_ == 0 || netState_ == 5)) NetworkHandshake(c);
        return PollAnswer(c);
    }
    if (blockMode_) {
        if (c == '|') {
            Raw("7");
            m_.barSeen = true;
            return Flow::kExchange;
        }
        if (c == 'k') {
            Pause(19);
            Raw("-");
            return Flow::kExchange;
        }
        if (c == 'p' || c == 'a') {
            if ((c & 1) == m_.alternationBit) {
                m_.alternationBit ^= 1;
                blockState_ = 3;
            } else {
                Raw("-");
            }
            return Flow::kExchange;
        }
        if (c == '-' && m_.barSeen) {
            Raw("p");
            m_.alternationBit = 1;
            return Flow::kExchange;
        }
    }
    if (((c == kEnq || c == kEtx || c == kNak) && !blockMode_) || (blockMode_ && c == '=')) {
        if (c == kEtx && host_ == '+') return Flow::kExchange;
        if (requestSent_ && (c == kEnq || c == kEtx) && Now() - m_.timerStart < 54) {
            return Flow::kExchange;
        }
        return SendRequest();
    }
    if (c == kStx) {
        blockState_ = 1;
        text_.clear();
        return Flow::kExchange;
    }
    if ((c == kAck && kind_ == 6 && host_ == 'o') || (fileTransfer_ && (c == kAck || c == 'C'))) {
        blockState_ = 3;
        text_.clear();
        return Flow::kExchange;
    }
    if (c == kAck || c == kBel) {
        const bool completes = kind_ == 1 || kind_ == 2 || (answerMode_ && !request_.empty()) ||
                               ((batch_ == 1 || batch_ == -1) && host_ != 'O');
        const bool nothing = (host_ == '4' && batch_ != 0) || (second_ == 'Y' && batch_ != 0) ||
                             (batch_ == -1 && (second_ == 'k' || second_ == '4'));
        if (completes && !nothing) {
            blockState_ = 3;
            text_.clear();
            return Flow::kExchange;
        }
        if (c == kAck && (host_ == 'F' || host_ == 'r' || line_.type == 'N')) {
            Send(Str(1, kEot));
            if (line_.type == 'N') {
                if (!collection_.empty()) return Flow::kEnd;
                return Flow::kReturnNow;
            }
        }
        return Flow::kExchange;
    }
    if (c == kEot && (kind_ == 1 || kind_ == 2)) return Flow::kEnd;
    if (c == kSyn || c == kFf) {
        if (In(host_, "03PSVks")) {
            ReceiveTimerRestart();
        } else {
            Send(Str(1, kNak));
        }
        return Flow::kExchange;
    }
    if (c == kVt) Send(Str(1, kEnq));
    return Flow::kExchange;
}

void Session::NetworkHandshake(char c) {
    if (c == netId_) {
        netState_ = (kind_ != 5 && !requestSent_ && requestState_ != -1) ? 4 : 5;
    } else if (c == static_cast<char>(netId_ | 16)) {
        if (netState_ == 3) {
            netState_ = 0;
            blockState_ = 1;
            text_.clear();
        } else if (netState_ == -1) {
            netState_ = 2;
        } else {
            netState_ = 0;
        }
    } else {
        netState_ = 0;
    }
}

Flow Session::PollAnswer(char c) {
    const bool quiet = line_.type == 'C' || (c == kEot && netState_ == 1 && requestState_ == 1 &&
                                             line_.type == 'N' && kind_ != 5);
    if (!quiet) {
        if (netState_ == 2) {
            Send(Str(1, kAck));
            netState_ = 3;
        } else if (netState_ != 4 && (requestState_ != 0 || request_.empty() || kind_ == 5)) {
            Send(Str(1, kEot));
            if (collect_ != 0) netState_ = 5;
        }
    }
    if (netState_ == 4) {
        netState_ = 1;
        sendCount_ = 0;
        return SendRequest();
    }
    if (netState_ == 5 || kind_ == 5) return Flow::kEnd;
    return Flow::kExchange;
}

Flow Session::SendRequest() {
    if (sendCount_ >= 4) {
        SessionTraceEvent("NAKs", "", 0);
        return Flow::kFailure;
    }
    if (kind_ == 5) return Flow::kExchange;
    SessionTraceEvent("Pause?",
                      Str(1, host_ == 0 ? ' ' : host_) + StrFromInt(line_.direct ? -1 : 0), 0);
    if (line_.direct && host_ == 'u') Pause(9);
    Send(request_);
    if (!(kind_ == 1 || kind_ == 2 || kind_ == 7 || collect_ != 0) && !request_.empty()) {
        const std::int32_t echo = static_cast<std::int32_t>(request_.size()) * 20 / baud_;
        if (echo > 0) {
            Pause(echo);
            FlushInput();
            G().ComPortState.Ports[static_cast<std::size_t>(G().ComPortState.ActivePort)]
                .ByteWaiting = 0;
        }
    }
    ReceiveTimerRestart();
    ++sendCount_;
    requestState_ = -1;
    // A request that went out waits for the answer blocks whatever opened the exchange.
    if (network_ && netState_ == 0) netState_ = 1;
    if (!request_.empty() && kind_ != 11) requestSent_ = true;
    if (kind_ == 7) {
        if (text_.size() >= 80 || !request_.empty()) {
            blockState_ = 3;
        } else if (text_.empty()) {
            blockState_ = 1;
        }
    } else if (kind_ == 17) {
        blockState_ = 1;
    } else if (fileTransfer_ && (StrLeft(request_, 3) == "CTL" ||
                                 (request_.size() < 3 && request_ != Str(1, kEot)))) {
        if (StrLeft(request_, 100) != StrLeft(m_.lastAnswer, 100) &&
            StrMid(request_, 14, 1) != "0") {
            blockState_ = 1;
        } else {
            blockState_ = 3;
        }
    } else {
        blockState_ = 0;
    }
    if (!collect_) received_.clear();
    if (collect_ && capture_ && line_.type != 'N' && !InputWaiting()) {
        if (!collection_.empty()) return Flow::kEnd;
        return Flow::kReturnNow;
    }
    wait_ = (kind_ == 2 || network_) ? 54 : kind_ == 6 ? 800 : answerWait_;
    if (wait_ == 0 || ((batch_ == 1 || batch_ == -1) && second_ == 'c')) return Flow::kReturnNow;
    if (blockState_ == 3) return BlockComplete();
    return Flow::kExchange;
}

Flow Session::BlockComplete() {
    BlockCheckInput in;
    in.text = text_;
    in.received = check_;
    in.takeReceived = kind_ == 7 || fileTransfer_;
    in.blockMode = blockMode_;
    in.network = network_;
    in.eVariant = host_ == 'e' && !variant_;
    in.trustReceived = (line_.direct && host_ == 'u') || second_ == 'c';
    in.parityError = m_.parityError;
    const BlockCheckResult r = CheckBlock(in);
    blockState_ = 0;
    if (r.good) {
        Str block = text_;
        if (in.eVariant && !block.empty()) block.pop_back();
        text_.clear();
        return GoodBlock(block);
    }
    text_.clear();
    if (m_.parityError) {
        SessionTraceEvent("Parity Error", "", 0);
    } else {
        SessionShow(10, BadBlockTraceText(r.computed, check_), 0);
    }
    m_.parityError = false;
    if (kind_ != 2) ++m_.badBlocks;
    const std::int32_t limit = In(host_, "FBr") ? 4 : 3;
    if (m_.badBlocks > limit && host_ != 'Q') {
        SessionTraceEvent("retrys", "", 0);
        return Flow::kFailure;
    }
    Send(Str(1, kNak));
    if (network_) netState_ = 3;
    if (!collect_) received_.clear();
    return Flow::kExchange;
}

Flow Session::GoodBlock(Str block) {
    // Host texts.
    if (host_ == 'M' && !block.empty() && block == m_.lastAnswer) {
        if (StrFindText(block, "CAPTURE") == 0) m_.lastAnswer.clear();
        sendCount_ = 0;
        return SendRequest();
    }
    if (host_ == 'M' && StrLeft(block, 8) == "DUPLICAT" && capture_ && answerOwed_) {
        const std::int32_t gt = StrFindText(block, ">");
        if (gt > 0) {
            block = "CAPTURE " + StrMid(block, gt + 1, 6) + " >SALE  " + StrMidFrom(block, gt + 7);
        }
    }
    if (batch_ != 0) {
        if (second_ == '0' && (StrFindText(block, "TRANSMITT") || block == "00")) block.clear();
        if (second_ == 'T' && StrFindText(block, "ZX")) block.clear();
        if ((second_ == 'S' || second_ == 's') && StrLeft(block, 9) == "APPROVING") block.clear();
        if (batch_ != 2 && (second_ == 'E' || second_ == 'g') && StrFindText(block, "OK")) {
            block.clear();
        }
        if (second_ == 'r' && StrLeft(block, 1) == "1") {
            answer_ = block;
            return Flow::kEnd;
        }
    } else {
        if (In(host_, "U8c") || (line_.type == 'X' && (host_ == 'v' || host_ == 'V')) ||
            (line_.direct && host_ == 'u') || (In(host_, "Ho") && capture2_)) {
            capture_ = false;
        } else if ((host_ == 's' && variant_) || (host_ == 'Q' && block == "*")) {
            capture_ = false;
        }
    }
    if (host_ == '0' && m_.lineIndex == 0 && block == "CALL CENTER CNU") {
        if (requestSent_) return Flow::kFailure;
        SessionShow(5, "", 1);
        return SendRequest();
    }
    answer_ = block;
    m_.badBlocks = 1;
    SessionShow(19,
                Str(1, second_ == 0 ? ' ' : second_) + block + StrFromInt(batch_) +
                    StrFromInt(capture_ ? -1 : 0) + StrFromInt(capture2_ ? -1 : 0) +
                    StrFromInt(host_) + StrFromInt(variant_ ? -1 : 0) + StrFromInt(requestState_),
                0);
    const bool silent =
        (trans_ == "GD" && variant_ && host_ == 'X') ||
        (capture_ && variant_ && host_ == 'E' && !capture2_) || kind_ == 7 || fileTransfer_ ||
        (kind_ == 17 && batch_ != 2) ||
        (!network_ &&
         ((In(host_, "GTMm") && capture_) || (In(host_, "GTMmco") && capture_ && !capture2_))) ||
        (block.empty() && kind_ != 1 && kind_ != 2 && kind_ != 4) ||
        ((batch_ == 1 || batch_ == -1) && block.empty() && !In(effHost_, "0FMOQgk") &&
         !(StrMid(request_, 6, 1) == "5" && In(effHost_, "3Vmv")));
    if (silent) return Step5(block);
    return AfterAcknowledge(block);
}

Flow Session::AfterAcknowledge(const Str& block) {
    if (answerMode_) Pause(36);
    if (blockMode_) {
        Send(Str(1, kDle) + pendingOutput_);
        pendingOutput_.clear();
        m_.alternationBit ^= 1;
    } else if (line_.type == 'C') {
        Send(Str(1, kEot));
    } else {
        Send(Str(1, kAck));
    }
    if (batch_ == 2 && second_ == 'c') Raw("\r");
    if (host_ == 'P' && m_.lineIndex == 0 && StrMid(block, 12, 1) == "8") {
        m_.lineIndex = 1;
        return Flow::kRedial;
    }
    if (host_ == 'O' && !answerMode_) {
        Str closing = "C" + StrMid(request_, 2, 22) + ((capture_ && !capture2_) ? "N" : "P");
        closing += kEtx;
        std::int32_t count = 25, lrc = 0;
        StrXorLrc(closing, count, lrc);
        closingBlock_ = Str(1, kStx) + closing + static_cast<char>(lrc);
        closingFresh_ = true;
        closingEtx_ = false;
        Send(closingBlock_);
    }
    // End decision.
    if (trans_ == "SD" || (second_ == '0' && batch_ != 0)) {
        endFlag_ = false;
        return Step5(block);
    }
    if (trans_ == "Ci" && host_ == 'R') {
        endFlag_ = false;
        return Step5(block);
    }
    if (host_ == '0' && capture_ && !capture2_) return Step5(block);
    if (host_ == 'Q' && batch_ == -1 && StrLeft(block, 1) == "2") {
        answer_.clear();
        return Step5("");
    }
    const bool batchUpload = batch_ == 1 || batch_ == -1;
    if (host_ == 'P' || (host_ == 'Y' && batch_ == 0) || host_ == 'K' ||
        (batchUpload && In(second_, "u4Y")) || (batchUpload && In(host_, "yg"))) {
        return Step5(block);
    }
    if (host_ == 'Q' && StrMid(block, 2, 1) == "1") {
        noRedial_ = true;
        return Step5(block);
    }
    if (line_.direct && line_.type == 'D') {
        endFlag_ = true;
        return Step5(block);
    }
    if (kind_ == 1 || kind_ == 2 || kind_ == 4 || collect_ != 0 ||
        (capture_ && In(host_, "7BCFILNQcfhnruxy") && (b_.SecondBatchFlag == 0 || batch_ == 0))) {
        return Step5(block);
    }
    if (line_.direct && host_ == 'u') return EndFlagComputation();
    wait_ = host_ == '0' ? 540 : 76;
    ReceiveTimerRestart();
    accepted_ = true;
    lastChar_ = -2;
    return Flow::kExchange;
}

Flow Session::EndFlagComputation() {
    accepted_ = false;
    endFlag_ = !capture_ || (In(host_, "0PWTMmoc") && capture2_) || (host_ == 'k' && variant_);
    if ((second_ == 'k' && (batch_ == 1 || batch_ == -1)) || (host_ == 'P' && trans_ == "Cd")) {
        endFlag_ = false;
    }
    SessionTraceEvent("ComEndFlag",
                      StrFromInt(endFlag_ ? -1 : 0) + StrFromInt(batch_) +
                          StrFromInt(requestState_) + StrFromInt(lastChar_) +
                          StrFromInt(capture_ ? -1 : 0),
                      0);
    return Step5(answer_);
}

Flow Session::Step5(const Str& block) {
    if (collect_ != 0) {
        collection_ += "~`~" + block;
        received_.clear();
    }
    if (!requestSent_ && !request_.empty() && kind_ != 5) {
        sendCount_ = 0;
        return SendRequest();
    }
    m_.redialCount = 0;
    return Flow::kEnd;
}

Flow Session::FailurePoint() {
    if (kind_ == 5) return Flow::kEnd;
    SessionShow(4, "", 1);
    SessionShowPause(0);
    if (resultCode_ < 0) resultCode_ = 0;
    if (Marks().open == 0 || noRedial_) return Flow::kEnd;
    if (line_.prompt && CarrierUp() && Marks().connected) {
        Raw("\r");
        wait_ = 144;
        ReceiveTimerRestart();
        line_.prompt = false;  // once
        return Flow::kExchange;
    }
    if (requestSent_) answerOwed_ = true;
    const bool connected = Marks().connected;
    if (attemptsLeft_ > 0 && !connected) return Flow::kRedial;
    if (!connected && !line_.direct &&
        m_.dialPosition + 1 < static_cast<std::int32_t>(numbers_.size())) {
        ++m_.dialPosition;
        return Flow::kRedial;
    }
    const bool altEmpty = StrRTrim(g_.LineNumberTexts[1]).empty();
    if (batch_ >= 1 || redialLimit_ == 0 || request_.empty() || collect_ == 1 ||
        (m_.redialCount >= redialLimit_ && m_.lineIndex == 1 && !capture_)) {
        SessionTraceEvent("NR0", StrFromInt(redialLimit_), 0);
        m_.redialCount = 0;
        return Abandon("");
    }
    SessionTraceEvent("NR", StrFromInt(m_.redialCount) + " 0" + StrFromInt(m_.lineIndex), 0);
    ++m_.redialCount;
    m_.dialPosition = 0;
    if (m_.lineIndex == 0 && !network_ && !scriptOpen_ && kind_ != 4 && !altEmpty &&
        redialLimit_ >= 1 && (host_ != 'P' || m_.redialCount >= 2)) {
        m_.lineIndex = 1;
        return Flow::kRedial;
    }
    if (m_.redialCount > redialLimit_ || network_) return Abandon("");
    if (m_.lineIndex == 1 && !fileTransfer_) m_.lineIndex = 0;
    if (batch_ == 1) return Abandon("");
    return Flow::kRedial;
}

Flow Session::Abandon(const Str& why) {
    if (!why.empty()) {
        received_ = why;
        if (collect_ != 0) collection_ += "~`~" + why;
        answer_ = why;
    }
    SessionTraceEvent("ZqComQuit:", received_ + "|" + collection_, 0);
    kind_ = 9;
    if (resultCode_ < 0) resultCode_ = 0;
    endFlag_ = true;
    return Flow::kEnd;
}

std::optional<Flow> Session::ReceiveBroken(Rx rx) {
    if (rx == Rx::kCancel) return Abandon(g_.SessionLabels[6]);
    if (rx == Rx::kError) {
        SessionShow(13, StrFromInt(ErrTakeFlag()), 1);
        SessionTraceEvent("com err", "", 0);
        return Flow::kFailure;
    }
    if (rx == Rx::kCarrierLost) {
        SessionTraceEvent("DCD dropped", StrFromInt(lastChar_), 0);
        Marks().open = 1;
        return Flow::kFailure;
    }
    return std::nullopt;
}

bool Session::EndOfExchange() {
    auto& marks = Marks();
    SessionTraceEvent("ZqEndCom", "", 0);
    if (!endFlag_) {
        if (m_.keepLine ||
            (marks.connected && (marks.open != 0) && (CarrierUp() || !marks.carrierWasUp))) {
            return false;
        }
        if (marks.open != 0) PortCloseLine();
    }
    if (network_) {
        if (redialRequest_) return true;
        m_.lineIndex = 0;
        return false;
    }
    redialRequest_ = false;
    if (!fileTransfer_) m_.lineIndex = 0;
    m_.redialCount = 0;
    HangUp();
    return false;
}

void Session::HangUp() {
    auto& marks = Marks();
    m_.keepLine = false;
    if (marks.open != 0) {
        std::int32_t p = port_;
        ComSelectPort(p);
        if (!line_.direct && line_.type != 'D') {
            bool stepAtOnce = false;
            if (!marks.carrierWasUp || endFlag_) {
                if (In(host_, "FrQ")) {
                    dtr(0);
                } else if (!(kind_ == 17 || host_ == 'P' || kind_ == 7 || kind_ == 8 ||
                             fileTransfer_ || marks.open == 1)) {
                    Raw(Str(1, In(host_, "TmM") ? kAck : kEot));
                    stepAtOnce = true;
                }
            }
            if (!stepAtOnce) Pause(9);
            // Step 16: the modem hang-up.
            if (answer_ == g_.SessionLabels[6] || marks.carrierWasUp) {
                if (CarrierUp()) {
                    Pause(9);
                    dtr(0);
                }
                Pause(9);
            } else if (host_ != 'Q') {
                ModemEscape();
            }
        }
        // Step 13: the modem reset for a port this session opened, else closing.
        if (!resetText_.empty() && marks.closed == 0) {
            ModemReset();
        } else if (marks.closed != -1) {
            PortCloseLine();
        }
    }
    marks.connected = false;
    marks.exchange = 0;
    marks.lastHostLetter = 0;
    marks.carrierWasUp = false;
    m_.lineConnected = false;
    if (!redialRequest_) m_.lineIndex = 0;
}

Flow Session::QLineDialogue() {
    // Operations from the script position: the operation letter follows the position, its
    // operand runs (in pairs) up to a "9", and the next operation follows that "9".
    const Str& d = line_.data;
    const std::int32_t length = static_cast<std::int32_t>(d.size());
    std::int32_t p = 1;
    while (p + 1 <= length) {
        const char op = d[static_cast<std::size_t>(p)];
        std::int32_t q = p + 2;
        while (q <= length && d[static_cast<std::size_t>(q - 1)] != '9') q += 2;
        const Str operand = StrMid(d, p + 2, q - (p + 2));
        if (op == '0' && !operand.empty()) {
            for (;;) {
                char c = 0;
                const Rx rx = NextChar(c);
                if (rx == Rx::kCancel) return Abandon(g_.SessionLabels[6]);
                if (rx != Rx::kChar) {
                    SessionTraceEvent("timewait", "", 0);
                    Marks().open = 1;
                    return Flow::kFailure;
                }
                lastChar_ = static_cast<unsigned char>(c);
                if (c == operand[0]) break;
            }
            ReceiveTimerRestart();
        }
        p = q;
        if (op == '2') {
            Str out;
            for (std::size_t i = 0; i + 1 < operand.size(); i += 2) {
                out += static_cast<char>(StrValInt("&H" + operand.substr(i, 2)) & 0xFF);
            }
            Raw(out);
        } else if (op == '3' && !operand.empty()) {
            Pause(static_cast<unsigned char>(operand[0]) * 18 / 100);
        } else if (op == 'F') {
            break;
        }
    }
    ReceiveTimerRestart();
    return Flow::kExchange;
}

void Session::ModemReset() {
    auto& marks = Marks();
    Pause(44);
    closecom();
    std::int32_t p = port_, mode = 0, baud = 9600;
    Str parity = "N";
    ComPortOpen(p, baud, parity, mode,
                b_.PortSettings[static_cast<std::size_t>(std::clamp(port_, 0, 16))]);
    marks.connected = false;
    marks.carrierWasUp = false;
    m_.lineConnected = false;
    const bool wasAccepted = accepted_;
    accepted_ = true;  // the keyboard is not looked at while the modem is reset
    for (int sends = 0; sends < 4 && mode == 0; ++sends) {
        Raw("AT\r");
        Raw(resetText_ + "\r");
        wait_ = 44;
        ReceiveTimerRestart();
        Str modemLine;
        bool ok = false;
        for (;;) {
            char c = 0;
            if (NextChar(c) != Rx::kChar) break;
            if (static_cast<unsigned char>(c) >= 32) {
                modemLine += c;
            } else if (c == kCr && (modemLine == "OK" || modemLine == "0")) {
                ok = true;
                break;
            } else {
                modemLine.clear();
            }
        }
        if (ok) break;
    }
    accepted_ = wasAccepted;
    PortCloseLine();
}

void Session::ModemEscape() {
    Pause(20);
    for (int i = 0; i < 3; ++i) {
        Raw("+");
        Pause(1);
    }
    Pause(20);
    Raw("ATH\r");
}

void Session::ReturnAnswer() {
    auto& marks = Marks();
    if (b_.Kind == 15) {
        kind_ = 0;
    } else if ((requestSent_ && kind_ != 11) || answerOwed_) {
        kind_ = 3;
    }
    Str answer = collect_ != 0 ? StrMidFrom(collection_, 4) : answer_;
    const std::int32_t length = static_cast<std::int32_t>(answer.size());
    m_.lastAnswer = length < 256 ? answer : Str();
    // A transfer block is binary: turning its control bytes into "~" would break every short
    // block's check, so only other answers are made safe for a record line.
    if (length >= 2 && !fileTransfer_) {
        for (char& ch : answer) {
            const unsigned char u = static_cast<unsigned char>(ch);
            if (u < 28 || u >= 127 || ch == '"') ch = '~';
        }
    }
    b_.Kind = kind_;
    b_.RequestText = answer;
    b_.RequestLength = length;
    b_.ResultCode = resultCode_;
    b_.LineUp = marks.connected ? -1 : 0;
    b_.PortOpen = marks.open;
    b_.ExchangeMark = marks.exchange;
    SessionTraceEvent("", "", 4);
    request_.clear();
}

void Session::ReturnNoAnswer() {
    auto& marks = Marks();
    b_.RequestText.clear();
    b_.RequestLength = 0;
    b_.ResultCode = -1;
    b_.LineUp = marks.connected ? -1 : 0;
    b_.PortOpen = marks.open;
    b_.ExchangeMark = marks.exchange;
    SessionTraceEvent("", "", 4);
}

}  // namespace

void HostSessionRun(std::int32_t& pause, std::int32_t& resume) {
    (void)pause;
    (void)resume;
    Session session;
    session.Run();
}

void PortOpenLine(std::int32_t& status) {
    auto& g = G();
    auto& b = g.HostSessionBlock;
    auto& m = Module();
    std::int32_t port = b.PortNumber;
    const std::size_t slot = static_cast<std::size_t>(std::clamp(port, 0, 16));
    std::int32_t baud = b.LineBaudRates[static_cast<std::size_t>(m.lineIndex)];
    if (baud == 0) baud = 1200;
    std::int32_t mode = 0;
    ComPortOpen(port, baud, b.ParityText, mode, b.PortSettings[slot]);
    status = mode;
    if (mode == 0) {
        m.ports[slot].open = -1;
        m.ports[slot].closed = 0;
    }
}

void PortCloseLine() {
    auto& m = Module();
    const std::size_t slot =
        static_cast<std::size_t>(std::clamp(G().HostSessionBlock.PortNumber, 0, 16));
    FlushInput();
    SessionTraceEvent("Port CLOSE", "", 0);
    closecom();
    m.ports[slot].open = 0;
    m.ports[slot].closed = -1;
    m.ports[slot].connected = false;
    m.ports[slot].closeTime = RtTimerTicks64();
}

void PortReselect() {
    auto& b = G().HostSessionBlock;
    auto& m = Module();
    const std::size_t slot = static_cast<std::size_t>(std::clamp(b.PortNumber, 0, 16));
    if (m.ports[slot].open == 0) return;
    std::int32_t port = b.PortNumber, baud = 0, mode = -1;
    ComPortOpen(port, baud, b.ParityText, mode, b.PortSettings[slot]);
}

void SendOut(const Str& text, std::int32_t length) {
    auto& m = Module();
    if (length <= 0) return;
    if (!m.direct && m.collect < 1) FlushInput();
    Str out = text;
    std::int32_t n = std::min<std::int32_t>(length, static_cast<std::int32_t>(text.size()));
    if (m.blockMode && m.lineConnected) {
        out = BlockModeFrame(text, n);
        n = static_cast<std::int32_t>(out.size());
    }
    TransmitRaw(out, n);
    m.lastSend = RtTimerTicks64();
}

void TransmitRaw(const Str& text, std::int32_t length) {
    auto& m = Module();
    m.parityError = false;
    const std::int32_t n =
        std::min<std::int32_t>(std::max(length, 0), static_cast<std::int32_t>(text.size()));
    SessionShow(12, m.secretSend ? Str("*") : text.substr(0, static_cast<std::size_t>(n)), 0);
    Str out = text;
    if (m.softParity && m.lineConnected) {
        for (std::int32_t i = 0; i < n; ++i)
            out[static_cast<std::size_t>(i)] = WithEvenParity(out[static_cast<std::size_t>(i)]);
    }
    comprint(out);
}

void ReceiveTimerRestart() { Module().timerStart = RtTimerTicks64(); }

}  // namespace zov
