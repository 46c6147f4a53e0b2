#pragma once
// Fixed-width blocks of the processor fields, written as tables of pieces and filled by one
// packer. A block starts as its base text; each piece then writes one value over its positions.
// A value whose digits do not fit a zero-padded piece is never cut: the packer reports it and the
// caller sends nothing of the block.
#include <cstdint>
#include <span>

#include "runtime/engine_globals.h"

namespace zov {

enum class PiecePad : std::uint8_t {
    Overwrite,   // as many characters as the value has, up to the width; the rest stay as based
    LeftBlank,   // left-justified, blank-padded, cut at the width
    LeftNine,    // left-justified, padded with "9", cut at the width
    ZeroSigned,  // the number's digits zero-padded, a "-" in the first position; never cut
};

struct LayoutPiece {
    std::int32_t position;  // 1-based
    std::int32_t width;
    std::int32_t source;  // index into the values the caller passes
    PiecePad pad;
};

struct BlockLayout {
    const char* base;  // the block before any piece is written; its length is the block's
    std::span<const LayoutPiece> pieces;
};

// The block with every piece written. A piece whose source index is past the values writes "".
// False (and block unchanged past the pieces already written) when a ZeroSigned value has more
// digits than its width holds.
bool PackLayout(const BlockLayout& layout, std::span<const Str> values, Str& block);

// The blocks. Values of each, in source order:
//   kMerchantDescriptor (40): merchant name in upper case, city, state (format settings 1, 5, 6).
//   kZipStreetBlock (29): ZIP, street.      kStreetZipBlock (29): street, ZIP.
//   kCustomerBlock, kCustomerBlockSlot3 (44): customer code, industry detail, tax in cents.
extern const BlockLayout kMerchantDescriptor, kZipStreetBlock, kStreetZipBlock, kCustomerBlock,
    kCustomerBlockSlot3;

// The number text zero-padded signed to width (StrZeroPadSigned); false when its digits do not
// fit, and then text is left empty.
bool FitZeroSigned(const Str& number, std::int32_t width, Str& text);

}  // namespace zov
