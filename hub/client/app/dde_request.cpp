#include "dde_request.h"

#include <algorithm>
#include <cstring>

#include "agency/agency.h"
#include "base/engine_state.h"
#include "setup/batch.h"
#include "setup/workstation.h"
#include "shared/hub_record.h"
#include "transaction/transaction.h"
#include "transaction/transaction_record.h"

namespace orlen {

namespace {

constexpr std::size_t kRequestBuffer = 2048;

// Raised for the duration of a DDE authorization or settlement.
struct Busy {
    Busy() { ++DdeBusyCount(); }
    ~Busy() { --DdeBusyCount(); }
    Busy(const Busy&) = delete;
    Busy& operator=(const Busy&) = delete;
};

DdeAnswer ReplyAnswer(const CDdeRequest& request) {
    return DdeAnswer::Text(request.Reply() != nullptr ? *request.Reply() : std::string());
}

}  // namespace

int& DdeBusyCount() {
    static int count = 0;
    return count;
}

CDdeRequest::CDdeRequest(std::string text) : text_(std::move(text)) {}

CDdeRequest::~CDdeRequest() {
    // Nothing keeps pointing at the request's transaction: a saved one lives on as the batch's
    // copy.
    if (!transaction_ || station_ == nullptr) return;
    if (station_->CurrentTransaction() == transaction_.get())
        station_->SetCurrentTransaction(nullptr, nullptr);
    if (CBatch* batch = station_->CurrentBatch(); batch && batch->currentItem == transaction_.get())
        batch->currentItem = nullptr;
}

bool CDdeRequest::Process(int mode) {
    station_ = CurrentWorkStation();
    if (DdeBusyCount() != 0 || station_ == nullptr) {
        BuildReply();
        return false;
    }
    transaction_ = std::make_unique<CTransaction>(station_, station_->CurrentBatch());
    transaction_->MakeCurrent();
    const std::int16_t assigned = transaction_->Field16(txn::kSequence);
    transaction_->SetField16(txn::kSequence, 0);
    ReadRequest();
    ResolveVoid(mode);
    // A requester may give its own sequence number.
    if (transaction_->Field16(txn::kSequence) == 0)
        transaction_->SetField16(txn::kSequence, assigned);
    bool done = false;
    if (mode == 1)
        done = AuthorizeTransaction();
    else if (mode == 2)
        done = StoreTransaction();
    BuildReply();
    return done;
}

void CDdeRequest::ReadRequest() {
    Byte buffer[kRequestBuffer];
    std::memset(buffer,
                text_.size() > kHeaderLength ? Byte(text_[kHeaderLength]) : Byte(kRecordTab),
                sizeof buffer);
    std::size_t length = text_.size();
    if (length > 0 && text_[length - 1] == kRecordEnd) --length;
    length = std::min(length, kRequestBuffer);
    std::memcpy(buffer, text_.data(), length);
    layout_ = RecordLayout(text_);
    station_->ParsePacket(buffer, sizeof buffer, layout_);
}

void CDdeRequest::ResolveVoid(int& mode) {
    if (transaction_->Field16(txn::kType) != kTypeVoid) return;
    CBatch* batch = station_->CurrentBatch();
    if (batch != nullptr && CBatch::IsModifiable(batch)) {
        transaction_->MakeCurrent();
        mode = 0;
    }
}

bool CDdeRequest::AuthorizeTransaction() {
    Busy busy;
    CTransaction& t = *transaction_;
    if ((t.Normalize() & 0xFFFF) != 0 || !t.CompleteEntry()) return false;
    CBatch* batch = station_->CurrentBatch();
    if (batch == nullptr || !CBatch::IsModifiable(batch)) return false;
    if (!batch->IsToday() && !AgencyAllowsAnyBatchDay()) return false;
    t.TakeBatchNumbers();
    // Authorization with a processor is the hub's service: only what needs none is kept.
    if (!t.TypeNeedsAuthorization() && t.IsApproved()) {
        t.Save();
        return true;
    }
    return false;
}

bool CDdeRequest::StoreTransaction() {
    CTransaction& t = *transaction_;
    if ((t.Normalize() & 0xFFFF) != 0 || !t.CompleteEntry()) return false;
    t.Save();
    return true;
}

bool CDdeRequest::Settle() {
    station_ = CurrentWorkStation();
    bool settled = false;
    CBatch* batch = station_ != nullptr ? station_->CurrentBatch() : nullptr;
    if (DdeBusyCount() == 0 && batch != nullptr && batch->CanSettle()) {
        Busy busy;
        settled = batch->Settle(nullptr, nullptr);
    }
    BuildReply();
    return settled;
}

void CDdeRequest::BuildReply() {
    reply_.reset();
    if (station_ == nullptr) return;
    Byte packet[kRequestBuffer] = {};
    const std::int32_t length = station_->MakePacket(packet, sizeof packet, layout_);
    if (length <= 0) return;
    reply_ =
        std::make_unique<std::string>(reinterpret_cast<const char*>(packet),
                                      std::min<std::size_t>(std::size_t(length), sizeof packet));
}

CDdeBatchRequest::CDdeBatchRequest(std::string text) : text_(std::move(text)) {
    layout_ = RecordLayout(text_);
    std::size_t at = kHeaderLength + 1;
    while (at < text_.size() && text_[at] >= '0' && text_[at] <= '9')
        start_ = start_ * 10 + (text_[at++] - '0');
}

DdeAnswer CClientDdeServer::GetBatches(dde::Hconv, const std::string& request) {
    // The client keeps no batch list for other programs: the hub's service gives one.
    CDdeBatchRequest batches(request);
    return DdeAnswer::Text("");
}

DdeAnswer CClientDdeServer::GetBatch(dde::Hconv, const std::string& request) {
    CDdeBatchRequest batch(request);
    return DdeAnswer::Text("");
}

DdeAnswer CClientDdeServer::AuthorizeTransaction(dde::Hconv, const std::string& text) {
    CDdeRequest request(text);
    request.Process(1);
    return ReplyAnswer(request);
}

DdeAnswer CClientDdeServer::Settle(dde::Hconv, const std::string& text) {
    CDdeRequest request(text);
    request.Settle();
    return ReplyAnswer(request);
}

}  // namespace orlen
