#pragma once
// The web extension that relays what a shopper's wallet posts to the merchant service as message
// 42 and answers with the service's SET answer, under the request's own content type. A site
// library named in the settings may convert both and is told of the payment.
#include "web/extension.h"

namespace iis2jlt {

inline constexpr const char* kKey = "SOFTWARE\\Vostrane\\IIS2JLT";
inline constexpr char kDescription[] = "IIS2JLT Extension";
// What sub-message 1 holds: a longer body cannot be relayed.
inline constexpr unsigned long kMaxBody = 50000;

// The client's texts, by number.
inline constexpr char kNoPort[] = "No socket port has been configured";
inline constexpr char kSendFailed[] = "There was an error sending  data to the socket.";
inline constexpr char kReceiveFailed[] = "There was an error receiving   data from the socket.";
inline constexpr char kNoHost[] = "No host was configured.";
inline constexpr char kConvertFailed[] = "There was an error converting the data.";
inline constexpr char kTimedOut[] = "Timed Out while wait for read from Socket.";
inline constexpr char kOpenFailed[] = "Failed to open socket";

int GetExtensionVersion(WebExtensionVersion* version);
int HttpExtensionProc(WebExtensionBlock* block);

}  // namespace iis2jlt
