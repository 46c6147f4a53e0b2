#pragma once
// The fixed-layout request form of passive authorizations, purchases, offline purchases and
// offline returns: 236 bytes of big-endian words and zero-terminated texts in fixed slots, bytes
// 4 to 7 the status word; the reply has the same size and form.
#include <memory>
#include <optional>
#include <span>

#include "common/frame.h"
#include "record/transaction_record.h"

namespace fwd {

inline constexpr std::size_t kFixedFormSize = 236;
inline constexpr std::int32_t kStatusUnknownKind = 10;

// None for a body shorter than the form or of another code. Offline purchases and returns carry
// no store number: they take the first store of their merchant's.
std::unique_ptr<CTransactionRecord> CreateRecordFromFixedForm(std::span<const std::uint8_t> body,
                                                              RecordContext& context);
// The reply of a record in that form (each text cut to its slot less one); none for another code.
std::optional<Bytes> BuildFixedFormReply(const CTransactionRecord& record);

// The request itself as the reply: cut or zero-padded to 236 bytes, the status word set (network
// byte order).
Bytes FixedFormWithStatus(std::span<const std::uint8_t> body, std::int32_t status);

}  // namespace fwd
