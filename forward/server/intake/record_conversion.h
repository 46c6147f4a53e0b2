#pragma once
// A client's request message to the transaction record that carries it through the server, and a
// record back to the reply message.
#include <memory>

#include "common/wire_message.h"
#include "record/transaction_record.h"

namespace fwd {

// The record of the message's transaction code, filled from its fields through the record's
// setters; none for a code the server does not take.
std::unique_ptr<CTransactionRecord> CreateTransactionRecord(const CTransactionMessage& message,
                                                            RecordContext& context);

// The record's code, return status and fields into the reply. The reply always carries the
// server's sequence number.
void FillReplyMessage(const CTransactionRecord& record, CTransactionMessage& message);

}  // namespace fwd
