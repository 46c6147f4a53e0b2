#pragma once
// Fixed-width blocks of the processor fields, written as tables of pieces and filled by one
// packer. A block starts as its base text; each piece then writes one value over its positions.
// A value whose digits do not fit a zero-padded piece is never cut: the packer reports it and the
// caller sends nothing of the block.
#include <cstdint>
#include <span>
#include <string_view>

#include "runtime/engine_globals.h"

namespace zov {

enum class PiecePad : std::uint8_t {
    Overwrite,   // as many characters as the value has, up to the width; the rest stay as based
    LeftBlank,   // left-justified, blank-padded, cut at the width
    LeftNine,    // left-justified, padded with "9", cut at the width
    ZeroSigned,  // the number's digits zero-padded, a "-" in the first position; never cut
    ZeroCut,     // StrZeroPadSigned as it stands: a text cut by design
    ZeroText,    // StrZeroPad: the text's first width characters, zero-padded on the left
    AsIs,        // the value as it stands, whatever its length (sequences only)
};

struct LayoutPiece {
    std::int32_t position;  // 1-based
    std::int32_t width;
    std::int32_t source;  // index into the values the caller passes
    PiecePad pad;
    const char* text = nullptr;  // a fixed text in place of a value
};

struct BlockLayout {
    const char* base;  // the block before any piece is written; its length is the block's
    std::span<const LayoutPiece> pieces;
};

// The block with every piece written. A piece whose source index is past the values writes "".
// False (and block unchanged past the pieces already written) when a ZeroSigned value has more
// digits than its width holds.
bool PackLayout(const BlockLayout& layout, std::span<const Str> values, Str& block);

// A layout whose pieces follow one another: each piece is its value padded to its width (the
// position of a piece is ignored). False, as PackLayout, when a ZeroSigned value does not fit.
bool PackSequence(std::span<const LayoutPiece> pieces, std::span<const Str> values, Str& text);

// The blocks. Values of each, in source order:
//   kMerchantDescriptor (40): merchant name in upper case, city, state (format settings 1, 5, 6).
//   kZipStreetBlock (29): ZIP, street.      kStreetZipBlock (29): street, ZIP.
//   kCustomerBlock, kCustomerBlockSlot3 (44): customer code, industry detail, tax in cents.
//   kPs2000Request, kPs2000Reply, kPs2000Adjustment (49): indicator, market kind, PS/2000 data
//     from its fourth character, second and first earlier amount.
//   kAmountBlockC (26): reference, "CMJ" value.   kMarketingBlockC (44): customer code, date
//     YYMMDD, telephone text.   kTipBlockC (21): tip, amount less tip, customer code's end.
//   kAddressBlockY (36): ZIP, street.   kAmountBlockY, kAmountBlockYTip (12): the sequence
//     number's last four digits, tip.
extern const BlockLayout kMerchantDescriptor, kZipStreetBlock, kStreetZipBlock, kCustomerBlock,
    kCustomerBlockSlot3, kPs2000Request, kPs2000Reply, kPs2000Adjustment, kAmountBlockC,
    kMarketingBlockC, kTipBlockC, kAddressBlockY, kAmountBlockY, kAmountBlockYTip;

// Sequences. Values in source order:
//   kRecordR (31): "PRP" value, "APV" value, record field 1, MMDDYY, amount.
//   kRecordT (68): account, amount (its last six digits), the sequence number's last four
//     digits, table-5 text, expiry year, expiry month, transaction code.
//   kPartsAt (seven parts): host code's last two, first code character, second code character,
//     amount, entry text, merchant characters.
//   kMessageY (fifteen pieces): account, expiry year, expiry month, amount, sequence number,
//     letter N/Q, entry letter A, message length, address length, entry letter C, message,
//     address block.
extern const std::span<const LayoutPiece> kRecordR, kRecordT, kPartsAt, kMessageY;

// The number text zero-padded signed to width (StrZeroPadSigned); false when its digits do not
// fit, and then text is left empty.
bool FitZeroSigned(const Str& number, std::int32_t width, Str& text);
// The same written into the width characters at out (none for a width below 1); false, with
// nothing written, when the digits do not fit.
bool FitZeroSigned(std::string_view number, std::int32_t width, char* out);

}  // namespace zov
