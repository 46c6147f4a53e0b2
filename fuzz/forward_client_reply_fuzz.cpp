// Any bytes as the reply stream a client library call reads: the first byte picks the piece size,
// the rest arrives in pieces of it. The first whole body is parsed as the reply and fills every
// layout of every block; no fill may reach past its block or leave an out field unterminated.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <span>
#include <vector>

#include "blocks.h"
#include "common/frame.h"
#include "common/wire_message.h"

namespace {

constexpr std::size_t kGuard = 16;
constexpr unsigned char kFill = 0xA5;

void FillEveryLayout(const fwd::CTransactionMessage& reply) {
    using yvclnt::Layout;
    for (const auto& spec : yvclnt::Blocks()) {
        for (Layout layout : {Layout::kUnversioned, Layout::kVersion1, Layout::kVersion25}) {
            if (!spec.Has(layout)) continue;
            const std::size_t size = spec.size[int(layout)];
            std::vector<unsigned char> block(size + kGuard, kFill);
            yvclnt::FillBlock(spec, layout, reply, block.data());
            for (std::size_t i = size; i < block.size(); ++i)
                if (block[i] != kFill) std::abort();
            for (const auto& field : spec.fields) {
                if (field.wire < 0 || !field.In(layout) ||
                    !(field.direction[int(layout)] & yvclnt::kOut))
                    continue;
                const unsigned char* at = block.data() + field.offset[int(layout)];
                if (!std::memchr(at, 0, field.size[int(layout)])) std::abort();
                const auto text = reply.Text(field.wire);
                const std::size_t n = std::strlen(reinterpret_cast<const char*>(at));
                if (n > text.size() || std::memcmp(at, text.data(), n) != 0) std::abort();
            }
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const std::size_t piece = data[0] % 32 + 1;
    const std::span<const std::uint8_t> stream(data + 1, size - 1);
    fwd::FrameReader reader;
    for (std::size_t at = 0; at < stream.size(); at += piece) {
        reader.Feed(stream.subspan(at, std::min(piece, stream.size() - at)));
        if (auto body = reader.Take()) {
            if (body->size() > fwd::kTransactionBodyLimit) std::abort();
            fwd::CTransactionMessage reply;
            fwd::CTransactionPacket().ParseInto(*body, reply);
            FillEveryLayout(reply);
            return 0;
        }
        if (reader.refused()) return 0;
    }
    return 0;
}
