#include "auth_xapi.h"

#include <map>

#include "net/blocking_client.h"
#include "win32/clock.h"

namespace hubpay {

namespace {

constexpr std::size_t kRecordMost = 2047;
constexpr char kEnd = 0x1E;

const std::map<int, const char*>& Texts() {
    static const std::map<int, const char*> texts = {
        {10004, "Interrupted system call"},
        {10009, "Bad file number"},
        {10013, "Permission denied"},
        {10014, "Bad address"},
        {10022, "Invalid argument"},
        {10024, "Too many open files"},
        {10035, "Operation would block"},
        {10036, "Operation now in progress"},
        {10037, "Operation already in progress"},
        {10038, "Socket operation on non-socket"},
        {10039, "Destination address required"},
        {10040, "Message too long"},
        {10041, "Protocol wrong type for socket"},
        {10042, "Protocol not available"},
        {10043, "Protocol not supported"},
        {10044, "Socket type not supported"},
        {10045, "Operation not supported on socket"},
        {10046, "Protocol family not supported"},
        {10047, "Address family not supported by protocol family"},
        {10048, "Address already in use"},
        {10049, "Can't assign requested address"},
        {10050, "Network is down"},
        {10051, "Network is unreachable"},
        {10052, "Network dropped connection on reset"},
        {10053, "Software caused connection abort"},
        {10054, "Connection reset by peer"},
        {10055, "No buffer space available"},
        {10056, "Socket is already connected"},
        {10057, "Socket is not connected"},
        {10058, "Can't send after socket shutdown"},
        {10059, "Too many references: can't splice"},
        {10060, "Connection timed out"},
        {10061, "Connection refused, server application may not be available"},
        {10062, "Too many levels of symbolic links"},
        {10063, "File name too long"},
        {10064, "Host is down"},
        {10065, "No route to host"},
        {10066, "Directory not empty"},
        {10067, "Too many processes"},
        {10068, "Too many users"},
        {10069, "Disc quota exceeded"},
        {10070, "Stale NFS file handle"},
        {10071, "Too many levels of remote in path"},
        {10091, "Network sub-system is unusable"},
        {10092, "WinSock DLL cannot support this application"},
        {10093,
         "WinSock not initialized.  Possibly due to missing AfxSocketInit() in your "
         "CWinApp::InitInstance?"},
        {10101, "Disconnect"},
        {11001, "Host not found"},
        {11002, "Non-authoritative host not found"},
        {11003, "Non-recoverable error"},
        {11004, "Valid name, no data record of requested type"},
    };
    return texts;
}

}  // namespace

const char* const CAuthXAPI::kRequestKeys[28] = {
    "TYPE", "CTYP", "PANN", "EXPD", "AMNT", "AUTH", "STAT", "AVSA", "AVSZ", "INVN",
    "CUST", "INIT", "DEPT", "TAXA", "TIPA", "DES1", "AMT1", "DES2", "AMT2", "DES3",
    "AMT3", "DES4", "AMT4", "MRCH", "SEQN", "INDS", "CKNM", "FDUP"};

const char* const CAuthXAPI::kReplyKeys[40] = {
    "PANN", "AVSA", "AMNT", "AMT1", "AMT2", "AMT3", "AMT4", "AUTH", "AVSC", "AVSR",
    "BCHN", "CTYP", "INIT", "CKNM", "CUST", "DEPT", "DES1", "DES2", "DES3", "DES4",
    "STAT", "EXPD", "FDUP", "TIME", "INDS", "INVN", "ISSR", "ITMN", "MRCH", "DATE",
    "OTYP", "REFN", "SEQN", "TSTS", "TAXA", "RSPT", "TIPA", "TYPE", "VOID", "AVSZ"};

std::string WinSockText(int error) {
    const auto found = Texts().find(error);
    return std::string("WinSock: ") +
           (found != Texts().end() ? found->second : "Unrecognizable Socket error");
}

void CAuthXAPI::Fail(int code, const std::string& text) {
    errorCode = code;
    errorText = kErrorPrefix + text;
}

std::string CAuthXAPI::BuildRequest() const {
    std::string record = "KifaIT002011";
    for (const char* key : kRequestKeys) {
        const auto found = request.find(key);
        if (found == request.end() || found->second.empty()) continue;
        record += '\t';
        record += key;
        record += '=';
        record += found->second;
    }
    record += kEnd;
    return record;
}

void CAuthXAPI::ReadReply(std::string_view text) {
    if (!text.empty() && text.back() == kEnd) text.remove_suffix(1);
    for (const char* key : kReplyKeys) {
        const std::string pattern = std::string(key) + "=";
        const std::size_t at = text.find(pattern);
        if (at == std::string_view::npos) continue;
        const std::size_t from = at + pattern.size();
        const std::size_t tab = text.find('\t', from);
        reply[key] = std::string(
            text.substr(from, tab == std::string_view::npos ? std::string_view::npos : tab - from));
    }
}

bool CAuthXAPI::SendTransaction() {
    errorCode = 0;
    errorText.clear();
    // A value that would cut the record short or change its fields is not sent.
    for (const char* key : kRequestKeys) {
        const auto found = request.find(key);
        if (found != request.end() &&
            found->second.find_first_of(std::string_view("\t\x1E\0", 3)) != std::string::npos) {
            Fail(-1, std::string("Invalid character in ") + key);
            return false;
        }
    }
    lastRequest = BuildRequest();
    lastReply.clear();
    if (lastRequest.size() > kRecordMost + 1) {
        Fail(-1, WinSockText(net::kMessageTooLong));
        return false;
    }
    const std::int64_t deadline = win32::clock::elapsed_ms() + timeoutMs;
    net::BlockingClient client;
    int error = client.Connect(host, std::uint16_t(port), deadline);
    if (error == 0) error = client.SendAll(lastRequest, deadline);
    std::string got;
    if (error == 0) error = client.ReceiveUntil(kEnd, kRecordMost, deadline, got);
    client.Close();
    if (error == net::kMessageTooLong) {
        Fail(-1, WinSockText(error));
        return false;
    }
    if (error != 0) {
        Fail(error, WinSockText(error));
        return false;
    }
    // A connection closed before the end byte brought no reply.
    if (got.empty() || got.back() != kEnd) {
        Fail(-1, "WinSock: Empty string returned!");
        return false;
    }
    lastReply = got;
    ReadReply(got);
    return true;
}

}  // namespace hubpay
