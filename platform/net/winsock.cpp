#include "winsock.h"

#include <netdb.h>

#include <cerrno>

namespace net::winsock {

namespace {
thread_local int lastError = 0;
}

int FromError(const std::error_code& error) {
    if (!error) return 0;
    if (error.category() != std::system_category() && error.category() != std::generic_category())
        return error.value();
    switch (error.value()) {
        case EINTR: return kInterrupted;
        case EBADF: return 10009;
        case EACCES: return 10013;
        case EFAULT: return 10014;
        case EINVAL: return 10022;
        case EMFILE: return 10024;
        case EWOULDBLOCK: return kWouldBlock;
        case EINPROGRESS: return kInProgress;
        case EALREADY: return 10037;
        case ENOTSOCK: return kNotSocket;
        case EDESTADDRREQ: return 10039;
        case EMSGSIZE: return 10040;
        case EPROTOTYPE: return 10041;
        case ENOPROTOOPT: return 10042;
        case EPROTONOSUPPORT: return 10043;
        case ESOCKTNOSUPPORT: return 10044;
        case EOPNOTSUPP: return 10045;
        case EPFNOSUPPORT: return 10046;
        case EAFNOSUPPORT: return 10047;
        case EADDRINUSE: return kAddressInUse;
        case EADDRNOTAVAIL: return 10049;
        case ENETDOWN: return kNetworkDown;
        case ENETUNREACH: return kNetworkUnreachable;
        case ENETRESET: return 10052;
        case ECONNABORTED: return kConnectionAborted;
        case ECONNRESET: return kConnectionReset;
        case EPIPE: return kConnectionReset;
        case ENOBUFS: return 10055;
        case EISCONN: return 10056;
        case ENOTCONN: return kNotConnected;
        case ESHUTDOWN: return 10058;
        case ETOOMANYREFS: return 10059;
        case ETIMEDOUT: return kTimedOut;
        case ECONNREFUSED: return kConnectionRefused;
        case ELOOP: return 10062;
        case ENAMETOOLONG: return 10063;
        case EHOSTDOWN: return 10064;
        case EHOSTUNREACH: return kHostUnreachable;
        case ENOTEMPTY: return 10066;
        case EUSERS: return 10068;
        case EDQUOT: return 10069;
        case ESTALE: return 10070;
        case EREMOTE: return 10071;
        default: return error.value();
    }
}

int FromResolver(int gaiError) {
    switch (gaiError) {
        case 0: return 0;
        case EAI_NONAME:
#ifdef EAI_NODATA
        case EAI_NODATA:
#endif
#ifdef EAI_ADDRFAMILY
        case EAI_ADDRFAMILY:
#endif
            return kHostNotFound;
        case EAI_AGAIN: return kTryAgain;
        case EAI_FAIL: return kNoRecovery;
        case EAI_SYSTEM: return FromError(std::error_code(errno, std::system_category()));
        default: return kNoRecovery;
    }
}

int LastError() { return lastError; }
void SetLastError(int error) { lastError = error; }

}  // namespace net::winsock
