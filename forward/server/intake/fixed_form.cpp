#include "intake/fixed_form.h"

#include <algorithm>
#include <cstring>

#include "config/store_lookup.h"
#include "record/transaction_types.h"
#include "win32/clock.h"

namespace fwd {

namespace {

// Which way a slot is used.
enum Use : unsigned { kRequest = 1, kReply = 2, kBoth = 3 };

struct Slot {
    TextField field;
    std::size_t offset;
    std::size_t size;
    unsigned use;
};

// Stands for the offline purchase's parent sequence text, which is no record field.
constexpr TextField kParentText = TextField::Count;

constexpr Slot kAuthorizationSlots[] = {
    {TextField::AccountNumber, 8, 32, kBoth},
    {TextField::ExpirationDate, 40, 8, kBoth},
    {TextField::PurchaseAmount, 48, 16, kBoth},
    {TextField::MerchantNumber, 64, 16, kBoth},
    {TextField::StoreNumber, 80, 8, kBoth},
    {TextField::AddressVerificationField, 88, 32, kRequest},  // code 10 only
    {TextField::ResponseCode, 120, 4, kReply},
    {TextField::ApprovalCode, 124, 8, kReply},
    {TextField::AuthorizationResponseMessage, 132, 20, kReply},
    {TextField::TransactionDate, 152, 8, kReply},
    {TextField::TransactionTime, 160, 8, kReply},
    {TextField::CardType, 168, 12, kReply},
    {TextField::SequenceNumber, 180, 16, kReply},
    {TextField::UserDefined1, 196, 20, kBoth},
    {TextField::UserDefined2, 216, 20, kBoth},
};

constexpr Slot kOfflinePurchaseSlots[] = {
    {TextField::AccountNumber, 8, 32, kBoth},
    {TextField::PurchaseAmount, 40, 16, kBoth},
    {TextField::MerchantNumber, 56, 16, kBoth},
    {TextField::ResponseCode, 72, 4, kReply},
    {TextField::ApprovalCode, 76, 8, kBoth},
    {TextField::TransactionDate, 84, 8, kBoth},
    {TextField::TransactionTime, 92, 8, kReply},
    {kParentText, 100, 16, kBoth},
    {TextField::AuthorizationResponseMessage, 116, 20, kReply},
    {TextField::CardType, 136, 8, kReply},
    {TextField::SequenceNumber, 144, 16, kReply},
    {TextField::UserDefined1, 160, 20, kBoth},
    {TextField::UserDefined2, 180, 20, kBoth},
};

constexpr Slot kOfflineReturnSlots[] = {
    {TextField::AccountNumber, 8, 32, kBoth},
    {TextField::PurchaseAmount, 40, 16, kBoth},
    {TextField::MerchantNumber, 56, 16, kBoth},
    {TextField::AuthorizationResponseMessage, 72, 20, kReply},
    {TextField::ResponseCode, 92, 4, kReply},
    {TextField::ApprovalCode, 96, 8, kReply},
    {TextField::TransactionDate, 104, 8, kReply},
    {TextField::TransactionTime, 112, 8, kReply},
    {TextField::CardType, 120, 8, kReply},
    {TextField::SequenceNumber, 128, 16, kReply},
    {TextField::UserDefined1, 144, 20, kBoth},
    {TextField::UserDefined2, 164, 20, kBoth},
};

std::span<const Slot> SlotsOf(std::int32_t code) {
    switch (code) {
        case kCodePassiveAuthorization:
        case kCodeActivePurchase:
            return kAuthorizationSlots;
        case kCodeOfflinePurchase:
            return kOfflinePurchaseSlots;
        case kCodeOfflineReturn:
            return kOfflineReturnSlots;
        default:
            return {};
    }
}

std::int32_t Word(std::span<const std::uint8_t> bytes, std::size_t at) {
    std::uint32_t word = 0;
    for (std::size_t i = 0; i < 4; ++i) word = (word << 8) | bytes[at + i];
    return static_cast<std::int32_t>(word);
}

void PutWord(Bytes& bytes, std::size_t at, std::int32_t value) {
    const auto word = static_cast<std::uint32_t>(value);
    for (std::size_t i = 0; i < 4; ++i) bytes[at + i] = static_cast<std::uint8_t>(word >> (24 - 8 * i));
}

// The text in a slot, up to its first zero byte.
std::string_view SlotText(std::span<const std::uint8_t> body, const Slot& slot) {
    const char* start = reinterpret_cast<const char*>(body.data()) + slot.offset;
    return {start, strnlen(start, slot.size)};
}

}  // namespace

std::unique_ptr<CTransactionRecord> CreateRecordFromFixedForm(std::span<const std::uint8_t> body,
                                                              RecordContext& context) {
    if (body.size() < kFixedFormSize) return nullptr;
    const std::int32_t code = Word(body, 0);
    const std::span<const Slot> slots = SlotsOf(code);
    if (slots.empty()) return nullptr;
    std::unique_ptr<CTransactionRecord> record = MakeClientTransaction(code, context);
    for (const Slot& slot : slots) {
        if (!(slot.use & kRequest)) continue;
        if (slot.field == TextField::AddressVerificationField && code != kCodePassiveAuthorization)
            continue;
        const std::string_view text = SlotText(body, slot);
        if (slot.field == kParentText) {
            static_cast<COfflinePurchase&>(*record).SetParentSequenceText(text);
            continue;
        }
        if (!text.empty()) record->Set(slot.field, text);
    }
    if ((code == kCodeOfflinePurchase || code == kCodeOfflineReturn) && context.config) {
        CServerConfiguration& config = *context.config;
        const long count = config.GetStoreCount();
        for (long store = 0; store < count; ++store) {
            if (HasStoreController(config, store) &&
                config.GetMerchantNumber(store) == record->GetMerchantNumber()) {
                record->SetStoreNumber(config.GetStoreNumberText(store));
                break;
            }
        }
    }
    if (code == kCodeOfflineReturn) {
        const win32::clock::LocalDateTime now = win32::clock::local_now();
        char date[16];
        std::snprintf(date, sizeof date, "%02d%02d%02d", now.year % 100, now.month, now.day);
        record->SetTransactionDate(date);
    }
    record->reply_form = kReplyFixedLayout;
    return record;
}

std::optional<Bytes> BuildFixedFormReply(const CTransactionRecord& record) {
    const std::span<const Slot> slots = SlotsOf(record.GetTransactionCode());
    if (slots.empty()) return std::nullopt;
    Bytes reply(kFixedFormSize, 0);
    for (const Slot& slot : slots) {
        if (!(slot.use & kReply)) continue;
        const std::string& text =
            slot.field == kParentText
                ? static_cast<const COfflinePurchase&>(record).ParentSequenceText
                : record.Get(slot.field);
        std::copy_n(text.begin(), std::min(text.size(), slot.size - 1),
                    reply.begin() + static_cast<std::ptrdiff_t>(slot.offset));
    }
    PutWord(reply, 0, record.GetTransactionCode());
    PutWord(reply, 4, record.GetReturnStatus());
    return reply;
}

Bytes FixedFormWithStatus(std::span<const std::uint8_t> body, std::int32_t status) {
    Bytes reply(kFixedFormSize, 0);
    std::copy_n(body.begin(), std::min(body.size(), kFixedFormSize), reply.begin());
    PutWord(reply, 4, status);
    return reply;
}

}  // namespace fwd
