// zov-jlt-request PORT TYPE [N=TEXT]...
// Sends the merchant service on the loopback PORT one message of TYPE with the sub-messages
// given (N=TEXT, its text as the data), as the store's back office does, and prints the reply's
// type and each of its sub-messages as "N=TEXT" (bytes outside printable ASCII as \xHH). Exit
// status 0 when a reply came, 1 otherwise.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "jlt_msg.h"
#include "jw_talking_socket.h"
#include "masked_card.h"

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: zov-jlt-request PORT TYPE [N=TEXT]...\n");
        return 1;
    }
    const unsigned port = static_cast<unsigned>(std::strtoul(argv[1], nullptr, 10));
    CMessage request(static_cast<unsigned>(std::strtoul(argv[2], nullptr, 10)), pstVersion1);
    for (int i = 3; i < argc; ++i) {
        const std::string arg = argv[i];
        const std::size_t equals = arg.find('=');
        const unsigned number =
            static_cast<unsigned>(std::strtoul(arg.substr(0, equals).c_str(), nullptr, 10));
        const std::string data = equals == std::string::npos ? "" : arg.substr(equals + 1);
        if (equals == std::string::npos || !request.bSetSubMessage(number, data.data(), data.size())) {
            std::fprintf(stderr, "zov-jlt-request: %s is no sub-message of the type\n", argv[i]);
            return 1;
        }
    }
    std::string frame(request.ulGetTotalCMessageLen(), '\0');
    unsigned long length = 0;
    request.vWrite(frame.data(), length);
    JwTalkingSocket socket("127.0.0.1", static_cast<std::uint16_t>(port));
    unsigned char* bytes = nullptr;
    unsigned long read = 0;
    if (!socket.Open() || !socket.bWriteIPC(frame.data(), length) ||
        socket.nReadIPC(&bytes, &read, 60) != JwTalkingSocket::kReadDone) {
        std::printf("zov-jlt-request: no reply\n");
        return 1;
    }
    CMessage reply(pstVersion1);
    try {
        reply.vRead(reinterpret_cast<char*>(bytes), read);
    } catch (const CMessageError&) {
        delete[] bytes;
        std::printf("zov-jlt-request: the reply is no message\n");
        return 1;
    }
    delete[] bytes;
    std::printf("reply type %u\n", reply.GetMessageA());
    for (unsigned n = 1; n <= 64; ++n) {
        const SubMessage* sub = reply.pstGetSubMessage(n);
        if (!sub || !sub->pcData) continue;
        std::string text;
        for (unsigned long i = 0; i < sub->ulDataLen; ++i) {
            const unsigned char c = static_cast<unsigned char>(sub->pcData.get()[i]);
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02X", c);
            text += c >= 0x20 && c < 0x7f ? std::string(1, static_cast<char>(c)) : hex;
        }
        std::printf("  %u=%s\n", n, testing_tools::MaskedCardNumbers(text).c_str());
    }
    return 0;
}
