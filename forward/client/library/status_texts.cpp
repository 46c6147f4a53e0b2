#include "status_texts.h"

#include <string_view>

namespace yvclnt {

namespace {

struct StatusText {
    std::int32_t code;
    const char* full;
    const char* brief;  // nullptr: the short table has no text for it
};

constexpr char kSame[] = "";  // the short text is the full one

constexpr StatusText kTexts[] = {
    {0, "Success", kSame},
    {6, "POS-Port Device Failure on Tessaro server.", kSame},
    {7, "POS-Port Device Failure on Tessaro server.", kSame},
    {8, "POS-Port Device Failure on Tessaro server.", kSame},
    {10, "Tessaro could not make the transaction - possible version mismatch.",
     "Tessaro could not make the transaction - possible version missmatch."},
    {11, "Tessaro is not accepting transactions at this time.", kSame},
    {36, "Retrieval Reference Number Error.", kSame},
    {37, "Address Verification Field Error.", kSame},
    {38, "Authorization Source Code Error.", nullptr},
    {39, "Badly formatted Amount.", kSame},
    {45, "Approval Code Error.", kSame},
    {47, "Transaction Identifier Error.", kSame},
    {48, "Validation Code Error.", nullptr},
    {49, "Transaction Date Error.", kSame},
    {51, "Badly formatted Account Number.", kSame},
    {52, "Transaction Time Error.", kSame},
    {55, "Bad Account Number.", kSame},
    {61, "Badly formatted expiration date.", kSame},
    {64, "Address Result Code Error.", kSame},
    {65, "Authorization Response Code Error.", nullptr},
    {68, "Carholder ID Code Error.", nullptr},
    {69, "Authorized Amount Error.", kSame},
    {70, "Total Authorized Amount Error.", kSame},
    {71, "Optional Amount Error.", nullptr},
    {85, "Success", kSame},
    {89, "Multiple Clearing Sequence Number Error.", nullptr},
    {90, "Multiple Clearing Sequence Count Error.", nullptr},
    {100, "Purchase Identifier Error.", kSame},
    {109, "POS-Port device out of memory", kSame},
    {110, "POS-Port device out of memory", kSame},
    {113, "Purchase Amount Invalid Error.", kSame},
    {114, "Account Number Doesn't Match Original", kSame},
    {123, "Address Verification Field Required.", kSame},
    {135, "Could not connect to VISA, try again.", nullptr},
    {136, "Transaction Time out at VISA, try again.", kSame},
    {230, "Sequence Number not found.", nullptr},
    {231, "Multiple transactions found for sequence number.", nullptr},
    {1000, "Server needs act as operating system privilege.", nullptr},
    {1001, "Invalid Username/Password.", nullptr},
    {1002, "Invalid Session Id.", nullptr},
    {1003, "User session with Tessaro has timed out.", nullptr},
    {1004, "Invalid session.", nullptr},
    {1005, "Couldn't find Merchant Number/Store Number.", nullptr},
    {1006, "Access Denied.", nullptr},
    {1007, "Failed to create user session.", nullptr},
    {1008, "Access Denied - amount too high.", nullptr},
    {1009, "Access Denied - return amount too high.", nullptr},
    {kWinsockFailed, "Failure to startup the Winsock Subsystem", kSame},
    {kNoAddress, "IP Address Not set - Programming Error", kSame},
    {kNoSocket, "Failure to create socket", kSame},
    {kConnectFailed, "Failure to connect to the Tessaro server", kSame},
    {kWriteFailed, "Error writing to the socket", kSame},
    {kReadFailed, "Error reading from the socket", kSame},
    {kRefused, "Connection refused", kSame},
    {kNoIniMerchant, "Couldn't find matching Merchant in the ini file", kSame},
    {kNoIniAddress, "Couldn't find IP Address for Merchant in the ini file", kSame},
    {kUnknownMerchant, "Invalid Merchant Number", kSame},
    {kUnknownStore, "Couldn't find StoreName in the registry.", nullptr},
    {kBadVersion, "Invalid version of API is requested.", nullptr},
};

std::string Default(std::int32_t status) {
    return "Couldn't find error text for error code " + std::to_string(status);
}

const StatusText* Find(std::int32_t status) {
    for (const auto& t : kTexts)
        if (t.code == status) return &t;
    return nullptr;
}

}  // namespace

std::string FullStatusText(std::int32_t status) {
    const StatusText* t = Find(status);
    return t ? t->full : Default(status);
}

std::string ShortStatusText(std::int32_t status) {
    const StatusText* t = Find(status);
    if (!t || !t->brief) return Default(status);
    return t->brief == kSame ? t->full : t->brief;
}

}  // namespace yvclnt
