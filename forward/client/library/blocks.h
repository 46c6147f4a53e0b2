#pragma once
// The parameter blocks of the library's exports, as data: for each of the eleven kinds, every
// field with its offset, size and direction in each layout (unversioned, version 1, version 25).
// One routine reads the fields a request sends and one fills the fields a reply brings back.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "common/wire_message.h"

namespace yvclnt {

enum class Layout : int { kUnversioned = 0, kVersion1 = 1, kVersion25 = 2 };
inline constexpr std::size_t kLayoutCount = 3;

enum class Kind : int {
    kPassiveAuthorization,
    kPassiveOnlineAuthorizationReversal,
    kActivePurchase,
    kActiveCreditCardReversal,
    kOfflinePurchase,
    kOfflineReturn,
    kAdjustDraft,
    kPredial,
    kManualAuthorization,
    kLookupTransaction,
    kSession,
};

enum Direction : std::uint8_t { kNone = 0, kIn = 1, kOut = 2, kInOut = kIn | kOut };

// Fields that are no wire text: the version word, the session id and the store's name.
inline constexpr int kVersionWord = -1, kSessionWord = -2, kStoreNameText = -3;

struct FieldSpec {
    const char* name;
    int wire;                           // a fwd::WireField, or one of the three above
    std::int16_t offset[kLayoutCount];  // -1: the layout has no such field
    std::uint16_t size[kLayoutCount];
    std::uint8_t direction[kLayoutCount];

    bool In(Layout l) const { return offset[int(l)] >= 0; }
};

struct BlockSpec {
    Kind kind;
    const char* name;
    std::int32_t code;                 // the transaction code of its requests
    std::uint16_t size[kLayoutCount];  // 0: no such layout
    std::span<const FieldSpec> fields;

    bool Has(Layout l) const { return size[int(l)] != 0; }
    const FieldSpec* Find(std::string_view field) const;
};

std::span<const BlockSpec> Blocks();
const BlockSpec& Block(Kind kind);

// The layout that a versioned block's first word selects: 1 and 25; none for any other word.
std::optional<Layout> VersionedLayout(const void* block);

// The 32-bit words of a block, in the machine's byte order, at any alignment.
std::int32_t ReadWord(const void* block, std::size_t offset);
void WriteWord(void* block, std::size_t offset, std::int32_t value);

// A text field's text, read within its bytes (up to its first zero, or all of them); empty when
// the layout has no such field.
std::string FieldText(const BlockSpec& spec, Layout layout, const void* block,
                      std::string_view field);
// Writes the text cut to the field's size less one, zero-filled after it.
void SetFieldText(const FieldSpec& field, Layout layout, void* block, std::string_view text);

// Sets in the message every in text of the block that is not empty.
void ReadBlock(const BlockSpec& spec, Layout layout, const void* block,
               fwd::CTransactionMessage& message);
// Overwrites every out text of the block with the message's (empty when it has none).
void FillBlock(const BlockSpec& spec, Layout layout, const fwd::CTransactionMessage& message,
               void* block);

// The resets: an unversioned block is zeroed whole. A versioned block is zeroed over the size of
// the layout its word names, keeping the word; any other word zeroes the version 1 size, the word
// with it.
void ResetUnversioned(const BlockSpec& spec, void* block);
void ResetVersioned(const BlockSpec& spec, void* block);

}  // namespace yvclnt
