#pragma once
// The fixed-layout request form: 236 bytes whose bytes 4 to 7 carry the status word. Until its
// kinds are read, every such body is of an unknown kind.
#include <memory>
#include <optional>
#include <span>

#include "common/frame.h"
#include "record/transaction_record.h"

namespace fwd {

inline constexpr std::size_t kFixedFormSize = 236;
inline constexpr std::int32_t kStatusUnknownKind = 10;

// None: no kind is known yet.
std::unique_ptr<CTransactionRecord> CreateRecordFromFixedForm(std::span<const std::uint8_t> body,
                                                              RecordContext& context);
// The reply of a record in that form; none while no kind is known.
std::optional<Bytes> BuildFixedFormReply(const CTransactionRecord& record);

// The request itself as the reply: cut or zero-padded to 236 bytes, the status word set (network
// byte order).
Bytes FixedFormWithStatus(std::span<const std::uint8_t> body, std::int32_t status);

}  // namespace fwd
