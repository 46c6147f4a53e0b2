// What a serial PIN pad or card reader sends: the bytes go through the reply collector (with
// the PIN block of a whole reply) and through the poll's card-message reader of both device
// types, in pieces cut at every LF of the input.
#include <cstddef>
#include <cstdint>
#include <string>

#include "device_messages.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    zovapi::ReplyCollector reply;
    for (char b : bytes) {
        const auto state = reply.Add(b);
        if (state == zovapi::ReplyCollector::State::kFrame) zovapi::PinBlockOf(reply.text());
        if (state != zovapi::ReplyCollector::State::kMore) break;
    }
    for (int type : {1, 2}) {
        std::string received;
        std::size_t at = 0;
        while (at <= bytes.size()) {
            const std::size_t lf = bytes.find('\n', at);
            received += bytes.substr(at, lf == std::string::npos ? std::string::npos : lf - at);
            zovapi::TakeCardMessage(type, received);
            if (received.size() > 128) received.clear();
            if (lf == std::string::npos) break;
            at = lf + 1;
        }
    }
    return 0;
}
