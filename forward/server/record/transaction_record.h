#pragma once
// One transaction from its creation to its logging: its fields as bounded texts and integers,
// its state, the time stamps of its exchange with the processor, the device that carries it and
// the client connection that waits for it. Type classes (transaction_types.h) decide per code
// what goes to the processor and what comes back.
#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "record/record_fields.h"

namespace fwd {

class CServerConfiguration;
class CTransactionRecord;

// Hands out the server's sequence numbers; an empty text when none is left.
class SequenceSource {
  public:
    virtual ~SequenceSource() = default;
    virtual std::string Next() = 0;
};

// What a record asks of the posport device that carries it.
class CarrierDevice {
  public:
    virtual ~CarrierDevice() = default;
    virtual int GetPosportId() const = 0;
    // The store's index text on the link; false when the link does not serve the store.
    virtual bool GetStoreIndex(long store, std::string& index) const = 0;
    virtual int NextDraftId() = 0;
};

// The batch-side object that created a record and takes it back when it is finished.
class RecordOwner {
  public:
    virtual ~RecordOwner() = default;
    virtual void ReturnTX(CTransactionRecord* record) = 0;
};

// Reads a logged transaction back into a record by its server sequence number: true when
// exactly one row has it; none sets the presentation code "XA", several "XB".
class TransactionLookup {
  public:
    virtual ~TransactionLookup() = default;
    virtual bool LookupTransaction(CTransactionRecord& record, std::string_view sequence) = 0;
};

// The stores' open batches as the transactions see them: each store's current batch and group
// on each posport, -1 where there is none.
class BatchDirectory {
  public:
    virtual ~BatchDirectory() = default;
    virtual std::int32_t CurrentBatchId(long store, int posport) = 0;
    virtual std::int32_t CurrentGroupId(long store, int posport) = 0;
    // Adds the finished transaction to the store's current batch with that id, if there is one.
    virtual void AddToBatch(long store, std::int32_t batch_id, const CTransactionRecord& record) = 0;
};

// The server a record lives in. No pointer is owned; each outlives every record.
struct RecordContext {
    SequenceSource* sequence = nullptr;
    CServerConfiguration* config = nullptr;
    TransactionLookup* lookup = nullptr;
    BatchDirectory* batches = nullptr;
};

enum class TextField : int {
#define TESSARO_ENUM(name, max, tag, wire, column) name,
    TESSARO_RECORD_TEXT_FIELDS(TESSARO_ENUM)
#undef TESSARO_ENUM
        Count
};
inline constexpr std::size_t kTextFieldCount = static_cast<std::size_t>(TextField::Count);

struct TextFieldInfo {
    std::string_view name;
    std::size_t max;  // 0: no limit
    int tag;          // -1: none
    int wire_id;      // -1: none
    std::string_view column;
};
const TextFieldInfo& FieldInfo(TextField field);
// The field with that wire id; false when there is none.
bool FieldByWireId(int wire_id, TextField& field);

// Record states.
inline constexpr std::int32_t kStateCompleted = 0;
inline constexpr std::int32_t kStateNew = 1;
inline constexpr std::int32_t kStateFailed = 3;
inline constexpr std::int32_t kStateNoAck = 6;
inline constexpr std::int32_t kStateNak = 7;
inline constexpr std::int32_t kStateNoResponse = 8;

// Reply forms.
inline constexpr std::int32_t kReplyWire = 250;
inline constexpr std::int32_t kReplyFixedLayout = 1;

class CTransactionRecord {
  public:
    // Draws its sequence number from the context's source at once.
    explicit CTransactionRecord(RecordContext& context);
    virtual ~CTransactionRecord() = default;
    CTransactionRecord(const CTransactionRecord&) = delete;
    CTransactionRecord& operator=(const CTransactionRecord&) = delete;

    // The processor body of the type class; empty here.
    virtual std::string BuildRequest() { return {}; }
    virtual bool MatchResponse(std::span<const std::uint8_t>) { return false; }
    virtual void TakeResponse(std::span<const std::uint8_t>) {}
    virtual void MakeDemonstrationResponse() {}
    virtual void MarkFailed() { state_ = kStateFailed; }
    virtual void PrepareForSending() {}
    virtual void CompleteStep() {}
    static bool FitsWidth(std::string_view text, std::size_t width) { return text.size() <= width; }

    // Generic access by field; the setter's checks apply.
    void Set(TextField field, std::string_view value);
    const std::string& Get(TextField field) const {
        return texts_[static_cast<std::size_t>(field)];
    }
    bool Has(TextField field) const { return !Get(field).empty(); }
    // Stores without any check: for the fields a response or a lookup fills as they are.
    void Put(TextField field, std::string_view value) {
        texts_[static_cast<std::size_t>(field)] = value;
    }

#define TESSARO_ACCESS(name, max, tag, wire, column)                        \
    void Set##name(std::string_view value) { Set(TextField::name, value); } \
    const std::string& Get##name() const { return Get(TextField::name); }
    TESSARO_RECORD_TEXT_FIELDS(TESSARO_ACCESS)
#undef TESSARO_ACCESS

    void SetBatchID(std::int32_t id) {
        if (id >= 1000 && id <= 9999) batch_id_ = id;
    }
    void SetGroupID(std::int32_t id) {
        if (id >= 1000 && id <= 9999) group_id_ = id;
    }
    void SetDraftID(std::int32_t id) {
        if (id >= 0 && id <= 999999) draft_id_ = id;
    }
    std::int32_t GetBatchID() const { return batch_id_; }
    std::int32_t GetGroupID() const { return group_id_; }
    std::int32_t GetDraftID() const { return draft_id_; }

    std::int32_t GetTransactionCode() const { return code_; }
    std::int32_t GetState() const { return state_; }
    void SetState(std::int32_t state) { state_ = state; }
    RecordOwner* GetOwner() const { return owner_; }
    void SetOwner(RecordOwner* owner) { owner_ = owner; }
    CarrierDevice* GetDevice() const { return device_; }
    void SetDevice(CarrierDevice* device) { device_ = device; }
    int GetPosportId() const { return device_ ? device_->GetPosportId() : -1; }
    RecordContext& GetContext() const { return context_; }

    // Set once the record's row is in the transaction table: a record that completes still in
    // state 1 (a demonstration reversal or adjustment) then updates its row, not a second one.
    void MarkInserted() { inserted_ = true; }
    bool WasInserted() const { return inserted_; }

    std::string SourceIPAddress;
    std::int32_t connection_slot = -1;
    std::int32_t connection_serial = 0;
    std::int32_t reply_form = 0;

    void StampSendTime();
    void StampCompletionTime();
    // -1.0 when never sent.
    double SecondsSinceSend() const;
    // -1.0 unless both time stamps are set.
    double ExchangeSeconds() const;
    // Today's date and the time of day from the local clock, without the setters' checks.
    void StampNow();
    bool IsAmexAccount() const;

    // The tagged body: tag byte, value length byte, value. An empty field (a zero integer) adds
    // nothing and gives 0.
    void BeginRequest() { body_.clear(); }
    int Append(TextField field);
    int AppendBatchID() { return AppendNumber(50, batch_id_); }
    int AppendGroupID() { return AppendNumber(51, group_id_); }
    int AppendDraftID() { return AppendNumber(65, draft_id_); }
    const std::string& GetRequestBody() const { return body_; }

    // The status the client receives: the state unless completed, else the presentation code's.
    int GetReturnStatus() const;
    // The batch side's short mapping of the presentation code.
    int ResponseCodeStatus() const;

  protected:
    void SetTransactionCode(std::int32_t code) { code_ = code; }

  private:
    int AppendNumber(int tag, std::int32_t value);
    void AppendField(int tag, std::string_view value);

    RecordContext& context_;
    std::int32_t state_ = kStateNew;
    std::string body_;
    std::int64_t send_ms_ = -1;
    std::int64_t completion_ms_ = -1;
    RecordOwner* owner_ = nullptr;
    CarrierDevice* device_ = nullptr;
    std::int32_t code_ = 0;
    std::array<std::string, kTextFieldCount> texts_;
    std::int32_t batch_id_ = 0;
    std::int32_t group_id_ = 0;
    std::int32_t draft_id_ = 0;
    bool inserted_ = false;
};

// A processor response: the value of the first field with the tag after the header's 0x1C, the
// frame's last byte (its ETX) not part of the fields; empty when absent.
std::string FindTaggedField(int tag, std::span<const std::uint8_t> frame,
                            std::size_t capacity = 1024);
// The two digits at bytes 14 and 15.
int ResponseTransactionCode(std::span<const std::uint8_t> frame);
// The status of a presentation response code: 200 for one without its own.
int PresentationCodeStatus(std::string_view code);

}  // namespace fwd
