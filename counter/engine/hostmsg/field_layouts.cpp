#include "hostmsg/field_layouts.h"

#include "program/amounts_dates.h"
#include "runtime/str_runtime.h"

namespace zov {
namespace {

using P = PiecePad;

constexpr LayoutPiece kDescriptorPieces[] = {
    {1, 25, 0, P::Overwrite}, {26, 13, 1, P::Overwrite}, {39, 2, 2, P::Overwrite}};
constexpr LayoutPiece kZipStreetPieces[] = {{1, 9, 0, P::LeftBlank}, {10, 20, 1, P::LeftBlank}};
constexpr LayoutPiece kStreetZipPieces[] = {{1, 20, 0, P::LeftBlank}, {21, 9, 1, P::LeftBlank}};
constexpr LayoutPiece kCustomerPieces[] = {
    {1, 17, 0, P::Overwrite}, {27, 9, 1, P::Overwrite}, {36, 9, 2, P::ZeroSigned}};
constexpr LayoutPiece kCustomerSlot3Pieces[] = {{1, 17, 0, P::Overwrite},
                                                {18, 9, 0, P::Overwrite},
                                                {27, 9, 1, P::Overwrite},
                                                {36, 9, 2, P::ZeroSigned}};

constexpr char kBlanks40[] = "                                        ";
constexpr char kBlanks29[] = "                             ";
constexpr char kCustomerBase[] = "                                   000000000";

Str Padded(const Str& value, std::int32_t width, char fill) {
    Str t = StrLeft(value, width);
    t.append(static_cast<std::size_t>(width - StrLen(t)), fill);
    return t;
}

}  // namespace

const BlockLayout kMerchantDescriptor{kBlanks40, kDescriptorPieces};
const BlockLayout kZipStreetBlock{kBlanks29, kZipStreetPieces};
const BlockLayout kStreetZipBlock{kBlanks29, kStreetZipPieces};
const BlockLayout kCustomerBlock{kCustomerBase, kCustomerPieces};
const BlockLayout kCustomerBlockSlot3{kCustomerBase, kCustomerSlot3Pieces};

bool FitZeroSigned(const Str& number, std::int32_t width, Str& text) {
    Str t = StrLTrim(StrRTrim(number));
    const bool negative = StrLeft(t, 1) == "-";
    const std::int32_t digits = StrLen(t) - (negative ? 1 : 0);
    if (digits > width - (negative ? 1 : 0)) {
        text.clear();
        return false;
    }
    text = StrZeroPadSigned(number, width);
    return true;
}

bool PackLayout(const BlockLayout& layout, std::span<const Str> values, Str& block) {
    block = layout.base;
    static const Str kNone;
    for (const LayoutPiece& piece : layout.pieces) {
        const auto index = static_cast<std::size_t>(piece.source);
        const Str& value = index < values.size() ? values[index] : kNone;
        Str text;
        switch (piece.pad) {
            case P::Overwrite:
                text = StrLeft(value, piece.width);
                break;
            case P::LeftBlank:
                text = Padded(value, piece.width, ' ');
                break;
            case P::LeftNine:
                text = Padded(value, piece.width, '9');
                break;
            case P::ZeroSigned:
                if (!FitZeroSigned(value, piece.width, text)) return false;
                break;
        }
        block.replace(static_cast<std::size_t>(piece.position - 1), text.size(), text);
    }
    return true;
}

}  // namespace zov
