#pragma once
// Which processors a rule of the host message applies to: one table of letter sets, keyed by the
// processor code (upper- and lower-case letters are different processors), read by one routine.
// Internal to the host message step's sources.
#include <array>
#include <cstdint>

namespace zov {

enum class HostRule : std::uint8_t {
    HeaderGroup,         // header's first part built from the sequence number and code letters
    HeaderCodeGroup,     // ... whose host code and work letter follow the entry
    HeaderTerminal,      // ... whose first part carries the middle text and terminal letter
    HeaderBlankCredit,   // header's first part empty on a credit transaction
    AvsFirstSlotsOnly,   // address data read only on slots 0 and 1
    TrackNotOnSplit,     // the card track is not read for a split or incremental transaction
    NoCodeCheck,         // the header code is left out of the message: check transaction
    NoCodeDebit,         // ... debit transaction
    NoCodeCredit,        // ... credit transaction
    SkipsReference,      // the reference field is not sent
    BuilderCheck,        // the amount field goes to the processor message builder: check
    BuilderDebit,        // ... debit
    BuilderCredit,       // ... credit
    ExpirySwapCredit,    // the expiry's month and year change places on a credit transaction
    ExpirySwapAny,       // ... whatever the transaction, when the year half is above "12"
    ExpiryEqualsPrefix,  // the expiry takes "=" in front on a credit transaction
    AvsPadded,           // address fields padded to their widths
    AvsNotSent,          // address fields never sent
    TipNotSent,          // the tip field is not sent
    TipFollowsInField,   // the tip right after the reference or amount field is not sent
    TrailerCode,         // the body ends with the host code and a work text
    TrailerDropsFs,      // a body ending in FS loses it
    TailRules,           // the common tail of the field loop has rules of its own (the letters
                         // its rules name; every other processor's field passes it unchanged)
    Count
};

struct HostRuleLetters {
    HostRule rule;
    const char* letters;
};

inline constexpr HostRuleLetters kHostRuleLetters[] = {
    {HostRule::HeaderGroup, "3KLSVsvfhkn"},
    {HostRule::HeaderCodeGroup, "3SVvs"},
    {HostRule::HeaderTerminal, "3SVksv"},
    {HostRule::HeaderBlankCredit, "*@RUYZco"},
    {HostRule::AvsFirstSlotsOnly, "TYA9"},
    {HostRule::TrackNotOnSplit, "YuC4"},
    {HostRule::NoCodeCheck, "@CGJPRUu"},
    {HostRule::NoCodeDebit, "@*4Gouy"},
    {HostRule::NoCodeCredit, "@*3479AGKLPSTUVZcfhknouy"},
    {HostRule::SkipsReference, "kKQuC"},
    {HostRule::BuilderCheck, "@GQPSTXblmqruvx"},
    {HostRule::BuilderDebit, "@*4lDEGMQWcgoruvxy"},
    {HostRule::BuilderCredit, "@*013479ABCDEGIKLMOPQRSTVWYZcfghklmnopqrsuvwxy"},
    {HostRule::ExpirySwapCredit, "0347CGLMNSTVYbefhmnrsuvwxy"},
    {HostRule::ExpirySwapAny, "ikvsW"},
    {HostRule::ExpiryEqualsPrefix, "*EGOPUZcioy"},
    {HostRule::AvsPadded, "CMYim"},
    {HostRule::AvsNotSent, "379AEFKLOPQSVYfhknrsuvx"},
    {HostRule::TipNotSent, "MYu"},
    {HostRule::TipFollowsInField, "bFN"},
    {HostRule::TrailerCode, "Lnh"},
    {HostRule::TrailerDropsFs, "bN1"},
    {HostRule::TailRules, "Uu8RpxGHZT7M"},
};

namespace detail {
constexpr std::array<std::uint32_t, 128> BuildHostRuleTable() {
    std::array<std::uint32_t, 128> table{};
    for (const HostRuleLetters& row : kHostRuleLetters)
        for (const char* c = row.letters; *c != 0; ++c)
            table[static_cast<std::size_t>(*c) & 127u] |= 1u << static_cast<unsigned>(row.rule);
    return table;
}
inline constexpr std::array<std::uint32_t, 128> kHostRuleTable = BuildHostRuleTable();
static_assert(static_cast<unsigned>(HostRule::Count) <= 32);
}  // namespace detail

// Whether the rule applies to the processor code (no rule applies to code 0).
constexpr bool ProcessorHas(char processor, HostRule rule) {
    const auto c = static_cast<unsigned char>(processor);
    return c != 0 && c < 128 &&
           (detail::kHostRuleTable[c] & (1u << static_cast<unsigned>(rule))) != 0;
}

}  // namespace zov
