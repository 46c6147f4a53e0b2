#include "hostmsg/framing.h"

#include <array>

#include "runtime/str_runtime.h"

namespace zov {
namespace {

enum class Start { Stx, SohNulNulStx, SohThenStxBlankNul98 };
enum class Terminal { Etx, NulUnlessXOrNu, None };
enum class Condition { Always, NotFoodOrBar, EntryKindC };

// Block forms that differ from the usual STX, body, ETX, LRC.
struct FrameRule {
    char letter;
    Condition when;
    Start start;
    Terminal terminal;
    bool crLfOnXProtocol;
};

constexpr std::array<FrameRule, 3> kFrameRules{{
    {'P', Condition::NotFoodOrBar, Start::SohNulNulStx, Terminal::Etx, false},
    {'e', Condition::EntryKindC, Start::SohThenStxBlankNul98, Terminal::None, false},
    {'*', Condition::Always, Start::Stx, Terminal::NulUnlessXOrNu, true},
}};

constexpr FrameRule kUsualFrame{0, Condition::Always, Start::Stx, Terminal::Etx, false};

const FrameRule& RuleFor(const FrameContext& ctx) {
    for (const FrameRule& r : kFrameRules) {
        if (r.letter != ctx.processor) continue;
        if (r.when == Condition::NotFoodOrBar && ctx.foodOrBar) continue;
        if (r.when == Condition::EntryKindC && !ctx.entryKindC) continue;
        return r;
    }
    return kUsualFrame;
}

bool ProtocolStartsX(const FrameContext& ctx) {
    return !ctx.lineProtocol.empty() && ctx.lineProtocol[0] == 'X';
}

Str Head(const Str& s, std::int32_t n) {
    if (n <= 0) return Str();
    return s.substr(0, static_cast<std::size_t>(n));
}

}  // namespace

Str HostCrc16(const Str& text) {
    std::uint16_t crc = 0;
    for (unsigned char c : text) {
        crc ^= c;
        for (int i = 0; i < 8; ++i)
            crc = (crc & 1) ? static_cast<std::uint16_t>((crc >> 1) ^ 0xA001)
                            : static_cast<std::uint16_t>(crc >> 1);
    }
    Str out;
    out += static_cast<char>(crc & 0xFF);
    out += static_cast<char>(crc >> 8);
    return out;
}

Str TranslatedFrame(const Str& translated) {
    const Str withEtx = translated + kFrameEtx;
    return Str(1, kFrameStx) + withEtx + kFrameEtx + HostCrc16(withEtx);
}

void FrameMessage(Str& message, std::int32_t& length, const FrameContext& ctx) {
    const FrameRule& rule = RuleFor(ctx);
    if (rule.terminal != Terminal::None) {
        const bool nul = rule.terminal == Terminal::NulUnlessXOrNu && !ProtocolStartsX(ctx) &&
                         ctx.lineProtocol != "NU";
        message += nul ? '\0' : kFrameEtx;
        length = static_cast<std::int32_t>(message.size());
    }
    CheckCharacterFrame(message, length, ctx);
}

void FrameMessageEtb(Str& message, std::int32_t& length, const FrameContext& ctx) {
    message += kFrameEtb;
    length = static_cast<std::int32_t>(message.size());
    CheckCharacterFrame(message, length, ctx);
}

void CheckCharacterFrame(Str& message, std::int32_t& length, const FrameContext& ctx) {
    const FrameRule& rule = RuleFor(ctx);
    Str header;
    switch (rule.start) {
        case Start::SohNulNulStx:
            header = Str(1, kFrameSoh);
            message = Str("\0\0", 2) + kFrameStx + message;
            length += 3;
            break;
        case Start::SohThenStxBlankNul98:
            message = Str(1, kFrameSoh) + message;
            length += 1;
            break;
        case Start::Stx:
            header = Str(1, kFrameStx);
            break;
    }
    std::int32_t check = 0;
    StrXorLrc(message, length, check);
    message = header + Head(message, length);
    if (rule.start == Start::SohThenStxBlankNul98) {
        // A check byte equal to a line control character would break the block: send 1.
        if (check == 2 || check == 3 || check == 8 || check == 17 || check == 18 || check == 19)
            check = 1;
        message = Str(1, kFrameStx) + ' ' + '\0' + static_cast<char>(0x98) +
                  (message.empty() ? Str() : message.substr(1)) + static_cast<char>(check) +
                  kFrameEtx;
        length += 5;
    } else {
        message += static_cast<char>(check);
        length += 2;
    }
    if (rule.crLfOnXProtocol && ProtocolStartsX(ctx)) {
        message += "\r\n";
        length += 2;
    }
}

}  // namespace zov
