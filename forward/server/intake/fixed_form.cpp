#include "intake/fixed_form.h"

#include <algorithm>

namespace fwd {

std::unique_ptr<CTransactionRecord> CreateRecordFromFixedForm(std::span<const std::uint8_t>,
                                                              RecordContext&) {
    return nullptr;
}

std::optional<Bytes> BuildFixedFormReply(const CTransactionRecord&) { return std::nullopt; }

Bytes FixedFormWithStatus(std::span<const std::uint8_t> body, std::int32_t status) {
    Bytes reply(kFixedFormSize, 0);
    std::copy_n(body.begin(), std::min(body.size(), kFixedFormSize), reply.begin());
    const auto word = static_cast<std::uint32_t>(status);
    for (int i = 0; i < 4; ++i) reply[4 + i] = static_cast<std::uint8_t>(word >> (24 - 8 * i));
    return reply;
}

}  // namespace fwd
