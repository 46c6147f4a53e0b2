#include "pgwy_svc.h"

#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <sys/socket.h>
#include <unistd.h>

#include <charconv>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>

#include "db/recordsets.h"
#include "jlt_msg.h"
#include "protect/protect.h"
#include "registry/registry.h"
#include "win32/clock.h"
#include "win32/durable_file.h"
#include "win32/process.h"
#include "win32/program_folder.h"

namespace pgwy {

namespace {

constexpr auto kHive = registry::Hive::LocalMachine;
constexpr const char* kRequestBase = "PGWY_SET.REQ";
constexpr const char* kAnswerBase = "PGWY_SET.RES";

bool StartsWithNoCase(const std::string& text, const char* prefix) {
    const std::size_t n = std::strlen(prefix);
    if (text.size() < n) return false;
    for (std::size_t i = 0; i < n; ++i)
        if (std::tolower(static_cast<unsigned char>(text[i])) !=
            std::tolower(static_cast<unsigned char>(prefix[i])))
            return false;
    return true;
}

bool SameNoCase(const std::string& a, const char* b) {
    return a.size() == std::strlen(b) && StartsWithNoCase(a, b);
}

std::string Trim(const std::string& text) {
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string::npos) return {};
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

// A line ends at its newline, or at the zero byte that ends the front-end service's greeting.
std::string LineOf(const std::string& bytes) {
    const auto end = bytes.find_first_of(std::string_view("\n\0", 2));
    return end == std::string::npos ? bytes : bytes.substr(0, end + 1);
}

std::string WithoutLineEnd(std::string text) {
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == '\0'))
        text.pop_back();
    return text;
}

}  // namespace

std::string AuthenticationResponse(const std::string& secret, const std::string& challenge) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    HMAC(EVP_sha256(), secret.data(), static_cast<int>(secret.size()),
         reinterpret_cast<const unsigned char*>(challenge.data()), challenge.size(), digest, &length);
    static constexpr char kHex[] = "0123456789abcdef";
    std::string text;
    for (unsigned i = 0; i < length; ++i) {
        text += kHex[digest[i] >> 4];
        text += kHex[digest[i] & 15];
    }
    return text;
}

GatewayLine ParseGatewayLine(const std::string& line) {
    GatewayLine parsed;
    if (StartsWithNoCase(line, "+OK|")) {
        parsed.kind = GatewayLine::kOk;
        const std::string rest = WithoutLineEnd(line.substr(4));
        const auto bar = rest.find('|');
        parsed.text = rest.substr(0, std::min<std::size_t>(bar, 500));
        if (bar != std::string::npos) parsed.challenge = rest.substr(bar + 1, 500);
    } else if (StartsWithNoCase(line, "-ERR|")) {
        parsed.kind = GatewayLine::kError;
        parsed.text = WithoutLineEnd(line.substr(5)).substr(0, 500);
    }
    return parsed;
}

int NextMsgTag(int tag) { return tag >= 9999 || tag < 0 ? 1 : tag + 1; }

class CPgwyIncoming;
class CPgwyOutgoing;
class CPgwyHttpHelper;

class CPgwyObjectTable {
  public:
    CPgwyObjectTable(JwLog& log, const Settings& settings)
        : log_(log), settings_(settings),
          objects_(static_cast<std::size_t>(settings.outgoing + settings.incoming + 1)) {}

    JwLog& Log() { return log_; }
    const Settings& Config() const { return settings_; }
    bool Stopping() const { return stopping_; }
    void SetStopping() { stopping_ = true; }
    void Mark(int slot) { mark_ = slot; }
    void ClearMark() { mark_ = -1; }
    int NextTag() { return tag_ = NextMsgTag(tag_); }
    int Size() const { return static_cast<int>(objects_.size()); }
    CPgwyObject* At(int slot) { return objects_[static_cast<std::size_t>(slot)].get(); }
    bool Empty() const {
        for (const auto& object : objects_)
            if (object) return false;
        return true;
    }
    // The first free slot of a range; -1 when none.
    int FreeSlot(int first, int last) const {
        for (int i = first; i <= last; ++i)
            if (!objects_[static_cast<std::size_t>(i)]) return i;
        return -1;
    }
    int FirstOutgoing() const { return 1; }
    int LastOutgoing() const { return static_cast<int>(settings_.outgoing); }
    int FirstIncoming() const { return static_cast<int>(settings_.outgoing) + 1; }
    int LastIncoming() const { return Size() - 1; }

    void Place(std::unique_ptr<CPgwyObject> object) {
        const int slot = object->Slot();
        log_.eWrite(JwLog::kDebug, 1, 1012, object->Name());
        objects_[static_cast<std::size_t>(slot)] = std::move(object);
    }
    void Remove(int slot) {
        if (!objects_[static_cast<std::size_t>(slot)]) return;
        objects_[static_cast<std::size_t>(slot)].reset();
        log_.eWrite(JwLog::kInformation, 1, 1017, std::to_string(slot));
        if (mark_ == slot) mark_ = -1;
    }
    void FinishMarked();
    gwodbc::CDatabase* Database();

    CPgwyIncoming* IncomingByTag(const std::string& tag);
    CPgwyOutgoing* FindOutgoing(const std::string& host, int port);
    // The answer of an outgoing connection (null for a helper's) to its request.
    bool Answer(const std::string& tag, const std::string& body, CPgwyOutgoing* from);
    void Retry(const std::string& tag, std::int64_t delay);
    void RemoveByTag(const std::string& tag);

  private:
    JwLog& log_;
    const Settings& settings_;
    std::vector<std::unique_ptr<CPgwyObject>> objects_;
    gwodbc::CDatabase database_;
    bool stopping_ = false;
    int mark_ = -1;
    int tag_ = 0;
};

CPgwyObject::CPgwyObject(CPgwyObjectTable& table, int slot, Kind kind)
    : table_(table), log_(table.Log()), slot_(slot), name_(std::to_string(slot)), kind_(kind) {}

void CPgwyObject::ArmTimer(std::int64_t seconds) {
    log_.eWrite(JwLog::kInformation, 2, 1014, name_, gwsvc::TimeNow());
    timer_.Set(seconds * 1000);
    timer_pending_ = true;
}

void CPgwyObject::CancelTimer() {
    if (timer_pending_)
        log_.eWrite(JwLog::kInformation, 2, 1016, name_, gwsvc::TimeNow());
    else
        log_.eWrite(JwLog::kError, 1, 1015, name_);
    timer_.Cancel();
    timer_pending_ = false;
}

gwodbc::CDatabase* CPgwyObjectTable::Database() {
    if (database_.IsOpen()) return &database_;
    try {
        database_.OpenEx(settings_.sql,
                         gwodbc::CDatabase::useCursorLib | gwodbc::CDatabase::noOdbcDialog);
    } catch (const gwodbc::CDBException& e) {
        log_.eWrite(JwLog::kError, 1, 1098, e.m_strError);
        return nullptr;
    }
    return &database_;
}

// ---------------------------------------------------------------- outgoing connections

class CPgwyOutgoing : public CPgwyObject {
  public:
    enum State { kClosed = 0, kGreeting = 1, kAuthenticating = 2, kOpen = 3, kClosing = 4 };

    CPgwyOutgoing(CPgwyObjectTable& table, int slot, std::string host, int port, bool interleaved,
                  std::int32_t acquirer)
        : CPgwyObject(table, slot, kOutgoing),
          host_(std::move(host)),
          port_(port),
          interleaved_(interleaved),
          acquirer_(acquirer) {
        log_.eWrite(JwLog::kInformation, 1, interleaved ? 1106 : 1105, name_);
    }
    win32::Waitable* WaitHandle() override {
        return socket_.IsClosed() ? nullptr : socket_.hGetEventHandle();
    }
    void Handle(bool from_timer) override;
    bool HasPending() const override { return !carry_.empty() && !socket_.IsClosed(); }
    bool Send(const std::string& message);
    void CloseGracefully();
    bool Closing() const { return state_ == kClosing; }
    bool RemovalRequested() const { return removal_requested_; }
    bool Interleaved() const { return interleaved_; }
    const std::string& Host() const { return host_; }
    int Port() const { return port_; }

  private:
    static const char* StateName(int state) {
        static const char* const names[] = {"Closed State", "Greeting State",
                                            "Authenticating State", "Open State", "Closing State"};
        return names[state];
    }
    void Move(const char* event, int next) {
        log_.eWrite(JwLog::kDebug, 3, 1054, name_, event, StateName(state_));
        state_ = next;
    }
    bool Write(const std::string& bytes) {
        return socket_.bWrite(bytes.data(), static_cast<unsigned long>(bytes.size()));
    }
    bool SendPending();
    void Reset();
    void ClosingEnd();
    bool ReadLine(std::string& line);
    void Greeting(const std::string& line);
    void AuthenticationReply(const std::string& line);
    void ReadMime();
    void Dispatch(CMimeFramerObj& mime);
    bool SendControl(const char* control, const std::string& body);

    std::string host_;
    int port_;
    bool interleaved_;
    std::int32_t acquirer_;
    JwTalkingSocket socket_;
    int state_ = kClosed;
    std::string pending_;
    std::string carry_;
    std::string close_body_;
    bool removal_requested_ = false;
};

bool CPgwyOutgoing::SendControl(const char* control, const std::string& body) {
    CMimeFramerObj mime;
    return mime.bSetSETTransportFields(body.c_str(), control, MIME_7BIT_ENCODING) &&
           mime.bMimeEncode() && mime.bWriteMimeMsgToSocket(socket_);
}

void CPgwyOutgoing::Reset() {
    socket_.Close();
    if (timer_pending_) CancelTimer();
    pending_.clear();
    carry_.clear();
    if (!interleaved_) {
        log_.eWrite(JwLog::kInformation, 1, 1104, name_);
        removal_requested_ = true;
        table_.Mark(slot_);
    }
}

bool CPgwyOutgoing::SendPending() {
    if (pending_.empty()) return true;
    const bool sent = Write(pending_);
    pending_.clear();
    if (!sent) {
        log_.eWrite(JwLog::kError, 1, 1050, name_);
        Reset();
    }
    return sent;
}

bool CPgwyOutgoing::Send(const std::string& message) {
    switch (state_) {
        case kOpen:
            if (!Write(message)) {
                log_.eWrite(JwLog::kError, 1, 1050, name_);
                Reset();
                state_ = kClosed;
                return false;
            }
            return true;
        case kClosed:
            log_.eWrite(JwLog::kInformation, 1, 1051, name_);
            close_body_.clear();
            if (!socket_.IsClosed()) {
                // Still connected after a refused greeting: the retry timer sends again.
                log_.eWrite(JwLog::kInformation, 1, 1046, name_);
                return true;
            }
            if (!socket_.Open(host_, static_cast<std::uint16_t>(port_))) {
                log_.eWrite(JwLog::kError, 3, 1045, name_, host_, std::to_string(port_));
                removal_requested_ = true;
                table_.Mark(slot_);
                return false;
            }
            pending_ = message;
            log_.eWrite(JwLog::kInformation, 1, 1085, name_);
            Move("Opening TCP Event", kGreeting);
            ArmTimer(table_.Config().greeting_timeout);
            return true;
        default:
            log_.eWrite(JwLog::kError, 2, 1052, name_, StateName(state_));
            return true;
    }
}

void CPgwyOutgoing::CloseGracefully() {
    log_.eWrite(JwLog::kInformation, 1, 1100, name_);
    ArmTimer(table_.Config().closing_timeout);
    state_ = kClosing;
    if (SendControl(CONTROL_CLOSE_TYPE, "Closing Outgoing Socket connection"))
        log_.eWrite(JwLog::kInformation, 1, 1101, name_);
    else
        log_.eWrite(JwLog::kError, 1, 1086, name_);
}

void CPgwyOutgoing::ClosingEnd() {
    if (!close_body_.empty()) {
        log_.eWrite(JwLog::kInformation, 1, 1087, name_);
        if (SendControl(CONTROL_CLOSE_REPLY_TYPE, close_body_))
            win32::clock::sleep_ms(500);
        else
            log_.eWrite(JwLog::kError, 1, 1099, name_);
        close_body_.clear();
    }
    Reset();
    if (table_.Stopping()) {
        removal_requested_ = true;
        table_.Mark(slot_);
    }
    state_ = kClosed;
}

bool CPgwyOutgoing::ReadLine(std::string& line) {
    std::string buffer(500, '\0');
    unsigned long got = 0;
    const int read = socket_.nReadNBytes(reinterpret_cast<unsigned char*>(buffer.data()), 500, &got,
                                         static_cast<int>(table_.Config().read_timeout), 0);
    if (read != JwTalkingSocket::kReadDone) {
        if (read == JwTalkingSocket::kReadTimeout)
            log_.eWrite(JwLog::kError, 1, 1048, name_);
        else
            log_.eWrite(JwLog::kError, 2, 1047, name_, StateName(state_));
        Reset();
        state_ = kClosed;
        return false;
    }
    line = LineOf(buffer.substr(0, got));
    log_.eWrite(JwLog::kInformation, 3, 1053, name_, StateName(state_), std::to_string(line.size()));
    return true;
}

void CPgwyOutgoing::Greeting(const std::string& line) {
    const GatewayLine parsed = ParseGatewayLine(line);
    if (parsed.kind == GatewayLine::kOk) {
        log_.eWrite(JwLog::kInformation, 2, 1056, name_, parsed.text);
        if (parsed.challenge.empty()) {
            Move("No Challenge Event", kOpen);
            if (!SendPending()) state_ = kClosed;
            return;
        }
        log_.eWrite(JwLog::kInformation, 2, 1057, name_, parsed.challenge);
        Move("Challenge Event", kAuthenticating);
        const std::string key = std::string(kAcquirersKey) + "\\" + std::to_string(acquirer_);
        auto secret = registry::read_string(kHive, key, "Secret");
        if (secret && protect::IsSealedText(*secret)) secret = protect::OpenText(*secret);
        // Without its secret no response is sent: the gateway cannot be answered.
        if (!secret || secret->empty() ||
            !Write(AuthenticationResponse(*secret, parsed.challenge) + '\0')) {
            log_.eWrite(JwLog::kError, 1, 1086, name_);
            state_ = kClosed;
            return;
        }
        ArmTimer(table_.Config().authenticating_timeout);
    } else if (parsed.kind == GatewayLine::kError) {
        if (!parsed.text.empty()) log_.eWrite(JwLog::kError, 2, 1058, name_, parsed.text);
        Move("Invalid Address Event", kClosed);
    } else {
        log_.eWrite(JwLog::kError, 2, 1059, name_, WithoutLineEnd(line));
    }
}

void CPgwyOutgoing::AuthenticationReply(const std::string& line) {
    const GatewayLine parsed = ParseGatewayLine(line);
    if (parsed.kind == GatewayLine::kOk) {
        const std::string rest = WithoutLineEnd(line.substr(4));
        if (!rest.empty()) log_.eWrite(JwLog::kInformation, 2, 1062, name_, rest);
        Move("Authentication Event", kOpen);
        if (!SendPending()) state_ = kClosed;
    } else if (parsed.kind == GatewayLine::kError) {
        log_.eWrite(JwLog::kError, 2, 1063, name_, parsed.text);
        Move("Reply Error Event", kClosed);
    } else {
        log_.eWrite(JwLog::kError, 2, 1064, name_, WithoutLineEnd(line));
    }
}

void CPgwyOutgoing::ReadMime() {
    CMimeFramerObj mime;
    const int read = mime.nReadMimeMsgFromSocket(
        socket_, static_cast<int>(table_.Config().read_timeout), &carry_);
    if (read != JwTalkingSocket::kReadDone) {
        if (read == JwTalkingSocket::kReadTimeout)
            log_.eWrite(JwLog::kError, 1, 1048, name_);
        else
            log_.eWrite(JwLog::kError, 2, 1047, name_, StateName(state_));
        const bool closing = state_ == kClosing;
        Reset();
        if (closing) ClosingEnd();
        state_ = kClosed;
        return;
    }
    log_.eWrite(JwLog::kDebug, 3, 1053, name_, StateName(state_), std::to_string(mime.ulGetRawLength()));
    if (!mime.bMimeDecode()) {
        log_.eWrite(JwLog::kError, 2, 1049, name_, mime.pszGetLastError());
        return;
    }
    Dispatch(mime);
}

void CPgwyOutgoing::Dispatch(CMimeFramerObj& mime) {
    const std::string type = mime.pszGetContentType();
    const std::string tag = mime.pszGetMsgTag();
    if (SameNoCase(type, SET_PAYMENT_CONTENT_TYPE)) {
        table_.Answer(tag, mime.Body(), this);
        return;
    }
    if (!SameNoCase(type, SET_TRANSPORT_CONTENT_TYPE)) {
        log_.eWrite(JwLog::kError, 2, 1069, name_, type);
        return;
    }
    const std::string control = mime.pszGetControl();
    if (SameNoCase(control, CONTROL_CLOSE_TYPE)) {
        log_.eWrite(JwLog::kInformation, 1, 1070, name_);
        close_body_ = mime.Body().substr(0, 501);
        if (state_ == kOpen) {
            Move("Closing Event", kClosing);
            ArmTimer(table_.Config().closing_timeout);
        }
    } else if (SameNoCase(control, CONTROL_CLOSE_REPLY_TYPE)) {
        log_.eWrite(JwLog::kInformation, 1, 1071, name_);
        if (state_ == kClosing) {
            Move("Closed Event", kClosed);
            ClosingEnd();
        } else {
            log_.eWrite(JwLog::kError, 1, 1072, name_);
        }
    } else if (SameNoCase(control, CONTROL_ECHO_TYPE)) {
        log_.eWrite(JwLog::kInformation, 1, 1073, name_);
        mime.bSetControlType(CONTROL_ECHO_REPLY_TYPE);
        log_.eWrite(JwLog::kInformation, 1, 1082, name_);
        if (!mime.bMimeEncode() || !mime.bWriteMimeMsgToSocket(socket_)) {
            Reset();
            state_ = kClosed;
        }
    } else if (SameNoCase(control, CONTROL_ECHO_REPLY_TYPE)) {
        log_.eWrite(JwLog::kInformation, 1, 1074, name_);
    } else if (SameNoCase(control, CONTROL_STATUS_TYPE)) {
        const std::string kind = mime.pszGetClass();
        if (SameNoCase(kind, CLASS_FAILED_TYPE)) {
            log_.eWrite(JwLog::kError, 3, 1075, kind, mime.Body(), name_);
            table_.RemoveByTag(tag);
        } else if (SameNoCase(kind, CLASS_INFO_TYPE)) {
            log_.eWrite(JwLog::kInformation, 2, 1077, name_, mime.Body());
        } else if (SameNoCase(kind, CLASS_CLOSING_TYPE)) {
            log_.eWrite(JwLog::kInformation, 1, 1078, name_);
            removal_requested_ = true;
            table_.Mark(slot_);
        } else if (SameNoCase(kind, CLASS_RETRY_TYPE)) {
            log_.eWrite(JwLog::kInformation, 1, 1079, name_);
            const long delay = std::strtol(mime.pszGetDelay(), nullptr, 10);
            if (delay > 0)
                table_.Retry(tag, delay);
            else
                log_.eWrite(JwLog::kError, 2, 1080, name_, mime.pszGetDelay());
        } else {
            log_.eWrite(JwLog::kError, 2, 1081, kind, name_);
        }
    }
}

void CPgwyOutgoing::Handle(bool from_timer) {
    if (from_timer) {
        timer_pending_ = false;
        log_.eWrite(JwLog::kDebug, 1, 1055, name_);
        switch (state_) {
            case kGreeting:
                log_.eWrite(JwLog::kError, 1, 1061, name_);
                Move("Greeting Timeout Event", kClosed);
                Reset();
                break;
            case kAuthenticating:
                log_.eWrite(JwLog::kError, 1, 1066, name_);
                Move("Reply Timeout Event", kClosed);
                break;
            case kClosing:
                log_.eWrite(JwLog::kError, 1, 1084, name_);
                Move("Closing Timeout Event", kClosed);
                ClosingEnd();
                break;
            default:
                log_.eWrite(JwLog::kDebug, 2, 1096, name_, StateName(state_));
                break;
        }
        return;
    }
    if (socket_.IsClosed()) return;
    // Bytes still to read come first; the close is told once they have been read.
    char byte;
    const ssize_t peeked = ::recv(socket_.sGetSockID(), &byte, 1, MSG_PEEK | MSG_DONTWAIT);
    if (peeked == 0 && carry_.empty()) {
        log_.eWrite(JwLog::kDebug, 1, 1008, name_);
        const int was = state_;
        static const int close_ids[] = {0, 1060, 1065, 1083, 0};
        if (close_ids[was]) log_.eWrite(JwLog::kError, 1, close_ids[was], name_);
        if (was == kClosing) {
            Move("Closed Event", kClosed);
            ClosingEnd();
        } else {
            Move("Closed Event", kClosed);
            Reset();
        }
        return;
    }
    if (peeked < 0 && carry_.empty()) return;
    log_.eWrite(JwLog::kDebug, 1, 1003, name_);
    std::string line;
    switch (state_) {
        case kClosed:
            if (ReadLine(line)) log_.eWrite(JwLog::kDebug, 2, 1089, name_, StateName(state_));
            break;
        case kGreeting:
            if (!ReadLine(line)) break;
            CancelTimer();
            Greeting(line);
            break;
        case kAuthenticating:
            if (!ReadLine(line)) break;
            CancelTimer();
            AuthenticationReply(line);
            break;
        default:
            ReadMime();
            break;
    }
}

// ---------------------------------------------------------------- HTTP helper

class CPgwyHttpHelper : public CPgwyObject {
  public:
    CPgwyHttpHelper(CPgwyObjectTable& table, int slot, std::string url, std::string request,
                    std::string tag)
        : CPgwyObject(table, slot, kHttpHelper),
          url_(std::move(url)),
          request_(std::move(request)),
          tag_(std::move(tag)) {}
    bool Start() {
        try {
            thread_ = std::make_unique<win32::Thread>([this] { return Run(); });
        } catch (const std::system_error&) {
            return false;
        }
        start_.Set();
        return true;
    }
    win32::Waitable* WaitHandle() override { return thread_.get(); }
    void Handle(bool) override;

  private:
    unsigned Run();

    std::string url_;
    std::string request_;
    std::string tag_;
    win32::Event start_{false, false};
    CMimeFramerObj answer_;
    std::unique_ptr<win32::Thread> thread_;
};

unsigned CPgwyHttpHelper::Run() {
    JwLog log("PGWY_SET", slot_, nullptr, 0, 0, JwLog::kEventLog);
    log.bSetRegLogGroup(kServiceKey);
    win32::wait_for_one(start_, win32::kInfinite);
    const auto type = registry::read_integer(kHive, kServiceKey, "ProxyType").value_or(0);
    std::string access = "1", proxy;
    if (type == 0) {
        log.eWrite(JwLog::kDebug, 0, 1122);
    } else if (type == 1) {
        log.eWrite(JwLog::kDebug, 0, 1123);
        access = "0";
    } else if (type == 2) {
        log.eWrite(JwLog::kDebug, 0, 1124);
        access = "3";
        proxy = registry::read_string(kHive, kServiceKey, "ProxyURL").value_or("");
    } else {
        log.eWrite(JwLog::kError, 1, 1125, std::to_string(type));
    }
    const std::string request_file = std::string(kRequestBase) + "." + name_;
    const std::string answer_file = std::string(kAnswerBase) + "." + name_;
    const std::string error_file = "ERR." + answer_file;
    win32::replace_file_durably(request_file, request_, 0600);
    const std::string program = win32::program_folder() + "settest";
    std::vector<std::string> words{program, name_, url_, kRequestBase, kAnswerBase, access};
    if (!proxy.empty()) words.push_back(proxy);
    win32::run_and_wait(program, words);
    std::remove(request_file.c_str());
    if (std::ifstream in(answer_file, std::ios::binary); in) {
        const std::string body((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        answer_.bSetMessageBody(body.data(), static_cast<unsigned long>(body.size()));
        in.close();
        std::remove(answer_file.c_str());
        log.eWrite(JwLog::kDebug, 3, 1115, name_, std::to_string(body.size()), "HTTP/1.0 200 Okay");
        answer_.vSetHTTPResponseCode("200 Okay");
    } else if (std::ifstream error(error_file, std::ios::binary); error) {
        std::string text(500, '\0');
        error.read(text.data(), 500);
        text.resize(static_cast<std::size_t>(error.gcount()));
        error.close();
        std::remove(error_file.c_str());
        answer_.vSetHTTPResponseCode(text.c_str());
    }
    log.eWrite(JwLog::kDebug, 1, 1114, name_);
    return 0;
}

void CPgwyHttpHelper::Handle(bool) {
    table_.Mark(slot_);
    if (answer_.nGetResponseCode() == 200) {
        if (answer_.Body().empty())
            log_.eWrite(JwLog::kError, 1, 1118, name_);
        else
            table_.Answer(tag_, answer_.Body(), nullptr);
    } else if (*answer_.pszGetResponseDesc()) {
        log_.eWrite(JwLog::kError, 2, 1119, name_, answer_.pszGetResponseDesc());
    }
}

// ---------------------------------------------------------------- merchant-service connections

class CPgwyIncoming : public CPgwyObject {
  public:
    CPgwyIncoming(CPgwyObjectTable& table, int slot, int socket)
        : CPgwyObject(table, slot, kIncoming), socket_(socket, nullptr) {}
    win32::Waitable* WaitHandle() override {
        return socket_.IsClosed() ? nullptr : socket_.hGetEventHandle();
    }
    void Handle(bool from_timer) override;
    bool SendAnswer(const std::string& body);
    void Retry(std::int64_t delay);
    const std::string& Tag() const { return tag_; }
    bool Interleaved() const { return interleaved_; }
    void StopRetrying() {
        if (timer_pending_) CancelTimer();
    }

  private:
    void Request();
    void Resend();
    std::int64_t Elapsed() const { return (win32::clock::elapsed_ms() - started_ms_) / 1000; }

    JwTalkingSocket socket_;
    std::string tag_;
    std::string encoded_;
    int outgoing_ = -1;
    bool interleaved_ = false;
    int retries_ = 0;
    std::int64_t started_ms_ = 0;
};

bool CPgwyIncoming::SendAnswer(const std::string& body) {
    try {
        CMessage answer(53, pstVersion1);
        if (!answer.bSetSubMessage(1, body.data(), static_cast<unsigned long>(body.size())))
            throw CMessageError("The SET answer does not fit sub-message 1");
        std::string buffer(answer.ulGetTotalCMessageLen(), '\0');
        unsigned long length = 0;
        answer.vWrite(buffer.data(), length);
        if (!socket_.bWriteIPC(buffer.data(), length)) {
            log_.eWrite(JwLog::kError, 1, 1039, name_);
            return false;
        }
        log_.eWrite(JwLog::kDebug, 2, 1107, name_, std::to_string(length));
        tag_.clear();
        return true;
    } catch (const CMessageError& e) {
        log_.eWrite(JwLog::kError, 2, 1121, e.what(), name_);
        return false;
    }
}

void CPgwyIncoming::Resend() {
    auto* outgoing = dynamic_cast<CPgwyOutgoing*>(table_.At(outgoing_ < 0 ? 0 : outgoing_));
    if (!outgoing || outgoing->Closing()) {
        log_.eWrite(JwLog::kInformation, 2, 1021, std::to_string(outgoing_), name_);
        table_.Mark(slot_);
        return;
    }
    if (!outgoing->Send(encoded_)) log_.eWrite(JwLog::kError, 2, 1042, name_, std::to_string(outgoing_));
}

void CPgwyIncoming::Retry(std::int64_t delay) {
    ++retries_;
    if (retries_ + 1 >= table_.Config().max_retries) {
        log_.eWrite(JwLog::kError, 2, 1043, std::to_string(table_.Config().max_retries), name_);
        table_.Mark(slot_);
    } else if (Elapsed() + delay >= table_.Config().max_seconds) {
        log_.eWrite(JwLog::kError, 2, 1044, std::to_string(table_.Config().max_seconds), name_);
        table_.Mark(slot_);
    } else {
        if (timer_pending_) CancelTimer();
        ArmTimer(delay);
    }
}

void CPgwyIncoming::Handle(bool from_timer) {
    const Settings& config = table_.Config();
    if (from_timer) {
        timer_pending_ = false;
        const std::int64_t elapsed = Elapsed();
        if (elapsed < config.max_seconds && !tag_.empty()) {
            log_.eWrite(JwLog::kInformation, 1, 1041, name_);
            Resend();
            ArmTimer(std::min(config.retry_timeout, config.max_seconds - elapsed));
        } else {
            log_.eWrite(JwLog::kError, 2, 1040, std::to_string(config.max_seconds), name_);
            table_.Mark(slot_);
        }
        return;
    }
    char byte;
    if (::recv(socket_.sGetSockID(), &byte, 1, MSG_PEEK | MSG_DONTWAIT) == 0) {
        log_.eWrite(JwLog::kDebug, 1, 1008, name_);
        table_.Mark(slot_);
        return;
    }
    log_.eWrite(JwLog::kDebug, 1, 1003, name_);
    Request();
}

void CPgwyIncoming::Request() {
    const Settings& config = table_.Config();
    unsigned char* frame = nullptr;
    unsigned long length = 0;
    const int read = socket_.nReadIPC(&frame, &length, static_cast<int>(config.read_timeout));
    std::unique_ptr<unsigned char[]> owned(frame);
    if (read != JwTalkingSocket::kReadDone) {
        log_.eWrite(JwLog::kError, 1, read == JwTalkingSocket::kReadTimeout ? 1036 : 1035, name_);
        if (read != JwTalkingSocket::kReadTimeout) table_.Mark(slot_);
        return;
    }
    log_.eWrite(JwLog::kDebug, 2, 1028, name_, std::to_string(length));
    std::string acquirer_text, set_message;
    try {
        CMessage request(pstVersion1);
        request.vRead(reinterpret_cast<const char*>(frame), length);
        log_.eWrite(JwLog::kDebug, 1, 1108, name_);
        if (request.GetMessageA() != 52) throw CMessageError("Not a gateway request");
        const SubMessage* acquirer = request.pstGetSubMessage(10);
        const SubMessage* set = request.pstGetSubMessage(1);
        if (acquirer && acquirer->pcData) acquirer_text.assign(acquirer->pcData.get(), acquirer->ulDataLen);
        if (set && set->pcData) set_message.assign(set->pcData.get(), set->ulDataLen);
    } catch (const CMessageError& e) {
        log_.eWrite(JwLog::kError, 2, 1121, e.what(), name_);
        return;
    }
    gwodbc::CDatabase* database = table_.Database();
    if (!database) return;
    jlt::CAcquirerSet acquirer(database);
    bool found = false;
    int number = 0;
    const auto parsed = std::from_chars(acquirer_text.data(), acquirer_text.data() + acquirer_text.size(), number);
    try {
        if (parsed.ec == std::errc() && parsed.ptr == acquirer_text.data() + acquirer_text.size() &&
            !acquirer_text.empty()) {
            acquirer.SelectById(number);
            acquirer.Open();
            found = !acquirer.IsEOF();
        }
    } catch (const gwodbc::CDBException& e) {
        log_.eWrite(JwLog::kError, 2, 1032, std::to_string(e.m_nRetCode), name_);
        return;
    }
    if (!found) {
        log_.eWrite(JwLog::kError, 1, 1031, acquirer_text);
        return;
    }
    log_.eWrite(JwLog::kAuditSuccess, 1, 1029, acquirer_text);
    tag_ = std::to_string(table_.NextTag());
    CMimeFramerObj mime;
    const std::string host = Trim(acquirer.m_szIPAddress);
    bool fields = false;
    if (acquirer.m_nTransport == 0)
        fields = mime.bSetSETPaymentFields(set_message.data(), static_cast<unsigned long>(set_message.size()),
                                           MIME_BINARY_ENCODING, tag_.c_str());
    else if (acquirer.m_nTransport == 1)
        fields = mime.bSetSETPaymentHTTPReqFields(set_message.data(),
                                                  static_cast<unsigned long>(set_message.size()),
                                                  acquirer.m_szHTTP_URL.c_str(), MIME_BINARY_ENCODING,
                                                  tag_.c_str());
    else
        return;
    if (!fields || !mime.bMimeEncode()) {
        log_.eWrite(JwLog::kError, 2, fields ? 1037 : 1038, name_, mime.pszGetLastError());
        log_.eWrite(JwLog::kError, 1, 1030, name_);
        return;
    }
    encoded_ = mime.RawMessage();
    retries_ = 0;
    started_ms_ = win32::clock::elapsed_ms();
    if (acquirer.m_nTransport == 1) {
        if (table_.Stopping()) {
            log_.eWrite(JwLog::kAuditFailure, 1, 1020, name_);
            return;
        }
        const int slot = table_.FreeSlot(table_.FirstOutgoing(), table_.LastOutgoing());
        if (slot < 0) {
            log_.eWrite(JwLog::kError, 1, 1011, std::to_string(config.outgoing));
            return;
        }
        // The helper posts the body alone; the headers are its own.
        auto helper = std::make_unique<CPgwyHttpHelper>(table_, slot, acquirer.m_szHTTP_URL,
                                                        mime.Body(), tag_);
        CPgwyHttpHelper* started = helper.get();
        table_.Place(std::move(helper));
        if (!started->Start()) {
            log_.eWrite(JwLog::kError, 1, 1113, name_);
            table_.Remove(slot);
            table_.Mark(slot_);
        }
        return;
    }
    if (timer_pending_) CancelTimer();
    ArmTimer(config.retry_timeout);
    interleaved_ = acquirer.m_bInterleavedMsgs != 0;
    CPgwyOutgoing* outgoing = interleaved_ ? table_.FindOutgoing(host, acquirer.m_nPortNo) : nullptr;
    if (!outgoing) {
        log_.eWrite(JwLog::kDebug, 1, 1103, name_);
        const int slot = table_.FreeSlot(table_.FirstOutgoing(), table_.LastOutgoing());
        if (table_.Stopping() || slot < 0) {
            if (table_.Stopping())
                log_.eWrite(JwLog::kAuditFailure, 1, 1019, name_);
            else
                log_.eWrite(JwLog::kError, 1, 1011, std::to_string(config.outgoing));
            log_.eWrite(JwLog::kError, 2, 1033, host, std::to_string(acquirer.m_nPortNo));
            return;
        }
        auto made = std::make_unique<CPgwyOutgoing>(table_, slot, host, acquirer.m_nPortNo,
                                                    interleaved_, acquirer.m_nAcquirerID);
        outgoing = made.get();
        table_.Place(std::move(made));
        log_.eWrite(JwLog::kInformation, 3, 1102, std::to_string(slot), host,
                    std::to_string(acquirer.m_nPortNo));
    }
    outgoing_ = outgoing->Slot();
    if (outgoing->Closing()) {
        log_.eWrite(JwLog::kInformation, 2, 1021, std::to_string(outgoing_), name_);
        table_.Mark(slot_);
        return;
    }
    if (!outgoing->Send(encoded_)) log_.eWrite(JwLog::kError, 2, 1034, name_, std::to_string(outgoing_));
}

// ---------------------------------------------------------------- the table's look-ups

CPgwyIncoming* CPgwyObjectTable::IncomingByTag(const std::string& tag) {
    if (tag.empty()) return nullptr;
    for (int i = FirstIncoming(); i <= LastIncoming(); ++i)
        if (auto* incoming = dynamic_cast<CPgwyIncoming*>(At(i)); incoming && incoming->Tag() == tag)
            return incoming;
    return nullptr;
}

CPgwyOutgoing* CPgwyObjectTable::FindOutgoing(const std::string& host, int port) {
    for (int i = FirstOutgoing(); i <= LastOutgoing(); ++i)
        if (auto* outgoing = dynamic_cast<CPgwyOutgoing*>(At(i));
            outgoing && outgoing->Interleaved() && !outgoing->Closing() &&
            !outgoing->RemovalRequested() && outgoing->Port() == port &&
            SameNoCase(outgoing->Host(), host.c_str()))
            return outgoing;
    return nullptr;
}

bool CPgwyObjectTable::Answer(const std::string& tag, const std::string& body, CPgwyOutgoing* from) {
    CPgwyIncoming* incoming = IncomingByTag(tag);
    if (!incoming) {
        if (from)
            log_.eWrite(JwLog::kError, 2, 1067, from->Name(), tag);
        else
            log_.eWrite(JwLog::kError, 1, 1116, tag);
        return false;
    }
    if (from) {
        if (incoming->Interleaved())
            ClearMark();
        else
            Mark(from->Slot());
    }
    incoming->StopRetrying();
    if (!incoming->SendAnswer(body)) {
        log_.eWrite(JwLog::kError, 2, from ? 1068 : 1117, from ? from->Name() : tag,
                    std::to_string(incoming->Slot()));
        return false;
    }
    return true;
}

void CPgwyObjectTable::Retry(const std::string& tag, std::int64_t delay) {
    CPgwyIncoming* incoming = IncomingByTag(tag);
    if (!incoming) {
        log_.eWrite(JwLog::kAuditFailure, 1, 1024, tag);
        return;
    }
    incoming->Retry(delay);
}

void CPgwyObjectTable::RemoveByTag(const std::string& tag) {
    if (CPgwyIncoming* incoming = IncomingByTag(tag)) {
        log_.eWrite(JwLog::kError, 1, 1076, incoming->Name());
        Remove(incoming->Slot());
    }
}

void CPgwyObjectTable::FinishMarked() {
    const int slot = mark_;
    if (slot < 0) return;
    mark_ = -1;
    if (auto* outgoing = dynamic_cast<CPgwyOutgoing*>(At(slot));
        outgoing && !stopping_ && !outgoing->RemovalRequested()) {
        outgoing->CloseGracefully();
        return;
    }
    Remove(slot);
}

// ---------------------------------------------------------------- the listener and the loop

class CPgwyListener : public CPgwyObject {
  public:
    explicit CPgwyListener(CPgwyObjectTable& table) : CPgwyObject(table, 0, kListener) {}
    bool Open(const Settings& settings) {
        if (!listener_.Open(settings.peers.listen_address, static_cast<std::uint16_t>(settings.port), 10))
            return false;
        listener_.BindEvent(accept_);
        return true;
    }
    std::uint16_t Port() const { return listener_.GetPort(); }
    win32::Waitable* WaitHandle() override { return &accept_; }
    void Handle(bool) override {
        for (;;) {
            std::string peer;
            const int socket = listener_.Accept(&peer);
            if (socket < 0) return;
            log_.eWrite(JwLog::kDebug, 1, 1005, name_);
            if (!table_.Config().peers.Allows(peer)) {
                ::close(socket);
                continue;
            }
            const int slot = table_.FreeSlot(table_.FirstIncoming(), table_.LastIncoming());
            if (slot < 0) {
                // Not served: closed at once, so that the merchant service knows.
                log_.eWrite(JwLog::kError, 1, 1026, std::to_string(table_.Config().incoming));
                ::close(socket);
                continue;
            }
            table_.Place(std::make_unique<CPgwyIncoming>(table_, slot, socket));
        }
    }
    ~CPgwyListener() override { listener_.Close(); }

  private:
    JwListeningSocket listener_;
    win32::Event accept_{false, false};
};

CPgwyService::CPgwyService(JwLog* log) : JwService(log, 10000, 7, 5000) {
    log->bSetRegLogGroup(kServiceKey);
}

bool CPgwyService::bDoWork() {
    Settings settings;
    gwsvc::RequiredSettings s(*log_, kServiceKey, "PgwySvc");
    if (!s.Secret("SQLString", settings.sql) || !s.Number("ListeningPort", settings.port) ||
        !s.Number("MaxNoOfOutgoingConnections", settings.outgoing) ||
        !s.Number("MaxNoOfIncomingConnections", settings.incoming) ||
        !s.Number("GreetingTimeout", settings.greeting_timeout) ||
        !s.Number("AuthenticatingTimeout", settings.authenticating_timeout) ||
        !s.Number("ClosingTimeout", settings.closing_timeout) ||
        !s.Number("IncomingMaxTimeOut", settings.max_seconds) ||
        !s.Number("IncomingMaxRetries", settings.max_retries) ||
        !s.Number("SocketReadTimeOut", settings.read_timeout) ||
        !s.Number("RetryTimeOut", settings.retry_timeout))
        return true;
    settings.peers.Read(kServiceKey);
    CPgwyObjectTable table(*log_, settings);
    auto listener = std::make_unique<CPgwyListener>(table);
    if (!listener->Open(settings)) {
        log_->eWrite(JwLog::kError, 0, 1018);
        return true;
    }
    listening_.Announce("PGWY_SET", settings.peers.listen_address, listener->Port());
    table.Place(std::move(listener));
    for (;;) {
        if (StopEvent().IsSet() && !table.Stopping()) {
            log_->eWrite(JwLog::kInformation, 0, 1025);
            table.Remove(0);
            for (int i = table.FirstOutgoing(); i <= table.LastOutgoing(); ++i)
                if (auto* outgoing = dynamic_cast<CPgwyOutgoing*>(table.At(i))) outgoing->CloseGracefully();
            table.SetStopping();
        }
        if (table.Stopping()) {
            // Incoming connections end with the service; outgoing ones finish their close.
            for (int i = table.FirstIncoming(); i <= table.LastIncoming(); ++i) table.Remove(i);
        }
        if (table.Empty()) break;
        int pending = -1;
        for (int i = 0; i < table.Size() && pending < 0; ++i)
            if (table.At(i) && table.At(i)->HasPending()) pending = i;
        if (pending >= 0) {
            table.At(pending)->Handle(false);
            table.FinishMarked();
            continue;
        }
        std::vector<win32::Waitable*> handles;
        std::vector<std::pair<int, bool>> owners;
        for (int i = 0; i < table.Size(); ++i) {
            CPgwyObject* object = table.At(i);
            if (!object) continue;
            if (win32::Waitable* handle = object->WaitHandle()) {
                handles.push_back(handle);
                owners.emplace_back(i, false);
            }
            handles.push_back(&object->Timer());
            owners.emplace_back(i, true);
        }
        const int which = win32::wait_for_any(handles, 1000);
        if (which < 0 || which >= static_cast<int>(handles.size())) continue;
        const auto [slot, from_timer] = owners[static_cast<std::size_t>(which)];
        if (CPgwyObject* object = table.At(slot)) object->Handle(from_timer);
        table.FinishMarked();
    }
    return false;
}

}  // namespace pgwy
