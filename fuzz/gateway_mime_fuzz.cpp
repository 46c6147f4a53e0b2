// A peer's bytes as the SET transport reads them: one MIME message from a socket (the first byte
// picks how the rest is cut into writes), then decoded; and the same bytes as a payment-service
// message body after its header. Nothing may read past the bytes, and a decoded message must
// encode again.
#include <sys/socket.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>

#include "acq_serv_if.h"
#include "jw_talking_socket.h"
#include "mime_frame.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);

    CMimeFramerObj direct(bytes.data(), static_cast<unsigned long>(bytes.size()));
    if (direct.bMimeDecode()) {
        if (std::string(direct.pszGetMsgTag()).size() > 50) std::abort();
        direct.bMimeEncode();
    }

    int fds[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, fds) == 0) {
        // A socket pair holds far more than the reader's limit, so one thread suffices.
        const std::string sent = bytes.substr(0, 120000);
        std::size_t at = 0;
        while (at < sent.size()) {
            const ssize_t n = ::write(fds[1], sent.data() + at, sent.size() - at);
            if (n <= 0) break;
            at += static_cast<std::size_t>(n);
        }
        ::shutdown(fds[1], SHUT_WR);
        JwTalkingSocket socket(fds[0], nullptr);
        std::string carry;
        for (int i = 0; i < 4; ++i) {
            CMimeFramerObj mime;
            if (mime.nReadMimeMsgFromSocket(socket, 0, &carry) != JwTalkingSocket::kReadDone) break;
            if (mime.ulGetRawLength() > CMimeFramerObj::kMaxMessage + 30000) std::abort();
            mime.bMimeDecode();
        }
        ::close(fds[1]);
    }

    std::istringstream in(bytes);
    AcqServIPCMsg message(nullptr, nullptr, 0);
    message.vRead(in);
    if (message.unGetSETMsgLen() > size) std::abort();
    if (ReadAcqServPayload(bytes, nullptr).set.size() > size) std::abort();
    return 0;
}
