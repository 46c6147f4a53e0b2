#pragma once
// One transaction request to the hub as the pipeline component sends it: the request fields
// that are set go as one record over TCP, and the reply record's keys fill the reply fields.
// Failures leave an error code (-1 for the object's own, else a Windows Sockets number) and
// its text; nothing is thrown.
#include <cstdint>
#include <map>
#include <string>
#include <string_view>

namespace hubpay {

inline constexpr char kErrorPrefix[] = "ERROR! (Orlenta Inter-Application Interface) ";
// How long an exchange waits for the hub, which waits on the processor in turn.
inline constexpr std::int64_t kExchangeTimeoutMs = 100000;

// "WinSock: ..." for the number; any other number "WinSock: Unrecognizable Socket error".
std::string WinSockText(int error);

class CAuthXAPI {
  public:
    // The request keys in the order they are sent.
    static const char* const kRequestKeys[28];
    static const char* const kReplyKeys[40];

    // Runs the exchange; true when a reply was received and read.
    bool SendTransaction();
    // The reply's fields from the text (its final 0x1E, if any, removed first).
    void ReadReply(std::string_view reply);
    // The request record for the fields set now.
    std::string BuildRequest() const;

    std::string host;
    int port = 0;
    std::int64_t timeoutMs = kExchangeTimeoutMs;
    // By key; a key never set counts as empty.
    std::map<std::string, std::string> request;
    std::map<std::string, std::string> reply;
    std::string lastRequest;
    std::string lastReply;
    int errorCode = 0;
    std::string errorText;

  private:
    void Fail(int code, const std::string& text);
};

}  // namespace hubpay
