#include "front_serv.h"

#include <cctype>
#include <cstdio>
#include <cstring>

#include "acq_serv_if.h"
#include "win32/clock.h"

namespace frontserv {

namespace {

constexpr int kReadSeconds = 100;
enum TimerState { kAcceptTimer = 0, kInactivityTimer = 1, kClosingTimer = 2 };

bool SameText(const std::string& a, const char* b) {
    if (a.size() != std::strlen(b)) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

}  // namespace

std::string AskPaymentService(const PaymentService& payment, const std::string& set_message,
                              JwLog& log) {
    AcqServIPCMsg request(&log, reinterpret_cast<const std::uint8_t*>(set_message.data()),
                          static_cast<unsigned>(set_message.size()));
    const std::string text = request.Text();
    JwTalkingSocket socket(payment.host, static_cast<std::uint16_t>(payment.port));
    if (!socket.Open() || !socket.bWriteIPC(text.data(), static_cast<unsigned long>(text.size()))) {
        log.eWrite(JwLog::kError, 2, 1045, payment.host, std::to_string(payment.port));
        return {};
    }
    std::string buffer(static_cast<std::size_t>(std::max<std::int64_t>(payment.max_response, 0)), '\0');
    unsigned long received = 0;
    const int read = socket.nReadIPC(buffer.data(), static_cast<unsigned long>(buffer.size()),
                                     received, static_cast<int>(payment.timeout_seconds));
    if (read == JwTalkingSocket::kReadTimeout) {
        log.eWrite(JwLog::kError, 1, 1047, std::to_string(payment.timeout_seconds));
        return {};
    }
    if (read != JwTalkingSocket::kReadDone) {
        log.eWrite(JwLog::kError, 0, 1048);
        return {};
    }
    socket.Close();
    buffer.resize(received);
    const AcqServPayload answer = ReadAcqServPayload(buffer, &log);
    if (answer.result == AcqServPayload::kWrongProtocol) {
        log.eWrite(JwLog::kError, 1, 1050, std::to_string(answer.protocol));
        return {};
    }
    if (answer.result == AcqServPayload::kWrongType) {
        log.eWrite(JwLog::kError, 1, 1051, std::to_string(answer.type));
        return {};
    }
    log.eWrite(JwLog::kDebug, 0, 1009);
    return answer.set;
}

// One party's connection, on its connection thread.
class Connection {
  public:
    Connection(CFrontServService& service, gwsvc::ConnSlot& slot)
        : service_(service),
          settings_(service.settings_),
          slot_(slot),
          log_(*slot.log),
          socket_(slot.socket, nullptr) {
        slot.socket = -1;
        for (std::int64_t i = 0; i < settings_.max_messages; ++i) {
            auto message = std::make_unique<CFrontMsgSlot>();
            message->index = static_cast<int>(i);
            message->name = std::to_string(i);
            messages_.push_back(std::move(message));
        }
    }

    void Run();

  private:
    void ArmTimer(const char* name, std::int64_t seconds);
    void CancelTimer();
    bool bIncoming();  // false: the connection ends
    bool bTimerFired();
    void SetMessagePath(const CMimeFramerObj& mime);
    bool bControlPath(const CMimeFramerObj& mime);
    void SendControl(const char* control, const std::string& body, const char* msg_tag = nullptr);
    void SendSetAnswer(const std::string& answer, const std::string& msg_tag);
    void MessageEnded(CFrontMsgSlot& message);
    std::vector<win32::Thread*> RunningMessages() const;
    unsigned nMessageThread(CFrontMsgSlot& message);

    CFrontServService& service_;
    const Settings& settings_;
    gwsvc::ConnSlot& slot_;
    JwLog& log_;
    JwTalkingSocket socket_;
    win32::WaitableTimer timer_{false};
    bool timer_pending_ = false;
    int timer_state_ = kAcceptTimer;
    bool inactivity_started_ = false;
    bool open_ = true;
    std::string carry_;  // a message's start that came with the one before
    std::vector<std::unique_ptr<CFrontMsgSlot>> messages_;
};

void Connection::ArmTimer(const char* name, std::int64_t seconds) {
    char text[200];
    std::snprintf(text, sizeof text,
                  "Initialising [%s] timer for %d seconds for Connection Thread at index [%s], "
                  "time now: %s.",
                  name, static_cast<int>(seconds), slot_.name.c_str(), gwsvc::TimeNow().c_str());
    log_.eWrite(JwLog::kDebug, 1, 1043, text);
    timer_.Set(seconds * 1000);
    timer_pending_ = true;
}

void Connection::CancelTimer() {
    if (timer_pending_)
        log_.eWrite(JwLog::kDebug, 1, 1043,
                    "Stopping timer for object at index [" + slot_.name + "], time now: " + gwsvc::TimeNow());
    timer_.Cancel();
    timer_pending_ = false;
}

void Connection::SendControl(const char* control, const std::string& body, const char* msg_tag) {
    CMimeFramerObj mime;
    if (!mime.bSetSETTransportFields(body.c_str(), control, MIME_7BIT_ENCODING, msg_tag)) {
        log_.eWrite(JwLog::kError, 2, 1023, control, mime.pszGetLastError());
        return;
    }
    if (!mime.bMimeEncode()) {
        log_.eWrite(JwLog::kError, 2, 1024, control, mime.pszGetLastError());
        return;
    }
    if (mime.bWriteMimeMsgToSocket(socket_))
        log_.eWrite(JwLog::kDebug, 1, 1026, control);
    else
        log_.eWrite(JwLog::kError, 1, 1025, control);
}

void Connection::SendSetAnswer(const std::string& answer, const std::string& msg_tag) {
    CMimeFramerObj mime;
    if (!mime.bSetSETPaymentFields(answer.data(), static_cast<unsigned long>(answer.size()),
                                   MIME_BINARY_ENCODING, msg_tag.c_str())) {
        log_.eWrite(JwLog::kError, 1, 1018, mime.pszGetLastError());
        return;
    }
    if (!mime.bMimeEncode()) {
        log_.eWrite(JwLog::kError, 1, 1019, mime.pszGetLastError());
        return;
    }
    if (!mime.bWriteMimeMsgToSocket(socket_)) {
        log_.eWrite(JwLog::kError, 1, 1020, slot_.name);
        return;
    }
    log_.eWrite(JwLog::kDebug, 1, 1021, slot_.name);
    if (timer_state_ == kInactivityTimer) {
        CancelTimer();
        ArmTimer("Inactivity", settings_.inactivity_timeout);
    }
}

unsigned Connection::nMessageThread(CFrontMsgSlot& message) {
    if (win32::wait_for_one(message.start_event, win32::kInfinite) != win32::kWaitObject0) return 1;
    if (message.log) {
        message.log->eWrite(JwLog::kDebug, 1, 1004, message.name);
    } else {
        message.log = std::make_unique<JwLog>("FrontServ", message.index, nullptr, 0, 0,
                                              JwLog::kEventLog);
        message.log->bSetRegLogGroup(kServiceKey);
        message.log->eWrite(JwLog::kDebug, 1, 1003, message.name);
    }
    message.answer.clear();
    message.answer = AskPaymentService(message.payment, message.request, *message.log);
    return message.answer.empty() ? 1 : 0;
}

void Connection::SetMessagePath(const CMimeFramerObj& mime) {
    if (!open_) {
        log_.eWrite(JwLog::kInformation, 1, 1027, slot_.name);
        SendControl(CONTROL_STATUS_TYPE, "Socket Connection is closing, resend on another connection",
                    mime.pszGetMsgTag());
        return;
    }
    CFrontMsgSlot* free = nullptr;
    for (auto& message : messages_)
        if (!message->busy) {
            free = message.get();
            break;
        }
    if (!free) {
        log_.eWrite(JwLog::kError, 1, 1012, std::to_string(messages_.size()));
        return;
    }
    free->msg_tag = mime.pszGetMsgTag();
    free->payment = settings_.payment;
    free->request = mime.Body();
    free->answer.clear();
    CFrontMsgSlot* target = free;
    try {
        free->thread = std::make_unique<win32::Thread>([this, target] { return nMessageThread(*target); });
    } catch (const std::system_error&) {
        log_.eWrite(JwLog::kError, 1, 1013, free->name);
        free->request.clear();
        return;
    }
    log_.eWrite(JwLog::kDebug, 1, 1028, free->name);
    free->busy = true;
    free->start_event.Set();
}

bool Connection::bControlPath(const CMimeFramerObj& mime) {
    const std::string control = mime.pszGetControl();
    if (SameText(control, CONTROL_CLOSE_TYPE)) {
        log_.eWrite(JwLog::kInformation, 1, 1029, slot_.name);
        SendControl(CONTROL_CLOSE_REPLY_TYPE, mime.Body());
        open_ = false;
        timer_state_ = kClosingTimer;
        CancelTimer();
        ArmTimer("Closing", settings_.close_timeout);
    } else if (SameText(control, CONTROL_CLOSE_REPLY_TYPE)) {
        if (timer_state_ == kClosingTimer) {
            log_.eWrite(JwLog::kInformation, 1, 1030, slot_.name);
            return false;
        }
        log_.eWrite(JwLog::kError, 1, 1031, slot_.name);
    } else if (SameText(control, CONTROL_ECHO_TYPE)) {
        log_.eWrite(JwLog::kDebug, 1, 1032, slot_.name);
        SendControl(CONTROL_ECHO_REPLY_TYPE, mime.Body());
    } else if (SameText(control, CONTROL_ECHO_REPLY_TYPE) || SameText(control, CONTROL_STATUS_TYPE)) {
        log_.eWrite(JwLog::kError, 1, 1033, control);
    }
    return true;
}

bool Connection::bIncoming() {
    if (!inactivity_started_) {
        inactivity_started_ = true;
        timer_state_ = kInactivityTimer;
        CancelTimer();
        ArmTimer("Inactivity", settings_.inactivity_timeout);
    }
    CMimeFramerObj mime;
    const int read = mime.nReadMimeMsgFromSocket(socket_, kReadSeconds, &carry_);
    if (read == JwTalkingSocket::kReadError) {
        log_.eWrite(JwLog::kDebug, 1, 1015, slot_.name);
        return false;
    }
    if (read != JwTalkingSocket::kReadDone) {
        log_.eWrite(JwLog::kDebug, 1, 1016, slot_.name);
        return false;
    }
    if (!mime.bMimeDecode()) {
        log_.eWrite(JwLog::kError, 2, 1017, slot_.name, mime.pszGetLastError());
        return false;
    }
    log_.eWrite(JwLog::kDebug, 1, 1022, slot_.name);
    const std::string type = mime.pszGetContentType();
    if (SameText(type, SET_PAYMENT_CONTENT_TYPE)) {
        SetMessagePath(mime);
        return true;
    }
    if (SameText(type, SET_TRANSPORT_CONTENT_TYPE)) return bControlPath(mime);
    log_.eWrite(JwLog::kError, 1, 1014, type);
    return true;
}

bool Connection::bTimerFired() {
    timer_pending_ = false;
    switch (timer_state_) {
        case kAcceptTimer:
            log_.eWrite(JwLog::kWarning, 1, 1034, slot_.name);
            return false;
        case kInactivityTimer:
            log_.eWrite(JwLog::kWarning, 1, 1035, slot_.name);
            timer_state_ = kClosingTimer;
            CancelTimer();
            ArmTimer("Closing", settings_.close_timeout);
            SendControl(CONTROL_CLOSE_TYPE, "Socket Connection will close due to inactivity");
            return true;
        default:
            log_.eWrite(JwLog::kWarning, 1, 1036, slot_.name);
            return false;
    }
}

void Connection::MessageEnded(CFrontMsgSlot& message) {
    log_.eWrite(JwLog::kDebug, 2, 1010, message.name, slot_.name);
    message.busy = false;
    message.start_event.Reset();
    message.thread.reset();
    if (message.answer.empty()) {
        if (message.payment.loopback) {
            log_.eWrite(JwLog::kWarning, 1, 1052, slot_.name);
            if (open_) SendSetAnswer(message.request, message.msg_tag);
        }
    } else if (open_) {
        SendSetAnswer(message.answer, message.msg_tag);
    }
    message.request.clear();
    message.answer.clear();
}

std::vector<win32::Thread*> Connection::RunningMessages() const {
    std::vector<win32::Thread*> running;
    for (const auto& message : messages_)
        if (message->busy && message->thread && !message->thread->HasEnded())
            running.push_back(message->thread.get());
    return running;
}

void Connection::Run() {
    const std::string greeting = settings_.greeting;
    if (!socket_.bWrite(greeting.c_str(), static_cast<unsigned long>(greeting.size() + 1))) {
        log_.eWrite(JwLog::kError, 1, 1038, slot_.name);
    } else {
        ArmTimer("Accept", settings_.accept_timeout);
        for (bool going = true; going;) {
            if (service_.StopEvent().IsSet()) {
                SendControl(CONTROL_CLOSE_TYPE, "User stopping this service");
                log_.eWrite(JwLog::kInformation, 1, 1044, slot_.name);
                win32::clock::sleep_ms(1000);
                break;
            }
            std::vector<win32::Waitable*> objects{socket_.hGetEventHandle(), &timer_};
            std::vector<CFrontMsgSlot*> waiting;
            for (auto& message : messages_)
                if (message->busy && message->thread) {
                    objects.push_back(message->thread.get());
                    waiting.push_back(message.get());
                }
            const int which = carry_.empty() ? win32::wait_for_any(objects, 1000) : 0;
            if (which == 0)
                going = bIncoming();
            else if (which == 1)
                going = bTimerFired();
            else if (which >= 2 && which < static_cast<int>(objects.size()))
                MessageEnded(*waiting[static_cast<std::size_t>(which - 2)]);
        }
    }
    CancelTimer();
    while (gwsvc::WaitForAThread(RunningMessages(), win32::kInfinite)) {
    }
    log_.eWrite(JwLog::kDebug, 1, 1037, slot_.name);
    socket_.Close();
    messages_.clear();
    log_.eWrite(JwLog::kDebug, 1, 1039, slot_.name);
}

CFrontServService::CFrontServService(JwLog* log) : ShellService(log, "FrontServ", kServiceKey) {}

bool CFrontServService::bReadSettings(gwsvc::ShellSettings& shell) {
    gwsvc::RequiredSettings s(*log_, kServiceKey, "FrontServ");
    std::int64_t loopback = 0;
    Settings& v = settings_;
    if (!s.Number("ListenPortNo", shell.port) || !s.Number("MaxConnThreadsAllowed", shell.max_connections) ||
        !s.Number("MaxMsgThreadsAllowed", v.max_messages) || !s.Number("AcceptTimeOut", v.accept_timeout) ||
        !s.Number("InActivityTimeOut", v.inactivity_timeout) || !s.Number("CloseTimeOut", v.close_timeout) ||
        !s.Number("ConnThreadsToDieTimeOut", shell.threads_to_die_seconds) ||
        !s.Number("PaymentServicePortNo", v.payment.port) ||
        !s.Number("PaymentServiceTimeOut", v.payment.timeout_seconds) ||
        !s.Number("PaymentServiceMaxResponseLen", v.payment.max_response) ||
        !s.Number("DebugLoopbackIfNoResponse", loopback) ||
        !s.Text("GreetingNoChallengeMsg", v.greeting) ||
        !s.Text("PaymentServiceHostName", v.payment.host))
        return false;
    v.payment.loopback = loopback != 0;
    // Parties come from anywhere.
    shell.peers.open_to_all = true;
    shell.peers.Read(kServiceKey);
    return true;
}

void CFrontServService::vAfterAcceptLoop() { log_->eWrite(JwLog::kDebug, 0, kStopAsked); }

unsigned CFrontServService::nConnectionThread(gwsvc::ConnSlot& slot) {
    gwsvc::MakeSlotLog(slot, "FrontServ", kServiceKey);
    Connection connection(*this, slot);
    connection.Run();
    return 0;
}

}  // namespace frontserv
