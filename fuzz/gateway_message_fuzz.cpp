// A received payload as the gateway readers parse it: the IPC header on a stream, and the
// merchant-service message from the frame's bytes and from a stream. A reader may refuse with its
// error but must never read past the bytes, and what it accepts writes back to a message that
// reads the same.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <sstream>
#include <string>

#include "jlt_msg.h"
#include "jw_ipc_msg_header.h"

namespace {

std::string Written(const CMessage& message) {
    std::string buffer(message.ulGetTotalCMessageLen(), '\0');
    unsigned long length = 0;
    message.vWrite(buffer.data(), length);
    if (length != buffer.size()) std::abort();
    return buffer;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // The frame's bytes copied to a buffer of exactly their size, so a read past them shows.
    auto exact = std::make_unique<char[]>(size ? size : 1);
    for (std::size_t i = 0; i < size; ++i) exact[i] = static_cast<char>(data[i]);
    const std::string bytes(exact.get(), size);

    {
        JwIPCMsgHeader header;
        std::istringstream in(bytes);
        header.vRead(in);
    }
    {
        CMessage message(pstVersion1);
        try {
            message.vRead(exact.get(), size);
            const std::string again = Written(message);
            CMessage reread(pstVersion1);
            reread.vRead(again.data(), again.size());
            if (Written(reread) != again) std::abort();
        } catch (const CMessageError&) {
        }
    }
    {
        CMessage message(pstVersion1);
        std::istringstream in(bytes);
        try {
            message.vRead(in);
            std::ostringstream out;
            message.vWrite(out);
            CMessage reread(pstVersion1);
            std::istringstream back(out.str());
            reread.vRead(back);
        } catch (const CMessageError&) {
        }
    }
    return 0;
}
