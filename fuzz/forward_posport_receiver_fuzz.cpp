// A processor's byte stream on a posport's line, each byte 1 ms after the one before and a
// 0xFF byte standing for a pause past the silence limit. Every frame the receiver takes must have
// its envelope whole (length 18 to 251, ETX, the LRC over it), and every client format's match
// and take, and the tagged-field reader, must stay inside it.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "posport/serial_link.h"
#include "record/transaction_types.h"

namespace {

void CheckFrame(std::span<const std::uint8_t> frame, std::uint8_t lrc) {
    if (frame.size() < 3) std::abort();
    const std::size_t length = (frame[0] >> 4) * 1000u + (frame[0] & 15) * 100u +
                               (frame[1] >> 4) * 10u + (frame[1] & 15);
    if (length < 18 || length > 251 || frame.size() != length + 3 || frame.back() != 0x03)
        std::abort();
    std::uint8_t sum = 0;
    for (std::uint8_t b : frame) sum ^= b;
    if (sum != lrc) std::abort();
    fwd::RecordContext context;
    for (std::int32_t code : {10, 13, 20, 23, 25, 26, 45, 86, 10000, 10001}) {
        auto record = fwd::MakeClientTransaction(code, context);
        record->PrepareForSending();
        if (record->MatchResponse(frame) || code == 20) record->TakeResponse(frame);
        for (int tag = 0; tag < 256; tag += 17)
            if (fwd::FindTaggedField(tag, frame).size() > frame.size()) std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fwd::FrameReceiver receiver;
    std::int64_t now = 0;
    for (std::size_t i = 0; i < size; ++i) {
        if (data[i] == 0xFF) {
            now += fwd::kFrameSilenceMs + 1;
            receiver.CheckSilence(now);
            continue;
        }
        if (receiver.Feed(data[i], now++) == fwd::FrameReceiver::Outcome::Frame)
            CheckFrame(receiver.frame(), data[i]);
    }
    return 0;
}
