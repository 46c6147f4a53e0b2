#pragma once
// The error numbers of Windows Sockets, which the programs show and log as their own: the
// system's error codes map onto them.
#include <system_error>

namespace net::winsock {

inline constexpr int kInterrupted = 10004;
inline constexpr int kWouldBlock = 10035;
inline constexpr int kInProgress = 10036;
inline constexpr int kNotSocket = 10038;
inline constexpr int kAddressInUse = 10048;
inline constexpr int kNetworkDown = 10050;
inline constexpr int kNetworkUnreachable = 10051;
inline constexpr int kConnectionAborted = 10053;
inline constexpr int kConnectionReset = 10054;
inline constexpr int kNotConnected = 10057;
inline constexpr int kTimedOut = 10060;
inline constexpr int kConnectionRefused = 10061;
inline constexpr int kHostUnreachable = 10065;
inline constexpr int kHostNotFound = 11001;
inline constexpr int kTryAgain = 11002;
inline constexpr int kNoRecovery = 11003;
inline constexpr int kNoData = 11004;

// 0 for no error; an unknown system error keeps its own number.
int FromError(const std::error_code& error);
// The resolver's (getaddrinfo's) result codes.
int FromResolver(int gaiError);

// The thread's last error, as the calls of this layer leave it (0: none).
int LastError();
void SetLastError(int error);

}  // namespace net::winsock
