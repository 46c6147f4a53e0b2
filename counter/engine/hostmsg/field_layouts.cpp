#include "hostmsg/field_layouts.h"

#include <algorithm>
#include <string_view>

#include "record/amounts_dates.h"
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

constexpr LayoutPiece kPs2000RequestPieces[] = {{4, 1, 0, P::Overwrite}, {24, 1, 1, P::Overwrite}};
constexpr LayoutPiece kPs2000ReplyPieces[] = {
    {4, 1, 0, P::Overwrite}, {5, 19, 2, P::Overwrite}, {24, 1, 1, P::Overwrite}};
constexpr LayoutPiece kPs2000AdjustmentPieces[] = {{4, 1, 0, P::Overwrite},
                                                   {5, 19, 2, P::Overwrite},
                                                   {24, 1, 1, P::Overwrite},
                                                   {26, 12, 3, P::ZeroSigned},
                                                   {38, 12, 4, P::ZeroSigned}};
constexpr LayoutPiece kAmountCPieces[] = {{11, 6, 0, P::LeftBlank}, {17, 10, 1, P::LeftBlank}};
constexpr LayoutPiece kMarketingCPieces[] = {
    {1, 25, 0, P::Overwrite}, {26, 6, 1, P::Overwrite}, {32, 13, 2, P::Overwrite}};
constexpr LayoutPiece kTipCPieces[] = {
    {1, 5, 0, P::ZeroSigned}, {6, 7, 1, P::ZeroSigned}, {13, 4, 2, P::Overwrite}};
constexpr LayoutPiece kAddressYPieces[] = {{8, 9, 0, P::LeftBlank}, {17, 20, 1, P::LeftBlank}};
constexpr LayoutPiece kAmountYPieces[] = {{1, 4, 0, P::Overwrite}};
constexpr LayoutPiece kAmountYTipPieces[] = {{1, 4, 0, P::Overwrite}, {7, 6, 1, P::ZeroSigned}};

constexpr LayoutPiece kRecordRPieces[] = {{1, 2, 0, P::ZeroCut},
                                          {3, 6, 1, P::ZeroCut},
                                          {9, 10, 2, P::ZeroCut},
                                          {19, 6, 3, P::LeftBlank},
                                          {25, 7, 4, P::ZeroSigned}};
constexpr LayoutPiece kRecordTPieces[] = {
    {1, 7, 0, P::AsIs, " 000005"},   {8, 24, 0, P::ZeroText},  {32, 6, 1, P::AsIs},
    {38, 8, 0, P::AsIs, "00000000"}, {46, 4, 2, P::AsIs},      {50, 11, 3, P::ZeroText},
    {61, 2, 4, P::LeftBlank},        {63, 2, 5, P::LeftBlank}, {65, 4, 6, P::LeftBlank}};
constexpr LayoutPiece kPartsAtPieces[] = {
    {1, 2, 0, P::AsIs},        {3, 1, 1, P::AsIs},  {4, 2, 0, P::AsIs, "00"}, {6, 1, 2, P::AsIs},
    {7, 12, 3, P::ZeroSigned}, {19, 0, 4, P::AsIs}, {0, 5, 5, P::AsIs}};
constexpr LayoutPiece kMessageYPieces[] = {
    {1, 19, 0, P::LeftBlank},  {20, 2, 1, P::AsIs},         {22, 2, 2, P::AsIs},
    {24, 7, 3, P::AsIs},       {31, 4, 0, P::AsIs, "0000"}, {35, 6, 4, P::AsIs},
    {41, 1, 5, P::AsIs},       {42, 1, 6, P::AsIs},         {43, 2, 0, P::AsIs, "22"},
    {45, 2, 7, P::ZeroSigned}, {47, 3, 8, P::ZeroSigned},   {50, 15, 0, P::AsIs, "               "},
    {65, 1, 9, P::AsIs},       {66, 0, 10, P::AsIs},        {0, 0, 11, P::AsIs}};

constexpr char kBlanks40[] = "                                        ";
constexpr char kBlanks29[] = "                             ";
constexpr char kCustomerBase[] = "                                   000000000";
constexpr char kPs2000Base[] =
    "014                     "
    " 000000000000000000000000";
constexpr char kBlanks26[] = "                          ";
constexpr char kBlanks44[] = "                                            ";
constexpr char kTipBase[] = "000000000000000000000";
constexpr char kAddressYBase[] = "001201N                             ";
constexpr char kZeros12[] = "000000000000";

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
const BlockLayout kPs2000Request{kPs2000Base, kPs2000RequestPieces};
const BlockLayout kPs2000Reply{kPs2000Base, kPs2000ReplyPieces};
const BlockLayout kPs2000Adjustment{kPs2000Base, kPs2000AdjustmentPieces};
const BlockLayout kAmountBlockC{kBlanks26, kAmountCPieces};
const BlockLayout kMarketingBlockC{kBlanks44, kMarketingCPieces};
const BlockLayout kTipBlockC{kTipBase, kTipCPieces};
const BlockLayout kAddressBlockY{kAddressYBase, kAddressYPieces};
const BlockLayout kAmountBlockY{kZeros12, kAmountYPieces};
const BlockLayout kAmountBlockYTip{kZeros12, kAmountYTipPieces};
const std::span<const LayoutPiece> kRecordR{kRecordRPieces}, kRecordT{kRecordTPieces},
    kPartsAt{kPartsAtPieces}, kMessageY{kMessageYPieces};

namespace {

// The number without its blanks, and its sign; false when its digits do not fit the width.
bool SignedDigits(std::string_view& t, std::int32_t width, bool& negative) {
    const auto blank = [](char c) { return c == ' ' || c == '\n' || c == '\t'; };
    while (!t.empty() && blank(t.front())) t.remove_prefix(1);
    while (!t.empty() && blank(t.back())) t.remove_suffix(1);
    negative = !t.empty() && t.front() == '-';
    const std::int32_t digits = static_cast<std::int32_t>(t.size()) - (negative ? 1 : 0);
    if (digits > width - (negative ? 1 : 0)) return false;
    if (negative) t.remove_prefix(1);
    return true;
}

// What StrZeroPadSigned gives, for digits known to fit: nothing is cut.
void WriteSigned(std::string_view digits, bool negative, std::size_t width, char* out) {
    std::fill_n(out, width, '0');
    std::copy(digits.begin(), digits.end(), out + (width - digits.size()));
    if (negative && width > 0) out[0] = '-';
}

}  // namespace

bool FitZeroSigned(std::string_view number, std::int32_t width, char* out) {
    bool negative = false;
    if (!SignedDigits(number, width, negative)) return false;
    WriteSigned(number, negative, width > 0 ? static_cast<std::size_t>(width) : 0, out);
    return true;
}

bool FitZeroSigned(const Str& number, std::int32_t width, Str& text) {
    // Every amount of a fixed-width message passes here: the trimmed text is read in place.
    std::string_view t = number;
    bool negative = false;
    if (!SignedDigits(t, width, negative)) {
        text.clear();
        return false;
    }
    if (&text == &number) {
        text = StrZeroPadSigned(number, width);
        return true;
    }
    text.assign(width > 0 ? static_cast<std::size_t>(width) : 0, '0');
    WriteSigned(t, negative, text.size(), text.data());
    return true;
}

namespace {

// The piece's text; false when a ZeroSigned value does not fit.
bool PieceText(const LayoutPiece& piece, std::span<const Str> values, Str& text) {
    static const Str kNone;
    const auto index = static_cast<std::size_t>(piece.source);
    const Str fixed = piece.text != nullptr ? Str(piece.text) : Str();
    const Str& value = piece.text != nullptr   ? fixed
                       : index < values.size() ? values[index]
                                               : kNone;
    switch (piece.pad) {
        case P::Overwrite:
            text = StrLeft(value, piece.width);
            return true;
        case P::LeftBlank:
            text = Padded(value, piece.width, ' ');
            return true;
        case P::LeftNine:
            text = Padded(value, piece.width, '9');
            return true;
        case P::ZeroSigned:
            return FitZeroSigned(value, piece.width, text);
        case P::ZeroCut:
            text = StrZeroPadSigned(value, piece.width);
            return true;
        case P::ZeroText:
            text = StrZeroPad(value, piece.width);
            return true;
        case P::AsIs:
            text = value;
            return true;
    }
    return true;
}

// Writes an Overwrite or blank-padded piece straight into the block; false (nothing written)
// for any other piece, or one that would not lie inside the block as it stands.
bool WriteInPlace(const LayoutPiece& piece, std::span<const Str> values, Str& block) {
    if (piece.pad != P::Overwrite && piece.pad != P::LeftBlank) return false;
    if (piece.position < 1 || piece.width < 0) return false;
    const auto at = static_cast<std::size_t>(piece.position - 1);
    const auto width = static_cast<std::size_t>(piece.width);
    if (at + width > block.size()) return false;
    const auto index = static_cast<std::size_t>(piece.source);
    const std::string_view value = piece.text != nullptr   ? std::string_view(piece.text)
                                   : index < values.size() ? std::string_view(values[index])
                                                           : std::string_view();
    const std::size_t n = std::min(value.size(), width);
    char* out = block.data() + at;
    value.copy(out, n);
    if (piece.pad == P::LeftBlank) std::fill(out + n, out + width, ' ');
    return true;
}

}  // namespace

bool PackLayout(const BlockLayout& layout, std::span<const Str> values, Str& block) {
    block = layout.base;
    Str text;
    for (const LayoutPiece& piece : layout.pieces) {
        if (WriteInPlace(piece, values, block)) continue;
        if (!PieceText(piece, values, text)) return false;
        block.replace(static_cast<std::size_t>(piece.position - 1), text.size(), text);
    }
    return true;
}

bool PackSequence(std::span<const LayoutPiece> pieces, std::span<const Str> values, Str& text) {
    text.clear();
    Str part;
    for (const LayoutPiece& piece : pieces) {
        if (!PieceText(piece, values, part)) return false;
        text += part;
    }
    return true;
}

}  // namespace zov
