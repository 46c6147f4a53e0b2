#include "devices/device_frames.h"

#include "devices/pin_pad_frames.h"

namespace zov {

Str DeviceFrame(const Str& data, std::int32_t deviceType) {
    if (deviceType == 4) return data;
    Str frame = Str(1, '\x05') + static_cast<char>((data.size() + 3) % 256) + data;
    return frame + XorOf(frame);
}

bool DeviceReplyCheckOk(const Str& reply) {
    if (reply.size() < 3) return false;
    return XorOf(reply.substr(1, reply.size() - 2)) == reply.back();
}

SignaturePacket::Step SignaturePacket::Take(char c) {
    if (expected_ >= 0 && static_cast<std::int32_t>(bytes_.size()) >= expected_) {
        return XorOf(bytes_) == c ? Step::kGood : Step::kBad;
    }
    bytes_ += c;
    if (bytes_.size() == 2) expected_ = static_cast<unsigned char>(c) - 1;
    return Step::kMore;
}

}  // namespace zov
